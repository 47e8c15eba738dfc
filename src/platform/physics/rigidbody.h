#pragma once
// A rigid body: makes its object, and the colliders on it and below it (down to the next body),
// one moving thing in the physics world.
//
// Dynamic bodies are moved by the world and write their object's transform after each step;
// moving the object by hand teleports the body. Kinematic bodies follow their object's transform
// and push dynamic bodies out of the way. The body's origin is its object's origin.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/object.h"
#include "platform/core/reflect.h"

class btRigidBody;

namespace platform {

class PhysicsServer;

// Axes a body may not move or turn along (bit flags; combine with |).
enum RigidbodyConstraints : uint32_t {
  kConstraintsNone = 0,
  kFreezePositionX = 1 << 0,
  kFreezePositionY = 1 << 1,
  kFreezePositionZ = 1 << 2,
  kFreezeRotationX = 1 << 3,
  kFreezeRotationY = 1 << 4,
  kFreezeRotationZ = 1 << 5,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

// Authored as a list of names: ["freezePositionY", "freezeRotation"] (also "freezePosition",
// "freezeAll", and the single axes "freezeRotationX" ...).
struct ConstraintSet {
  uint32_t bits = kConstraintsNone;
};
template <>
struct Codec<ConstraintSet> {
  static void Read(ConstraintSet& v, const Json& j, LoadContext& ctx);
  static Json Write(const ConstraintSet& v);
  static void Remap(ConstraintSet&, const std::function<Object*(Object*)>&) {}
};

enum class ForceMode {
  Force,           // newtons, over the next step
  Acceleration,    // metres per second squared, over the next step, whatever the mass
  Impulse,         // newton-seconds, at once
  VelocityChange,  // metres per second, at once, whatever the mass
};

class Rigidbody : public Component {
 public:
  static constexpr const char* kTypeName = "Rigidbody";

  // Authored. Change them at run time through the setters.
  float mass = 1;
  float drag = 0;            // linear damping per second
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;
  ConstraintSet constraints;

  static void Describe(TypeBuilder<Rigidbody>& t) {
    t.Field("mass", &Rigidbody::mass);
    t.Field("drag", &Rigidbody::drag);
    t.Field("angularDrag", &Rigidbody::angularDrag);
    t.Field("useGravity", &Rigidbody::useGravity);
    t.Field("isKinematic", &Rigidbody::isKinematic);
    t.Field("constraints", &Rigidbody::constraints);
    t.Operation("WakeUp", &Rigidbody::WakeUp);
    t.Operation("Sleep", &Rigidbody::Sleep);
  }

  void SetMass(float m);
  void SetDrag(float d);
  void SetUseGravity(bool on);
  void SetKinematic(bool on);
  void SetConstraints(uint32_t bits);
  uint32_t constraintBits() const { return constraints.bits; }

  // Velocities in world space; radians per second for the angular one.
  Vec3 velocity() const;
  void SetVelocity(Vec3 v);
  Vec3 angularVelocity() const;
  void SetAngularVelocity(Vec3 w);
  float speed() const;

  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);

  // The body's position and rotation; setting them teleports the body and its object.
  Vec3 position() const;
  Quat rotation() const;
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);

  void WakeUp();
  void Sleep();
  bool inWorld() const { return registered_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsServer;
  btRigidBody* body_ = nullptr;  // owned by the server
  bool registered_ = false;
};

}  // namespace platform
