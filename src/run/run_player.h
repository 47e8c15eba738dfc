#pragma once
// Lookups the run's components share: the player (which is inactive while it sits in a car), the
// end of the run, and the fill of a zone the player stands in.
#include <string_view>

#include "platform/core/engine.h"

namespace Kavrel {

// The active object tagged "Player", or none (while driving the player object is inactive).
platform::Object* ActivePlayer(platform::Engine& engine);
// The character's own object, active or not: the one tagged "Player" that carries a health.
platform::Object* Character(platform::Engine& engine);
// The player a component measures from, held in `player`: while it sits in a car it stays held
// (inactive, and so none is returned); once it is gone it is taken from the horde server, which
// holds it for everyone. None without a player.
platform::Object* HeldPlayer(platform::Handle<platform::Object>& player, platform::Engine& engine);
// The first active object with the tag, held in `held` while it stays there (still tagged, active
// and not destroyed) and looked up again only once it is not: the answer FindWithTag gives as long
// as no earlier object with the tag comes back on.
platform::Object* HeldWithTag(platform::Handle<platform::Object>& held, platform::Engine& engine, std::string_view tag);
// The end screen has ended the run.
bool RunIsOver(platform::Engine& engine);
// The straight-line distance is strictly below the radius; a missing player is outside.
bool Within(const platform::Object* player, platform::Vec3 at, float radius);

}  // namespace Kavrel
