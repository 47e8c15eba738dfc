#pragma once
// The brain of every zombie, mini-boss and boss: chases the player on the navigation mesh, stops
// and aims in range, starts its attack animation (whose clip events call back DoAttack, PauseAnim
// and Finish), mills about the player while the attack cools down, casts its spell every
// `castRate` seconds, stumbles when hit and dies for good. What a strike or a spell does is left
// to the exchangeable behaviours of enemy_attack.h on the same object.
//
//   zombie->GetComponent<Kavrel::EnemyAgent>()->TakeDamage(12, /*crit*/ false);  // a player's hit
//
// The player is the object tagged "Player" (the summoner's player). While the player is dead every
// enemy stands still and decides nothing; while it sits in a car, ranges are measured to the car's
// outline (HordeServer::ReachPoint). Death is final: the wind-up in hand ends (colour and animator
// speed back), and hits do nothing.
#include <cstdint>
#include <memory>
#include <string>

#include "combat/links.h"
#include "platform/anim/animation.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/fx/text3d.h"
#include "platform/nav/nav_agent.h"
#include "platform/render/renderers.h"
#include "platform/tween/tween.h"

namespace Kavrel {

class CastAttack;
class HealthSystem;
class PlayerSO;

class EnemyAgent : public platform::Component, public IEnemyAgent {
 public:
  static constexpr const char* kTypeName = "Kavrel.EnemyAgent";
  static void Describe(platform::TypeBuilder<EnemyAgent>& t);

  enum class State : int32_t { Idle = 0, Move = 1, Aim = 2, Attack = 3, Waiting = 4, TakeDamage = 5, Die = 6 };
  static const char* StateName(State s);

  // An attack that no finish event ends is given up after this long, in Aim as in Attack.
  static constexpr float kAttackLimit = 2;
  static constexpr float kStumbleSeconds = 0.5f;
  // The wind-up flash: an over-bright colour that washes the body out to white.
  static constexpr float kFlashValue = 100;
  static constexpr float kFrozenAnimatorSpeed = 0.05f;
  // Beyond this distance from the player an agent steers with separation only.
  static constexpr float kLooseDistance = 12, kLooseGap = 2;
  // How often the crowd steps an agent (NavAgent::stepEvery) `distance` from the player, in the
  // camera's view or not, given the rate it has now: every frame in view or near; out of view,
  // every 2nd frame beyond kSlowDistance and every 4th beyond kSlowerDistance. A rate is taken
  // beyond its distance and kLooseGap more, and kept until within its distance.
  static constexpr float kSlowDistance = kLooseDistance + kLooseGap, kSlowerDistance = 24;
  static int StepRate(float distance, bool inView, int now);

  bool debugging = false;
  platform::Handle<platform::Text3D> debugText;
  int maxSummon = 1, minSummon = 1;
  int maxHP = 10;
  bool playerFound = false;
  float lookTime = 0;
  bool isAlive = true;
  std::shared_ptr<platform::ObjectList> enemyList;
  platform::Handle<platform::NavAgent> agent;
  std::shared_ptr<platform::Model> meshZombieDead;
  platform::Handle<platform::Animator> animator;
  platform::Handle<platform::ModelRenderer> skinnedMeshRenderer;
  std::shared_ptr<platform::Texture> flashTexture;
  float moveSpeed = 0;
  float sensRange = 60;
  float attackRange = 1.5f;
  float attackRate = 2;
  float aimSpeed = 4;
  float castRate = 8;
  float AtkDamage = 1;
  float lastAttack = 0, lastCast = 0;
  float timeInAttack = 0;
  bool isAttacking = false;
  bool isTakeDamage = false;
  std::shared_ptr<platform::Texture> tempTexture;
  bool isInRange = false;
  float recoverFromAttack = 0;
  float distanceToPlayer = 0;
  State state = State::Idle;
  platform::Vec3 playerPos{0};
  bool isFalling = false;
  bool isFinish = false;

  void OnStart() override;
  void EveryFrame() override;
  void OnDestroy() override;

  // Clip events.
  void DoAttack(float waitTime);
  void Finish();
  void ManualFinish();
  void PauseAnim(float t);
  void EnterFalling();
  void ExitFalling();

  // A hit from the player's attacks: the stumble, the first-hit bonus, then the health.
  void TakeDamage(int damage, bool crit) override;
  void Die() override;
  int MaxHP() const override { return maxHP; }
  // The state after trunc(waitTime x 1000) ms of real time, unless the enemy is dead or gone by
  // then.
  void SetState(State newState, float waitTime);

  platform::NavAgent* GetNavMeshAgent() const { return agent.get(); }
  platform::ModelRenderer* GetSkinMesh() const { return skinnedMeshRenderer.get(); }
  platform::Animator* GetAnimator() const { return animator.get(); }
  std::shared_ptr<platform::Texture> GetFlashTexture() const { return flashTexture; }
  std::shared_ptr<platform::Texture> GetTempTexture() const { return tempTexture; }
  bool IsAttacking() const { return isAttacking; }
  platform::Object* GetPlayer() const;

  // The flash wind-up shared with the strikes: the animator nearly frozen and the body washed out
  // over `seconds`, then the colour it had back, and `then` (also when the body has no renderer).
  // The animator's speed is left for `then` (or the caller) to restore.
  void FlashWindUp(float seconds, std::function<void()> then);
  // The stat sheet's slow factor for wind-ups: `slowEnemyAttackSpeed`, or 1 while it is 0.
  static float SlowFactor();

 private:
  void Decide(float dt, double now);
  void CastCheck(double now);
  void Recover(float dt);
  void Face(platform::Vec3 target);
  void TurnToward(platform::Vec3 target, float fraction);
  void SetMove(bool on);
  void SetAgentOn(bool on);
  void SetAvoidance(float distanceToPlayer);
  void SetStepRate(float distanceToPlayer);
  void HoldStill();
  void Chase(platform::Vec3 target);
  static platform::Task StateLater(platform::Handle<EnemyAgent> self, State newState, int ms);

  platform::Handle<HealthSystem> health_;
  platform::Handle<CastAttack> cast_;
  platform::AvoidanceQuality authoredAvoidance_ = platform::AvoidanceQuality::Low;
  platform::Tween flash_;
  platform::Color colorBeforeFlash_{1, 1, 1, 1};
  int flashes_ = 0;       // wind-ups running
  float aimWait_ = 0;     // seconds aiming with an attack started
  bool listed_ = false;
};

}  // namespace Kavrel
