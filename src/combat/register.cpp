#include "combat/register.h"

#include "combat/character_so.h"
#include "combat/combat.h"
#include "platform/core/reflect.h"

namespace holdout {

void RegisterCombatTypes() {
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
  platform::Register<Kavrel::EnemyAgent>();
  platform::Register<Kavrel::EnemyAttacker>();
  platform::Register<Kavrel::NormalAttack>();
  platform::Register<Kavrel::DashAttack>();
  platform::Register<Kavrel::FireProjectile>();
  platform::Register<Kavrel::SpreadProjectiles>();
  platform::Register<Kavrel::MeteorAttack>();
  platform::Register<Kavrel::SummonCast>();
  platform::Register<Kavrel::SpinAttack>();
  platform::Register<Qel_ProjectileMover>();
}

}  // namespace holdout
