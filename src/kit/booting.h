#pragma once
// Start-up helpers of the framework kit.
#include <string>

namespace platform {
class Engine;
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

}  // namespace Pellacore::Tamblewick::Booting
