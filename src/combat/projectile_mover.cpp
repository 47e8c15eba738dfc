/*
 * Carries a shot from waking to rest: it wakes dark and still, a launch or a speed set by the
 * caller gets it moving, and a strike or the lifetime countdown ends the flight. Each physics step
 * sweeps the path ahead before it sets the body's velocity. Swept hits and the world's contact
 * callbacks end in the same two methods, Pierce for trigger colliders and Impact for solid ones,
 * so a strike is handled alike whichever notices it. `stopped_` and `launch_` are shared by these
 * paths: later hits and old countdowns check them and give up.
 */
#include "combat/projectile_mover.h"

#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

using namespace platform;

void Qel_ProjectileMover::Describe(TypeBuilder<Qel_ProjectileMover>& t) {
  t.Field("dissableAfterTime", &Qel_ProjectileMover::dissableAfterTime, 0.0f, 3600.0f);
  t.Field("speed", &Qel_ProjectileMover::speed);
  t.Field("hitOffset", &Qel_ProjectileMover::hitOffset);
  t.Field("UseFirePointRotation", &Qel_ProjectileMover::UseFirePointRotation);
  t.Field("rotationOffset", &Qel_ProjectileMover::rotationOffset);
  t.Field("hit", &Qel_ProjectileMover::hit);
  t.Field("flash", &Qel_ProjectileMover::flash);
  t.Field("useFlash", &Qel_ProjectileMover::useFlash);
  t.Field("rb", &Qel_ProjectileMover::rb);
  t.Field("ps", &Qel_ProjectileMover::ps);
  t.Field("sc", &Qel_ProjectileMover::sc);
  t.Field("li", &Qel_ProjectileMover::li);
  t.Field("Detached", &Qel_ProjectileMover::Detached);
  t.Operation("Stop", &Qel_ProjectileMover::Stop);
}

namespace {

// Looks at the object itself, then at its direct children in order, but no deeper. Without a
// particle system the result is 0, which callers pass on as the delay before removal.
float MainDuration(const Object& fx) {
  if (auto* p = fx.GetComponent<ParticleSystem>()) return p->duration;
  for (Object* child : fx.children())
    if (auto* p = child->GetComponent<ParticleSystem>()) return p->duration;
  return 0;
}

// The rotation that turns `from` onto `to` (both non-zero).
Quat FromTo(Vec3 from, Vec3 to) {
  // A squared length under 1e-12 is a vector shorter than about 1e-6; normalizing it could divide
  // by zero, so the result is no rotation.
  if (glm::dot(to, to) < 1e-12f) return Quat{1, 0, 0, 0};
  return glm::rotation(glm::normalize(from), glm::normalize(to));
}

// The object tagged "Enemy" that a collider stands for: its own, or its body's.
Object* EnemyOf(Collider& c) {
  Object* o = &c.object();
  if (o->CompareTag("Enemy")) return o;
  Rigidbody* body = c.attachedRigidbody();
  return body && body->object().CompareTag("Enemy") ? &body->object() : nullptr;
}

// What a solid contact is with, as the world's collision events name it: the body, or the
// collider's own object when it has none.
Object* StruckBy(const RaycastHit& hit) { return hit.rigidbody ? &hit.rigidbody->object() : hit.object(); }

}  // namespace

// The collider is switched together with `li`, so a dark shot strikes nothing: PhysicsStep sweeps
// only while `sc` is enabled.
void Qel_ProjectileMover::SetLit(bool on) {
  if (li) li->SetEnabled(on);
  if (sc) sc->SetEnabled(on);
}

void Qel_ProjectileMover::OnWake() {
  // Authored projectiles name their parts; one made in code finds them on its own object.
  if (!rb) rb = object().GetComponent<Rigidbody>();
  if (!sc) sc = object().GetComponent<Collider>();
  if (!ps) ps = object().GetComponent<ParticleSystem>();
  SetLit(false);
  if (ps) ps->Stop();
  // Taken before Stop or EndOfLife can freeze the body, since Launch puts these bits back.
  originalConstraints = rb ? rb->constraintBits() : 0;
  // The copy must come before the zeroing: Launch restores the speed from it, and until then a
  // speed of 0 keeps PhysicsStep idle.
  oroginalSpeed = speed;
  speed = 0;
  parentObject = object().parent();
  hasParent_ = parentObject.get() != nullptr;
  woken_ = true;
}

void Qel_ProjectileMover::EveryFrame() {
  // Launch by re-parenting: the projectile was taken out from under the parent it woke under.
  if (hasParent_ && !stopped_ && object().parent() != parentObject.get()) {
    // Cleared first so that one departure gives one launch; EndOfLife sets it again once the shot
    // is back under its parent.
    hasParent_ = false;
    Launch();
  }
}

