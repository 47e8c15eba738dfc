#pragma once

namespace platform {

// Makes the tween module's authored types known by name.
void RegisterTweenTypes();

}  // namespace platform
