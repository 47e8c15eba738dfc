/*
 * Drives one enemy through a state machine shared by the frame loop and the animator. EveryFrame
 * finds the player, lets Decide steer the agent and trigger the attack clip, then runs the cast
 * and stumble clocks. The clip answers through DoAttack, PauseAnim and Finish, which write the
 * `state` that the next Decide reads. Flashes and delayed states hold a handle and look at isAlive
 * again when they come due. Die therefore clears isAlive before it undoes anything else.
 */
#include "combat/enemy_agent.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

#include "combat/enemy_attack.h"
#include "combat/health_system.h"
#include "combat/horde.h"
#include "combat/res.h"
#include "platform/core/math.h"
#include "platform/physics/collider.h"
#include "progress/data.h"

using namespace platform;

namespace Kavrel {

namespace {
constexpr float kDebugLabelHeight = 3;
constexpr float kDebugLabelSize = 0.5f;
const char* const kBodyChild = "Zombie_1";

// Blends all four channels, alpha included, without clamping k: from 1 to 100 at k = 0.5 gives
// 50.5.
Color Mix(const Color& a, const Color& b, float k) {
  return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, a.a + (b.a - a.a) * k};
}
}  // namespace

const char* EnemyAgent::StateName(State s) {
  switch (s) {
    case State::Idle: return "Idle";
    case State::Move: return "Move";
    case State::Aim: return "Aim";
    case State::Attack: return "Attack";
    case State::Waiting: return "Waiting";
    case State::TakeDamage: return "TakeDamage";
    case State::Die: return "Die";
  }
  // Reached by a number outside the enumeration, which an int32_t state can hold.
  return "?";
}

void EnemyAgent::Describe(TypeBuilder<EnemyAgent>& t) {
  t.Field("debugging", &EnemyAgent::debugging);
  t.Field("debugText", &EnemyAgent::debugText);
  t.Field("maxSummon", &EnemyAgent::maxSummon);
  t.Field("minSummon", &EnemyAgent::minSummon);
  t.Field("maxHP", &EnemyAgent::maxHP);
  t.Field("playerFound", &EnemyAgent::playerFound);
  t.Field("lookTime", &EnemyAgent::lookTime);
  t.Field("isAlive", &EnemyAgent::isAlive);
  t.Field("enemyList", &EnemyAgent::enemyList);
  t.Field("agent", &EnemyAgent::agent);
  t.Field("meshZombieDead", &EnemyAgent::meshZombieDead);
  t.Field("animator", &EnemyAgent::animator);
  t.Field("skinnedMeshRenderer", &EnemyAgent::skinnedMeshRenderer);
  t.Field("flashTexture", &EnemyAgent::flashTexture);
  t.Field("moveSpeed", &EnemyAgent::moveSpeed);
  t.Field("sensRange", &EnemyAgent::sensRange);
  t.Field("attackRange", &EnemyAgent::attackRange);
  t.Field("attackRate", &EnemyAgent::attackRate);
  t.Field("aimSpeed", &EnemyAgent::aimSpeed);
  t.Field("castRate", &EnemyAgent::castRate);
  t.Field("AtkDamage", &EnemyAgent::AtkDamage);
  t.Field("lastAttack", &EnemyAgent::lastAttack);
  t.Field("lastCast", &EnemyAgent::lastCast);
  t.Field("timeInAttack", &EnemyAgent::timeInAttack);
  t.Field("isAttacking", &EnemyAgent::isAttacking);
  t.Field("isTakeDamage", &EnemyAgent::isTakeDamage);
  t.Field("isInRange", &EnemyAgent::isInRange);
  t.Field("recoverFromAttack", &EnemyAgent::recoverFromAttack);
  t.Field("distanceToPlayer", &EnemyAgent::distanceToPlayer);
  t.Field("state", &EnemyAgent::state);
  t.Field("isFalling", &EnemyAgent::isFalling);
  t.Field("isFinish", &EnemyAgent::isFinish);
  t.Operation("DoAttack", &EnemyAgent::DoAttack);
  t.Operation("Finish", &EnemyAgent::Finish);
  t.Operation("ManualFinish", &EnemyAgent::ManualFinish);
  t.Operation("PauseAnim", &EnemyAgent::PauseAnim);
  t.Operation("EnterFalling", &EnemyAgent::EnterFalling);
  t.Operation("ExitFalling", &EnemyAgent::ExitFalling);
  t.Operation("Die", &EnemyAgent::Die);
}

