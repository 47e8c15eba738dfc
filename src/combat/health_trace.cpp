/*
 * Adds a "player" entry to the engine's trace with the position, health and maximum of the first
 * object tagged "Player" that carries a HealthSystem.
 */
#include "combat/health_system.h"
#include "combat/register.h"

namespace holdout {

void RegisterHealthTraceFields(platform::Engine& engine) {
  platform::Engine* e = &engine;
  engine.trace().Add("player", [e]() -> std::optional<platform::Json> {
    for (platform::Object* o : e->FindAllWithTag("Player")) {
      auto* health = o->GetComponent<Kavrel::HealthSystem>();
      if (!health) continue;
      platform::Vec3 p = o->position();
      return platform::Json{{"x", p.x}, {"y", p.y}, {"z", p.z}, {"health", health->health},
                            {"maxHealth", health->maxHealth}};
    }
    // An empty result stands for a scene with no such object.
    return std::nullopt;
  });
}

}  // namespace holdout
