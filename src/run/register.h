#pragma once
namespace platform {
class Engine;
}
namespace holdout {
void RegisterRunTypes();
// The trace fields `horde` (live zombies, zombies summoned, whether the boss came), `vehicle`
// (while the player drives), `run` {timeRemaining, helicopter, timeHelicopter, over, victory,
// kills, coinGain, paused, driving} while a run manager is in the scene, and `attack` (the weapon
// in use, the slots, the target, the damage dealt) while the player has an attack system.
void RegisterRunTraceFields(platform::Engine& engine);
}  // namespace holdout
