/*
 * Carries a body component's settings and calls to the physics server and to the Bullet body the
 * server owns. Property setters store the field first and then tell the server, which reads it
 * from the component. Velocity, force and sleep calls act on `body_` directly and do nothing while
 * it is null. Position and rotation come from Bullet while the body is in the world, and from the
 * object otherwise.
 */
#include "platform/physics/rigidbody.h"

#include <utility>

#include "platform/core/engine.h"
#include "platform/physics/physics_impl.h"

namespace platform {

namespace {

// The six single axes must stay first: Write walks just those entries, and the combined names
// after them are for reading.
constexpr std::pair<const char*, uint32_t> kConstraintNames[] = {
    {"freezePositionX", kFreezePositionX}, {"freezePositionY", kFreezePositionY},
    {"freezePositionZ", kFreezePositionZ}, {"freezeRotationX", kFreezeRotationX},
    {"freezeRotationY", kFreezeRotationY}, {"freezeRotationZ", kFreezeRotationZ},
    {"freezePosition", kFreezePosition},   {"freezeRotation", kFreezeRotation},
    {"freezeAll", kFreezeAll},
};

PhysicsServer* ServerIfAny(const Component& c) { return c.engine().server<PhysicsServer>(); }

}  // namespace

// Names add up by OR, so overlapping ones are harmless: ["freezePositionY", "freezeRotation"]
// gives 2 | 56 = 58. A value that is not a list leaves `v` as it was.
void Codec<ConstraintSet>::Read(ConstraintSet& v, const Json& j, LoadContext& ctx) {
  if (!j.is_array()) return ctx.Error("expected a list of constraint names such as \"freezeRotation\"");
  uint32_t bits = 0;
  for (size_t i = 0; i < j.size(); ++i) {
    bool known = false;
    if (j[i].is_string())
      for (auto& [name, b] : kConstraintNames)
        if (j[i].get<std::string>() == name) {
          bits |= b;
          known = true;
        }
    if (!known) {
      ScopedWhere w(ctx, "[" + std::to_string(i) + "]");
      std::string names;
      for (auto& [name, b] : kConstraintNames) names += std::string(names.empty() ? "" : ", ") + name;
      ctx.Error("unknown constraint " + j[i].dump() + " (known: " + names + ")");
    }
  }
  // Replaces the old set instead of adding to it, so an empty list lifts all constraints.
  v.bits = bits;
}

// Combined names come back as single axes: 58 is written as freezePositionY, freezeRotationX,
// freezeRotationY and freezeRotationZ, which reads back to the same bits.
Json Codec<ConstraintSet>::Write(const ConstraintSet& v) {
  Json out = Json::array();
  for (int i = 0; i < 6; ++i)
    if (v.bits & kConstraintNames[i].second) out.push_back(kConstraintNames[i].first);
  return out;
}

void Rigidbody::OnEnable() { engine().ServerOf<PhysicsServer>().Add(*this); }
void Rigidbody::OnDisable() {
  if (auto* s = ServerIfAny(*this)) s->Remove(*this);
}
void Rigidbody::OnDestroy() {
  if (auto* s = ServerIfAny(*this)) s->Release(*this);
}

void Rigidbody::SetMass(float m) {
  mass = m;
  if (auto* s = ServerIfAny(*this)) s->UpdateProperties(*this);
}
void Rigidbody::SetDrag(float d) {
  drag = d;
  if (auto* s = ServerIfAny(*this)) s->UpdateProperties(*this);
}
void Rigidbody::SetUseGravity(bool on) {
  useGravity = on;
  if (auto* s = ServerIfAny(*this)) s->UpdateProperties(*this);
}
void Rigidbody::SetConstraints(uint32_t bits) {
  constraints.bits = bits;
  if (auto* s = ServerIfAny(*this)) s->UpdateProperties(*this);
}
void Rigidbody::SetKinematic(bool on) {
  // A rebuild silently ends the body's pairs and starts them again, so an unchanged flag must not
  // cause one.
  if (on == isKinematic) return;
  isKinematic = on;
  if (!on && body_) {
    // A body let go keeps moving as it did while it was carried.
    Vec3 v = velocity();
    // The velocity is read before this call and set after it, so it survives whatever the rebuild
    // does to the Bullet body.
    if (auto* s = ServerIfAny(*this)) s->Rebuild(*this);
    SetVelocity(v);
    return;
  }
  if (auto* s = ServerIfAny(*this)) s->Rebuild(*this);
}

Vec3 Rigidbody::velocity() const { return body_ ? FromBt(body_->getLinearVelocity()) : Vec3(0); }
void Rigidbody::SetVelocity(Vec3 v) {
  if (!body_) return;
  body_->setLinearVelocity(ToBt(v));
  // Bullet does not move a sleeping body, so a nonzero velocity has to wake it; a zero one lets it
  // sleep on.
  if (glm::dot(v, v) > 0) body_->activate(true);
}
Vec3 Rigidbody::angularVelocity() const { return body_ ? FromBt(body_->getAngularVelocity()) : Vec3(0); }
void Rigidbody::SetAngularVelocity(Vec3 w) {
  if (!body_) return;
  body_->setAngularVelocity(ToBt(w));
  if (glm::dot(w, w) > 0) body_->activate(true);
}
float Rigidbody::speed() const { return glm::length(velocity()); }

void Rigidbody::AddForce(Vec3 f, ForceMode mode) {
  if (!body_ || isKinematic) return;
  body_->activate(true);
  switch (mode) {
    case ForceMode::Force: body_->applyCentralForce(ToBt(f)); break;
    // Bullet divides by mass, so multiplying first cancels it: 3 m/s² on a mass of 2 is applied as
    // a force of 6.
    case ForceMode::Acceleration: body_->applyCentralForce(ToBt(f * mass)); break;
    case ForceMode::Impulse: body_->applyCentralImpulse(ToBt(f)); break;
    case ForceMode::VelocityChange: body_->applyCentralImpulse(ToBt(f * mass)); break;
  }
}

Vec3 Rigidbody::position() const {
  return body_ && registered_ ? FromBt(body_->getWorldTransform().getOrigin()) : object().position();
}
Quat Rigidbody::rotation() const {
  return body_ && registered_ ? FromBt(body_->getWorldTransform().getRotation()) : object().rotation();
}

void Rigidbody::SetPosition(Vec3 p) {
  // The rotation passed along is the object's, so a turn made by hand since the last step is kept.
  if (auto* s = ServerIfAny(*this)) s->Teleport(*this, p, object().rotation());
  else object().SetPosition(p);
}
void Rigidbody::SetRotation(Quat q) {
  if (auto* s = ServerIfAny(*this)) s->Teleport(*this, object().position(), q);
  else object().SetRotation(q);
}

void Rigidbody::WakeUp() {
  if (body_) body_->activate(true);
}
void Rigidbody::Sleep() {
  if (body_ && !isKinematic) {
    // Cleared first, so that the body does not resume its old motion when something wakes it.
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    body_->setActivationState(ISLAND_SLEEPING);
  }
}

}  // namespace platform
