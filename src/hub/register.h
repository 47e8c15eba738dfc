#pragma once
namespace platform {
class Engine;
}
namespace holdout {
// Makes the hub's types known to content by name.
void RegisterHubTypes();
// The trace field "hub" {map, difficulty, panel, wallet} while a hub controller is in the scene.
void RegisterHubTraceFields(platform::Engine& engine);
}  // namespace holdout
