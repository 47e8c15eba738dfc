#pragma once
namespace platform {
class Engine;
}
namespace holdout {
void RegisterRunTypes();
// The trace field "run" {timeRemaining, helicopter, timeHelicopter, over, victory, kills,
// coinGain, paused} while a run manager is in the scene.
void RegisterRunTraceFields(platform::Engine& engine);
}  // namespace holdout