float EnemyAgent::SlowFactor() {
  auto sheet = RES::PlayerData();
  // A sheet value of 0 counts as unset, since multiplying by it would shrink a wind-up to no time
  // at all. With 1.5, a wind-up of 0.5 s lasts 0.75 s.
  return sheet && sheet->slowEnemyAttackSpeed != 0 ? sheet->slowEnemyAttackSpeed : 1.0f;
}

// ---- Start ----

void EnemyAgent::OnStart() {
  Engine& e = engine();
  isFinish = false;
  // References that are already set win; the lookups fill in the empty ones.
  if (!agent) agent = object().GetComponent<NavAgent>();
  if (!animator) animator = object().GetComponentInChildren<Animator>(true);
  if (!skinnedMeshRenderer) {
    Object* body = object().FindDeep(kBodyChild);
    skinnedMeshRenderer = (body ? body : &object())->GetComponentInChildren<ModelRenderer>(true);
  }
  health_ = object().GetComponent<HealthSystem>();
  cast_ = object().GetComponent<CastAttack>();
  // Kept before SetAvoidance first overwrites it, so that the authored quality can be put back
  // near the player.
  if (NavAgent* a = agent.get()) authoredAvoidance_ = a->avoidance;

  const int map = DATA::d ? DATA::d->playerData.playerMap : 0;
  const int difficulty = DATA::d ? DATA::d->playerData.difficulty : 0;
  const IMapLevel* level = HordeServer::Of(e).MapLevel(map);
  const float damageScale = level ? level->DamageScale() : 1;
  // Scales the authored damage in place, so running this twice on one enemy would scale it twice.
  // Damage 10 on a map of scale 1.5 at difficulty 2 becomes 10 * 1.5 * 1.4 = 21.
  AtkDamage = static_cast<float>(RoundHalfEven(AtkDamage * damageScale * (static_cast<float>(difficulty) * 0.2f + 1)));

  enemyList = RES::EnemyList();
  const float now = static_cast<float>(e.time().time);
  // Both clocks are set back by a full interval, so the first attack and the first cast do not
  // have to wait out a cooldown.
  lastAttack = now - attackRate;
  lastCast = now - castRate;
  // listed_ pairs this Add with a single Remove, whether Die or OnDestroy gets there first.
  if (enemyList && isAlive && !listed_) {
    enemyList->Add(&object());
    listed_ = true;
  }
  if (ModelRenderer* body = skinnedMeshRenderer.get()) tempTexture = body->drawMaterial().mainTexture;
  state = State::Idle;

  if (debugging && !debugText) {
    Object* label = e.CreateObject("DebugState", &object());
    label->SetLocalPosition({0, kDebugLabelHeight, 0});
    auto* text = label->AddComponent<Text3D>();
    text->size = kDebugLabelSize;  // the font size 5 of a world label
    debugText = text;
  }
}

void EnemyAgent::OnDestroy() {
  // An enemy removed without dying (a scene switch, the end screen) leaves the live list too.
  if (listed_ && enemyList) enemyList->Remove(&object());
  listed_ = false;
}

Object* EnemyAgent::GetPlayer() const { return HordeServer::Of(engine()).Player(); }

// ---- Every frame ----

void EnemyAgent::EveryFrame() {
  Engine& e = engine();
  const float dt = e.time().deltaTime;
  const double now = e.time().time;
  // False when there is no player or the player is dead. The cast check is then skipped as well,
  // while the stumble clock and the debug label carry on.
  const bool decided = [&] {
    HordeServer& horde = HordeServer::Of(e);
    Object* player = horde.Player();
    if (!player) return false;
    playerPos = horde.PlayerPosition();
    if (!horde.PlayerAlive()) {
      // The player is down: the horde stands where it is instead of walking on to its last goal.
      if (NavAgent* a = agent.get(); a && a->enabled()) a->isStopped = true;
      SetMove(false);
      return false;
    }
    Decide(dt, now);
    return true;
  }();
  if (decided) CastCheck(now);
  Recover(dt);
  if (Text3D* label = debugText.get()) label->SetText(StateName(state));
}

