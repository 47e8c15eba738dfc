#pragma once
namespace platform {
class Engine;
}
namespace holdout {
void RegisterRunTypes();
// The trace field "vehicle" while the player drives.
void RegisterRunTraceFields(platform::Engine& engine);
}
