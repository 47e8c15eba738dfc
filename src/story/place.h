#pragma once
// Puts an object somewhere at once: through its rigid body when it has one, so the physics world
// moves with it instead of pulling it back.
#include "platform/core/engine.h"
#include "platform/physics/rigidbody.h"

namespace Kavrel {

inline void PlaceAt(platform::Object& o, platform::Vec3 at) {
  if (auto* body = o.GetComponent<platform::Rigidbody>()) body->SetPosition(at);
  else o.SetPosition(at);
}

}  // namespace Kavrel
