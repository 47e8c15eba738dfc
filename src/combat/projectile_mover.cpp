#include "combat/projectile_mover.h"

#include <glm/geometric.hpp>

using namespace platform;

namespace {

// The main duration of an effect's particles: its own system's, or its first child's.
float EffectSeconds(const Object& o) {
  if (auto* ps = o.GetComponent<ParticleSystem>()) return ps->duration;
  if (!o.children().empty())
    if (auto* ps = o.children().front()->GetComponent<ParticleSystem>()) return ps->duration;
  return 1;
}

}  // namespace

void Qel_ProjectileMover::Describe(TypeBuilder<Qel_ProjectileMover>& t) {
  t.Field("dissableAfterTime", &Qel_ProjectileMover::dissableAfterTime);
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
  t.Field("Detached", &Qel_ProjectileMover::Detached);
  t.Field("enemyCount", &Qel_ProjectileMover::enemyCount);
}

void Qel_ProjectileMover::OnWake() {
  if (!rb) rb = object().GetComponent<Rigidbody>();
  if (!sc) sc = object().GetComponent<Collider>();
  if (!ps) ps = object().GetComponentInChildren<ParticleSystem>(true);
  if (Collider* c = sc.get()) c->SetEnabled(false);
  if (ParticleSystem* p = ps.get()) p->Stop();
  if (Rigidbody* body = rb.get()) originalConstraints = body->constraintBits();
  oroginalSpeed = speed;
  speed = 0;
  parentObject = object().parent();
}

void Qel_ProjectileMover::PhysicsStep() {
  if (!launched_ && object().parent() != parentObject.get()) Launch();
  if (speed != 0)
    if (Rigidbody* body = rb.get()) body->SetVelocity(object().forward() * speed);
}

void Qel_ProjectileMover::Launch() {
  launched_ = true;
  stopped_ = false;
  if (Collider* c = sc.get()) c->SetEnabled(true);
  if (Rigidbody* body = rb.get()) body->SetConstraints(originalConstraints);
  speed = oroginalSpeed;
  if (ParticleSystem* p = ps.get()) p->Play();
  Engine& e = engine();
  if (flash && useFlash && flash->root()) {
    Object* f = e.Instantiate(*flash->root(), object().position(), LookRotation(object().forward()));
    e.Destroy(f, EffectSeconds(*f));
  }
  LifetimeEnds(this, ++launch_, dissableAfterTime);
}

Task Qel_ProjectileMover::LifetimeEnds(Handle<Qel_ProjectileMover> self, uint64_t launch, float seconds) {
  co_await WaitSeconds(seconds);
  Qel_ProjectileMover* me = self.get();
  if (!me || me->launch_ != launch) co_return;
  if (ParticleSystem* p = me->ps.get()) p->Stop(true, true);
  if (Collider* c = me->sc.get()) c->SetEnabled(false);
  if (Rigidbody* body = me->rb.get()) body->SetConstraints(kFreezeAll);
  me->object().SetParent(me->parentObject.get());
  me->speed = 0;
  me->launched_ = false;
}

void Qel_ProjectileMover::Stop() {
  stopped_ = true;
  if (Rigidbody* body = rb.get()) {
    body->SetConstraints(kFreezeAll);
    if (!body->isKinematic) body->SetVelocity(Vec3(0));
  }
  if (object().parent() != parentObject.get()) object().SetParent(parentObject.get());
  launched_ = false;
  speed = 0;
  if (Collider* c = sc.get()) c->SetEnabled(false);
  ++launch_;  // the lifetime countdown no longer applies
  if (ParticleSystem* p = ps.get()) p->Stop();
  for (auto& part : Detached) {
    Object* o = part.get();
    if (!o) continue;
    o->SetParent(nullptr);
    Reattach(this, part);
  }
  if (ParticleSystem* p = ps.get()) p->Stop(true, true);
}

Task Qel_ProjectileMover::Reattach(Handle<Qel_ProjectileMover> self, Handle<Object> part) {
  co_await WaitSeconds(kReattachSeconds);
  Object* o = part.get();
  if (!o) co_return;
  Qel_ProjectileMover* me = self.get();
  // A part of a shot that was removed meanwhile goes with it rather than staying in the world.
  if (!me || me->object().destroyed()) {
    o->engine().Destroy(o);
    co_return;
  }
  o->SetParent(&me->object());
  o->SetPosition(me->object().position());
  o->SetRotation(me->object().rotation());
}

void Qel_ProjectileMover::Raise(Object& struck) {
  // A copy: a handler may add another.
  auto handlers = onHit;
  for (auto& h : handlers) h(struck);
}

void Qel_ProjectileMover::OnTriggerEnter(Collider& other) {
  if (!sc || !sc->isTrigger || stopped_) return;
  Object* enemy = &other.object();
  if (!enemy->CompareTag("Enemy")) {
    Rigidbody* body = other.attachedRigidbody();
    enemy = body ? &body->object() : nullptr;
    if (!enemy || !enemy->CompareTag("Enemy")) return;
  }
  enemyCount += 1;
  Raise(*enemy);
  if (enemyCount > kPierceLimit) Stop();
}

void Qel_ProjectileMover::OnCollisionEnter(const Collision& collision) {
  if ((sc && sc->isTrigger) || stopped_) return;
  Object* struck = collision.other.get();
  if (!struck) return;
  Raise(*struck);
  Stop();
  SpawnHitEffect(collision);
}

void Qel_ProjectileMover::SpawnHitEffect(const Collision& collision) {
  if (!hit || !hit->root() || collision.contacts.empty()) return;
  const ContactPoint& contact = collision.contacts.front();
  const Vec3 at = contact.point + contact.normal * hitOffset;
  Quat turn;
  if (UseFirePointRotation) turn = object().rotation() * glm::angleAxis(glm::radians(180.0f), Vec3(0, 1, 0));
  else if (rotationOffset == Vec3(0)) turn = LookRotation(contact.normal);
  else turn = EulerDegrees(rotationOffset);
  Engine& e = engine();
  Object* effect = e.Instantiate(*hit->root(), at, turn);
  e.Destroy(effect, EffectSeconds(*effect));
}
