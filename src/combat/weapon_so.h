#pragma once
// A weapon ("Weapon/Pistol"): what the player swings or fires, its models, effects and durability.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "combat/enum_codec.h"
#include "platform/anim/animation.h"
#include "platform/core/assets.h"
#include "platform/core/reflect.h"
#include "platform/ui/sprite.h"
#include "progress/sound.h"

namespace Kavrel {

class WeaponSO : public platform::Asset {
 public:
  static constexpr const char* kTypeName = "Kavrel.WeaponSO";
  static void Describe(platform::TypeBuilder<WeaponSO>& t);

  enum class WeaponType : int32_t { Melee = 0, Ranged = 1 };

  std::string nama;
  std::string desc;
  std::shared_ptr<platform::Sprite> icon;
  int price = 0;
  WeaponType weaponType = WeaponType::Melee;
  bool comboAttack = false;
  int damage = 0;
  float range = 1;        // the stat sheet widens it by its extra range (see AuthoredRange)
  float attackSpeed = 1;  // seconds between single attacks
  std::shared_ptr<platform::AnimatorOverride> animatorOverride;
  float offsetTime = 0;
  float stopMovingTime = 0;
  bool leftHand = false;
  bool rightHand = false;
  platform::Vec3 weaponPosition{0};
  platform::Vec3 weaponRotation{0};  // Euler angles in degrees
  std::shared_ptr<platform::Template> weaponModel;
  std::shared_ptr<platform::Template> projectile;  // a ranged shot, or a melee weapon's hit box
  float projectileSpeed = 0;
  float spawnWaitTime = 0;
  std::shared_ptr<SoundEffect> soundEffect;
  std::shared_ptr<platform::Template> swingEffect;
  std::vector<std::shared_ptr<platform::Template>> comboVfx;
  float comboOffsetZ = 0;
  bool unlimitedAmmo = false;
  int ammoDurability = 0;  // 1000 or more: never wears
  bool spread = false;
  bool pierce = false;

  // The range as authored. The asset is shared and the stat sheet writes `range` as this plus its
  // extra range, so rebuilding the sheet must start from here rather than from `range`. A weapon
  // made in code takes its `range` at the first call.
  float AuthoredRange();
  void OnLoaded() override;

 private:
  std::optional<float> authoredRange_;
};

}  // namespace Kavrel

KAVREL_BOUNDED_ENUM(Kavrel::WeaponSO::WeaponType, 1)
