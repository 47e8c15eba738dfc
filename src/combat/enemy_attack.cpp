/*
 * Carries out the strikes and spells that an enemy's brain or clip events ask for. A melee strike
 * or a charge checks CanAct, flashes through EnemyAgent::FlashWindUp, and then runs a timed
 * coroutine that moves the body and puts out a hit box. Damage travels through EnemyAttacker
 * components on hit boxes or through the onHit listeners of projectiles. Flags such as isAttacking
 * and isDash refuse a second start, so every way out has to clear them, being disabled included.
 * Chargers also share one count per engine, which decides when enemies collide with each other
 * again.
 */
#include "combat/enemy_attack.h"

#include <cmath>

#include "combat/enemy_agent.h"
#include "combat/health_system.h"
#include "combat/horde.h"
#include "combat/projectile_mover.h"
#include "platform/anim/animation.h"
#include "platform/fx/particles.h"
#include "platform/physics/physics.h"

using namespace platform;

namespace Kavrel {

namespace {

// Enemy strikes hurt objects with these two tags; anything else, other enemies included, is passed
// over.
bool Damageable(const Object& o) { return o.CompareTag("Player") || o.CompareTag("Car"); }

// The object a contact is about: the collider's own when it is tagged for enemy hits, else the
// one of its body.
Object* HitTarget(Collider& other) {
  // A tagged collider object wins over its body. If neither is tagged the untagged object is
  // returned, and Strike turns it down.
  Object* o = &other.object();
  if (Damageable(*o)) return o;
  Rigidbody* body = other.attachedRigidbody();
  return body && Damageable(body->object()) ? &body->object() : o;
}

// Gives null when the template or its root is missing, so callers have to check the result.
Object* Spawn(Engine& e, const std::shared_ptr<Template>& t, Vec3 at, Quat turn, Object* parent = nullptr) {
  if (!t || !t->root()) return nullptr;
  return e.Instantiate(*t->root(), at, turn, parent);
}

// Launches a freshly made shot from its thrower: its particles play, its collider and mover go, it
// goes away after `seconds`, and it takes its size. The size is the thrower's measure of the shot,
// 1 being the shot as its template draws it, so it multiplies the template's own scale. However
// big, the shot never meets its thrower.
Qel_ProjectileMover* Launch(Engine& e, Object& shot, Object& thrower, float speed, float seconds, float size) {
  shot.SetLocalScale(shot.localScale() * size);
  auto* mover = shot.GetComponent<Qel_ProjectileMover>();
  if (mover) {
    // The mover is filled in before its Launch call, so that it starts with this throw's values
    // and not the template's.
    mover->SetThrower(&thrower);
    mover->oroginalSpeed = speed;
    mover->dissableAfterTime = seconds;
    mover->Launch();
  }
  if (auto* ps = shot.GetComponentInChildren<ParticleSystem>()) ps->Play();
  if (auto* sphere = shot.GetComponent<SphereCollider>()) sphere->SetEnabled(true);
  // Scheduled with or without a mover; a null result means that there is no mover to listen to,
  // not that there is no shot.
  e.Destroy(&shot, seconds);
  return mover;
}

// Charges under way in one engine, and whether enemies met each other before the first began.
struct ChargeLayers : Server {
  int count = 0;
  bool ignoredBefore = false;
};

}  // namespace

// ---- EnemyAttacker ----

void EnemyAttacker::Describe(TypeBuilder<EnemyAttacker>& t) {
  t.Field("agent", &EnemyAttacker::agent);
  t.Field("damage", &EnemyAttacker::damage);
  t.Field("armed", &EnemyAttacker::armed);
}

// Copies the damage now, so the hit box keeps its value after the enemy is gone. Null disarms it.
void EnemyAttacker::SetAgent(EnemyAgent* enemy) {
  agent = enemy;
  damage = enemy ? enemy->AtkDamage : 0;
  armed = enemy != nullptr;
}

void EnemyAttacker::Arm(Object& spawned, EnemyAgent* enemy) {
  for (EnemyAttacker* a : spawned.GetComponentsInChildren<EnemyAttacker>(true)) a->SetAgent(enemy);
}

void EnemyAttacker::OnStart() {
  // Covers an attacker whose agent was set as a field and never passed through Arm. One that is
  // already armed keeps the damage it was given.
  if (!armed && agent) SetAgent(agent.get());
}

// Lets a box that is switched off and on again, like the spinner's, hit the same object once more
// each time it appears.
void EnemyAttacker::OnEnable() { struck_.clear(); }

void EnemyAttacker::OnTriggerEnter(Collider& other) { Strike(*HitTarget(other)); }

bool EnemyAttacker::Strike(Object& target) {
  if (!armed || !Damageable(target)) return false;
  // One touch per object while the hit box is out, however many colliders the object has.
  for (auto& h : struck_)
    if (h.get() == &target) return false;
  // A target without health is not put on the struck list, as nothing has been dealt to it.
  auto* health = target.GetComponent<HealthSystem>();
  if (!health) return false;
  struck_.emplace_back(&target);
  // Cuts the fraction off instead of rounding: 1.9 deals 1.
  const int amount = static_cast<int>(std::trunc(damage));
  Log::Info(target.name + " Hit by " + object().name + " = -" + std::to_string(amount));
  health->TakeDamage(amount);
  return true;
}

// ---- EnemyAttack ----

void EnemyAttack::OnStart() {
  if (!agent) agent = object().GetComponent<EnemyAgent>();
  if (!firePoint) firePoint = object().Find("FirePoint");
}

// Checked when an attack starts and again after its waits, since the enemy may die or be disabled
// in between. An attack without an agent counts as alive.
bool EnemyAttack::CanAct() const {
  if (!enabled() || object().destroyed()) return false;
  EnemyAgent* a = agent.get();
  return !a || a->isAlive;
}

Object* EnemyAttack::SpawnHitBox(const std::shared_ptr<Template>& box, Object* parent, float seconds) {
  if (!box || !box->root()) return nullptr;
  Engine& e = engine();
  Object* o = e.Instantiate(*box->root(), parent ? parent : &object());
  // Places the box at its parent's origin, whatever offset the template has; as a child it then
  // moves along with the parent.
  o->SetLocalPosition(Vec3(0));
  EnemyAttacker::Arm(*o, agent.get());
  e.Destroy(o, seconds);
  return o;
}

// A kinematic body ignores forces, so it is made dynamic before the impulse. Settle has to follow,
// or physics keeps moving the body.
void EnemyAttack::Lunge(float impulse) {
  auto* body = object().GetComponent<Rigidbody>();
  if (!body) return;
  body->SetKinematic(false);
  body->SetUseGravity(true);
  body->AddForce(object().forward() * impulse, ForceMode::Impulse);
}

void EnemyAttack::Settle() {
  auto* body = object().GetComponent<Rigidbody>();
  if (!body) return;
  body->SetKinematic(true);
  body->SetUseGravity(false);
}

// ---- NormalAttack ----

void NormalAttack::Describe(TypeBuilder<NormalAttack>& t) {
  DescribeBase(t);
  t.Field("hitbox", &NormalAttack::hitbox);
  t.Field("pauseTime", &NormalAttack::pauseTime);
  t.Field("playerPos", &NormalAttack::playerPos);
  t.Field("isAttacking", &NormalAttack::isAttacking);
  t.Operation("Attack", &NormalAttack::Attack);
  t.Operation("Attack2", &NormalAttack::Attack2);
  t.Operation("SummonHitBox", &NormalAttack::SummonHitBox);
}

void NormalAttack::DoAttack(float) {
  if (isAttacking || !CanAct()) return;
  // Set before the wind-up, so that a repeated clip event during the flash does not start a second
  // strike.
  isAttacking = true;
  const float w = pauseTime * EnemyAgent::SlowFactor();
  Handle<NormalAttack> self(this);
  auto strike = [self] {
    if (NormalAttack* me = self.get(); me && me->CanAct()) me->Attack();
  };
  // The flash delays the strike by w seconds; without an agent there is nothing to flash and it
  // comes at once.
  if (EnemyAgent* a = agent.get()) a->FlashWindUp(w, strike);
  else strike();
}

void NormalAttack::Attack() {
  // FlashWindUp leaves the animator nearly frozen and hands the restoring of its speed to the
  // strike.
  if (EnemyAgent* a = agent.get())
    if (Animator* anim = a->GetAnimator()) anim->SetSpeed(1);
  Log::Info(object().name + " Normal Attack");
  AttackSteps(this);
}

// Lunges first and puts the hit box out when the lunge ends.
Task NormalAttack::AttackSteps(Handle<NormalAttack> self) {
  self->Lunge(kLunge);
  co_await WaitMs(kLungeMs);
  NormalAttack* me = self.get();
  if (!me) co_return;
  // Settles even if the enemy died during the lunge, so the body is not left dynamic; the hit box
  // alone depends on CanAct.
  me->Settle();
  if (me->CanAct()) me->SummonHitBox();
  me->isAttacking = false;
}

// The direct way in, used by EnemyAgent::ManualFinish: a hit box with no wind-up or lunge.
void NormalAttack::Attack2() {
  SummonHitBox();
  isAttacking = false;
}

void NormalAttack::SummonHitBox() {
  if (!CanAct()) return;
  SpawnHitBox(hitbox, firePoint.get(), kHitBoxSeconds);
  Log::Info("Muncullah");
}

// A strike refused after the wind-up never reaches AttackSteps, which clears the flag otherwise.
// Without this, an attack disabled in mid-flash would refuse to start after being enabled again.
void NormalAttack::OnDisable() { isAttacking = false; }

// ---- DashAttack ----

void DashAttack::Describe(TypeBuilder<DashAttack>& t) {
  DescribeBase(t);
  t.Field("speed", &DashAttack::speed);
  t.Field("chargeTime", &DashAttack::chargeTime);
  t.Field("trailRenderer", &DashAttack::trailRenderer);
  t.Field("hitbox", &DashAttack::hitbox);
  t.Field("indicator", &DashAttack::indicator);
  t.Field("isDash", &DashAttack::isDash);
  t.Operation("Dash", &DashAttack::Dash);
  t.Operation("SummonHitBox", &DashAttack::SummonHitBox);
}

// If no charge has set up the shared count yet, the answer is 0.
int DashAttack::ChargesUnderWay(Engine& e) {
  auto* layers = e.server<ChargeLayers>();
  return layers ? layers->count : 0;
}

void DashAttack::OnStart() {
  // The base fills in agent and firePoint, which the methods below rely on.
  EnemyAttack::OnStart();
  if (TrailRenderer* trail = trailRenderer.get()) trail->SetEnabled(false);
}

void DashAttack::DoAttack(float) {
  if (isDash || !CanAct()) return;
  // The marker warns of the charge for as long as the wind-up lasts; the callback hides it even
  // when the charge is called off.
  if (Object* marker = indicator.get()) marker->SetActive(true);
  isDash = true;
  const float w = chargeTime * EnemyAgent::SlowFactor();
  Handle<DashAttack> self(this);
  auto charge = [self] {
    DashAttack* me = self.get();
    if (!me) return;
    if (Object* marker = me->indicator.get()) marker->SetActive(false);
    if (me->CanAct()) me->Dash();
    else me->isDash = false;
  };
  if (EnemyAgent* a = agent.get()) a->FlashWindUp(w, charge);
  else charge();
}

void DashAttack::Dash() {
  if (!CanAct()) return;
  if (EnemyAgent* a = agent.get())
    if (Animator* anim = a->GetAnimator()) anim->SetSpeed(1);
  // The box goes out before the charge and, as a child, rides along with it, whereas NormalAttack
  // puts its box out after the lunge.
  SummonHitBox();
  if (TrailRenderer* trail = trailRenderer.get()) trail->SetEnabled(true);
  Log::Info(object().name + " Dash Attack");
  Lunge(kCharge);
  // Enemies pass through each other while any charge runs; the first charge remembers how the
  // layer stood and the last one to end puts it back.
  auto& layers = engine().ServerOf<ChargeLayers>();
  auto& physics = engine().ServerOf<PhysicsServer>();
  // charging_ limits a charger to one place in the count, even if Dash is called again before the
  // charge ends.
  if (!charging_) {
    // With two chargers, the first saves the setting and makes the count 1, and the second makes
    // it 2. The first to end leaves 1 and the layer stays ignored; the second leaves 0 and the
    // saved setting returns.
    if (layers.count++ == 0) layers.ignoredBefore = physics.GetIgnoreLayerCollision(kEnemyLayer, kEnemyLayer);
    charging_ = true;
  }
  physics.IgnoreLayerCollision(kEnemyLayer, kEnemyLayer, true);
  DashSteps(this);
}

// Does not ask CanAct, because the clean-up is due however the charge went. If OnDisable has
// already ended the charge, charging_ is false and nothing happens.
Task DashAttack::DashSteps(Handle<DashAttack> self) {
  co_await WaitMs(kChargeMs);
  if (DashAttack* me = self.get(); me && me->charging_) me->EndCharge();
}

// Can be called with no charge running: the count and the body are then left alone, and just the
// trail and the flag are reset.
void DashAttack::EndCharge() {
  if (charging_) {
    charging_ = false;
    auto& layers = engine().ServerOf<ChargeLayers>();
    if (--layers.count <= 0) {
      layers.count = 0;
      engine().ServerOf<PhysicsServer>().IgnoreLayerCollision(kEnemyLayer, kEnemyLayer, layers.ignoredBefore);
    }
    Settle();
  }
  if (TrailRenderer* trail = trailRenderer.get()) trail->SetEnabled(false);
  isDash = false;
}

void DashAttack::SummonHitBox() {
  if (!CanAct()) return;
  SpawnHitBox(hitbox, firePoint.get(), kHitBoxSeconds);
}

void DashAttack::OnDisable() {
  // A charger stopped mid-charge (killed, removed) leaves nothing switched off or showing.
  if (Object* marker = indicator.get()) marker->SetActive(false);
  EndCharge();
}

// ---- FireProjectile ----

void FireProjectile::Describe(TypeBuilder<FireProjectile>& t) {
  DescribeBase(t);
  t.Field("projectile", &FireProjectile::projectile);
  t.Field("firePosition", &FireProjectile::firePosition);
  t.Field("speed", &FireProjectile::speed);
  t.Field("size", &FireProjectile::size);
  t.Field("isBurst", &FireProjectile::isBurst);
  t.Field("ammo", &FireProjectile::ammo);
  t.Field("burstDelay", &FireProjectile::burstDelay);
  t.Operation("Fire", &FireProjectile::Fire);
  t.Operation("Burst", &FireProjectile::Burst);
}

void FireProjectile::DoAttack(float) {
  if (!CanAct()) return;
  if (isBurst) Burst();
  else Fire();
}

void FireProjectile::Burst() { BurstSteps(this); }

// Looks at the enemy again before each shot, so death cuts the burst short. The first shot leaves
// without delay, and a fractional ammo rounds up: 2.5 lets i = 0, 1 and 2 through, which makes
// three shots.
Task FireProjectile::BurstSteps(Handle<FireProjectile> self) {
  for (int i = 0;; ++i) {
    FireProjectile* me = self.get();
    if (!me || !me->CanAct() || static_cast<float>(i) >= me->ammo) co_return;
    me->Fire();
    co_await WaitSeconds(me->burstDelay);
  }
}

void FireProjectile::Fire() {
  // The muzzle is firePosition if set, then the firePoint found at start, then the enemy itself.
  Object* from = firePosition ? firePosition.get() : firePoint ? firePoint.get() : &object();
  Engine& e = engine();
  Object* shot = Spawn(e, projectile, from->position(), from->rotation());
  if (!shot) return;
  // The shot flies a quarter faster than the field says: speed 8 gives 10.
  Qel_ProjectileMover* mover = Launch(e, *shot, object(), speed * 1.25f, kShotSeconds, size);
  if (!mover) return;
  // The listener captures nothing from the thrower, so it still works if the enemy dies while the
  // shot is in the air.
  mover->onHit.AddListener([](Object* hit) {
    if (!hit) return;
    Object& struck = *hit;
    Log::Info(struck.name);
    // Only the player and cars: a shot stopped by another zombie does not hurt it.
    if (!Damageable(struck)) return;
    if (auto* health = struck.GetComponent<HealthSystem>()) {
      Log::Info("Kena");
      // A fixed 1 point, independent of the enemy's AtkDamage.
      health->TakeDamage(1);
    }
  });
}

// ---- SpreadProjectiles ----

void SpreadProjectiles::Describe(TypeBuilder<SpreadProjectiles>& t) {
  DescribeBase(t);
  t.Field("projectile", &SpreadProjectiles::projectile);
  t.Field("firePositions", &SpreadProjectiles::firePositions);
  t.Field("speed", &SpreadProjectiles::speed);
  t.Field("size", &SpreadProjectiles::size);
  t.Operation("Fire", &SpreadProjectiles::Fire);
}

void SpreadProjectiles::DoAttack(float) {
  if (CanAct()) Fire();
}

void SpreadProjectiles::Fire() {
  Object* muzzles = firePositions.get();
  if (!muzzles) return;
  Engine& e = engine();
  EnemyAgent* enemy = agent.get();
  // The damage is the enemy's as the shots leave: they fly on after it dies.
  const int truncated = enemy ? static_cast<int>(std::trunc(enemy->AtkDamage)) : 0;
  // Damage that truncates to 0 is raised to 1: an AtkDamage of 0.8 still costs a point.
  const int amount = truncated != 0 ? truncated : 1;
  const std::vector<Object*> points = muzzles->children();
  // Each child of firePositions is a muzzle and sends one shot along its own rotation.
  for (Object* muzzle : points) {
    Object* shot = Spawn(e, projectile, muzzle->position(), muzzle->rotation());
    // Every muzzle uses the same template, so if one spawn fails for lack of it the rest would
    // too.
    if (!shot) return;
    auto* attacker = shot->GetComponent<EnemyAttacker>();
    // A template without an attacker gets one here, so that the shot carries the enemy's damage as
    // it leaves. With no enemy it stays disarmed.
    if (!attacker) attacker = shot->AddComponent<EnemyAttacker>();
    attacker->SetAgent(enemy);
    if (auto* sphere = shot->GetComponent<SphereCollider>()) sphere->SetRadius(kShotRadius);
    Qel_ProjectileMover* mover = Launch(e, *shot, object(), speed, FireProjectile::kShotSeconds, size);
    if (!mover) continue;
    mover->onHit.AddListener([amount](Object* hit) {
      if (!hit) return;
      Object& struck = *hit;
      if (!Damageable(struck)) return;
      if (auto* health = struck.GetComponent<HealthSystem>()) health->TakeDamage(amount, false, false);
    });
  }
}

// ---- MeteorAttack ----

void MeteorAttack::Describe(TypeBuilder<MeteorAttack>& t) {
  t.Field("agent", &MeteorAttack::agent);
  t.Field("vfx", &MeteorAttack::vfx);
  t.Field("cube", &MeteorAttack::cube);
  t.Field("hint", &MeteorAttack::hint);
  t.Operation("Meteor", &MeteorAttack::Meteor);
}

void MeteorAttack::DoCast() { Meteor(); }

void MeteorAttack::Meteor() {
  if (!agent) agent = object().GetComponent<EnemyAgent>();
  MeteorSteps(this);
}

// Runs in three steps: the marker at once, the falling effect after kFallMs, and the damaging
// strike kStrikeMs later.
Task MeteorAttack::MeteorSteps(Handle<MeteorAttack> self) {
  // Kept apart from the component, because the clean-up after a wait needs the engine even when
  // the caster is gone.
  Engine* e = &self->engine();
  EnemyAgent* caster = self->agent.get();
  if (caster)
    if (Animator* anim = caster->GetAnimator()) anim->CrossFade(HordeServer::kCastState, 0.1f);
  Object* player = HordeServer::Of(*e).Player();
  if (!player) co_return;
  // The strike lands where the player stood when the marker appeared.
  const Vec3 p = player->position();
  // Marker and effect are held by handle, since either may be destroyed by something else during
  // the waits.
  Handle<Object> marker = Spawn(*e, self->hint, p + Vec3(0, kHintHeight, 0), Quat{1, 0, 0, 0});
  // Asked after each wait. A caster that is gone, disabled or dead calls the spell off, and what
  // it has already put out is removed.
  auto alive = [&self] {
    MeteorAttack* me = self.get();
    return me && me->enabled() && (!me->agent || me->agent->isAlive);
  };
  co_await WaitMs(kFallMs);
  if (!alive()) {
    if (marker) e->Destroy(marker.get());
    co_return;
  }
  Handle<Object> effect = Spawn(*e, self->vfx, p, Quat{1, 0, 0, 0});
  if (Object* o = effect.get()) o->SetLocalScale(o->localScale() * kVfxScale);
  co_await WaitMs(kStrikeMs);
  if (!alive()) {
    if (marker) e->Destroy(marker.get());
    if (effect) e->Destroy(effect.get());
    co_return;
  }
  MeteorAttack* me = self.get();
  Object* strike = Spawn(*e, me->cube, p, Quat{1, 0, 0, 0});
  if (strike) {
    strike->SetLocalScale(strike->localScale() * kCubeScale);
    // The damage is read here, at the impact, and not when the cast began.
    EnemyAttacker::Arm(*strike, me->agent.get());
    e->Destroy(strike, kCubeSeconds);
  }
  // Marker and effect outlast the impact by their own delays, instead of vanishing with it as they
  // do when the spell is called off.
  if (effect) e->Destroy(effect.get(), kVfxSeconds);
  if (marker) e->Destroy(marker.get(), kHintSeconds);
}

// ---- SummonCast ----

void SummonCast::Describe(TypeBuilder<SummonCast>& t) {
  t.Field("summonTemplate", &SummonCast::summonTemplate);
  t.Field("summonCount", &SummonCast::summonCount);
  t.Field("summonPoint", &SummonCast::summonPoint);
}

// A point that was set wins, then a child named SummonPoint, then the enemy's own position.
void SummonCast::OnStart() {
  if (summonPoint) return;
  Object* point = object().Find("SummonPoint");
  summonPoint = point ? point : &object();
}

void SummonCast::DoCast() {
  Object* at = summonPoint ? summonPoint.get() : &object();
  // All summons appear at the same spot. The first failure ends the loop, because the template is
  // the same for each; a count of 0 summons nothing.
  for (int i = 0; i < summonCount; ++i)
    if (!Spawn(engine(), summonTemplate, at->position(), Quat{1, 0, 0, 0})) return;
}

// ---- SpinAttack ----

void SpinAttack::Describe(TypeBuilder<SpinAttack>& t) {
  t.Field("hitbox", &SpinAttack::hitbox);
  t.Field("animator", &SpinAttack::animator);
  t.Field("cooldown", &SpinAttack::cooldown);
  t.Field("lastcooldown", &SpinAttack::lastcooldown);
  t.Field("isSpinning", &SpinAttack::isSpinning);
  t.Operation("Spinning", &SpinAttack::Spinning);
}

void SpinAttack::OnStart() {
  if (!animator) animator = object().GetComponentInChildren<Animator>(true);
  if (hitbox && hitbox->root()) {
    // One box is made up front and then shown and hidden for each whirl, unlike the other attacks,
    // which spawn a new one per strike.
    Object* box = engine().Instantiate(*hitbox->root(), &object());
    box->SetLocalPosition(Vec3(0));
    box->SetLocalScale(box->localScale() * kHitBoxScale);
    box->SetActive(false);
    hitboxInstance = box;
  }
  // Holds the time at which the next whirl may start, not the time of the last one. The first
  // comes a full cooldown after the start.
  lastcooldown = static_cast<float>(engine().time().time) + cooldown;
}

void SpinAttack::EveryFrame() {
  if (!isSpinning && engine().time().time >= lastcooldown) Spinning();
}

void SpinAttack::Spinning() {
  Log::Info("Do Spinn");
  if (Object* box = hitboxInstance.get()) {
    // The whirl deals its enemy's damage as it is now (scaled at the enemy's start).
    EnemyAttacker::Arm(*box, object().GetComponent<EnemyAgent>());
    // Shown after arming, so that a contact made as it appears already carries the damage.
    box->SetActive(true);
  }
  isSpinning = true;
  if (Animator* a = animator.get()) a->Play("Smash");
  SpinSteps(this);
}

Task SpinAttack::SpinSteps(Handle<SpinAttack> self) {
  // Marks this whirl with its own number. If Stop or a newer whirl raises spin_ during the wait,
  // say from 1 to 2, the coroutine holding 1 wakes, sees 2 and leaves the state alone.
  const uint64_t spin = ++self->spin_;
  co_await WaitMs(kSpinMs);
  SpinAttack* me = self.get();
  if (!me || me->spin_ != spin || !me->isSpinning) co_return;
  if (Object* box = me->hitboxInstance.get()) box->SetActive(false);
  me->isSpinning = false;
  // The cooldown counts from the end of the whirl: ending at 20 s with a cooldown of 5, the next
  // starts at 25 s.
  me->lastcooldown = static_cast<float>(me->engine().time().time) + me->cooldown;
  Log::Info("End Spinn");
}

// Ends the whirl for good when the enemy dies. Raising spin_ makes the sleeping coroutine drop
// out, so it cannot set a new cooldown afterwards.
void SpinAttack::Stop() {
  ++spin_;
  isSpinning = false;
  if (Object* box = hitboxInstance.get()) box->SetActive(false);
  SetEnabled(false);
}

}  // namespace Kavrel