void Qel_ProjectileMover::PhysicsStep() {
  if (speed == 0 || !rb) return;
  const Vec3 velocity = object().forward() * speed;
  if (!stopped_ && sc && sc->isActiveAndEnabled()) Sweep(velocity, engine().time().fixedDeltaTime);
  // Tested again because a hit during the sweep may have called Stop, and a stopped body must not
  // get its velocity back.
  if (speed != 0) rb->SetVelocity(velocity);
}

float Qel_ProjectileMover::SweepRadius() const {
  // As the world sizes the sphere: its radius under the largest scale. Other shapes sweep their
  // centre.
  auto* sphere = sc ? sc->As<SphereCollider>() : nullptr;
  if (!sphere) return 0;
  Vec3 scale = glm::abs(object().lossyScale());
  // A radius of 0.5 under a scale of (1, 2, -3) sweeps a sphere of radius 1.5.
  return std::fabs(sphere->radius) * std::max({scale.x, scale.y, scale.z});
}

void Qel_ProjectileMover::Sweep(Vec3 velocity, float dt) {
  const float distance = glm::length(velocity) * dt;
  // Written as a negation so that a NaN distance is turned away along with zero; normalizing the
  // velocity below needs a real length.
  if (!(distance > 0)) return;
  PhysicsServer& physics = engine().ServerOf<PhysicsServer>();
  const int layer = std::clamp(object().layer(), 0, kLayerCount - 1);
  uint32_t mask = 0;
  for (int other = 0; other < kLayerCount; ++other)
    if (physics.LayersCollide(layer, other)) mask |= LayerBit(other);
  // A trigger shot also looks for trigger colliders, while a solid one ignores them and flies on.
  const bool piercing = sc->isTrigger;
  const Vec3 from = Vec3(sc->ShapeToWorld()[3]);
  const Vec3 along = glm::normalize(velocity);
  const std::vector<RaycastHit> hits =
      physics.SphereCastAll(from, SweepRadius(), velocity, distance, mask,
                            piercing ? QueryTriggers::Collide : QueryTriggers::Ignore, &object());
  for (const RaycastHit& hit : hits) {
    if (stopped_) return;
    // A listener may have taken the shot out of the world.
    if (!sc || !sc->isActiveAndEnabled()) return;
    // The cast starts at the collider's centre, but the object is moved by the same distance from
    // its own position, which keeps the offset between the two.
    const Vec3 reached = object().position() + along * hit.distance;
    if (piercing) {
      Object* enemy = hit.collider ? EnemyOf(*hit.collider) : nullptr;
      if (!enemy || !Pierce(*enemy)) continue;
      // A piercing shot is moved only when this hit ended its flight; otherwise the coming step
      // carries it on from where it is, and later distances still count from the same start.
      if (stopped_) object().SetPosition(reached);
    } else {
      Object* struck = StruckBy(hit);
      // Passing over the thrower goes on to the next hit, so a target behind it can still be
      // struck in this step.
      if (!struck || IsThrower(struck)) continue;
      object().SetPosition(reached);
      Impact(struck, hit.point, hit.normal, true);
    }
  }
}

void Qel_ProjectileMover::SetThrower(Object* from) {
  thrower = from;
  // Covers the world's own contacts; the sweep and the callbacks compare against `thrower`
  // instead.
  if (from && from != &object()) engine().ServerOf<PhysicsServer>().IgnoreCollision(object(), *from);
}

void Qel_ProjectileMover::Hide() {
  for (Renderer* r : object().GetComponentsInChildren<Renderer>())
    if (r->enabled()) {
      // Only renderers that were on are switched off and remembered, so Show leaves alone those
      // that were already off.
      r->SetEnabled(false);
      hidden_.emplace_back(r);
    }
}

void Qel_ProjectileMover::Show() {
  for (auto& h : hidden_)
    if (Renderer* r = h.get()) r->SetEnabled(true);
  hidden_.clear();
}

void Qel_ProjectileMover::Launch() {
  Engine& e = engine();
  Show();
  SetLit(true);
  if (rb) rb->SetConstraints(originalConstraints);
  speed = oroginalSpeed;
  if (ps) ps->Play();
  if (flash && useFlash && flash->root()) {
    Quat facing = LookRotation(object().forward());
    Object* f = e.Instantiate(*flash->root(), object().position(), facing);
    e.Destroy(f, MainDuration(*f));
  }
  // The new number makes any earlier countdown stale: one started as launch 1 finds `launch_` at 2
  // and returns without touching the new flight.
  EndOfLife(this, ++launch_, dissableAfterTime);
}

