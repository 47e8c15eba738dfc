#pragma once
// The achievement screen of the hub and the watcher that tells of a goal reached.
//
// AchivementManager: a row per achievement of "Achivement/Achivement" (claimable rows first, then
// those in progress, then the claimed ones), the summary "Complete n/N", a claim that pays the coin
// reward once and unlocks the character the achievement names, and the hub's bubble while anything
// can be claimed. The screen counts an achievement as complete when its counter has reached the
// target.
//
// NotifAchivement: once a second (game time) it checks the counters and slides in a small notice
// the first time an achievement's counter has gone past its target. The stored preference
// "CheatAchiv" = "vortiq" keeps it from clearing a completion, only in a development run.
#include <memory>
#include <string>
#include <vector>

#include "hub/achivement_so.h"
#include "platform/core/engine_singleton.h"
#include "platform/core/task.h"
#include "platform/ui/ui.h"
#include "progress/player_data.h"

class DATA;

class AchivementManager : public platform::Component {
 public:
  static constexpr const char* kTypeName = "AchivementManager";
  static void Describe(platform::TypeBuilder<AchivementManager>& t);

  static constexpr float kRowHeight = 165, kFadeSeconds = 0.2f;
  static constexpr float kBadgeScale = 1.2f, kBadgeSeconds = 0.3f;

  static platform::EngineSingleton<AchivementManager> instance;
  platform::Handle<platform::CanvasGroup> panelAchiv;
  std::shared_ptr<AchivementSO> achivementSOs;
  platform::Handle<platform::Object> content;
  // One row, kept inactive: "txtTitle", "txtDesc", "Icon", "reward" (with "reward/value"),
  // "BtnClaim" and "CheckList".
  platform::Handle<platform::Object> achivementPiece;
  platform::Handle<platform::Object> notifQuest;
  platform::Handle<platform::Text> txtStatusChallenge;
  platform::Handle<platform::Object> bubbleAchiv;
  std::vector<platform::Handle<platform::Object>> items, itemActive, itemProgress, itemClaimed;
  bool isThereCanClaim = false;

  // The lifetime counter that measures an achievement; 0 for a type without one.
  static int Progress(const Achivement& a, const Lifetimestats& stats);
  // The counts the trace and the bot read, by the screen's rule.
  struct Counts {
    int claimable = 0, claimed = 0, total = 0;
  };
  static Counts Count(const AchivementSO& list, DATA& store);

  void InitALL();
  void OpenAchivement();
  void CloseAchivement();
  void InitAchivement();
  void InitAchivementUI();
  void SetDescByType(const Achivement& item, platform::Object* b);
  // Pays the reward once, for a complete achievement that is not claimed yet.
  void ClaimAchivement(const Achivement& item);
  void SetupVariables();
  void SetupNotif(bool isNotifActive);
  bool IsOpen() const;

  void OnWake() override { instance = this; }
  void OnStart() override;
  void EveryFrame() override;
  void OnDestroy() override;
};

class NotifAchivement : public platform::Component {
 public:
  static constexpr const char* kTypeName = "NotifAchivement";
  static void Describe(platform::TypeBuilder<NotifAchivement>& t);

  static constexpr float kSlideSeconds = 0.5f, kSlide = 220, kSlideCarDemo = 240;
  static constexpr int kShownMs = 2000, kAfterMs = 600;
  static constexpr const char* kCheatKey = "CheatAchiv";
  static constexpr const char* kCheatValue = "vortiq";

  static platform::EngineSingleton<NotifAchivement> instance;
  std::shared_ptr<AchivementSO> achivementSOs;
  // The sliding notice: children "Image" and "txtDesc"; it rests off the screen's right edge.
  platform::Handle<platform::Object> notice;
  platform::Vec3 posNotice{0};
  float elapsed = 0;
  bool isPauseChecking = false;

  void PerSecond();
  // Checks one achievement; true when it started the notice.
  bool SetDescByType(const Achivement& item);
  void ShowUpNotice(const Achivement& item, MyAchivement& entry);

  void OnWake() override { instance = this; }
  void OnStart() override;
  void EveryFrame() override;
  void OnDestroy() override;

 private:
  static platform::Task Slide(platform::Handle<NotifAchivement> self, float by);
};
