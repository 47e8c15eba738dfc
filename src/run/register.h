#pragma once
namespace platform {
class Engine;
}
namespace holdout {
void RegisterRunTypes();
// The `horde` field of the trace: live zombies, zombies summoned, whether the boss came.
void RegisterRunTraceFields(platform::Engine& engine);
}