// Static, with a handle in place of `this`, because the shot may be destroyed during the wait; the
// handle is tested before anything else is read.
Task Qel_ProjectileMover::EndOfLife(Handle<Qel_ProjectileMover> self, uint64_t launch, float seconds) {
  co_await WaitSeconds(seconds);
  if (!self || self->launch_ != launch || self->stopped_) co_return;
  if (self->ps) {
    self->ps->Stop(true, true);
  }
  self->SetLit(false);
  if (self->rb) {
    self->rb->SetConstraints(kFreezeAll);
    self->rb->SetVelocity(Vec3(0));
  }
  self->object().SetParent(self->parentObject.get());
  self->speed = 0;
  // Under its parent again, it may be launched once more.
  self->hasParent_ = self->parentObject.get() != nullptr;
}

void Qel_ProjectileMover::Stop() {
  // Set before anything else, so that contacts arriving from here on are ignored.
  stopped_ = true;
  speed = 0;
  if (rb) {
    rb->SetConstraints(kFreezeAll);
    rb->SetVelocity(Vec3(0));
  }
  if (parentObject || object().parent()) object().SetParent(parentObject.get());
  SetLit(false);
  ++launch_;  // cancels the lifetime countdown
  if (ps) ps->Stop();
  std::vector<Handle<Object>> released;
  for (auto& part : Detached) {
    if (!part) continue;
    part->SetParent(nullptr);
    released.push_back(part);
  }
  if (!released.empty()) Reattach(this, std::move(released));
  if (ps) ps->Stop(true, true);
  // Spent: nothing of it hangs in the air until it is removed.
  Hide();
}

Task Qel_ProjectileMover::Reattach(Handle<Qel_ProjectileMover> self, std::vector<Handle<Object>> parts) {
  co_await WaitSeconds(kReattachSeconds);
  if (!self) {
    // The shot went while its parts were loose: they go with it.
    for (auto& part : parts)
      if (part && !part->destroyed()) part->engine().Destroy(part.get());
    co_return;
  }
  for (auto& part : parts) {
    if (!part || part->destroyed()) continue;
    part->SetParent(&self->object());
    // Parts come back at the shot's own position and rotation, not at any offset they had before
    // they were released.
    part->SetPosition(self->object().position());
    part->SetRotation(self->object().rotation());
  }
}

void Qel_ProjectileMover::OnTriggerEnter(Collider& other) {
  if (stopped_ || !sc || !sc->isTrigger) return;
  if (Object* enemy = EnemyOf(other)) Pierce(*enemy);
}

bool Qel_ProjectileMover::Pierce(Object& enemy) {
  if (IsThrower(&enemy)) return false;
  // Once per enemy, however many of its colliders the shot crosses, swept or touched.
  for (auto& h : pierced_)
    if (h.get() == &enemy) return false;
  // Recorded and counted before the listeners run, so a contact raised from inside one cannot
  // count the same enemy twice.
  pierced_.emplace_back(&enemy);
  enemyCount += 1;
  onHit.Invoke(&enemy);
  // With `kPierceCount` at 5 the fifth enemy stops the shot; a listener may already have stopped
  // it, hence the second test.
  if (enemyCount > kPierceCount - 1 && !stopped_) Stop();
  return true;
}

void Qel_ProjectileMover::OnCollisionEnter(const Collision& collision) {
  if (stopped_ || (sc && sc->isTrigger)) return;
  Object* struck = collision.other.get();
  if (IsThrower(struck)) return;
  const bool hasContact = !collision.contacts.empty();
  // Only the first contact places the effect. A collision without contacts still reports the hit
  // and stops the shot, but shows no effect.
  const ContactPoint contact = hasContact ? collision.contacts.front() : ContactPoint{};
  Impact(struck, contact.point, contact.normal, hasContact);
}

void Qel_ProjectileMover::Impact(Object* struck, Vec3 point, Vec3 normal, bool hasContact) {
  // Read before the listeners and Stop, either of which may change how the shot is turned.
  Quat projectileRotation = object().rotation();
  onHit.Invoke(struck);
  Stop();
  if (!hit || !hit->root() || !hasContact) return;
  const ContactPoint contact{point, normal};
  Vec3 at = contact.point + contact.normal * hitOffset;
  Quat rotation = FromTo({0, 1, 0}, contact.normal);
  // `UseFirePointRotation` wins and turns the effect to face back along the flight; next, a zero
  // `rotationOffset` looks out from the surface (with `hitOffset` 0.1, along 0.9 of the normal);
  // any other offset is used as fixed world angles.
  if (UseFirePointRotation) rotation = projectileRotation * EulerDegrees({0, 180, 0});
  else if (rotationOffset == Vec3(0)) rotation = LookRotation(contact.point + contact.normal - at);
  else rotation = EulerDegrees(rotationOffset);
  SpawnEffect(*hit->root(), at, rotation);
}

void Qel_ProjectileMover::SpawnEffect(const Object& fx, Vec3 at, Quat rotation) {
  Engine& e = engine();
  Object* o = e.Instantiate(fx, at, rotation);
  e.Destroy(o, MainDuration(*o));
}
