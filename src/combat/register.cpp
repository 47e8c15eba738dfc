/*
 * Hands the combat types to the platform's type registry, one call for each.
 */
#include "combat/register.h"

#include "combat/character_so.h"
#include "combat/combat.h"
#include "platform/core/reflect.h"

namespace holdout {

void RegisterCombatTypes() {
  // RES::Shared registers PlayerSO again before loading it, so registration has to tolerate
  // repeats, whichever call comes first.
  platform::Register<Kavrel::PlayerSO>();
  platform::Register<Kavrel::SkillSO>();
  platform::Register<Kavrel::SkillOption>();
  platform::Register<Kavrel::WeaponSO>();
  platform::Register<Kavrel::RelicSO>();
  platform::Register<Kavrel::TalentSO>();
  platform::Register<Kavrel::ItemSO>();
  platform::Register<CharacterSO>();
  platform::Register<Kavrel::HealthSystem>();
  platform::Register<Kavrel::Hitbox>();
  platform::Register<Kavrel::Shield>();
  platform::Register<Qel_ProjectileMover>();
}

}  // namespace holdout
