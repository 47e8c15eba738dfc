#include "platform/nav/nav_agent.h"

#include "platform/core/engine.h"
#include "platform/nav/nav_server.h"

namespace platform {

void Codec<AvoidanceQuality>::Read(AvoidanceQuality& v, const Json& j, LoadContext& ctx) {
  if (!j.is_number_integer() || j.get<int>() < 0 || j.get<int>() > 4)
    return ctx.Error("expected an avoidance quality from 0 (none) to 4 (high)");
  v = static_cast<AvoidanceQuality>(j.get<int>());
}

namespace {
NavServer* ServerIfAny(const Component& c) { return c.engine().server<NavServer>(); }
}  // namespace

void NavAgent::OnEnable() { engine().ServerOf<NavServer>().Add(*this); }
void NavAgent::OnDisable() {
  if (auto* s = ServerIfAny(*this)) s->Remove(*this);
}
void NavAgent::OnDestroy() {
  if (auto* s = ServerIfAny(*this)) s->Remove(*this);
}

bool NavAgent::SetDestination(Vec3 target) {
  if (slot_ < 0) {
    Log::Warning(object().Path() + ": SetDestination on an agent that is switched off");
    return false;
  }
  return engine().ServerOf<NavServer>().SetDestination(*this, target);
}

Vec3 NavAgent::destination() const {
  auto* s = ServerIfAny(*this);
  return s && slot_ >= 0 ? s->Destination(*this) : object().position();
}
float NavAgent::remainingDistance() const {
  auto* s = ServerIfAny(*this);
  return s && slot_ >= 0 ? s->RemainingDistance(*this) : 0;
}
bool NavAgent::hasPath() const {
  auto* s = ServerIfAny(*this);
  return s && slot_ >= 0 && s->HasPath(*this);
}
bool NavAgent::pathPending() const {
  auto* s = ServerIfAny(*this);
  return s && slot_ >= 0 && s->PathPending(*this);
}
bool NavAgent::isOnNavMesh() const {
  auto* s = ServerIfAny(*this);
  return s && slot_ >= 0 && s->OnMesh(*this);
}
Vec3 NavAgent::velocity() const {
  auto* s = ServerIfAny(*this);
  return s && slot_ >= 0 ? s->Velocity(*this) : Vec3(0);
}
void NavAgent::ResetPath() {
  if (auto* s = ServerIfAny(*this); s && slot_ >= 0) s->ResetPath(*this);
}
bool NavAgent::Warp(Vec3 position) {
  auto* s = ServerIfAny(*this);
  if (!s || slot_ < 0) {
    object().SetPosition(position);
    return false;
  }
  return s->Warp(*this, position);
}

}  // namespace platform
