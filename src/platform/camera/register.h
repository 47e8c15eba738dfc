#pragma once

namespace platform {

// Makes the camera module's component types known by name.
void RegisterCameraTypes();

}  // namespace platform
