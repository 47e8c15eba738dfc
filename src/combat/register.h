#pragma once
namespace platform {
class Engine;
}
namespace holdout {
// Makes the combat types known to content by name.
void RegisterCombatTypes();
// The trace field "player" {x, y, z, health, maxHealth}, while an object tagged "Player" with a
// health component exists.
void RegisterHealthTraceFields(platform::Engine& engine);
}
