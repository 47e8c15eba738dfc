/*
 * Forwards an agent's calls to the navigation server that holds it. A slot_ below 0 means the
 * agent is in no table: queries then give neutral answers and commands leave the server alone.
 */
#include "platform/nav/nav_agent.h"

#include "platform/core/engine.h"
#include "platform/nav/nav_server.h"

namespace platform {

void Codec<AvoidanceQuality>::Read(AvoidanceQuality& v, const Json& j, LoadContext& ctx) {
  // The type test comes first, so get<int>() runs only on an integer; on an error `v` keeps its
  // earlier value.
  if (!j.is_number_integer() || j.get<int>() < 0 || j.get<int>() > 4)
    return ctx.Error("expected an avoidance quality from 0 (none) to 4 (high)");
  v = static_cast<AvoidanceQuality>(j.get<int>());
}

void NavAgent::OnEnable() { engine().ServerOf<NavServer>().Add(*this); }
void NavAgent::OnDisable() {
  if (server_) server_->Remove(*this);
}
void NavAgent::OnDestroy() {
  if (server_) server_->Remove(*this);
}

bool NavAgent::SetDestination(Vec3 target) {
  if (slot_ < 0) {
    Log::Warning(object().Path() + ": SetDestination on an agent that is switched off");
    return false;
  }
  return server_->SetDestination(*this, target);
}

Vec3 NavAgent::destination() const { return slot_ >= 0 ? server_->Destination(*this) : object().position(); }
// An agent that is off also reports 0, so the distance alone does not prove arrival.
float NavAgent::remainingDistance() const { return slot_ >= 0 ? server_->RemainingDistance(*this) : 0; }
bool NavAgent::hasPath() const { return slot_ >= 0 && server_->HasPath(*this); }
bool NavAgent::pathPending() const { return slot_ >= 0 && server_->PathPending(*this); }
bool NavAgent::isOnNavMesh() const { return slot_ >= 0 && server_->OnMesh(*this); }
Vec3 NavAgent::velocity() const { return slot_ >= 0 ? server_->Velocity(*this) : Vec3(0); }
void NavAgent::ResetPath() {
  if (slot_ >= 0) server_->ResetPath(*this);
}
bool NavAgent::Warp(Vec3 position) {
  if (slot_ < 0) {
    // The object still moves, to the exact position and not to the nearest mesh point, though the
    // result is false.
    object().SetPosition(position);
    return false;
  }
  return server_->Warp(*this, position);
}

}  // namespace platform
