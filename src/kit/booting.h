#pragma once
// Start-up helpers of the framework kit.
namespace platform {
class Engine;
}

namespace Pellacore::Tamblewick::Booting {

// The first-scene guard: every launch begins in the first scene of the build list.
class AutoBootSceneLoader {
 public:
  // Run once at application start, before the first frame. Loads build index 0 at once when the
  // active scene is another one.
  static void LoadLoadingScene(platform::Engine& engine);
};

}  // namespace Pellacore::Tamblewick::Booting
