#pragma once

namespace platform {

// Makes the renderer's component and asset types known by name.
void RegisterRenderTypes();

}  // namespace platform
