#pragma once
// A car's driving extension, on every car (an object tagged "Car" with a Rigidbody, a
// VehicleController, a HealthSystem and this). While someone drives it, the stick steers (x) and
// drives (y) the vehicle, the driving camera's view widens with speed, the engine and skid
// sources follow the vehicle's pitch and slip, and crashes are resolved by what was hit:
//   "Enemy" at `hitVelocity` or faster: "SFX/CarCrash", the car takes 5 and the zombie dies
//       (unless its name contains "Bos"); the car ploughs on through the body;
//   "Wall", "Building": "SFX/CarCrash" and a push back; at an impulse of 10 or more also the
//       camera shake and 2 damage;
//   "Car": "SFX/CarCrash"; at an impulse of 10 or more the shake and 2 damage to each car.
// A car nobody drives ignores the stick and its crashes.
//
// The turret of some cars is a child "Turret" (with a "FirePoint") whose gun finds this component
// as the ICar above it and fires while getPlayer() is set.
#include <memory>

#include "combat/health_system.h"
#include "combat/links.h"
#include "control/input_channel.h"
#include "platform/audio/source.h"
#include "platform/core/task.h"
#include "platform/physics/physics.h"
#include "platform/render/renderers.h"

namespace Kavrel {

class ControllerExtention : public platform::Component, public ICar {
 public:
  static constexpr const char* kTypeName = "Kavrel.ControllerExtention";
  static void Describe(platform::TypeBuilder<ControllerExtention>& t);

  static constexpr int kEnemyHitCost = 5;
  static constexpr int kCrashCost = 2;
  static constexpr int kRunOverDamage = 100000000;
  static constexpr float kHardImpulse = 10;
  static constexpr float kPushBack = 2000;
  static constexpr float kFovPerSpeed = 10.0f / 25.0f;  // degrees per metre a second
  static constexpr float kFovDelay = 0.2f;
  static constexpr size_t kFireChild = 8;  // the car's authored fire, as health numbers it

  std::shared_ptr<Pellacore::Tamblewick::Actors::InputChannel> inputChannel;
  platform::Handle<platform::VehicleController> controller;
  platform::Handle<platform::Object> player;  // the driver, none while nobody drives
  platform::Handle<platform::Renderer> goodCar, explodedCar;
  float hitVelocity = 8;
  float temptFOV = 40;
  // The car's engine and skid loops; the vehicle's pitch and slip drive them while someone drives.
  platform::Handle<platform::AudioSource> engineSound, skidSound;

  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  void EveryFrame() override;
  void PhysicsStep() override;
  void OnCollisionEnter(const platform::Collision& collision) override;

  platform::Object* getPlayer() const override { return player.get(); }
  void SetPlayer(platform::Object* driver);
  // The driver is gone: the car rolls to a stop, its loops fall silent and the view comes back
  // to its rest width.
  void RemovePlayer();
  void ExplodedCar() override;
  // Starts the engine and skid loops (a driver climbs in).
  void StartSounds();

  void OnJoystickUpdate(platform::Vec2 value);
  // A crash with `other` at an impulse (newton-seconds); the collision handler's work.
  void ResolveCrash(platform::Object& other, float impulse);
  // The speed the car hit something with: the larger of its speed now and as the last two physics
  // steps began.
  float impactSpeed() const;
  float speed() const;
  HealthSystem* health() const;

 private:
  void RememberFov();
  static platform::Task RememberFovLater(platform::Handle<ControllerExtention> self);
  void Shake();
  Pellacore::Tamblewick::Actors::SubscriptionId joystickSub_ = 0;
  platform::Vec3 ImpactVelocity() const;
  platform::Vec3 stepStartVelocity_{0}, stepStartSpin_{0}, previousStepVelocity_{0}, previousStepSpin_{0};
  bool exploded_ = false;
  bool fovTaken_ = false;
};

}  // namespace Kavrel
