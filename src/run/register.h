#pragma once
namespace platform {
class Engine;
}
namespace holdout {
void RegisterRunTypes();
// The trace fields `horde` (live zombies, zombies summoned, whether the boss came), `vehicle`
// (while the player drives) and `run` {timeRemaining, helicopter, timeHelicopter, over, victory,
// kills, coinGain, paused, driving} while a run manager is in the scene.
void RegisterRunTraceFields(platform::Engine& engine);
}  // namespace holdout
