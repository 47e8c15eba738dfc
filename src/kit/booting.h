#pragma once
// Start-up helpers of the framework kit: the first-scene guard, the frame-rate setter, the boot
// loader of a boot scene with its progress bar and looping loading animation, the development
// restart key, the room-run trigger and a door that loads a scene by name.
#include <memory>
#include <string>

#include "kit/data.h"
#include "platform/core/engine.h"
#include "platform/tween/tween.h"

namespace platform {
class Image;
}

namespace Pellacore::Tamblewick::Booting {

// The first-scene guard: every launch begins in the first scene of the build list.
class AutoBootSceneLoader {
 public:
  // Run once at application start, before any scene is loaded: loads build index 0, so no other
  // scene's component ever wakes first. A development run that names a scene (`requested`) goes
  // straight there instead.
  static void LoadLoadingScene(platform::Engine& engine, const std::string& requested = "");
};

class FrameRateUnlocker : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Booting.FrameRateUnlocker";
  static void Describe(platform::TypeBuilder<FrameRateUnlocker>& t);
  int _targetFrameRate = 60;
  void OnWake() override;
};

// The boot loader: waits until the save manager has restored the saved level, then loads the
// scene of that build index in the background, with the bar following the load. A level of 0
// becomes 1; a level outside the build list, or the boot scene's own, takes the value's initial
// value (with a log line).
// It goes on at the level's ValueChanged or at the manager's RestoreCompleted (a save that lacks
// the level raises only the latter), or at once when its manager restored earlier (the boot scene
// entered a second time, whose save-load copy removed itself).
class GameBooter : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Booting.GameBooter";
  static void Describe(platform::TypeBuilder<GameBooter>& t);

  std::shared_ptr<Data::IntVariable> _currentLevel;
  std::shared_ptr<Data::SaveManager> _saveManager;
  platform::Handle<platform::Image> _progressBarImage;
  // The loading screen stays at least this long (real seconds), so that a player sees it; the bar
  // rises with it. 0: the scene activates as soon as it is loaded.
  float _minimumSeconds = 0;
  bool _saveFileRestored = false;

  void OnEnable() override;
  void OnDisable() override;
  void OnStart() override;
  void EveryFrame() override;

 private:
  void BeginLoad();
  SubscriptionId levelSub_ = 0, restoreSub_ = 0;
  std::shared_ptr<platform::SceneLoad> load_;
  double startedAt_ = 0;
  bool ended_ = false;
};

// Bounces its object endlessly: a squash, a jump up with a stretch, a fall back to rest.
class LoadingScreenTween : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Booting.LoadingScreenTween";
  platform::Sequence _sequence;
  void OnStart() override;
  void OnDestroy() override;
};

// A door: its operation loads a scene by name (a hub zone's action, say).
class SceneLoader : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Booting.SceneLoader";
  static void Describe(platform::TypeBuilder<SceneLoader>& t);
  void Load(std::string sceneName);
};

// What a watcher reads of the kit's boot in this engine (the trace's `kit` field).
struct BootRecord {
  std::string bootScene;  // the scene whose booter ran last
  std::string bootedScene;  // the scene it loaded
  bool booted = false;  // the booter let its scene activate
  std::shared_ptr<Data::IntVariable> level;
  std::shared_ptr<Data::SaveManager> manager;
  static BootRecord* In(platform::Engine& engine);
  static BootRecord& Of(platform::Engine& engine);
};

}  // namespace Pellacore::Tamblewick::Booting

namespace Pellacore::Tamblewick::Experimental {

// Development key (--dev only): Space reloads the scene of build index 1.
class SceneRestart : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Experimental.SceneRestart";
  void EveryFrame() override;
};

}  // namespace Pellacore::Tamblewick::Experimental

namespace Pellacore {

// Any body that enters its trigger volume loads the room run.
class TestScript : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.TestScript";
  void OnTriggerEnter(platform::Collider& other) override;
};

}  // namespace Pellacore
