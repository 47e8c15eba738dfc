/*
 * Finds the player in several ways that differ in whether an inactive object counts, and answers
 * two small questions about the run. The held forms keep a handle between calls and search again
 * only when its object no longer qualifies.
 */
#include "run/run_player.h"

#include "combat/health_system.h"
#include "combat/horde.h"
#include "combat/links.h"

namespace Kavrel {
using namespace platform;

Object* ActivePlayer(Engine& engine) { return engine.FindWithTag("Player"); }

Object* Character(Engine& engine) {
  for (auto& o : engine.objects())
    if (!o->destroyed() && o->live() && o->CompareTag("Player") && o->GetComponent<HealthSystem>()) return o.get();
  return nullptr;
}

Object* HeldPlayer(Handle<Object>& player, Engine& engine) {
  Object* p = player.get();
  // Being inactive doesn't trigger a new lookup here, unlike in HeldWithTag, so a seated player
  // stays held while the caller gets null.
  if (!p || p->destroyed() || !p->CompareTag("Player")) player = p = HordeServer::Of(engine).Player();
  return p && p->activeInHierarchy() ? p : nullptr;
}

Object* HeldWithTag(Handle<Object>& held, Engine& engine, std::string_view tag) {
  Object* o = held.get();
  if (!o || o->destroyed() || !o->CompareTag(tag) || !o->activeInHierarchy()) held = o = engine.FindWithTag(tag);
  return o;
}

bool RunIsOver(Engine& engine) {
  // Asked by every chest and pointer each frame: listed, not searched for (inactive ones count).
  auto* end = engine.directory().Find<IRunEnd>();
  return end && end->IsGameover();
}

bool Within(const Object* player, Vec3 at, float radius) {
  return player && glm::distance(player->position(), at) < radius;
}

}  // namespace Kavrel
