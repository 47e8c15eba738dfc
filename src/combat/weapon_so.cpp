/*
 * Binds a weapon's content fields to their names and keeps a private copy of its starting range.
 * Loading takes the copy, and AuthoredRange hands it out however often the public range is
 * rewritten afterwards.
 */
#include "combat/weapon_so.h"

namespace Kavrel {

void WeaponSO::Describe(platform::TypeBuilder<WeaponSO>& t) {
  t.Field("nama", &WeaponSO::nama);
  t.Field("desc", &WeaponSO::desc);
  t.Field("icon", &WeaponSO::icon);
  t.Field("price", &WeaponSO::price);
  t.Field("weaponType", &WeaponSO::weaponType);
  t.Field("comboAttack", &WeaponSO::comboAttack);
  t.Field("damage", &WeaponSO::damage);
  t.Field("range", &WeaponSO::range);
  t.Field("attackSpeed", &WeaponSO::attackSpeed);
  t.Field("animatorOverride", &WeaponSO::animatorOverride);
  t.Field("offsetTime", &WeaponSO::offsetTime);
  t.Field("stopMovingTime", &WeaponSO::stopMovingTime);
  t.Field("leftHand", &WeaponSO::leftHand);
  t.Field("rightHand", &WeaponSO::rightHand);
  t.Field("weaponPosition", &WeaponSO::weaponPosition);
  t.Field("weaponRotation", &WeaponSO::weaponRotation);
  t.Field("weaponModel", &WeaponSO::weaponModel);
  t.Field("projectile", &WeaponSO::projectile);
  t.Field("projectileSpeed", &WeaponSO::projectileSpeed);
  t.Field("spawnWaitTime", &WeaponSO::spawnWaitTime);
  t.Field("soundEffect", &WeaponSO::soundEffect);
  t.Field("swingEffect", &WeaponSO::swingEffect);
  t.Field("comboVfx", &WeaponSO::comboVfx);
  t.Field("comboOffsetZ", &WeaponSO::comboOffsetZ);
  t.Field("unlimitedAmmo", &WeaponSO::unlimitedAmmo);
  t.Field("ammoDurability", &WeaponSO::ammoDurability);
  t.Field("spread", &WeaponSO::spread);
  t.Field("pierce", &WeaponSO::pierce);
}

// Captures the range before anyone widens it. With an authored range of 2, a later write of 3 to
// the field still leaves AuthoredRange at 2.
void WeaponSO::OnLoaded() { authoredRange_ = range; }

float WeaponSO::AuthoredRange() {
  // Only an empty optional is filled, so a captured range of 0 counts as present and is not taken
  // again.
  if (!authoredRange_) authoredRange_ = range;
  return *authoredRange_;
}

}  // namespace Kavrel
