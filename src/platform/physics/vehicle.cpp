/*
 * Turns steering and throttle into wheel angle, engine force and brake on a Bullet raycast
 * vehicle, then reads speed, wheel contact and slip back from it. Build has to run before the
 * first step, since it creates the Bullet wheels. In each step BeforeStep writes commands from the
 * stored input, and AfterStep publishes the results and poses the wheel models. Bullet's wheel i
 * and wheels[i] are paired by index alone, so neither order may change on its own.
 */
#include "platform/physics/vehicle.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/physics/physics_impl.h"

namespace platform {

namespace {
// A NaN would pass through std::clamp and then stay in steerAngle_, which is built up step by
// step. Infinity gives 0 as well, not full input.
float Clamp1(float v) { return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f; }
}  // namespace

void VehicleController::SetInput(float steering, float throttle) {
  steering_ = Clamp1(steering);
  throttle_ = Clamp1(throttle);
}

void VehicleController::OnEnable() { engine().ServerOf<PhysicsServer>().Add(*this); }
void VehicleController::OnDisable() {
  if (auto* s = engine().server<PhysicsServer>()) s->Remove(*this);
}
void VehicleController::OnDestroy() {
  if (auto* s = engine().server<PhysicsServer>()) s->Remove(*this);
}

// The suspension and friction values are copied into Bullet here, so later edits to those fields
// have no effect until another Build. Acceleration, speed limits, brakes and steering rate are
// read afresh in each step.
void VehicleController::Build(VehicleRecord& rec) {
  record_ = &rec;
  btRaycastVehicle::btVehicleTuning tuning;
  for (const WheelSpec& w : wheels) {
    // Down is the chassis's -Y and the axle its -X. The radius stays above zero because Bullet
    // divides by it to spin the wheel.
    btWheelInfo& info = rec.vehicle->addWheel(ToBt(w.position), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                              std::max(0.0f, w.suspensionRestLength), std::max(0.01f, w.radius),
                                              tuning, w.steer);
    info.m_suspensionStiffness = suspensionStiffness;
    // Bullet applies this damping while the spring shortens and the relaxation value while it
    // extends.
    info.m_wheelsDampingCompression = suspensionCompression;
    info.m_wheelsDampingRelaxation = suspensionDamping;
    // Bullet wants centimetres: 0.4 m becomes 40.
    info.m_maxSuspensionTravelCm = maxSuspensionTravel * 100;
    info.m_maxSuspensionForce = maxSuspensionForce;
    info.m_frictionSlip = frictionSlip;
    info.m_rollInfluence = rollInfluence;
  }
  steerAngle_ = 0;
}

void VehicleController::BeforeStep(VehicleRecord& rec, float dt) {
  btRaycastVehicle& car = *rec.vehicle;
  auto* body = static_cast<btRigidBody*>(rec.chassis->co);
  // Bullet stores an inverse mass of 0 for a body that forces cannot move; mass 0 then makes both
  // engine force and brake 0.
  const float mass = body->getInvMass() > 0 ? 1 / body->getInvMass() : 0;
  Vec3 forward = object().rotation() * Vec3(0, 0, 1);
  forwardSpeed_ = glm::dot(FromBt(body->getLinearVelocity()), forward);

  // The wheels turn toward the input at the steering rate.
  float target = steering_ * maxSteerAngle;
  // A negative rate would hand std::clamp a reversed range, so it counts as 0 and the wheels hold
  // their angle. At 180 degrees per second and a step of 1/60 s the wheels turn 3 degrees a step,
  // reaching 35 in 12 steps.
  float stepAngle = std::max(0.0f, steeringRate) * dt;
  steerAngle_ += std::clamp(target - steerAngle_, -stepAngle, stepAngle);

  int driven = 0;
  for (const WheelSpec& w : wheels) driven += w.drive ? 1 : 0;
  // The wheels list is public and can change length after Build; the smaller count keeps both
  // indexes in range.
  const int n = std::min(car.getNumWheels(), static_cast<int>(wheels.size()));

  float engineForce = 0, brakeDecel = 0;
  // Throttle against the motion brakes until the car is within 0.5 m/s of rest, then drives the
  // other way. At 10 m/s forward, throttle -0.5 brakes at 14 * 0.5 = 7 m/s². With throttle held at
  // or above the speed limit, neither engine nor brake acts.
  if (throttle_ > 0) {
    if (forwardSpeed_ < -0.5f) brakeDecel = brakeDeceleration * throttle_;
    else if (forwardSpeed_ < maxSpeed) engineForce = acceleration * mass * throttle_;
  } else if (throttle_ < 0) {
    if (forwardSpeed_ > 0.5f) brakeDecel = brakeDeceleration * -throttle_;
    else if (-forwardSpeed_ < maxReverseSpeed) engineForce = acceleration * mass * throttle_;
  } else {
    brakeDecel = rollingDeceleration;
  }
  // Bullet's brake is the most impulse a wheel may take from the rolling motion in one step.
  const float brake = n > 0 ? brakeDecel * mass * dt / static_cast<float>(n) : 0;
  // Bullet keeps the last values given, so zeros are written too. Braking is shared by all n
  // wheels, engine force by the driven ones: for 1200 kg, four wheels and a 1/60 s step, full
  // braking is 14 * 1200 / 60 / 4 = 70 per wheel, and full throttle on two driven wheels is 4800 N
  // each.
  for (int i = 0; i < n; ++i) {
    const WheelSpec& w = wheels[static_cast<size_t>(i)];
    car.setSteeringValue(w.steer ? glm::radians(steerAngle_) : 0, i);
    car.applyEngineForce(w.drive && driven > 0 ? engineForce / static_cast<float>(driven) : 0, i);
    car.setBrake(brake, i);
  }
}

void VehicleController::AfterStep(VehicleRecord& rec, float) {
  btRaycastVehicle& car = *rec.vehicle;
  auto* body = static_cast<btRigidBody*>(rec.chassis->co);
  Vec3 forward = object().rotation() * Vec3(0, 0, 1);
  // Measured again because the step has changed the velocity since BeforeStep.
  forwardSpeed_ = glm::dot(FromBt(body->getLinearVelocity()), forward);
  float top = std::max(0.1f, maxSpeed);
  // Reversing raises the pitch too. With the default settings, 12.5 m/s is half of maxSpeed and
  // gives 0.8 + 1.2 * 0.5 = 1.4.
  enginePitch = minPitch + (maxPitch - minPitch) * std::clamp(std::fabs(forwardSpeed_) / top, 0.0f, 1.0f);

  // Bullet lowers a wheel's skid value below 1 when its sideways grip gives way.
  float grip = 1;
  grounded_ = 0;
  const int n = std::min(car.getNumWheels(), static_cast<int>(wheels.size()));
  for (int i = 0; i < n; ++i) {
    // Read the contact first: placing the wheel's model recomputes its suspension frame, which
    // clears Bullet's contact flag until the next step's ray.
    const btWheelInfo& info = car.getWheelInfo(i);
    if (info.m_raycastInfo.m_isInContact) {
      ++grounded_;
      // The worst wheel on the ground decides the sound. With every wheel in the air grip stays 1
      // and skidVolume is 0.
      grip = std::min(grip, info.m_skidInfo);
    }
    if (Object* visual = wheels[static_cast<size_t>(i)].visual.get()) {
      car.updateWheelTransform(i, true);
      const btTransform& t = car.getWheelInfo(i).m_worldTransform;
      visual->SetPosition(FromBt(t.getOrigin()));
      visual->SetRotation(FromBt(t.getRotation()));
    }
  }
  skidVolume = std::clamp(1 - grip, 0.0f, 1.0f);
}

}  // namespace platform
