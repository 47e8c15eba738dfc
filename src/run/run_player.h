#pragma once
// Lookups the run's components share: the player (which is inactive while it sits in a car), the
// end of the run, and the fill of a zone the player stands in.
#include "platform/core/engine.h"

namespace Kavrel {

// The active object tagged "Player", or none (while driving the player object is inactive).
platform::Object* ActivePlayer(platform::Engine& engine);
// The character's own object, active or not: the one tagged "Player" that carries a health.
platform::Object* Character(platform::Engine& engine);
// The end screen has ended the run.
bool RunIsOver(platform::Engine& engine);
// The straight-line distance is strictly below the radius; a missing player is outside.
bool Within(const platform::Object* player, platform::Vec3 at, float radius);

}  // namespace Kavrel
