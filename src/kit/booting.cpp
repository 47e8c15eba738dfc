/*
 * Loads a launch's first scene: the named one if given, else the front of the build list, else
 * none.
 */
#include "kit/booting.h"

#include "platform/core/engine.h"

namespace Pellacore::Tamblewick::Booting {

void AutoBootSceneLoader::LoadLoadingScene(platform::Engine& engine, const std::string& requested) {
  if (!requested.empty()) {
    engine.LoadSceneNow(requested);
    return;
  }
  if (engine.buildList().empty()) return;
  engine.LoadSceneNow(engine.buildList().front());
}

}  // namespace Pellacore::Tamblewick::Booting
