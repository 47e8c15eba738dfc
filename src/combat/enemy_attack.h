#pragma once
// What an enemy does when it strikes: exchangeable behaviours on the enemy's object, told when to
// act by its EnemyAgent (enemy_agent.h).
//
//   EnemyAttack  - started by the attack clip's DoAttack event:
//                  NormalAttack (flash, lunge, close hit box), DashAttack (flash with a ground
//                  marker, charge through the horde with a travelling hit box), FireProjectile
//                  (one shot or a burst), SpreadProjectiles (one shot per muzzle)
//   CastAttack   - started every `castRate` seconds: MeteorAttack (a marked strike where the
//                  player stood), SummonCast (more enemies)
//   SpinAttack   - its own timer: a whirl with a large hit box
//   EnemyAttacker - the enemy side of a hit box or shot: damages the player or a car it touches
//
// Wind-ups of the normal and charging strikes last their authored seconds times the player's
// "Slow enemy attack speed" factor. Every step after a wait checks that its enemy still lives.
#include <memory>
#include <string>

#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/fx/trail.h"
#include "platform/physics/collider.h"

namespace platform {
class Animator;
}

namespace Kavrel {

class EnemyAgent;
class HealthSystem;

// Damages an object tagged "Player" or "Car" that its trigger touches, by its enemy's `AtkDamage`
// as it was when the hit box or shot was made. With no enemy it deals nothing.
class EnemyAttacker : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.EnemyAttacker";
  static void Describe(platform::TypeBuilder<EnemyAttacker>& t);

  platform::Handle<EnemyAgent> agent;
  float damage = 0;
  bool armed = false;  // damage has been taken from an agent

  // Names the enemy whose damage this deals, now.
  void SetAgent(EnemyAgent* enemy);
  // The same on every attacker in the object and its children.
  static void Arm(platform::Object& spawned, EnemyAgent* enemy);

  void OnStart() override;
  void OnEnable() override;
  void OnTriggerEnter(platform::Collider& other) override;
  // A touch of an object; true when it took the hit.
  bool Strike(platform::Object& target);

 private:
  std::vector<platform::Handle<platform::Object>> struck_;
};

class EnemyAttack : public platform::Component {
 public:
  platform::Handle<EnemyAgent> agent;
  platform::Handle<platform::Object> firePoint;  // the child "FirePoint", when there is one

  void OnStart() override;
  virtual void DoAttack(float /*waitTime*/) {}
  virtual void GettingCounter() {}

 protected:
  template <class T>
  static void DescribeBase(platform::TypeBuilder<T>& t) {
    t.Field("agent", &T::agent);
    t.Field("firePoint", &T::firePoint);
  }
  // Whether the enemy can still strike (alive, and this behaviour still on).
  bool CanAct() const;
  // The template under `parent` at local position zero, armed with this enemy, removed after
  // `seconds`.
  platform::Object* SpawnHitBox(const std::shared_ptr<platform::Template>& box, platform::Object* parent, float seconds);
  // Dynamic with gravity for a push along the enemy's forward direction, and back.
  void Lunge(float impulse);
  void Settle();
};

class CastAttack : public platform::Component {
 public:
  virtual void DoCast() {}
};

class NormalAttack : public EnemyAttack {
 public:
  static constexpr const char* kTypeName = "Kavrel.NormalAttack";
  static void Describe(platform::TypeBuilder<NormalAttack>& t);
  static constexpr float kLunge = 10;
  static constexpr int kLungeMs = 100;
  static constexpr float kHitBoxSeconds = 0.1f;

  std::shared_ptr<platform::Template> hitbox;
  float pauseTime = 0.6f;
  platform::Vec3 playerPos{0};
  bool isAttacking = false;

  void DoAttack(float waitTime) override;
  void Attack();
  void Attack2();
  void SummonHitBox();
  void OnDisable() override;

 private:
  static platform::Task AttackSteps(platform::Handle<NormalAttack> self);
};

