/*
 * Ties character fields to their keys in asset files and turns a stored character choice into a
 * loaded asset. The choice goes through NameFor, which replaces an empty one, then PathFor, which
 * puts the folder in front, and Load asks the engine's assets for the result. Nothing is
 * remembered between calls.
 */
#include "combat/character_so.h"

#include "platform/core/services.h"

using namespace platform;

// The strings are the keys content is authored with, so a member can be renamed freely, but
// changing a string breaks the match with existing asset files.
void CharacterSO::Describe(TypeBuilder<CharacterSO>& t) {
  t.Field("namaChar", &CharacterSO::namaChar);
  t.Field("description", &CharacterSO::description);
  t.Field("sprite", &CharacterSO::sprite);
  t.Field("starterWeapon", &CharacterSO::starterWeapon);
  t.Field("mesh", &CharacterSO::mesh);
  t.Field("hp", &CharacterSO::hp);
  t.Field("atk", &CharacterSO::atk);
  t.Field("exp", &CharacterSO::exp);
  t.Field("energyWeapon", &CharacterSO::energyWeapon);
  t.Field("energyWeaponAtk", &CharacterSO::energyWeaponAtk);
  t.Field("repairVehicle", &CharacterSO::repairVehicle);
  t.Field("speed", &CharacterSO::speed);
  t.Field("dodge", &CharacterSO::dodge);
  t.Field("critChange", &CharacterSO::critChange);
  t.Field("cooldown", &CharacterSO::cooldown);
  t.Field("gunWeaponAtk", &CharacterSO::gunWeaponAtk);
  t.Field("coin", &CharacterSO::coin);
  t.Field("scrap", &CharacterSO::scrap);
  t.Field("lifesteal", &CharacterSO::lifesteal);
}

// A path without a slash is returned whole.
std::string CharacterSO::name() const {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string CharacterSO::NameFor(const std::string& selectedCharacter) {
  return selectedCharacter.empty() ? std::string(kDefault) : selectedCharacter;
}

std::string CharacterSO::PathFor(const std::string& selectedCharacter) {
  return std::string(kFolder) + "/" + NameFor(selectedCharacter);
}

std::shared_ptr<CharacterSO> CharacterSO::Load(Engine& engine, const std::string& selectedCharacter) {
  const std::string path = PathFor(selectedCharacter);
  auto character = engine.assets().Load<CharacterSO>(path);
  if (!character) Log::Warning("No character asset at " + path);
  return character;
}
