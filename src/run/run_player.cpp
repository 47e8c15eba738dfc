#include "run/run_player.h"

#include "combat/health_system.h"
#include "combat/links.h"
#include "run/gameover_manager.h"

namespace Kavrel {
using namespace platform;

Object* ActivePlayer(Engine& engine) { return engine.FindWithTag("Player"); }

Object* Character(Engine& engine) {
  for (auto& o : engine.objects())
    if (!o->destroyed() && o->live() && o->CompareTag("Player") && o->GetComponent<HealthSystem>()) return o.get();
  return nullptr;
}

bool RunIsOver(Engine& engine) {
  // Asked every frame by every chest and pickup: the run's own end screen is found without a walk
  // over the scene's objects; another IRunEnd (a test's) still is.
  if (GameoverManager* run = EngineSingleton<GameoverManager>::In(engine)) return run->IsGameover();
  auto* end = engine.FindObjectOfType<IRunEnd>(true);
  return end && end->IsGameover();
}

bool Within(const Object* player, Vec3 at, float radius) {
  return player && glm::distance(player->position(), at) < radius;
}

}  // namespace Kavrel
