#pragma once
// A car on Bullet's raycast vehicle: the object's dynamic Rigidbody is the chassis, each wheel is a
// suspension ray. Game code feeds SetInput(steering, throttle) in -1..1 and may raise
// `steeringRate` and `acceleration` at run time.
//
// Sounds: the audio is not driven from here. `enginePitch` (follows the speed, from `minPitch` at
// rest to `maxPitch` at `maxSpeed`) and `skidVolume` (0..1, follows the wheels' sideways slip) are
// updated every physics step for the car code or an audio source to read.
#include <vector>

#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace platform {

struct VehicleRecord;

struct WheelSpec {
  Vec3 position{0, 0, 0};  // where the suspension meets the chassis, in the car's local space
  float radius = 0.4f;
  float suspensionRestLength = 0.3f;
  bool steer = false;  // turned by the steering input
  bool drive = true;   // pushed by the throttle
  Handle<Object> visual;  // an optional model placed and spun with the wheel
  static void Describe(TypeBuilder<WheelSpec>& t) {
    t.Field("position", &WheelSpec::position);
    t.Field("radius", &WheelSpec::radius);
    t.Field("suspensionRestLength", &WheelSpec::suspensionRestLength);
    t.Field("steer", &WheelSpec::steer);
    t.Field("drive", &WheelSpec::drive);
    t.Field("visual", &WheelSpec::visual);
  }
};

class VehicleController : public Component {
 public:
  static constexpr const char* kTypeName = "VehicleController";

  // Authored.
  std::vector<WheelSpec> wheels;
  float acceleration = 8;      // metres per second squared at full throttle
  float maxSpeed = 25;         // metres per second forward
  float maxReverseSpeed = 8;   // metres per second backward
  float steeringRate = 180;    // degrees per second at which the wheels turn toward the input
  float maxSteerAngle = 35;    // degrees
  float brakeDeceleration = 14;  // metres per second squared when the throttle opposes the motion
  float rollingDeceleration = 1.5f;  // with no throttle
  float suspensionStiffness = 30;
  float suspensionCompression = 2.4f;
  float suspensionDamping = 3.2f;
  float maxSuspensionTravel = 0.4f;  // metres
  float maxSuspensionForce = 20000;  // newtons per wheel
  float frictionSlip = 3;
  float rollInfluence = 0.1f;
  float minPitch = 0.8f;
  float maxPitch = 2.0f;

  static void Describe(TypeBuilder<VehicleController>& t) {
    t.Field("wheels", &VehicleController::wheels);
    t.Field("acceleration", &VehicleController::acceleration);
    t.Field("maxSpeed", &VehicleController::maxSpeed);
    t.Field("maxReverseSpeed", &VehicleController::maxReverseSpeed);
    t.Field("steeringRate", &VehicleController::steeringRate);
    t.Field("maxSteerAngle", &VehicleController::maxSteerAngle);
    t.Field("brakeDeceleration", &VehicleController::brakeDeceleration);
    t.Field("rollingDeceleration", &VehicleController::rollingDeceleration);
    t.Field("suspensionStiffness", &VehicleController::suspensionStiffness);
    t.Field("suspensionCompression", &VehicleController::suspensionCompression);
    t.Field("suspensionDamping", &VehicleController::suspensionDamping);
    t.Field("maxSuspensionTravel", &VehicleController::maxSuspensionTravel);
    t.Field("maxSuspensionForce", &VehicleController::maxSuspensionForce);
    t.Field("frictionSlip", &VehicleController::frictionSlip);
    t.Field("rollInfluence", &VehicleController::rollInfluence);
    t.Field("minPitch", &VehicleController::minPitch);
    t.Field("maxPitch", &VehicleController::maxPitch);
    t.Operation("StopCar", &VehicleController::StopCar);
  }

  // Steering (-1 full left .. 1 full right) and throttle (-1 full reverse .. 1 full forward).
  void SetInput(float steering, float throttle);
  float steeringInput() const { return steering_; }
  float throttleInput() const { return throttle_; }
  // Input back to zero.
  void StopCar() { SetInput(0, 0); }

  // Read every step.
  float enginePitch = 0.8f;
  float skidVolume = 0;
  float forwardSpeed() const { return forwardSpeed_; }  // metres per second along the car's forward
  float steerAngle() const { return steerAngle_; }      // degrees, positive to the right
  int groundedWheels() const { return grounded_; }
  // The chassis joined the world with its wheels.
  bool ready() const { return record_ != nullptr; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Used by the physics server.
  void Build(VehicleRecord& rec);
  void BeforeStep(VehicleRecord& rec, float dt);
  void AfterStep(VehicleRecord& rec, float dt);
  void Unbuilt() { record_ = nullptr; }

 private:
  VehicleRecord* record_ = nullptr;
  float steering_ = 0, throttle_ = 0;
  float steerAngle_ = 0;
  float forwardSpeed_ = 0;
  int grounded_ = 0;
};

}  // namespace platform
