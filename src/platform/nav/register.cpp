/*
 * Registers the navigation server, then the surface and agent component types.
 */
#include "platform/core/reflect.h"
#include "platform/nav/nav.h"

namespace platform {

void RegisterNavTypes() {
  RegisterServer<NavServer>();
  Register<NavMeshSurface>();
  Register<NavAgent>();
}

}  // namespace platform
