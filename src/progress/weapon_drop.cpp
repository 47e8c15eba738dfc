/*
 * Spawns the pickup from its template, starts the tweens that throw it to its landing spot and
 * hands the rolled weapon name to its pickup components.
 */
#include "progress/weapon_drop.h"

#include "platform/tween/tween.h"

using namespace platform;

Object* DropRandomWeapon(Engine& e, Vec3 spawnAt, Vec3 around) {
  static const char* kWeapons[] = {"BaseballBat", "Uzi", "Pistol", "Rifle", "Shotgun", "AK47", "Sniper"};
  Template* t = e.assets().LoadTemplate(kWeaponDropPath);
  if (!t || !t->root()) return nullptr;
  Object* drop = e.Instantiate(*t->root(), spawnAt, Quat{1, 0, 0, 0});
  drop->SetLocalScale(Vec3(1));
  Random& r = e.random();
  float x = around.x + static_cast<float>(r.Range(-6, 5));
  float z = around.z + static_cast<float>(r.Range(-6, 5));
  tween::MoveX(*drop, x, 2);
  tween::MoveZ(*drop, z, 2);
  tween::MoveY(*drop, 1, 0.5f);
  // Both ends of the range count: 6 is the index of the last name.
  std::string weapon = kWeapons[r.Range(0, 6)];
  for (auto* pickup : drop->GetComponents<Kavrel::IWeaponPickup>()) pickup->SetId(weapon);
  return drop;
}
