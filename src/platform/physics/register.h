#pragma once

namespace platform {

// Makes every physics component type known by name to content.
void RegisterPhysicsTypes();

}  // namespace platform
