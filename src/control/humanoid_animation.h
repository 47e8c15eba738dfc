#pragma once
// Drives a humanoid's animator by authored parameter names: the move blend, interactions and
// cross-fades. The player's mover, the kit's workers and gatherers share it.
#include <string>
#include <string_view>

#include "kit/gathering.h"
#include "kit/workers.h"
#include "platform/anim/animation.h"

namespace Pellacore::Tamblewick::Actors {

class HumanoidAnimationManager : public platform::Component,
                                 public Tamblewick::Gathering::IWorkAnimator,
                                 public Tamblewick::Workers::IMoveAnimator {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Actors.HumanoidAnimationManager";
  static void Describe(platform::TypeBuilder<HumanoidAnimationManager>& t);

  platform::Handle<platform::Animator> _animator;
  std::string _interactionName = "Interaction";            // an integer parameter
  std::string _interactionSpeedName = "InteractionSpeed";  // a float parameter
  std::string _moveName = "Move";  // a float parameter; the attacks read "Move" by name

  int _moveId = 0;
  int _interactionId = 0;
  int _interactionSpeedId = 0;

  void OnWake() override;

  void PlayMove(platform::Vec2 moveVector);
  void PlayMove(float moveMagnitude) override;
  void PlayAnimation(std::string_view animationName, float timeFade = 0.1f);
  // The speed first, so the interaction starts at its own speed.
  void PlayInteraction(int type, float speed) override;
  void StopInteraction() override;

 private:
  void HashNames();
};

}  // namespace Pellacore::Tamblewick::Actors