void EnemyAgent::SetMove(bool on) {
  static const int kMove = Animator::StringToHash(HordeServer::kMoveParam);
  if (Animator* a = animator.get()) a->SetBool(kMove, on);
}

// Between 12 and 14 units the quality stays as it was: at 13, an agent coming from 15 still has
// None and one coming from 10 still has its authored quality.
void EnemyAgent::SetAvoidance(float distance) {
  NavAgent* a = agent.get();
  if (!a) return;
  // Far from the player the horde is loose and separation alone keeps it apart; close in, where
  // it packs, it steers around its neighbours as authored. The gap between the two distances
  // keeps an agent at the border from switching every frame.
  if (distance > kLooseDistance + kLooseGap) a->avoidance = AvoidanceQuality::None;
  else if (distance < kLooseDistance) a->avoidance = authoredAvoidance_;
}

// The present rate decides which border applies. At distance 15 out of view, an agent at rate 1
// stays there because 15 is not beyond 14 + 2, while one already at rate 2 keeps it because 15 is
// beyond 14.
int EnemyAgent::StepRate(float distance, bool inView, int now) {
  if (inView) return 1;
  struct Level {
    float beyond;
    int every;
  };
  // Ordered from near to far, because the loop lets a later match overwrite an earlier one.
  constexpr Level kLevels[] = {{kSlowDistance, 2}, {kSlowerDistance, 4}};
  int rate = 1;
  for (const Level& l : kLevels)
    if (distance > l.beyond + (now >= l.every ? 0 : kLooseGap)) rate = l.every;
  return rate;
}

void EnemyAgent::SetStepRate(float distance) {
  NavAgent* a = agent.get();
  if (!a) return;
  // A zombie's body stands about two units tall: the ball around its middle that holds it.
  constexpr float kBodyMiddle = 1, kBodyRadius = 1.5f;
  const bool inView = HordeServer::Of(engine()).InView(object().position() + Vec3(0, kBodyMiddle, 0), kBodyRadius);
  // The agent's current rate goes in as `now`; without it the borders would have no gap and the
  // rate could flip every frame.
  a->stepEvery = StepRate(distance, inView, a->stepEvery);
}

void EnemyAgent::SetAgentOn(bool on) {
  if (NavAgent* a = agent.get(); a && a->enabled() != on) a->SetEnabled(on);
}

void EnemyAgent::HoldStill() {
  // Standing still in the crowd rather than leaving it: the others queue around an enemy that
  // aims and strikes instead of walking into it, so a horde never collapses onto the player.
  NavAgent* a = agent.get();
  if (!a || !a->enabled()) return;
  a->isStopped = true;
  a->updateRotation = false;  // it faces the player itself
}

void EnemyAgent::Chase(Vec3 target) {
  NavAgent* a = agent.get();
  if (!a || !a->enabled()) return;
  a->SetDestination(target);
  // A stumbling enemy stays where the hit stopped it until it has recovered.
  a->isStopped = isTakeDamage;
  // Gives the turning back to the agent after HoldStill took it away.
  a->updateRotation = true;
}

// Turns at once, about the vertical axis alone, so a target on higher or lower ground does not
// tilt the body.
void EnemyAgent::Face(Vec3 target) {
  Vec3 here = object().position();
  Vec3 flat{target.x - here.x, 0, target.z - here.z};
  // Closer than 0.0001 units on the ground there is no usable direction, and the old rotation
  // stays.
  if (glm::dot(flat, flat) < 1e-8f) return;
  object().SetRotation(LookRotation(flat));
}

// Covers a fraction of the turn that is left, so the turn slows as it nears its goal. A frame of
// 0.05 s at aimSpeed 4 covers 20% of it; the clamp keeps a long frame from turning past the
// target.
void EnemyAgent::TurnToward(Vec3 target, float fraction) {
  Vec3 here = object().position();
  Vec3 flat{target.x - here.x, 0, target.z - here.z};
  if (glm::dot(flat, flat) < 1e-8f) return;
  Quat goal = LookRotation(flat);
  object().SetRotation(glm::slerp(object().rotation(), goal, std::clamp(fraction, 0.0f, 1.0f)));
}

