#pragma once
// The two panels of the timed run that stop game time: the level-up panel, which offers the
// options of the skill group a skill chest held and places the run's chests, and the pause panel,
// which lists the run's skills and weapons, discards a weapon for coins, resumes, or leaves for
// the hub keeping a snapshot of the run.
#include <memory>
#include <string>
#include <vector>

#include "combat/links.h"
#include "combat/skill_so.h"
#include "platform/core/engine_singleton.h"
#include "platform/ui/ui.h"

namespace Kavrel {

class RewardManager : public platform::Component, public IRunPause {
 public:
  static constexpr const char* kTypeName = "Kavrel.RewardManager";
  static void Describe(platform::TypeBuilder<RewardManager>& t);

  static constexpr int kWeaponChests = 5;
  static constexpr int kCardGapMs = 200;
  static constexpr float kCardAside = 1000;

  static platform::EngineSingleton<RewardManager> instance;
  platform::Handle<platform::Text> txtDesc;
  std::vector<platform::Handle<platform::Object>> skillTransform;
  platform::Handle<platform::CanvasGroup> uiSkill;
  platform::Handle<platform::Object> buttonChoose;
  // The run's HUD that the cards' panel covers (the clock, the kill counter): hidden while the
  // cards show, so no text shows faintly through the panel.
  std::vector<platform::Handle<platform::Object>> coveredHud;
  std::vector<platform::Handle<platform::Object>> boxWeaponList;
  platform::Handle<platform::Object> currentReward;
  bool isShowup = false;
  // The level-up cards stop the game while they show.
  bool IsPaused() const override { return isShowup; }
  SkillOption* skillOption = nullptr;
  std::shared_ptr<SkillSO> skillSO;

  void InitRewardSkill(std::shared_ptr<SkillSO> pilihanSkill);
  void Choose();
  void InitReward();
  void InitWeapon();
  void ActiveAllChest();

  void OnWake() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  void Select(size_t card);
  void ClearSelection();
  static platform::Task DealCards(platform::Handle<RewardManager> self, std::shared_ptr<SkillSO> group, int deal);
  int deal_ = 0;  // a newer opening stops the cards of an older one
};

class PauseManager : public platform::Component, public IRunPause {
 public:
  static constexpr const char* kTypeName = "Kavrel.PauseManager";
  static void Describe(platform::TypeBuilder<PauseManager>& t);

  static constexpr int kDiscardCoins = 30;

  static platform::EngineSingleton<PauseManager> instance;
  platform::Handle<platform::Object> content;
  std::shared_ptr<platform::Template> rowTemplate;
  platform::Handle<platform::Object> contentWeapon;
  platform::Handle<platform::Button> btnPause;
  platform::Handle<platform::CanvasGroup> panel;
  platform::Handle<platform::CanvasGroup> panelDrop;
  platform::Handle<platform::Object> groupDetail;
  bool isPaused = false;
  bool IsPaused() const override { return isPaused; }

  void OpenPause();
  void Resume(bool withMusic);
  void CloseDetail();
  // Writes a snapshot of the run and leaves for the hub; nothing once the run is over.
  void GoHome();
  // The pause panel is open.
  bool isOpen() const;
  // The input mode the run goes back to when the panel resumes it (a level-up answered under the
  // open panel says which).
  void ResumeInputIn(platform::InputUpdateMode mode) { resumeInput_ = mode; }

  void OnWake() override;
  void EveryFrame() override;
  void OnDestroy() override;

 private:
  void BuildLists();
  void ShowDetail(size_t slot);
  void Discard(size_t slot, int lists);
  platform::InputUpdateMode resumeInput_ = platform::InputUpdateMode::EveryFrame;
  int lists_ = 0;  // how many times the lists were built: a detail of an older list discards nothing
};

}  // namespace Kavrel
