/*
 * Registers the camera server, then the real and virtual camera types, in one call.
 */
#include "platform/camera/register.h"

#include "platform/camera/camera.h"
#include "platform/camera/virtual_camera.h"

namespace platform {

void RegisterCameraTypes() {
  RegisterServer<CameraServer>();
  Register<Camera>();
  Register<VirtualCamera>();
}

}  // namespace platform
