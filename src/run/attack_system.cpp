/*
 * Decides on each frame whether an attack may begin, and carries every strike through its delays.
 * EveryFrame filters out the states that forbid attacking, then calls StartAttack or StartCombo;
 * both call DecreaseDurability, roll the damage and pass it to Melee or Ranged, coroutines that
 * wait out a wind-up before they spawn hit boxes or shots. The flags isCanceling, attackLock and
 * doCombo connect the frame loop, the joystick handler and the coroutines. The component can
 * vanish during a wait, so the coroutines hold a Handle to it and test that after resuming.
 */
#include "run/attack_system.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

#include "combat/health_system.h"
#include "combat/hitbox.h"
#include "combat/projectile_mover.h"
#include "combat/res.h"
#include "platform/core/math.h"
#include "platform/fx/particles.h"
#include "platform/physics/physics.h"
#include "progress/data.h"
#include "progress/sound.h"
#include "run/gameover_manager.h"
#include "run/gun_manager.h"
#include "run/reward_manager.h"

using namespace platform;
using Pellacore::Tamblewick::Actors::InputChannel;
using Pellacore::Tamblewick::Actors::TamblewickMover;

namespace Kavrel {

namespace {
// The share of a step's time that passes before the strike lands: in a step of 1 s, a melee hit
// waits 250 ms and a shot 100 ms.
constexpr float kMeleeWindUp = 0.25f, kRangedWindUp = 0.1f;
constexpr const char* kPlayerTag = "Player";

// Cuts off the fraction instead of rounding: 0.0129 s becomes 12 ms.
int TruncMs(float seconds) { return static_cast<int>(std::trunc(seconds * 1000.0f)); }

// The weapon's own sound, already loaded with it, on the sound service when there is one.
void PlayWeaponSound(const WeaponSO& weapon) {
  if (weapon.soundEffect && SFXManager::s) SFXManager::s->PlaySFX(*weapon.soundEffect);
}
}  // namespace

void ComboList::Describe(TypeBuilder<ComboList>& t) {
  t.Field("animationName", &ComboList::animationName);
  t.Field("waitTime", &ComboList::waitTime);
}

void AbilitySystem::OnWake() { playerData = RES::PlayerData(); }

void AttackSystem::Describe(TypeBuilder<AttackSystem>& t) {
  t.Field("fadeTime", &AttackSystem::fadeTime, 0.0f, 10.0f);
  t.Field("comboList", &AttackSystem::comboList);
  t.Field("healthBar", &AttackSystem::healthBar);
  t.Operation("StartAttack", &AttackSystem::StartAttack);
  t.Operation("StartCombo", &AttackSystem::StartCombo);
  t.Operation("StopMoving", &AttackSystem::StopMoving);
  t.Operation("DecreaseDurability", &AttackSystem::DecreaseDurability);
  t.Operation("SpawnDoubleAttackFeedback", &AttackSystem::SpawnDoubleAttackFeedback);
}

// Pairs with the Register call in OnWake, so that the directory does not keep listing a destroyed
// component.
void AttackSystem::OnDestroy() { engine().directory().Leave<AttackSystem>(*this); }

void AttackSystem::OnWake() {
  // Listed for the run's read-out (run_facts.h), which is asked while the player drives too.
  engine().directory().Register<AttackSystem>(*this);
  inputChannel = InputChannel::Shared();
  playerData = RES::PlayerData();
  firePoint = object().Find("FirePoint");
  fireSpread = object().Find("FireSpreads");
  targetSystem = object().GetComponent<TargetSystem>();
  mover = object().GetComponent<TamblewickMover>();
  animator = object().GetComponentInChildren<Animator>(true);
  // On an object without the player's tag doubleAttackFeedback stays empty, and
  // SpawnDoubleAttackFeedback does nothing.
  if (object().CompareTag(kPlayerTag))
    if (Object* text = object().Find("DamageFeedback/DoubleAttackText"))
      doubleAttackFeedback = text->GetComponent<FeedbackPlayer>();
  PhysicsServer& physics = engine().ServerOf<PhysicsServer>();
  // Shots start at the player's own fire point, and a spread starts several at once; without these
  // two exceptions they could strike the shooter or each other.
  physics.IgnoreLayerCollision(Pellacore::Tamblewick::Actors::kPlayerLayer, kPlayerShotLayer, true);
  physics.IgnoreLayerCollision(kPlayerShotLayer, kPlayerShotLayer, true);
}

void AttackSystem::OnEnable() {
  if (inputChannel) joystickSub_ = inputChannel->JoystickUpdate.Subscribe([this](Vec2 v) { OnJoystickUpdate(v); });
}

// The channel is shared and outlives a disabled component, which would otherwise still be called
// on joystick updates.
void AttackSystem::OnDisable() {
  if (inputChannel) inputChannel->JoystickUpdate.Unsubscribe(joystickSub_);
}

// During a strike's wind-up the lock is on, so an update writes false and the strike still lands.
// At other times it writes true, which ends a combo before its next step. StartAttack and Combo
// clear the flag when they begin.
void AttackSystem::OnJoystickUpdate(Vec2) { isCanceling = !attackLock; }

// ---- Every frame ----

void AttackSystem::EveryFrame() {
  Engine& e = engine();
  // The run's managers are listed per engine; a scene scan here would cost every frame a pass
  // over the whole horde.
  for (IRunPause* pause : e.directory().All<IRunPause>())
    if (pause->IsPaused()) return;
  if (GameoverManager* end = GameoverManager::instance; end && end->IsGameover()) return;
  if (!playerData || playerData->currentHealth <= 0) return;
  // A dash cancels a strike that is still winding up and keeps a running chain from taking its
  // next step.
  if (inputChannel && inputChannel->IsDashing) {
    isCanceling = true;
    return;
  }
  const std::shared_ptr<WeaponSO>& weapon = playerData->weapon;
  if (!weapon) return;
  // Copied on every frame because the weapon in use can change between frames.
  if (targetSystem) targetSystem->radius = weapon->range;
  if (animator && animator->HasParameter("Move") && animator->GetFloat("Move") > 0) {
    // The fade is requested once per stretch of walking, not on each frame. The flag falls when a
    // strike begins, since the strike's own animation replaces this one and the next walk has to
    // ask again.
    if (!isMoving) {
      isMoving = true;
      animator->CrossFade("Locomotive", 0);
    }
    return;
  }
  if (mover && mover->isDashing) return;
  Object* target = targetSystem ? targetSystem->currentTarget.get() : nullptr;
  if (!target) return;
  // Turning comes before the range test, so the player already faces a target that is still too
  // far away. CanSeeTarget also looks along the facing direction, so the turn has to precede a
  // strike.
  FaceTarget(target->position());
  if (targetSystem->currentTargetDistance > weapon->range) return;
  if (!weapon->comboAttack) {
    if (e.time().time > static_cast<double>(lastAttackTime) + Cooldown(*weapon)) StartAttack();
  } else if (!doCombo) {
    StartCombo();
  }
}

void AttackSystem::FaceTarget(Vec3 target) {
  Vec3 offset = target - object().position();
  // Dropping the height keeps the player upright. A target straight above or below then leaves
  // almost no direction to turn to, and the current facing is kept.
  offset.y = 0;
  if (glm::dot(offset, offset) < 1e-10f) return;
  Quat facing = LookRotation(offset);
  if (mover && mover->_rbd) mover->_rbd->SetRotation(facing);
  else object().SetRotation(facing);
}

// The weapon's attackSpeed is a time, so bonuses shorten it: 1.2 s with bonuses of 0.25 in total
// gives 0.9 s. Bonuses adding up to 1 or more leave no cooldown.
float AttackSystem::Cooldown(const WeaponSO& weapon) const {
  float bonus = playerData ? playerData->attackSpeed + playerData->attackSpeed1 : 0;
  return weapon.attackSpeed - weapon.attackSpeed * bonus;
}

// Each step rounds before the next one multiplies, so their order matters: a boosted 14 with a
// shadow step of 1.5 becomes 21, and a critical factor of 1.5 makes that 31.5, rounded to 32.
// Without a stat sheet the factors are 1 and nothing is critical. Each call adds to the lifetime
// statistics, so call it once per strike.
int AttackSystem::StrikeDamage(const WeaponSO& weapon, bool& crit) {
  // In single precision, as the sheet's values are: 10 × (1 + 0.35) is 13.5 there, and rounds to 14.
  const PlayerSO* s = playerData.get();
  float boost = s ? 1 + s->damageBoost + s->damageBoost1 : 1;
  float v1 = static_cast<float>(weapon.damage) * boost;
  int d1 = RoundHalfEven(v1);
  float v2 = static_cast<float>(d1) * (s ? s->currentShadowStepDamage : 1);
  int d2 = RoundHalfEven(v2);
  // Drawn even when there is no stat sheet, so each strike moves the game's generator on by one
  // value here, critical or not.
  float r = engine().random().Value();
  crit = s && r < s->criticalChance;
  float v3 = crit ? s->criticalDamage * static_cast<float>(d2) : 0;
  int damage = crit ? RoundHalfEven(v3) : d2;
  if (DATA::d) DATA::d->playerData.lifetimeStats.dealDamage += damage;
  return damage;
}

// An object that is only switched off counts as stopped too, because the waits of its coroutines
// still resume.
bool AttackSystem::Stopped() const { return destroyed() || object().destroyed() || !object().activeInHierarchy(); }

// ---- Single attacks ----

void AttackSystem::StartAttack() {
  // Clears a cancel left over from earlier walking, which would otherwise make the strike give up
  // after its wind-up.
  isCanceling = false;
  if (animator) curAnimatorController = animator->runtimeController();
  Object* target = targetSystem ? targetSystem->currentTarget.get() : nullptr;
  if (!CanSeeTarget() || isCanceling || !target) return;
  // The strike belongs to the weapon that started it, even when this use breaks it.
  std::shared_ptr<WeaponSO> weapon = playerData ? playerData->weapon : nullptr;
  if (!weapon) return;
  DecreaseDurability();
  isMoving = false;
  currentTarget = target;
  // With an empty combo list the time stays 0, so the strike has no wind-up and no animation.
  float w = 0;
  if (!comboList.empty()) {
    if (animator) animator->CrossFade(comboList[0].animationName, fadeTime);
    w = comboList[0].waitTime;
  }
  bool crit = false;
  int damage = StrikeDamage(*weapon, crit);
  Strike(weapon, w, damage, crit);
  lastAttackTime = static_cast<float>(engine().time().time);
  // StrikeDamage has just used the dash's multiplier. Resetting it any earlier would lose the
  // bonus, and leaving it would give the bonus to later strikes too. The sheet exists here,
  // because the weapon came from it.
  playerData->currentShadowStepDamage = 1;
}

void AttackSystem::Strike(const std::shared_ptr<WeaponSO>& weapon, float animTime, int damage, bool crit) {
  if (weapon->weaponType == WeaponSO::WeaponType::Ranged) Ranged(this, weapon, animTime, damage, crit);
  else Melee(this, weapon, animTime, damage, crit, kMeleeHitTime);
}

// Like RangeAttack, strikes with the weapon in use but takes the damage and the critical flag from
// the caller: no wear, no damage roll and no change to the cooldown.
void AttackSystem::MeeleAttack(float animTime, int damage, bool crit, float hitTime) {
  if (playerData && playerData->weapon) Melee(this, playerData->weapon, animTime, damage, crit, hitTime);
}

void AttackSystem::RangeAttack(float animTime, int damage, bool crit) {
  if (playerData && playerData->weapon) Ranged(this, playerData->weapon, animTime, damage, crit);
}

// ---- Combos ----

std::vector<ComboList> AttackSystem::ComboSteps(const WeaponSO& weapon) const {
  // A copy per chain: the authored list, whose entry 0 times the single attacks, stays as it is.
  std::vector<ComboList> steps = comboList;
  float bonus = playerData ? playerData->attackSpeed : 0;
  for (ComboList& step : steps) {
    const AnimClip* clip = GetAnimationClip(step.animationName);
    if (clip) {
      Log::Info("combo clip " + clip->name);
      // A negative offset makes the chain faster as the bonus grows: a clip of 0.8 s with an
      // offset of -0.5 and a bonus of 0.2 lasts 0.7 s.
      step.waitTime = clip->length + weapon.offsetTime * bonus;
    } else {
      Log::Warning("AttackSystem: no clip containing \"" + step.animationName + "\"; the step keeps its authored time");
    }
    // The result is used as a wait, so it may not fall below zero: 0.3 s with an offset of -2 and
    // a bonus of 0.2 would come to -0.1.
    step.waitTime = std::max(0.0f, step.waitTime);
  }
  return steps;
}

void AttackSystem::StartCombo() { Combo(this); }

Task AttackSystem::Combo(Handle<AttackSystem> self) {
  // Set ahead of the first wait, so that EveryFrame does not start a second chain beside this one.
  self->doCombo = true;
  self->isCanceling = false;
  self->currentCombo = 0;
  if (self->animator) self->curAnimatorController = self->animator->runtimeController();
  // Held for the whole chain: the step times and strikes stay those of this weapon even if the
  // slot changes midway.
  std::shared_ptr<WeaponSO> weapon = self->playerData ? self->playerData->weapon : nullptr;
  if (!weapon) {
    self->doCombo = false;
    co_return;
  }
  std::vector<ComboList> steps = self->ComboSteps(*weapon);
  for (const ComboList& step : steps) {
    if (!self) co_return;
    // A player put away mid-chain (into a car) ends it, so that the next chain can start.
    if (self->Stopped()) break;
    // Read afresh for each step, so a chain can carry on against another enemy when the first is
    // gone.
    Object* target = self->targetSystem ? self->targetSystem->currentTarget.get() : nullptr;
    if (!self->CanSeeTarget() || self->isCanceling || !target) break;
    self->DecreaseDurability();
    self->isMoving = false;
    self->currentTarget = target;
    if (self->animator) self->animator->CrossFade(step.animationName, self->fadeTime);
    bool crit = false;
    int damage = self->StrikeDamage(*weapon, crit);
    self->Strike(weapon, step.waitTime, damage, crit);
    // Only the first strike of a chain gets the dash's bonus, unless another dash arms it again
    // during the chain.
    if (self->playerData) self->playerData->currentShadowStepDamage = 1;
    // The strike runs in its own coroutine beside this wait, so the next step starts one step time
    // after this one started, not after the strike has ended.
    co_await WaitMs(TruncMs(step.waitTime));
    if (!self) co_return;
    // Raised only after the wait, because Melee uses it to pick the step's comboVfx entry, and a
    // plain hit does so a quarter of the way into the step.
    self->currentCombo += 1;
  }
  if (self) self->doCombo = false;
}

// ---- Strikes ----

void AttackSystem::LockAttack(int timecount) { Lock(this, timecount); }

Task AttackSystem::Lock(Handle<AttackSystem> self, int ms) {
  self->attackLock = true;
  co_await WaitMs(ms);
  if (self) self->attackLock = false;
}

Task AttackSystem::Melee(Handle<AttackSystem> self, std::shared_ptr<WeaponSO> weapon, float animTime, int damage,
                         bool crit, float hitTime) {
  int t = TruncMs(animTime * kMeleeWindUp);
  self->LockAttack(t);
  co_await WaitMs(t);
  // The last point at which a cancel counts. Once the first hit box is out, the second one of a
  // double attack follows whether or not the player moves.
  if (!self || self->Stopped() || self->isCanceling) co_return;
  if (self->playerData && self->playerData->doubleAttackChance > self->engine().random().Value()) {
    self->SpawnDoubleAttackFeedback();
    self->SpawnHitBoxOf(weapon, damage, hitTime, crit, false);
    co_await WaitMs(kDoubleAttackGapMs);
    if (!self || self->Stopped()) co_return;
    self->SpawnHitBoxOf(weapon, damage, hitTime, crit, false);
    // After a double attack, life steal and the swing effects come 300 ms after the first hit box.
    co_await WaitMs(kDoubleAttackGapMs);
    if (!self || self->Stopped()) co_return;
  } else {
    self->SpawnHitBoxOf(weapon, damage, hitTime, crit, false);
  }
  // Once per strike, even for a double attack, and from the rolled damage, not from what the hit
  // boxes struck: 20 damage with a lifesteal of 0.25 passes on 5.
  self->LifeStealFrom(damage);
  self->SpawnSwing(weapon->swingEffect, weapon->comboOffsetZ);
  // Steps past the end of the weapon's comboVfx get no extra effect.
  if (self->currentCombo >= 0 && static_cast<size_t>(self->currentCombo) < weapon->comboVfx.size())
    self->SpawnSwing(weapon->comboVfx[static_cast<size_t>(self->currentCombo)], weapon->comboOffsetZ);
}

Task AttackSystem::Ranged(Handle<AttackSystem> self, std::shared_ptr<WeaponSO> weapon, float animTime, int damage,
                          bool crit) {
  int t = TruncMs(animTime * kRangedWindUp);
  self->LockAttack(t);
  co_await WaitMs(t);
  if (!self || self->Stopped() || self->isCanceling) co_return;
  if (self->playerData && self->playerData->doubleAttackChance > self->engine().random().Value()) {
    self->SpawnDoubleAttackFeedback();
    self->FireVolley(weapon, damage, crit);
    co_await WaitMs(kDoubleAttackGapMs);
    if (!self || self->Stopped()) co_return;
    self->FireVolley(weapon, damage, crit);
  } else {
    self->FireVolley(weapon, damage, crit);
  }
  self->SpawnSwing(weapon->swingEffect, weapon->comboOffsetZ);
}

void AttackSystem::LifeStealFrom(int damage) {
  if (!object().CompareTag(kPlayerTag) || !playerData || playerData->lifesteal <= 0) return;
  if (auto* health = object().GetComponent<HealthSystem>())
    health->LifeSteal(playerData->lifesteal * static_cast<float>(damage));
}

void AttackSystem::SpawnSwing(const std::shared_ptr<Template>& fx, float offsetZ) {
  Object* point = firePoint.get();
  if (!fx || !fx->root() || !point) return;
  Engine& e = engine();
  Object* o = e.Instantiate(*fx->root(), point->position() + point->forward() * offsetZ, point->rotation());
  e.Destroy(o, kEffectLifetime);
}

void AttackSystem::SpawnDoubleAttackFeedback() {
  if (doubleAttackFeedback) doubleAttackFeedback->PlayText("Double Attack!");
}

Object* AttackSystem::SpawnHitBox(int damage, float hitTime, bool crit) {
  // The dash strikes through here: its hit box rides along with the dash.
  return SpawnHitBoxOf(playerData ? playerData->weapon : nullptr, damage, hitTime, crit, true);
}

Object* AttackSystem::SpawnHitBoxOf(const std::shared_ptr<WeaponSO>& weapon, int damage, float hitTime, bool crit,
                                    bool attached) {
  if (!weapon) return nullptr;
  // Comes before the checks below, so a strike that spawns no hit box is still heard.
  PlayWeaponSound(*weapon);
  const Object* proto = weapon->projectile ? weapon->projectile->root() : nullptr;
  Object* point = firePoint ? firePoint.get() : &object();
  // Only a hit box carries the damage: a ranged weapon's shot has none, and made under the player
  // it would launch itself, so a strike with one spawns nothing.
  if (!proto || proto->GetComponentsInChildren<Hitbox>(true).empty()) return nullptr;
  Engine& e = engine();
  // A swing's hit box is a free object: it strikes where it was swung, whoever walks on.
  Object* box = e.Instantiate(*proto, point->position(), point->rotation(), attached ? point : nullptr);
  // All hit boxes in the template get the same values, inactive ones included, so one that is
  // switched on later does not strike with authored damage.
  for (Hitbox* h : box->GetComponentsInChildren<Hitbox>(true)) {
    h->damage = damage;
    h->critical = crit;
  }
  Hitbox::SetOwner(*box, object().GetComponent<HealthSystem>());
  e.Destroy(box, hitTime);
  return box;
}

void AttackSystem::FireVolley(const std::shared_ptr<WeaponSO>& weapon, int damage, bool crit) {
  PlayWeaponSound(*weapon);
  Object* point = firePoint ? firePoint.get() : &object();
  // Spread wins when a weapon has both flags, and only spread shots can carry the blast.
  if (weapon->spread) {
    Object* spreads = fireSpread.get();
    if (!spreads) return;
    const bool blast = playerData && playerData->explosiveStatus;
    int fired = 0;
    for (Object* muzzle : spreads->children()) {
      // The count rises after the comparison: children 0 to 4 fire, and a sixth ends the loop.
      if (fired++ >= kSpreadMuzzles) break;
      FireShot(*weapon, *muzzle, kSpreadShotScale, false, blast, damage, crit);
    }
  } else if (weapon->pierce) {
    FireShot(*weapon, *point, kPiercingShotScale, true, false, damage, crit);
  } else {
    FireShot(*weapon, *point, kNormalShotScale, false, false, damage, crit);
  }
}

void AttackSystem::FireShot(const WeaponSO& weapon, Object& muzzle, float scale, bool piercing, bool blast,
                            int damage, bool crit) {
  const Object* proto = weapon.projectile ? weapon.projectile->root() : nullptr;
  if (!proto) return;
  Engine& e = engine();
  Object* shot = e.Instantiate(*proto, muzzle.position(), muzzle.rotation());
  shot->SetLocalScale(Vec3(scale));
  shot->SetLayer(kPlayerShotLayer);
  auto* flight = shot->GetComponent<Qel_ProjectileMover>();
  if (flight) {
    flight->speed = weapon.projectileSpeed;
    // Only a roll of exactly 0 is raised to 1; the life steal at the end still uses the rolled
    // value.
    const int dealt = damage == 0 ? 1 : damage;
    const float explosive = playerData ? playerData->explosiveDamage : 0;
    // Captures plain values instead of the component, because a shot can outlive its shooter. Stat
    // changes made while it flies do not alter it either.
    flight->onHit.AddListener([dealt, crit, blast, explosive](Object* struck) {
      if (!struck) return;
      if (struck->GetComponent<IEnemyAgent>() || struck->CompareTag("Enemy")) Hitbox::Hit(*struck, dealt, crit);
      if (!blast) return;
      // Every zombie of the live list within reach of what was struck, the struck one included.
      auto list = RES::EnemyList();
      if (!list) return;
      // A copy, so the loop stays valid if a death caused by the blast changes the live list.
      std::vector<Handle<Object>> live = list->items;
      const Vec3 at = struck->position();
      // The blast is a separate hit with the fraction cut off. An enemy struck for 14 with
      // explosive damage of 12.9 is sent 14 and then 12; the others within reach, up to and
      // including a distance of 2, are sent only the 12.
      const int amount = static_cast<int>(std::trunc(explosive));
      for (auto& h : live) {
        Object* zombie = h.get();
        if (!zombie || zombie->destroyed()) continue;
        if (glm::distance(zombie->position(), at) > kBlastRadius) continue;
        if (auto* health = zombie->GetComponent<HealthSystem>()) health->TakeDamage(amount, false, false);
      }
    });
  }
  if (auto* particles = shot->GetComponent<ParticleSystem>()) particles->Play();
  if (auto* collider = shot->GetComponent<Collider>()) {
    if (piercing) {
      // A trigger reports contacts without being stopped by them, which lets the shot fly on
      // through what it hits. Only a sphere collider is switched over.
      if (auto* sphere = shot->GetComponent<SphereCollider>()) sphere->SetTrigger(true);
    }
    // Enabled after the layer and the trigger are set, so a template whose collider starts
    // switched off makes no contact before both are in force.
    collider->SetEnabled(true);
  }
  e.Destroy(shot, kShotLifetime);
  // Counted per shot, unlike melee: a spread of five passes on life steal five times, and a double
  // attack doubles that.
  LifeStealFrom(damage);
}

// ---- Wear, sight, stillness ----

void AttackSystem::DecreaseDurability() {
  GunManager* slots = GunManager::instance;
  if (!slots || slots->weaponPlayers.empty()) return;
  WeaponPlayer& current = slots->currentWeapon();
  // The asset's own durability decides, not the bonus-raised maximum of the copy.
  if (slots->currentIndex() >= 0 && current.ammoDurabilityAsli < GunManager::kNeverWears) current.currentAmmo -= 1;
  slots->UpdateCurrent();
}

// Looks along the player's facing, not toward the target, so it relies on FaceTarget having run.
// The ray reaches twice the weapon's range, 8 for a range of 4. Hitting nothing counts as a clear
// view, and so does hitting something without the Obstacle tag.
bool AttackSystem::CanSeeTarget() const {
  const WeaponSO* weapon = playerData ? playerData->weapon.get() : nullptr;
  float range = weapon ? weapon->range : 0;
  Vec3 p = object().position();
  Vec3 f = object().forward();
  Vec3 origin{p.x + f.x, f.y + 0.5f, p.z + f.z};
  RaycastHit hit;
  PhysicsServer& physics = engine().ServerOf<PhysicsServer>();
  if (!physics.Raycast(origin, f, &hit, 2 * range)) return true;
  Object* o = hit.object();
  return !(o && o->CompareTag("Obstacle"));
}

const AnimClip* AttackSystem::GetAnimationClip(const std::string& name) const {
  const RuntimeController* c = animator ? animator->runtimeController().get() : nullptr;
  return c ? c->FindClipContaining(name) : nullptr;
}

void AttackSystem::StopMoving() {
  const WeaponSO* weapon = playerData ? playerData->weapon.get() : nullptr;
  // A stopMovingTime of zero or less leaves movement as it is.
  if (weapon && weapon->stopMovingTime > 0) HoldStill(this, weapon->stopMovingTime);
}

Task AttackSystem::HoldStill(Handle<AttackSystem> self, float seconds) {
  if (self->mover) self->mover->SetCanMove(false);
  co_await WaitMs(TruncMs(seconds));
  // The mover is tested again by itself, since its handle may have emptied during the wait even
  // though this component is still there.
  if (self && self->mover) self->mover->SetCanMove(true);
}

}  // namespace Kavrel
