#include "run/register.h"

#include "platform/core/engine.h"
#include "platform/core/engine_singleton.h"
#include "platform/core/reflect.h"
#include "run/interaction_zone.h"
#include "run/level.h"
#include "run/zombie_manager.h"

namespace holdout {

void RegisterRunTypes() {
  platform::Register<Kavrel::LevelSO>();
  platform::Register<Kavrel::EnemyCollectionSO>();
  platform::Register<Kavrel::MapDetails>();
  platform::Register<Kavrel::RandomWeapon>();
  platform::Register<Kavrel::InteractionZone>();
  platform::Register<Kavrel::ZombieManager>();
}

void RegisterRunTraceFields(platform::Engine& engine) {
  platform::Engine* e = &engine;
  engine.trace().Add("horde", [e]() -> std::optional<platform::Json> {
    Kavrel::ZombieManager* summoner = platform::EngineSingleton<Kavrel::ZombieManager>::In(*e);
    if (!summoner) return std::nullopt;
    return platform::Json{{"alive", summoner->alive()}, {"summoned", summoner->summoned},
                          {"boss", summoner->bossSummoned}};
  });
}

}  // namespace holdout
