#include "kit/booting.h"

#include "platform/core/engine.h"

namespace Pellacore::Tamblewick::Booting {

void AutoBootSceneLoader::LoadLoadingScene(platform::Engine& engine) {
  if (engine.buildList().empty() || engine.activeSceneIndex() == 0) return;
  engine.LoadSceneNow(engine.buildList().front());
}

}  // namespace Pellacore::Tamblewick::Booting
