#pragma once
// The player's automatic attacks. While the player stands still, AttackSystem turns to the enemy
// that TargetSystem picked and, once the cooldown allows, strikes with the weapon in use: melee
// hit boxes, single shots, piercing shots or five-way spreads, or a scripted combo chain. Bonuses
// come from the stat sheet (damage boosts, critical hits, the shadow step armed by a dash, double
// attacks, life steal, the spread shots' blast); every strike wears the weapon in the run's slots.
//
// Damage of one strike, rounding halves to even after each step:
//   round(round(round(damage × (1 + damageBoost + damageBoost1)) × currentShadowStepDamage) × crit)
// Cooldown of single attacks: weapon.attackSpeed × (1 − (attackSpeed + attackSpeed1)).
#include <memory>
#include <string>
#include <vector>

#include "combat/links.h"
#include "combat/player_so.h"
#include "control/input_channel.h"
#include "control/mover.h"
#include "platform/anim/animation.h"
#include "platform/core/engine.h"
#include "platform/fx/feedback.h"
#include "platform/fx/health_bar.h"
#include "run/target_system.h"

namespace Kavrel {

// One step of an attack: the animator state to cross-fade to (also the text looked for in clip
// names) and how long the step lasts.
struct ComboList {
  static constexpr const char* kTypeName = "Kavrel.ComboList";
  static void Describe(platform::TypeBuilder<ComboList>& t);
  std::string animationName;
  float waitTime = 0;
};

class AttackSystem : public platform::Component, public IPlayerAttack {
 public:
  static constexpr const char* kTypeName = "Kavrel.AttackSystem";
  static void Describe(platform::TypeBuilder<AttackSystem>& t);

  static constexpr float kMeleeHitTime = 0.1f;
  static constexpr int kDoubleAttackGapMs = 150;
  static constexpr float kShotLifetime = 3;
  static constexpr float kEffectLifetime = 1;
  static constexpr float kBlastRadius = 2;
  static constexpr int kSpreadMuzzles = 5;
  static constexpr float kNormalShotScale = 3, kPiercingShotScale = 8, kSpreadShotScale = 5;
  // Player shots fly on their own layer, which meets neither the player nor other shots.
  static constexpr int kPlayerShotLayer = 12;

  std::shared_ptr<Pellacore::Tamblewick::Actors::InputChannel> inputChannel;
  std::shared_ptr<PlayerSO> playerData;
  float fadeTime = 0.03f;
  platform::Handle<platform::Object> firePoint;   // child "FirePoint"
  platform::Handle<platform::Object> fireSpread;  // child "FireSpreads": its first five children
  platform::Handle<TargetSystem> targetSystem;
  platform::Handle<Pellacore::Tamblewick::Actors::TamblewickMover> mover;
  platform::Handle<platform::Animator> animator;
  std::shared_ptr<platform::RuntimeController> curAnimatorController;
  std::vector<ComboList> comboList;  // entry 0 is the single attack
  bool doCombo = false;
  bool isMoving = false;
  bool isCanceling = false;
  bool attackLock = false;
  platform::Handle<platform::Object> currentTarget;
  platform::Handle<platform::HealthBar> healthBar;
  int currentCombo = 0;
  float lastAttackTime = 0;
  platform::Handle<platform::FeedbackPlayer> doubleAttackFeedback;

  void OnWake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void EveryFrame() override;

  void StartAttack();
  void StartCombo();
  void MeeleAttack(float animTime, int damage, bool crit, float hitTime);
  void RangeAttack(float animTime, int damage, bool crit);
  void LockAttack(int timecount);
  platform::Object* SpawnHitBox(int damage, float hitTime, bool crit) override;
  void DecreaseDurability();
  bool CanSeeTarget() const;
  const platform::AnimClip* GetAnimationClip(const std::string& name) const;
  void StopMoving();
  void OnJoystickUpdate(platform::Vec2 v);
  void SpawnDoubleAttackFeedback();

  // The damage of one strike with the weapon (its critical roll drawn now), counted in the
  // lifetime statistics.
  int StrikeDamage(const WeaponSO& weapon, bool& crit);
  // Seconds between single attacks with the weapon.
  float Cooldown(const WeaponSO& weapon) const;
  // The step times of a combo chain with the weapon: each step's clip length plus the weapon's
  // offset scaled by the attack-speed bonus; a step without a clip keeps its authored time.
  std::vector<ComboList> ComboSteps(const WeaponSO& weapon) const;

 private:
  bool Stopped() const;
  // A hit box of the weapon at the fire point: `attached` under it (the dash's), else a free object
  // left where it was spawned (a swing's).
  platform::Object* SpawnHitBoxOf(const std::shared_ptr<WeaponSO>& weapon, int damage, float hitTime, bool crit,
                                  bool attached);
  void Strike(const std::shared_ptr<WeaponSO>& weapon, float animTime, int damage, bool crit);
  void FireVolley(const std::shared_ptr<WeaponSO>& weapon, int damage, bool crit);
  void FireShot(const WeaponSO& weapon, platform::Object& muzzle, float scale, bool piercing, bool blast,
                int damage, bool crit);
  void SpawnSwing(const std::shared_ptr<platform::Template>& fx, float offsetZ);
  void LifeStealFrom(int damage);
  void FaceTarget(platform::Vec3 target);

  static platform::Task Lock(platform::Handle<AttackSystem> self, int ms);
  static platform::Task Melee(platform::Handle<AttackSystem> self, std::shared_ptr<WeaponSO> weapon, float animTime,
                              int damage, bool crit, float hitTime);
  static platform::Task Ranged(platform::Handle<AttackSystem> self, std::shared_ptr<WeaponSO> weapon, float animTime,
                               int damage, bool crit);
  static platform::Task Combo(platform::Handle<AttackSystem> self);
  static platform::Task HoldStill(platform::Handle<AttackSystem> self, float seconds);

  Pellacore::Tamblewick::Actors::SubscriptionId joystickSub_ = 0;
};

// An empty placeholder beside the attacks; it only holds the stat sheet.
class AbilitySystem : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.AbilitySystem";
  static void Describe(platform::TypeBuilder<AbilitySystem>&) {}
  std::shared_ptr<PlayerSO> playerData;
  void OnWake() override;
};

}  // namespace Kavrel
