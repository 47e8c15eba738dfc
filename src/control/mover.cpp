/*
 * Moves the player in two stages: hub events leave a world-space velocity in _currentInputVector,
 * and PhysicsStep applies it to the body and its facing. A dash passes through two flags, the
 * hub's IsDashing while it is aimed in slow motion and the mover's own isDashing while the impulse
 * carries the body; PhysicsStep leaves the velocity alone during both. EveryFrame runs the
 * cooldown and reports it to the hub, which refuses to aim a dash until it is over. Speed and life
 * are read from the shared player data, so without it the player neither walks nor dashes.
 */
#include "control/mover.h"

#include <glm/geometric.hpp>

#include "combat/res.h"
#include "platform/core/engine.h"
#include "progress/settings.h"

using namespace platform;

namespace Pellacore::Tamblewick::Actors {

void TamblewickMover::Describe(TypeBuilder<TamblewickMover>& t) {
  t.Field("isometric", &TamblewickMover::isometric);
  t.Field("_rbd", &TamblewickMover::_rbd);
  t.Field("_humanoidAnimationManager", &TamblewickMover::_humanoidAnimationManager);
  t.Field("canMove", &TamblewickMover::canMove);
  t.Operation("SetCanMove", &TamblewickMover::SetCanMove);
  t.Operation("PrepareDash", &TamblewickMover::PrepareDash);
  t.Operation("Dash", &TamblewickMover::Dash);
}

void TamblewickMover::OnWake() {
  inputChannel = InputChannel::Shared();
  playerData = Kavrel::RES::PlayerData();
  healthSystem = object().GetComponent<Kavrel::HealthSystem>();
  if (playerData) {
    if (healthSystem) healthSystem->maxHealth = playerData->maxHealth;
    // With no health component the player cannot be hurt, so it counts as alive.
    else if (playerData->currentHealth <= 0) playerData->currentHealth = playerData->maxHealth;
  }
  const auto& kids = object().children();
  // The indicator is found by position, as the fifth child, so reordering the player's children
  // changes which object is shown. With fewer than five there is none, and the dash works without
  // it.
  if (kids.size() > static_cast<size_t>(kDashIndicatorChild)) {
    dashIndicator = kids[kDashIndicatorChild];
    dashIndicator->SetActive(false);
  }
  engine().time().targetFrameRate = 60;
}

void TamblewickMover::OnStart() {
  if (playerData) playerData->LoadStats();
  dashCooldown = 2;
}

// The callbacks hold a bare this, so OnDisable has to remove them before the mover goes away.
void TamblewickMover::OnEnable() {
  if (!inputChannel) return;
  joystickSub_ = inputChannel->JoystickUpdate.Subscribe([this](Vec2 v) { OnJoystickUpdate(v); });
  dashSub_ = inputChannel->Dash.Subscribe([this] { Dash(); });
  prepareSub_ = inputChannel->PrepareDash.Subscribe([this] { PrepareDash(); });
}

void TamblewickMover::OnDisable() {
  if (!inputChannel) return;
  inputChannel->JoystickUpdate.Unsubscribe(joystickSub_);
  inputChannel->Dash.Unsubscribe(dashSub_);
  inputChannel->PrepareDash.Unsubscribe(prepareSub_);
}

// Inputs longer than 1 are cut to length 1 and shorter ones keep their strength. At a moveSpeed of
// 4, a stick at (0, 1) gives (0, 0, 4), which the isometric turn makes about (2.83, 0, 2.83).
void TamblewickMover::OnJoystickUpdate(Vec2 v) {
  float length = glm::length(v);
  if (length >= 1) {
    v /= length;
    if (length <= 1e-5f) v = {0, 0};
  }
  // A cleared canMove takes effect here, with the next stick update. It zeroes lastMoveDir as
  // well, so the walking animation stops together with the body.
  if (!canMove) v = {0, 0};
  lastMoveDir = v;
  float speed = playerData ? playerData->moveSpeed : 0;
  _currentInputVector = {v.x * speed, 0, v.y * speed};
  if (isometric) _currentInputVector = Helpers::ToIso(_currentInputVector);
}

bool TamblewickMover::ReadHealth(int& health) const {
  if (!healthSystem) return false;
  health = healthSystem->health;
  return true;
}

void TamblewickMover::EveryFrame() {
  // A desktop debugging aid: rebuild the stat sheet.
  if (engine().config().developmentKeys && engine().input().GetKeyUp("R") && playerData) playerData->LoadStats();
  if (!inputChannel || !inputChannel->IsActive) return;
  // The timer is published before it is lowered, and DashReady returns on the first frame that
  // finds it used up. The cooldown stands still while the hub is inactive, because of the return
  // above.
  if (dashTimer > 0) {
    inputChannel->DashReady = false;
    inputChannel->DashTimer = dashTimer;
    dashTimer -= engine().time().deltaTime;
  } else {
    inputChannel->DashReady = true;
    inputChannel->DashTimer = 0;
  }
  if (int health = 0; playerData && ReadHealth(health)) playerData->currentHealth = health;
}

// Height is dropped so that the player turns without tilting. Callers check for input first, since
// a zero vector has no direction to look along.
void TamblewickMover::FaceAlong(Vec3 direction) {
  Quat q = LookRotation({direction.x, 0, direction.z});
  if (_rbd) _rbd->SetRotation(q);
  else object().SetRotation(q);
}

void TamblewickMover::PhysicsStep() {
  if (!inputChannel || !inputChannel->IsActive) return;
  bool inputGiven = glm::dot(_currentInputVector, _currentInputVector) >= 1e-10f;
  // No velocity is written during the dash, or the next physics step would overwrite the impulse.
  if (isDashing) {
    if (_humanoidAnimationManager) _humanoidAnimationManager->PlayMove(0.0f);
  } else if (!inputChannel->IsDashing) {
    if (inputGiven) FaceAlong(_currentInputVector);
    if (_humanoidAnimationManager) _humanoidAnimationManager->PlayMove(lastMoveDir);
    // The body keeps its own vertical speed, so falling goes on while walking. Without input this
    // writes zero horizontal speed, which is what stops the player.
    if (_rbd) _rbd->SetVelocity({_currentInputVector.x, _rbd->velocity().y, _currentInputVector.z});
  }
  if (inputChannel->IsDashing) {
    if (dashIndicator) dashIndicator->SetActive(true);
    if (inputGiven) FaceAlong(_currentInputVector);
  } else if (dashIndicator) {
    dashIndicator->SetActive(false);
  }
}

bool TamblewickMover::Alive() const { return playerData && playerData->currentHealth > 0; }

void TamblewickMover::PrepareDash() {
  if (!Alive() || dashTimer > 0) return;
  Vibrate(25);
  Clock& clock = engine().time();
  clock.timeScale = kSlowTimeScale;
  // The physics step shrinks with the time scale, 0.25 * 0.02 = 0.005, so physics still runs about
  // 50 steps per real second while aiming.
  clock.fixedDeltaTime = kSlowTimeScale * kNormalFixedStep;
}

void TamblewickMover::Dash() {
  if (!Alive() || dashTimer > 0) return;
  Clock& clock = engine().time();
  clock.timeScale = 1;
  clock.fixedDeltaTime = kNormalFixedStep;
  DashRoutine(this, &engine().ServerOf<PhysicsServer>());
}

bool TamblewickMover::IsInteractable() const {
  // Compares the squared speed, so anything below about 0.45 counts as standing still; at a
  // moveSpeed of 5 the stick may lean by almost 0.09.
  return glm::dot(_currentInputVector, _currentInputVector) < 0.2f;
}

void TamblewickMover::StrikeWithWeapon() {
  auto* attack = object().GetComponent<Kavrel::IPlayerAttack>();
  if (!attack || !playerData || !playerData->weapon) return;
  attack->SpawnHitBox(playerData->weapon->damage, kDashHitTime, false);
}

// The layer switches are undone through the physics server, not the mover, so that they are
// undone even when the player is destroyed during the dash.
Task TamblewickMover::DashRoutine(Handle<TamblewickMover> self, PhysicsServer* physics) {
  if (!self->Alive()) co_return;
  for (int layer : kDashThroughLayers) physics->IgnoreLayerCollision(kPlayerLayer, layer, true);
  self->isDashing = true;
  // Starting the cooldown before the wait makes PrepareDash and Dash refuse a second dash while
  // this one runs.
  self->dashTimer = self->dashCooldown;
  self->playerData->currentShadowStepDamage = self->playerData->shadowStepDamage;
  self->StrikeWithWeapon();
  if (self->_humanoidAnimationManager) self->_humanoidAnimationManager->PlayAnimation("Dash", 0.1f);
  if (self->_rbd) self->_rbd->AddForce(kDashImpulse * self->object().forward(), ForceMode::Impulse);
  co_await WaitMs(kDashMs);
  if (self) self->isDashing = false;
  for (int layer : kDashThroughLayers) physics->IgnoreLayerCollision(kPlayerLayer, layer, false);
}

}  // namespace Pellacore::Tamblewick::Actors
