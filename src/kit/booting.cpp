/*
 * Carries the game from launch to its first playable scene and supplies small scene-changing
 * components. In the boot scene, `GameBooter` listens for the end of the save's restore, starts a
 * background load of the saved level, and lets that scene activate once both the load and the
 * minimum display time allow it. Its progress is published in a `BootRecord` held by the engine,
 * which therefore does not depend on the booter's own lifetime. The loading animation runs
 * independently of all this.
 */
#include "kit/booting.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/services.h"
#include "platform/ui/graphic.h"

namespace Pellacore::Tamblewick::Booting {

using platform::Log;
namespace tween = platform::tween;

// A requested name is passed on without a look at the build list. With no name and an empty list,
// nothing is loaded.
void AutoBootSceneLoader::LoadLoadingScene(platform::Engine& engine, const std::string& requested) {
  if (!requested.empty()) {
    engine.LoadSceneNow(requested);
    return;
  }
  if (engine.buildList().empty()) return;
  engine.LoadSceneNow(engine.buildList().front());
}

// ---- Frame rate ----

void FrameRateUnlocker::Describe(platform::TypeBuilder<FrameRateUnlocker>& t) {
  t.Field("_targetFrameRate", &FrameRateUnlocker::_targetFrameRate, 1, 1000);
}

void FrameRateUnlocker::OnWake() { engine().time().targetFrameRate = _targetFrameRate; }

// ---- The boot record ----

namespace {
// Owns the record for its engine; made when a booter first runs.
struct BootServer : platform::Server {
  BootRecord record;
};
}  // namespace

// Gives null until `Of` has been used on this engine, so a watcher can look without creating a
// record.
BootRecord* BootRecord::In(platform::Engine& engine) {
  BootServer* s = engine.server<BootServer>();
  return s ? &s->record : nullptr;
}

BootRecord& BootRecord::Of(platform::Engine& engine) { return engine.ServerOf<BootServer>().record; }

// ---- The boot loader ----

void GameBooter::Describe(platform::TypeBuilder<GameBooter>& t) {
  t.Field("_currentLevel", &GameBooter::_currentLevel);
  t.Field("_saveManager", &GameBooter::_saveManager);
  t.Field("_progressBarImage", &GameBooter::_progressBarImage);
  t.Field("_minimumSeconds", &GameBooter::_minimumSeconds, 0.0f, 60.0f);
}

void GameBooter::OnEnable() {
  // Before any component of the scene starts, so before the save-load component's restore.
  if (_currentLevel)
    levelSub_ = _currentLevel->ValueChanged.Subscribe([this](const int&) { _saveFileRestored = true; });
  // Both callbacks only raise a flag; the load itself starts in `EveryFrame`, outside the event.
  // They capture a bare `this`, so `OnDisable` has to remove them.
  if (_saveManager) restoreSub_ = _saveManager->RestoreCompleted.Subscribe([this] { _saveFileRestored = true; });
}

void GameBooter::OnDisable() {
  if (_currentLevel && levelSub_) _currentLevel->ValueChanged.Unsubscribe(levelSub_);
  if (_saveManager && restoreSub_) _saveManager->RestoreCompleted.Unsubscribe(restoreSub_);
  // Zero stands for no subscription, so a repeated disable does not unsubscribe the same ids
  // twice.
  levelSub_ = restoreSub_ = 0;
}

// Resets the engine's record for this boot, so a second visit to the boot scene does not show the
// previous result.
void GameBooter::OnStart() {
  BootRecord& r = BootRecord::Of(engine());
  r.bootScene = engine().activeSceneName();
  r.bootedScene.clear();
  r.booted = false;
  r.level = _currentLevel;
  r.manager = _saveManager;
  // A manager that restored earlier may not raise its event again, and without this check the
  // booter would wait for ever.
  if (_saveManager && _saveManager->restored()) _saveFileRestored = true;
  startedAt_ = engine().time().unscaledTime;
}

// Settles on a valid level, writes a corrected one back to the variable, and starts the load.
// Without a level variable it loads index 1.
void GameBooter::BeginLoad() {
  int level = _currentLevel ? _currentLevel->RuntimeValue() : 1;
  if (level == 0 && _currentLevel) _currentLevel->RuntimeValue(level = 1);
  const int scenes = static_cast<int>(engine().buildList().size());
  // A level outside the list, or the boot scene itself (which would boot again for ever).
  const bool itself = level == engine().activeSceneIndex();
  // With 5 scenes the valid levels are 0 to 4, so a saved 7 falls back to `_initialValue`.
  if ((level < 0 || level >= scenes || itself) && _currentLevel) {
    Log::Error(
        "the saved level " + std::to_string(level) +
        (itself ? " is the boot scene itself" : " is not in the build list of " + std::to_string(scenes) + " scenes") +
        ": starting at level " + std::to_string(_currentLevel->_initialValue));
    _currentLevel->RuntimeValue(level = _currentLevel->_initialValue);
  }
  load_ = engine().LoadSceneAsync(level);
  // Holds the finished scene back until `EveryFrame` finds that the minimum time has passed too.
  load_->allowSceneActivation = false;
  BootRecord::Of(engine()).bootedScene = load_->name;
}

// Polls in stages: wait for the restore, begin the load once, then follow it until it is done.
// `load_` being set is what keeps `BeginLoad` from running twice.
void GameBooter::EveryFrame() {
  if (ended_ || !_saveFileRestored) return;
  if (!load_) BeginLoad();
  if (load_->isDone) {
    // Loaded (this object goes with the boot scene) or failed (said in the log): nothing more.
    ended_ = true;
    return;
  }
  const double shown = engine().time().unscaledTime - startedAt_;
  // The share of the minimum time that has passed, at most 1. With a minimum of 2 seconds, 0.5
  // seconds give 0.25; a minimum of 0 skips the division and counts as fulfilled.
  const float held = _minimumSeconds > 0 ? static_cast<float>(std::min(1.0, shown / _minimumSeconds)) : 1.0f;
  if (load_->progress >= 0.9f && _saveFileRestored && held >= 1.0f) {
    load_->allowSceneActivation = true;
    BootRecord::Of(engine()).booted = true;
  }
  // The product keeps the bar from running ahead of the wait: a load at 0.8 with a quarter of the
  // time passed shows 0.2.
  if (_progressBarImage) _progressBarImage->fillAmount = std::clamp(load_->progress * held, 0.0f, 1.0f);
}

// ---- The loading animation ----

void LoadingScreenTween::OnStart() {
  platform::Object& o = object();
  using platform::Ease;
  using platform::Vec3;
  // `Append` starts a step after the previous one and `Join` runs beside it, so a round lasts 1.2
  // + 0.6 + 0.6 = 2.4 seconds.
  _sequence = tween::NewSequence(o);
  _sequence.Append(tween::Scale(o, Vec3(1.3f, 0.8f, 1), 1.2f).SetEase(Ease::InCubic));
  _sequence.Append(tween::LocalMoveY(o, 150, 0.6f).SetRelative().SetEase(Ease::OutCubic));
  _sequence.Join(tween::Scale(o, Vec3(0.7f, 2, 1), 0.6f));
  // Undoes the relative rise of 150, so each restart begins at the resting height and the object
  // does not drift.
  _sequence.Append(tween::LocalMoveY(o, -150, 0.6f).SetRelative().SetEase(Ease::InCubic));
  _sequence.Join(tween::Scale(o, Vec3(1, 1, 1), 0.6f));
  _sequence.SetEase(Ease::InCubic);
  _sequence.SetLoops(-1, platform::LoopType::Restart);
}

// The sequence loops without end, so it has to be stopped when its object goes.
void LoadingScreenTween::OnDestroy() { _sequence.Kill(false); }

// ---- A door ----

void SceneLoader::Describe(platform::TypeBuilder<SceneLoader>& t) { t.Operation("Load", &SceneLoader::Load); }

// An unknown name is logged and the current scene stays, so a mistyped door does not leave the
// player without a scene.
void SceneLoader::Load(std::string sceneName) {
  if (engine().BuildIndexOf(sceneName) < 0) {
    Log::Error("no scene \"" + sceneName + "\" in the build list");
    return;
  }
  engine().LoadScene(sceneName);
}

}  // namespace Pellacore::Tamblewick::Booting

namespace Pellacore::Tamblewick::Experimental {

// Needs both the development setting and the key press; index 1 is also the level that
// `GameBooter` substitutes for a saved 0.
void SceneRestart::EveryFrame() {
  if (engine().config().developmentKeys && engine().input().GetKeyDown("Space")) engine().LoadScene(1);
}

}  // namespace Pellacore::Tamblewick::Experimental

namespace Pellacore {

void TestScript::OnTriggerEnter(platform::Collider& /*other*/) {
  platform::Log::Info("Kesini");
  engine().LoadScene("LevelScene");
}

}  // namespace Pellacore
