#pragma once

namespace platform {

// Makes the effect types known by name to content.
void RegisterFxTypes();

}  // namespace platform