// Takes one step of the state machine. Ranges and walking use the reach point, which can be the
// side of a car, while facing uses the player's own position.
void EnemyAgent::Decide(float dt, double now) {
  const Vec3 here = object().position();
  // The player on foot, or the side of the car it sits in that is nearest this zombie.
  const Vec3 reach = HordeServer::Of(engine()).ReachPoint(here);
  distanceToPlayer = glm::distance(here, reach);
  SetAvoidance(distanceToPlayer);
  SetStepRate(distanceToPlayer);
  const float sinceAttack = static_cast<float>(now) - lastAttack;
  switch (state) {
    case State::Idle:
      // sensRange matters for waking up alone: no case below leads back to Idle when the player
      // gets away.
      if (distanceToPlayer <= sensRange) {
        SetAgentOn(true);
        Chase(reach);
        SetMove(true);
        state = State::Move;
      } else {
        SetAgentOn(false);
        SetMove(false);
      }
      break;
    case State::Move:
      SetAgentOn(true);
      if (distanceToPlayer <= attackRange) {
        if (NavAgent* a = agent.get(); a && a->enabled()) {
          // Its own position replaces the old goal, so the agent has nowhere left to walk to if it
          // is released later.
          a->SetDestination(here);
          a->isStopped = true;
        }
        SetMove(false);
        state = State::Aim;
      } else {
        Chase(reach);
        SetMove(true);
      }
      break;
    // Starting the attack does not leave Aim. The state moves on when the clip calls DoAttack,
    // PauseAnim or Finish, or when the limit below runs out.
    case State::Aim:
      isInRange = distanceToPlayer <= attackRange;
      if (isInRange) {
        HoldStill();
        Face(playerPos);
        if (attackRate < sinceAttack) {
          // A second trigger during an unfinished attack leaves the count running. Otherwise an
          // attackRate below kAttackLimit would reset it each time and the attack would never be
          // given up.
          if (!isAttacking) aimWait_ = 0;
          isAttacking = true;
          timeInAttack = 0;
          if (Animator* a = animator.get()) a->SetTrigger(HordeServer::kAttackParam);
          lastAttack = static_cast<float>(now);
        }
      } else if (!isAttacking) {
        // Reached with no attack started; once one has begun, the enemy stays in Aim even if the
        // player steps out of range.
        state = State::Move;
      }
      // An attack whose clip never reaches a finish event is given up, as it is in Attack.
      if (isAttacking && state == State::Aim) {
        aimWait_ += dt;
        if (aimWait_ > kAttackLimit) {
          isAttacking = false;
          aimWait_ = 0;
          state = State::Waiting;
        }
      }
      break;
    // timeInAttack was zeroed when the attack was triggered and grows in this state alone, so the
    // time spent in Aim does not count toward this limit.
    case State::Attack:
      timeInAttack += dt;
      TurnToward(playerPos, dt * aimSpeed);
      if (timeInAttack > kAttackLimit) {
        isAttacking = false;
        state = State::Waiting;
      }
      break;
    case State::Waiting: {
      SetAgentOn(true);
      SetMove(true);
      Vec3 goal = reach;
      // Near the player, the goal is scattered anew each frame. With attackRange 1.5 this starts
      // at 3 units and moves the goal by up to 1.5 along x and z, which keeps the waiting enemies
      // milling about.
      if (distanceToPlayer <= 2 * attackRange) {
        Random& random = engine().random();
        goal.x += random.Range(-attackRange, attackRange);
        goal.z += random.Range(-attackRange, attackRange);
      }
      Chase(goal);
      // The cooldown runs from the start of the attack, not its end: at attackRate 2, an attack
      // begun at 10 s and finished at 11 s lets the enemy move in again just after 12 s.
      if (attackRate < sinceAttack) state = State::Move;
      break;
    }
    case State::TakeDamage: break;
    case State::Die:
      SetMove(false);
      SetAgentOn(false);
      break;
  }
}

// The early returns leave lastCast alone, so a cast that falls due during an attack is put off
// until the attack ends rather than lost.
void EnemyAgent::CastCheck(double now) {
  if (state == State::Idle || isAttacking) return;
  if (!(castRate < static_cast<float>(now) - lastCast)) return;
  CastAttack* cast = cast_.get();
  if (!cast || !cast->enabled()) return;
  lastCast = static_cast<float>(now);
  if (Animator* a = animator.get()) a->CrossFade(HordeServer::kCastState, 0);
  cast->DoCast();
}

