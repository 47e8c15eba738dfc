#pragma once
// Health's sounds and the rounding health shares with the stat sheet. The run's components
// themselves are reached through combat/links.h.
#include <string_view>

namespace Kavrel {

// Health's sounds go through the sound service as every other caller's do (its background load,
// then its sources); nothing plays when there is no service.
// A keyed effect, "SFX/" + key ("Gameplay/Hit"): silent while effects are muted.
void PlaySound(std::string_view key);
// An effect by its full path ("SFX/ZombieSplat"), which plays whatever the mute switch says.
void PlaySoundPath(std::string_view path);

// Rounding to the nearest whole number, halves to the even neighbour (2.5 gives 2, 3.5 gives 4).
int RoundHalfEven(double v);

}  // namespace Kavrel