class DashAttack : public EnemyAttack {
 public:
  static constexpr const char* kTypeName = "Kavrel.DashAttack";
  static void Describe(platform::TypeBuilder<DashAttack>& t);
  static constexpr float kCharge = 70;
  static constexpr int kChargeMs = 500;
  static constexpr float kHitBoxSeconds = 0.2f;
  static constexpr int kEnemyLayer = 10;

  float speed = 0;
  float chargeTime = 1;
  platform::Handle<platform::TrailRenderer> trailRenderer;
  std::shared_ptr<platform::Template> hitbox;
  platform::Handle<platform::Object> indicator;
  bool isDash = false;

  void OnStart() override;
  void DoAttack(float waitTime) override;
  void Dash();
  void SummonHitBox();
  void OnDisable() override;

  // Charges under way in this engine; while any runs, enemies pass through each other.
  static int ChargesUnderWay(platform::Engine& e);

 private:
  void EndCharge();
  static platform::Task DashSteps(platform::Handle<DashAttack> self);
  bool charging_ = false;  // this charger holds the layer switch
};

class FireProjectile : public EnemyAttack {
 public:
  static constexpr const char* kTypeName = "Kavrel.FireProjectile";
  static void Describe(platform::TypeBuilder<FireProjectile>& t);
  static constexpr float kShotSeconds = 10;

  std::shared_ptr<platform::Template> projectile;
  platform::Handle<platform::Object> firePosition;
  float speed = 3;
  float size = 1;
  bool isBurst = false;
  float ammo = 3;
  float burstDelay = 0.2f;

  void DoAttack(float waitTime) override;
  void Fire();
  void Burst();

 private:
  static platform::Task BurstSteps(platform::Handle<FireProjectile> self);
};

class SpreadProjectiles : public EnemyAttack {
 public:
  static constexpr const char* kTypeName = "Kavrel.SpreadProjectiles";
  static void Describe(platform::TypeBuilder<SpreadProjectiles>& t);
  static constexpr float kShotRadius = 0.15f;

  std::shared_ptr<platform::Template> projectile;
  platform::Handle<platform::Object> firePositions;
  float speed = 3;
  float size = 1;

  void DoAttack(float waitTime) override;
  void Fire();
};

class MeteorAttack : public CastAttack {
 public:
  static constexpr const char* kTypeName = "Kavrel.MeteorAttack";
  static void Describe(platform::TypeBuilder<MeteorAttack>& t);
  static constexpr int kFallMs = 1000, kStrikeMs = 300;
  static constexpr float kHintHeight = 0.02f, kVfxScale = 2, kCubeScale = 7;
  static constexpr float kCubeSeconds = 0.1f, kVfxSeconds = 1, kHintSeconds = 0.6f;

  platform::Handle<EnemyAgent> agent;
  std::shared_ptr<platform::Template> vfx, cube, hint;

  void DoCast() override;
  void Meteor();

 private:
  static platform::Task MeteorSteps(platform::Handle<MeteorAttack> self);
};

class SummonCast : public CastAttack {
 public:
  static constexpr const char* kTypeName = "Kavrel.SummonCast";
  static void Describe(platform::TypeBuilder<SummonCast>& t);

  std::shared_ptr<platform::Template> summonTemplate;
  int summonCount = 2;
  platform::Handle<platform::Object> summonPoint;

  void OnStart() override;
  void DoCast() override;
};

class SpinAttack : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.SpinAttack";
  static void Describe(platform::TypeBuilder<SpinAttack>& t);
  static constexpr int kSpinMs = 3000;
  static constexpr float kHitBoxScale = 3;

  std::shared_ptr<platform::Template> hitbox;
  platform::Handle<platform::Object> hitboxInstance;
  platform::Handle<platform::Animator> animator;
  float cooldown = 5;
  float lastcooldown = 0;
  bool isSpinning = false;

  void OnStart() override;
  void EveryFrame() override;
  void Spinning();
  // Ends a whirl at once and keeps it from starting again (the enemy died).
  void Stop();

 private:
  static platform::Task SpinSteps(platform::Handle<SpinAttack> self);
  uint64_t spin_ = 0;  // which whirl is running, so a stopped one does not end a later one
};

}  // namespace Kavrel
