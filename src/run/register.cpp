#include "run/register.h"

#include "combat/projectile_mover.h"
#include "platform/core/reflect.h"
#include "progress/data.h"
#include "run/attack_system.h"
#include "run/gun_manager.h"
#include "run/interaction_zone.h"
#include "run/level.h"
#include "run/practice_target.h"
#include "run/target_system.h"

namespace holdout {

void RegisterRunTypes() {
  platform::Register<Kavrel::LevelSO>();
  platform::Register<Kavrel::EnemyCollectionSO>();
  platform::Register<Kavrel::MapDetails>();
  platform::Register<Kavrel::RandomWeapon>();
  platform::Register<Kavrel::ComboList>();
  platform::Register<Kavrel::AttackSystem>();
  platform::Register<Kavrel::TargetSystem>();
  platform::Register<Kavrel::AbilitySystem>();
  platform::Register<Kavrel::GunManager>();
  platform::Register<Kavrel::WeaponSystem>();
  platform::Register<Kavrel::Gun>();
  platform::Register<Kavrel::PracticeTarget>();
  platform::Register<Kavrel::InteractionZone>();
}

void RegisterRunTraceFields(platform::Engine& engine) {
  platform::Engine* e = &engine;
  engine.trace().Add("attack", [e]() -> std::optional<platform::Json> {
    auto* attack = e->FindObjectOfType<Kavrel::AttackSystem>();
    if (!attack) return std::nullopt;
    platform::Json weapon = nullptr;
    int slots = 0;
    if (Kavrel::GunManager* gm = platform::EngineSingleton<Kavrel::GunManager>::In(*e)) {
      slots = static_cast<int>(gm->weaponPlayers.size());
      weapon = gm->currentWeapon().idName;
    } else if (attack->playerData && attack->playerData->weapon) {
      weapon = Kavrel::GunManager::AssetName(*attack->playerData->weapon);
    }
    platform::Object* target = attack->targetSystem ? attack->targetSystem->currentTarget.get() : nullptr;
    DATA* store = platform::EngineSingleton<DATA>::In(*e);
    return platform::Json{{"weapon", weapon},
                          {"slots", slots},
                          {"target", target ? platform::Json(target->name) : platform::Json(nullptr)},
                          {"dealt", store ? store->playerData.lifetimeStats.dealDamage : 0}};
  });
}

}  // namespace holdout
