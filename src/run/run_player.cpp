#include "run/run_player.h"

#include "combat/health_system.h"
#include "combat/links.h"
#include "platform/core/engine_singleton.h"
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
  // Asked by every chest and pointer each frame: the end screen's published instance, not a scan.
  GameoverManager* end = EngineSingleton<GameoverManager>::In(engine);
  return end && end->IsGameover();
}

bool Within(const Object* player, Vec3 at, float radius) {
  return player && glm::distance(player->position(), at) < radius;
}

}  // namespace Kavrel