// Counts the stumble down and then releases the agent. An enemy in Aim is stopped again by
// HoldStill on its next decision.
void EnemyAgent::Recover(float dt) {
  if (!isTakeDamage) return;
  recoverFromAttack -= dt;
  if (recoverFromAttack > 0) return;
  isTakeDamage = false;
  if (NavAgent* a = agent.get(); a && a->enabled()) a->isStopped = false;
}

// ---- Clip events ----

void EnemyAgent::DoAttack(float waitTime) {
  if (!isAlive) return;
  for (EnemyAttack* attack : object().GetComponents<EnemyAttack>())
    if (attack->enabled()) attack->DoAttack(waitTime);
  // The state changes halfway through the wait: a waitTime of 1 gives 500 ms. With 0 or less, the
  // state is left as it is.
  if (waitTime > 0) SetState(State::Attack, waitTime * 0.5f);
  if (debugging) Log::Info(object().name + " Do Attack");
}

// Ends the attack normally; Waiting then holds the enemy off until attackRate has passed.
void EnemyAgent::Finish() {
  if (!isAlive) return;
  isAttacking = false;
  SetAgentOn(true);
  state = State::Waiting;
  if (debugging) Log::Info("Finish Attack");
}

// Finishes the attack and strikes in one event: Attack2 puts the hit box out with no flash or
// lunge. Objects without one of the two enemy tags ignore it.
void EnemyAgent::ManualFinish() {
  if (!isAlive || !(object().CompareTag("Enemy") || object().CompareTag("EnemyGun"))) return;
  Finish();
  for (NormalAttack* normal : object().GetComponents<NormalAttack>())
    if (normal->enabled()) normal->Attack2();
  Log::Info("Finish Attack");
}

void EnemyAgent::PauseAnim(float t) {
  if (!isAlive) return;
  state = State::Attack;
  // An event argument of 0 stands for half a second; with a slow factor of 2 that becomes a pause
  // of 1 s.
  const float d = (t != 0 ? t : 0.5f) * SlowFactor();
  // The callback runs after this call has returned, when the enemy may be gone, so it holds a
  // handle instead of `this`.
  Handle<EnemyAgent> self(this);
  FlashWindUp(d, [self] {
    if (EnemyAgent* me = self.get())
      if (Animator* a = me->animator.get()) a->SetSpeed(1);
  });
}

void EnemyAgent::EnterFalling() {
  isFalling = true;
  SetAgentOn(false);
}

void EnemyAgent::ExitFalling() {
  isFalling = false;
  // Die switched the agent off, and a landing after death must not switch it on again.
  if (isAlive) SetAgentOn(true);
}

// Returns at once; `then` runs when the tween completes. The tweens are tied to `this`, which is
// how Die can end them.
void EnemyAgent::FlashWindUp(float seconds, std::function<void()> then) {
  if (Animator* a = animator.get()) a->SetSpeed(kFrozenAnimatorSpeed);
  ModelRenderer* body = skinnedMeshRenderer.get();
  if (!body) {
    // Nothing to flash: the strike still comes after the wind-up.
    Handle<EnemyAgent> self(this);
    // The empty update makes this tween a plain timer, owned by the enemy like the flash itself.
    tween::Float(
        0, 1, seconds, [](float) {}, this)
        .OnComplete([self, then] {
          if (self && self->isAlive && then) then();
        });
    return;
  }
  // Overlapping wind-ups (a pause event during a strike's flash) share the colour from before the
  // first, so the body never keeps a washed-out colour.
  if (flashes_ == 0) colorBeforeFlash_ = body->material()->GetColor("_Color");
  ++flashes_;
  const Color from = colorBeforeFlash_;
  const Color to{kFlashValue, kFlashValue, kFlashValue, kFlashValue};
  Handle<ModelRenderer> bodyHandle(body);
  Handle<EnemyAgent> self(this);
  tween::Float(
      0, 1, seconds,
      [bodyHandle, from, to](float k) {
        if (ModelRenderer* r = bodyHandle.get()) r->material()->SetColor("_Color", Mix(from, to, k));
      },
      this)
      .SetEase(Ease::InOutCubic)
      .OnComplete([self, bodyHandle, then] {
        EnemyAgent* me = self.get();
        if (!me) return;
        // The last flash to end restores the colour; one that ends earlier leaves it to those
        // still running. Counting down before `then` lets that callback start a new flash from the
        // restored colour.
        if (--me->flashes_ == 0)
          if (ModelRenderer* r = bodyHandle.get()) r->material()->SetColor("_Color", me->colorBeforeFlash_);
        // A strike that comes due after death does not happen.
        if (me->isAlive && then) then();
      });
}

