/*
 * Passes the physics server, then the body, collider, wheel and vehicle types, to the registration
 * templates in one call.
 */
#include "platform/core/reflect.h"
#include "platform/physics/physics.h"

namespace platform {

void RegisterPhysicsTypes() {
  RegisterServer<PhysicsServer>();
  Register<Rigidbody>();
  Register<BoxCollider>();
  Register<SphereCollider>();
  Register<CapsuleCollider>();
  Register<MeshCollider>();
  Register<WheelSpec>();
  Register<VehicleController>();
}

}  // namespace platform
