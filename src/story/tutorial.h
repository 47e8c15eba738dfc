#pragma once
// The first-time tutorial: one number of the record, `tutorialStage`, led from 0 to 8 across the
// home "MainWithUI" and the room run "LevelScene". The manager shows the authored content of the
// stage (its children "0".."7"), locks the home's zones the stage keeps closed and starts the room
// run's opening; a series walks the steps inside a stage's content; the pointer puts a bobbing
// hand and a highlight on the control to use next.
#include <memory>
#include <string>
#include <vector>

#include "hub/anim_unlocked.h"
#include "platform/core/engine_singleton.h"
#include "platform/core/task.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "story/level_manager.h"

// The stage a home start turns `stage` into: an unfinished first room run is replayed from the
// start (3 or less → 0), the last dream-home stage from the real home (7 → 6).
int HomeRestartStage(int stage);

class TutorialManager : public platform::Component, public Kavrel::IOpeningDirector, public Kavrel::IDreamMenu {
 public:
  static constexpr const char* kTypeName = "TutorialManager";
  static void Describe(platform::TypeBuilder<TutorialManager>& t);

  static platform::EngineSingleton<TutorialManager> tutorialManager;
  platform::Handle<platform::Object> relicArea, weaponArea, wakeArea;
  platform::Handle<platform::Object> achivArea, talentArea, traderArea, devArea;
  int currentTutorialStage = 0;

  static constexpr int kDoneStage = 8;
  static constexpr int kMinimumCoins = 10;

  platform::Task CheckTutorial();
  void SetupDreamHome();
  void EnableDreamMenu() override;
  platform::Task SetupRealityHome();

  // The stage child on show ("" for none), for the trace and the bot.
  std::string shown() const;

  void OnWake() override;
  void OnStart() override;
  void EveryFrame() override;
  void OnDestroy() override;

 private:
  void Show(int stage);
  void Lock(platform::Object* zone, bool locked);
  // Each run of CheckTutorial counts up; a wait that wakes to a newer run, or to another stage,
  // stops there.
  int runs_ = 0;
  std::vector<platform::Handle<platform::Object>> lockedByMe_;
};

struct TutorialItem {
  static constexpr const char* kTypeName = "TutorialItem";
  static void Describe(platform::TypeBuilder<TutorialItem>& t);
  platform::Handle<platform::Object> obj;
  platform::Handle<platform::Button> trigger;
  bool progressTrigger = false;
};

class TutorialSeries : public platform::Component {
 public:
  static constexpr const char* kTypeName = "TutorialSeries";
  static void Describe(platform::TypeBuilder<TutorialSeries>& t);

  std::vector<TutorialItem> tutorialItems;
  bool isDone = false;

  void Triggered(int series);
  void AddStage();

  void OnStart() override;
};

class PoinHelper : public platform::Component {
 public:
  static constexpr const char* kTypeName = "PoinHelper";
  static void Describe(platform::TypeBuilder<PoinHelper>& t);

  platform::Handle<platform::Object> target;
  bool reverse = false, reverseHorizontal = false, delay = false;
  bool isTargetNotReady = false, targetOnAnObjek = false;
  platform::Handle<platform::Object> contentInventory;
  int child = 0;
  platform::Handle<platform::Object> parentTarget;
  platform::Handle<platform::Object> handImage;

  static constexpr int kDelayMs = 350;
  static constexpr float kBobSeconds = 0.3f, kBobDelay = 0.25f;

  platform::Task Hook();
  // The hand's target while it shows, for the trace and the bot; none while hidden.
  platform::Object* pointing() const;

  void OnEnable() override { Hook(); }
  void OnWake() override;
  void OnDestroy() override;

 private:
  platform::Handle<platform::Object> unmask_;
  platform::Tween bob_;
  int hooks_ = 0;
};

class DialogManager : public platform::Component {
 public:
  static constexpr const char* kTypeName = "DialogManager";
  static void Describe(platform::TypeBuilder<DialogManager>& t);

  platform::Handle<platform::Text> dialogText;
  std::vector<std::string> dialogLines;
  int currentLine = 0;
  platform::Handle<platform::Button> nextBtn;
  std::shared_ptr<platform::Sprite> imgCharacter;
  platform::Handle<platform::Image> imgCharObj;
  std::string id;

  static constexpr int kGiveBackMs = 200;

  void StartDialog();
  void AnimateText(const std::string& kalimat);
  platform::Task Next();

  void OnWake() override;
  void OnEnable() override;
  void EveryFrame() override;
  void OnDestroy() override;

 private:
  void BlockInput();
  void StoryAction();
};

namespace holdout {
// The dialog on show (its object's name) and the pointer's target, or null, for the trace.
platform::Json TutorialTrace(platform::Engine& engine);
}  // namespace holdout
