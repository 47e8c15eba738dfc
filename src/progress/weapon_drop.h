#pragma once
// A dropped weapon: the "Reward/WeaponDrop" pickup flying out to a spot near a point. Both the
// development key S and a dying zombie drop one.
#include <string>

#include "platform/core/engine.h"

namespace Kavrel {
// The pickup's weapon component (Kavrel.RandomWeapon, run/), found on the dropped object. Called
// by DropRandomWeapon with the weapon it rolled.
class IWeaponPickup {
 public:
  virtual ~IWeaponPickup() = default;
  virtual void SetId(std::string weapon) = 0;
};
}  // namespace Kavrel

// The pickup's template.
inline constexpr const char* kWeaponDropPath = "Reward/WeaponDrop";

// Creates the pickup at `spawnAt` at full scale, moves it over 2 s to `around` shifted by a whole
// number from -6 to 5 on x and, independently, on z, lifts it to a height of 1 over 0.5 s, and
// gives it one of the seven weapons, chosen uniformly (draws in that order). None if the template
// is missing; throws ContentError if it is broken.
platform::Object* DropRandomWeapon(platform::Engine& engine, platform::Vec3 spawnAt, platform::Vec3 around);
