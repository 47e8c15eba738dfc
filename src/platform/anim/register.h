#pragma once

namespace platform {

// Makes the animation module's component and asset types known by name.
void RegisterAnimTypes();

}  // namespace platform
