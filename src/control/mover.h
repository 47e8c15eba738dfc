#pragma once
// The player's locomotion: stick input from the hub becomes the body's velocity and facing; the
// dash button aims in slow motion and dashes with an impulse and a strike, then cools down for
// 2 seconds, striking through the player's attack system (Kavrel::IPlayerAttack); the health component's hit points are mirrored into the stat sheet; the animator's
// "Move" parameter follows the stick.
//
// Other components switch the mover off (driving, hand-overs) and clear `canMove` (death, the
// attack's movement stop). Zones recognise the player by this component.
#include <memory>

#include "combat/health_system.h"
#include "combat/links.h"
#include "combat/player_so.h"
#include "control/humanoid_animation.h"
#include "control/input_channel.h"
#include "control/interactor.h"
#include "platform/core/task.h"
#include "platform/physics/physics.h"

namespace Pellacore::Tamblewick::Actors {

// Physics layers of the dash: the player passes through enemies and two further layers.
constexpr int kPlayerLayer = 11;
constexpr int kEnemyLayer = 10;
constexpr int kDashThroughLayers[3] = {kEnemyLayer, 6, 9};

class TamblewickMover : public platform::Component, public IInteractor, public Kavrel::IPlayerMover {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Actors.TamblewickMover";
  static void Describe(platform::TypeBuilder<TamblewickMover>& t);

  static constexpr float kSlowTimeScale = 0.25f;
  static constexpr float kNormalFixedStep = 0.02f;
  static constexpr float kDashImpulse = 80;
  static constexpr int kDashMs = 300;
  static constexpr float kDashHitTime = 0.1f;
  static constexpr int kDashIndicatorChild = 4;

  bool isometric = true;
  platform::Handle<platform::Rigidbody> _rbd;
  std::shared_ptr<Kavrel::PlayerSO> playerData;
  platform::Handle<HumanoidAnimationManager> _humanoidAnimationManager;
  std::shared_ptr<InputChannel> inputChannel;
  platform::Handle<Kavrel::HealthSystem> healthSystem;  // on the same object
  float dashTimer = 0;
  float dashCooldown = 2;
  bool canMove = true;
  bool isDashing = false;
  platform::Vec2 lastMoveDir{0};
  platform::Vec3 _currentInputVector{0};
  platform::Handle<platform::Object> dashIndicator;

  void OnWake() override;
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  void EveryFrame() override;
  void PhysicsStep() override;

  void OnJoystickUpdate(platform::Vec2 newMoveDirection);
  // Death, attack wind-ups, level intros.
  void SetCanMove(bool on) override { canMove = on; }
  void PrepareDash();
  void Dash();
  bool IsInteractable() const override;

  // The health component's hit points, or none without one.
  bool ReadHealth(int& health) const;

 private:
  bool Alive() const;
  void FaceAlong(platform::Vec3 direction);
  void StrikeWithWeapon();
  static platform::Task DashRoutine(platform::Handle<TamblewickMover> self, platform::PhysicsServer* physics);

  SubscriptionId joystickSub_ = 0, dashSub_ = 0, prepareSub_ = 0;
};

}  // namespace Pellacore::Tamblewick::Actors