// ---- Damage and death ----

void EnemyAgent::TakeDamage(int damage, bool crit) {
  // A corpse neither stumbles nor takes the hit.
  if (!isAlive) return;
  // A hit during an attack costs health but does not interrupt the strike.
  if (!isAttacking) {
    isTakeDamage = true;
    if (NavAgent* a = agent.get(); a && a->enabled()) a->isStopped = true;
    if (Animator* a = animator.get()) a->SetTrigger(HordeServer::kDamagedParam);
    // Set rather than added to, so quick hits restart the half second instead of piling up.
    recoverFromAttack = kStumbleSeconds;
  }
  HealthSystem* health = health_.get();
  if (!health) health = object().GetComponent<HealthSystem>();
  if (!health) return;
  const bool first = health->health >= health->maxHealth && !object().CompareTag("Player");
  auto sheet = RES::PlayerData();
  // Full health marks the first hit. With increaseFirstDamage 0.5, a hit of 5 gains 2.5, which
  // rounds to the even 2, and deals 7.
  if (first && sheet && sheet->increaseFirstDamage > 0)
    damage += RoundHalfEven(sheet->increaseFirstDamage * static_cast<float>(damage));
  if (health->TakeDamage(damage, crit, first)) {
    state = State::Die;
    Die();
  }
}

void EnemyAgent::Die() {
  if (!isAlive) return;
  // Must come before tween::Kill below: the flash callbacks read isAlive to decide whether the
  // strike still happens.
  isAlive = false;
  state = State::Die;
  if (listed_ && enemyList) enemyList->Remove(&object());
  listed_ = false;
  if (Collider* c = object().GetComponent<Collider>()) c->SetEnabled(false);
  SetEnabled(false);
  if (NavAgent* a = agent.get()) a->SetEnabled(false);
  SetMove(false);
  // A wind-up under way ends here: its colour comes back, its strike never comes, and the death
  // plays at full speed rather than at the wind-up's near-freeze.
  tween::Kill(this, true);
  // The callback dropped above is the one that normally restores the speed, so it has to be done
  // here.
  if (Animator* a = animator.get()) a->SetSpeed(1);
  // Every behaviour there is stops with its enemy, and a spinner's whirl disappears.
  for (EnemyAttack* attack : object().GetComponents<EnemyAttack>()) attack->SetEnabled(false);
  for (CastAttack* cast : object().GetComponents<CastAttack>()) cast->SetEnabled(false);
  for (SpinAttack* spin : object().GetComponents<SpinAttack>()) spin->Stop();
  // Without a dead model or a child of that name, the corpse keeps its living mesh.
  if (meshZombieDead) {
    Object* body = object().FindDeep(kBodyChild);
    if (ModelRenderer* r = body ? body->GetComponent<ModelRenderer>() : nullptr) r->SetModel(meshZombieDead);
  }
}

// Pending changes do not cancel each other; each one is applied when its own time comes, so the
// last to fall due decides.
void EnemyAgent::SetState(State newState, float waitTime) {
  StateLater(this, newState, static_cast<int>(std::trunc(waitTime * 1000)));
}

Task EnemyAgent::StateLater(Handle<EnemyAgent> self, State newState, int ms) {
  co_await WaitMs(ms);
  // The pointer is fetched after the wait, because the enemy can be destroyed while the coroutine
  // sleeps.
  EnemyAgent* me = self.get();
  // Dropped when the enemy is gone or dead: a dead enemy never leaves Die.
  if (!me || !me->isAlive || me->state == State::Die) co_return;
  me->state = newState;
}

}  // namespace Kavrel
