#pragma once
// A playable character ("Characters/1_Rookies"); its asset name is its identity. The hub's
// character panel shows it and the run starts with its weapon and body. The bonus values are
// shown on the panel only; they do not change run statistics.
#include <memory>
#include <string>

#include "combat/weapon_so.h"
#include "platform/core/engine.h"
#include "platform/render/model.h"
#include "platform/ui/sprite.h"

class CharacterSO : public platform::Asset {
 public:
  static constexpr const char* kTypeName = "CharacterSO";
  static void Describe(platform::TypeBuilder<CharacterSO>& t);

  // Every player owns this one from the start; an empty stored choice means it.
  static constexpr const char* kDefault = "1_Rookies";
  static constexpr const char* kFolder = "Characters";

  std::string namaChar;
  std::string description;
  std::shared_ptr<platform::Sprite> sprite;
  std::shared_ptr<Kavrel::WeaponSO> starterWeapon;
  std::shared_ptr<platform::Model> mesh;
  float hp = 0, atk = 0, exp = 0, energyWeapon = 0, energyWeaponAtk = 0, repairVehicle = 0, speed = 0,
        dodge = 0, critChange = 0, cooldown = 0, gunWeaponAtk = 0, coin = 0, scrap = 0, lifesteal = 0;

  // The asset name ("1_Rookies"), the last part of its resource path.
  std::string name() const;

  // The asset name a stored choice stands for: the default for an empty one.
  static std::string NameFor(const std::string& selectedCharacter);
  // "Characters/" + NameFor(selectedCharacter).
  static std::string PathFor(const std::string& selectedCharacter);
  // The asset at PathFor(selectedCharacter); none (and a log line) when there is no such asset,
  // so that callers keep what they show.
  static std::shared_ptr<CharacterSO> Load(platform::Engine& engine, const std::string& selectedCharacter);
};
