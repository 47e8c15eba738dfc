/*
 * Carries a projectile from waking to impact or expiry. Waking puts the authored speed aside and
 * zeroes it, so the shot rests until Launch restores it or a caller writes `speed`; the physics
 * step then drives the body along its facing. A flight ends in EndOfLife, which parks the shot so
 * that it can be launched again, or in Stop, which sets `stopped_` for good.
 */
#include "combat/projectile_mover.h"

#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>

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

// Looks on the object itself, then on its direct children but no deeper. With no particle system
// found it gives 0, so the effect is handed to Destroy without a delay.
float MainDuration(const Object& fx) {
  if (auto* p = fx.GetComponent<ParticleSystem>()) return p->duration;
  for (Object* child : fx.children())
    if (auto* p = child->GetComponent<ParticleSystem>()) return p->duration;
  return 0;
}

// The rotation that turns `from` onto `to` (both non-zero).
Quat FromTo(Vec3 from, Vec3 to) {
  // A zero-length target cannot be normalized without dividing by zero, so it gives the identity
  // rotation.
  if (glm::dot(to, to) < 1e-12f) return Quat{1, 0, 0, 0};
  return glm::rotation(glm::normalize(from), glm::normalize(to));
}

}  // namespace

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
  // Kept so that Launch can undo the kFreezeAll that EndOfLife puts on the body.
  originalConstraints = rb ? rb->constraintBits() : 0;
  // Must come before the zeroing: a projectile authored at 15 then rests at 0 and sets off at 15.
  oroginalSpeed = speed;
  speed = 0;
  parentObject = object().parent();
  hasParent_ = parentObject.get() != nullptr;
  woken_ = true;
}

void Qel_ProjectileMover::EveryFrame() {
  // Launch by re-parenting: the projectile was taken out from under the parent it woke under.
  if (hasParent_ && !stopped_ && object().parent() != parentObject.get()) {
    // Cleared first, so that one departure gives one launch; EndOfLife arms it again once the shot
    // is back under its parent.
    hasParent_ = false;
    Launch();
  }
}

void Qel_ProjectileMover::PhysicsStep() {
  // The facing is read anew each step, so turning the object bends its flight. At zero speed the
  // body's velocity is left as it is.
  if (speed != 0 && rb) rb->SetVelocity(object().forward() * speed);
}

void Qel_ProjectileMover::Launch() {
  Engine& e = engine();
  SetLit(true);
  if (rb) rb->SetConstraints(originalConstraints);
  speed = oroginalSpeed;
  if (ps) ps->Play();
  if (flash && useFlash && flash->root()) {
    Quat facing = LookRotation(object().forward());
    Object* f = e.Instantiate(*flash->root(), object().position(), facing);
    e.Destroy(f, MainDuration(*f));
  }
  // Raised before it is passed, so each countdown holds its own launch's number. If a second
  // launch comes while the first countdown runs, that countdown holds 1, finds 2 and ends without
  // touching the shot.
  EndOfLife(this, ++launch_, dissableAfterTime);
}

Task Qel_ProjectileMover::EndOfLife(Handle<Qel_ProjectileMover> self, uint64_t launch, float seconds) {
  co_await WaitSeconds(seconds);
  // The handle is tested first because the projectile may have been destroyed during the wait.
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
  // Set before anything else, so that later contacts and the launch check in EveryFrame are
  // ignored from here on.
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
  // Parts already gone are skipped, and if none is left no Reattach task is started.
  for (auto& part : Detached) {
    if (!part) continue;
    part->SetParent(nullptr);
    released.push_back(part);
  }
  if (!released.empty()) Reattach(this, std::move(released));
  if (ps) ps->Stop(true, true);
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
    // Each part returns to wherever the projectile is by now, taking its exact position and
    // rotation.
    part->SetPosition(self->object().position());
    part->SetRotation(self->object().rotation());
  }
}

void Qel_ProjectileMover::OnTriggerEnter(Collider& other) {
  if (stopped_ || !sc || !sc->isTrigger) return;
  // The enemy is the collider's own object or the body it moves with.
  Object* struck = &other.object();
  if (!struck->CompareTag("Enemy")) {
    Rigidbody* body = other.attachedRigidbody();
    struck = body ? &body->object() : nullptr;
    if (!struck || !struck->CompareTag("Enemy")) return;
  }
  // Entries are counted, not distinct enemies, so one that enters twice counts twice. Listeners
  // hear of the hit before any stop: at the fourth entry 4 > 4 is false, at the fifth 5 > 4 ends
  // the flight.
  enemyCount += 1;
  onHit.Invoke(struck);
  if (enemyCount > kPierceCount - 1) Stop();
}

void Qel_ProjectileMover::OnCollisionEnter(const Collision& collision) {
  if (stopped_ || (sc && sc->isTrigger)) return;
  Object* struck = collision.other.get();
  // Read before the listeners and Stop run, since either may turn or re-parent the object.
  Quat projectileRotation = object().rotation();
  onHit.Invoke(struck);
  Stop();
  if (!hit || !hit->root() || collision.contacts.empty()) return;
  const ContactPoint& contact = collision.contacts.front();
  // Moved out along the surface normal: with `hitOffset` 0.1 on flat ground the effect appears 0.1
  // above the contact.
  Vec3 at = contact.point + contact.normal * hitOffset;
  Quat rotation = FromTo({0, 1, 0}, contact.normal);
  // UseFirePointRotation takes precedence and turns the effect half round from the shot's own
  // facing. Otherwise a non-zero `rotationOffset` is used as a fixed world rotation.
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
