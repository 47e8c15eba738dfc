#pragma once

namespace platform {

// Makes the UI module's component and asset types known by name.
void RegisterUiTypes();

}  // namespace platform
