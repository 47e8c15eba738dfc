#pragma once
namespace platform {
class Engine;
}
namespace holdout {
// Makes the kit's types known to content by name.
void RegisterKitTypes();
// The trace field "kit" {booted, level, saves} in the kit's boot scene and the scene it booted.
void RegisterKitTraceFields(platform::Engine& engine);
}  // namespace holdout
