#pragma once
namespace platform {
class Engine;
}
namespace holdout {
void RegisterRunTypes();
// The trace fields `horde` (live zombies, zombies summoned, whether the boss came) and
// `vehicle` (while the player drives).
void RegisterRunTraceFields(platform::Engine& engine);
}
