/*
 * Turns movement and interaction requests into parameter writes on one animator. The authored
 * names are hashed once on wake, and the later calls use the stored ids. With no live animator
 * each request does nothing.
 */
#include "control/humanoid_animation.h"

#include <glm/geometric.hpp>

using namespace platform;

namespace Pellacore::Tamblewick::Actors {

void HumanoidAnimationManager::Describe(TypeBuilder<HumanoidAnimationManager>& t) {
  t.Field("_animator", &HumanoidAnimationManager::_animator);
  t.Field("_interactionName", &HumanoidAnimationManager::_interactionName);
  t.Field("_interactionSpeedName", &HumanoidAnimationManager::_interactionSpeedName);
  t.Field("_moveName", &HumanoidAnimationManager::_moveName);
  t.Operation("StopInteraction", &HumanoidAnimationManager::StopInteraction);
}

void HumanoidAnimationManager::OnWake() { HashNames(); }

// Must run before the first parameter write, as the ids start at 0. A name changed after waking
// has no effect until this runs again.
void HumanoidAnimationManager::HashNames() {
  _moveId = Animator::StringToHash(_moveName);
  _interactionId = Animator::StringToHash(_interactionName);
  _interactionSpeedId = Animator::StringToHash(_interactionSpeedName);
}

// Only the length reaches the blend, the direction is lost: (0.6, 0.8) plays as 1.
void HumanoidAnimationManager::PlayMove(Vec2 moveVector) { PlayMove(glm::length(moveVector)); }

void HumanoidAnimationManager::PlayMove(float moveMagnitude) {
  if (_animator) _animator->SetFloat(_moveId, moveMagnitude);
}

void HumanoidAnimationManager::PlayAnimation(std::string_view animationName, float timeFade) {
  if (_animator) _animator->CrossFade(animationName, timeFade);
}

void HumanoidAnimationManager::PlayInteraction(int type, float speed) {
  if (!_animator) return;
  _animator->SetFloat(_interactionSpeedId, speed);
  _animator->SetInteger(_interactionId, type);
}

void HumanoidAnimationManager::StopInteraction() {
  // Interactions are chosen by number, so -1 is the value that stands for none here.
  if (_animator) _animator->SetInteger(_interactionId, -1);
}

}  // namespace Pellacore::Tamblewick::Actors
