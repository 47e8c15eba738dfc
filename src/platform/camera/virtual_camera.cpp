/*
 * Moves the real cameras to the chosen virtual camera once a frame, cutting or blending when the
 * choice changes. Virtual cameras join the server's list when enabled and leave it when disabled;
 * the list holds raw pointers, so one must leave before it is destroyed. FrameEnd drives Update,
 * which first brings each virtual camera's own state up to date, then asks Best for the winner and
 * writes the result to the cameras that follow.
 */
#include "platform/camera/virtual_camera.h"

#include <algorithm>
#include <cmath>

namespace platform {

void VirtualCamera::Describe(TypeBuilder<VirtualCamera>& t) {
  t.Field("priority", &VirtualCamera::priority);
  t.Field("follow", &VirtualCamera::follow);
  t.Field("followOffset", &VirtualCamera::followOffset);
  t.Field("followDistance", &VirtualCamera::followDistance);
  t.Field("lookAt", &VirtualCamera::lookAt);
  t.Field("lookAtOffset", &VirtualCamera::lookAtOffset);
  t.Field("fieldOfView", &VirtualCamera::fieldOfView);
  t.Field("damping", &VirtualCamera::damping);
  t.Operation("Snap", &VirtualCamera::Snap);
}

void VirtualCamera::OnEnable() {
  // With no state, the next UpdateState jumps to the goal instead of gliding in from a position
  // kept from an earlier enabling.
  hasState_ = false;
  engine().ServerOf<CameraServer>().Add(this);
}

void VirtualCamera::OnDisable() {
  if (auto* s = engine().server<CameraServer>()) s->Remove(this);
}

void VirtualCamera::SetIsometric(float distance, float pitchDegrees, float yawDegrees) {
  object().SetRotation(EulerDegrees({pitchDegrees, yawDegrees, 0}));
  followDistance = distance;
  followOffset = Vec3(0);
}

Vec3 VirtualCamera::GoalPosition() const {
  // The pull-back uses the object's own forward axis, not the look-at direction. With a distance
  // of 20 and an axis tilted 45 degrees down, the goal is about 14.1 above the target and 14.1
  // behind it.
  if (Object* f = follow.get()) return f->position() + followOffset - object().forward() * followDistance;
  return object().position();
}

Quat VirtualCamera::GoalRotation() const {
  if (Object* l = lookAt.get()) {
    // Aims from the damped position, not the goal, so statePosition_ must be updated before this
    // is called, as Snap and UpdateState do.
    Vec3 d = l->position() + lookAtOffset - statePosition_;
    // A target at the camera's own position gives no direction to look along, so the object's
    // rotation is used.
    if (glm::length(d) > 1e-5f) return LookRotation(d);
  }
  return object().rotation();
}

void VirtualCamera::Snap() {
  statePosition_ = GoalPosition();
  stateRotation_ = GoalRotation();
  hasState_ = true;
}

void VirtualCamera::UpdateState(float dt) {
  Vec3 goal = GoalPosition();
  if (!hasState_ || damping <= 0) {
    statePosition_ = goal;
  } else if (dt > 0) {
    // ln(20) ~ 3: the gap shrinks to 5 % after `damping` seconds, whatever the frame rate.
    float k = 1 - std::exp(-2.9957323f * dt / damping);
    // With damping 0.5 and dt 0.25, k is about 0.776; two such steps leave 0.224 squared, or 5 %
    // of the gap to a still target, as one step of 0.5 would.
    statePosition_ += (goal - statePosition_) * k;
  }
  hasState_ = true;
  stateRotation_ = GoalRotation();
  // The follow object carries the virtual camera along; without one its own object is the goal.
  if (follow) object().SetPosition(statePosition_);
}

bool VirtualCamera::isLive() const {
  auto* s = engine().server<CameraServer>();
  return s && s->live() == this;
}

// ---- The server ----

void CameraServer::Add(Camera* c) {
  if (std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) cameras_.push_back(c);
}
void CameraServer::Remove(Camera* c) { std::erase(cameras_, c); }
void CameraServer::Add(VirtualCamera* v) {
  // Renewed even for a camera already listed. Stamps are unique, so Best can settle every tie in
  // priority.
  v->enableOrder_ = ++enableCounter_;
  if (std::find(virtualCameras_.begin(), virtualCameras_.end(), v) == virtualCameras_.end())
    virtualCameras_.push_back(v);
}
void CameraServer::Remove(VirtualCamera* v) { std::erase(virtualCameras_, v); }

VirtualCamera* CameraServer::Best() const {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* v : virtualCameras_)
    if (!best || v->priority > best->priority ||
        (v->priority == best->priority && v->enableOrder_ > best->enableOrder_))
      best = v;
  return best;
}

void CameraServer::FrameEnd(const Clock& clock) { Update(clock.deltaTime, clock.unscaledDeltaTime); }

void CameraServer::Update(float dt, float unscaledDt) {
  for (VirtualCamera* v : virtualCameras_) v->UpdateState(dt);

  // The blend settings come from the main camera when it follows, else the first that does.
  Camera* lead = nullptr;
  for (Camera* c : cameras_)
    if (c->followVirtualCameras && (!lead || c->object().CompareTag("MainCamera"))) lead = c;
  VirtualCamera* best = Best();
  // The cameras stay put and current_ is kept, so a virtual camera that appears after a gap blends
  // from the last pose.
  if (!lead || !best) {
    live_ = best;
    return;
  }

  State goal{best->statePosition(), best->stateRotation(), best->fieldOfView};
  if (live_.get() != best) {
    // A switch: blend from where the camera is now (mid-blend included); the first choice cuts.
    if (hasCurrent_ && lead->blendTime > 0) {
      blend_.active = true;
      blend_.from = current_;
      blend_.elapsed = 0;
      blend_.duration = lead->blendTime;
    } else {
      blend_.active = false;
    }
    live_ = best;
  }
  // A blend moves on from the frame it starts in.
  if (blend_.active) blend_.elapsed += lead->blendIgnoresTimeScale ? unscaledDt : dt;

  State now = goal;
  if (blend_.active) {
    // The duration is above 0 here, since only a positive blendTime starts a blend. At 0.1875 of
    // 0.75 seconds t is 0.25 and s about 0.156.
    float t = std::clamp(blend_.elapsed / blend_.duration, 0.0f, 1.0f);
    float s = t * t * (3 - 2 * t);
    now.position = glm::mix(blend_.from.position, goal.position, s);
    now.rotation = glm::slerp(blend_.from.rotation, goal.rotation, s);
    now.fieldOfView = blend_.from.fieldOfView + (goal.fieldOfView - blend_.from.fieldOfView) * s;
    if (t >= 1) blend_.active = false;
  }
  // Kept without the shake offset, so a blend that starts from it doesn't carry the shake along.
  current_ = now;
  hasCurrent_ = true;

  for (Camera* c : cameras_) {
    if (!c->followVirtualCameras) continue;
    c->object().SetPosition(now.position + c->shakeOffset);
    c->object().SetRotation(now.rotation);
    c->fieldOfView = now.fieldOfView;
  }
}

}  // namespace platform
