#include "run/register.h"

#include <cmath>

#include "combat/health_system.h"
#include "combat/projectile_mover.h"
#include "platform/core/engine.h"
#include "platform/core/engine_singleton.h"
#include "platform/core/reflect.h"
#include "platform/physics/physics.h"
#include "progress/data.h"
#include "run/attack_system.h"
#include "run/controller_extention.h"
#include "run/driving.h"
#include "run/game_play_manager.h"
#include "run/gameover_manager.h"
#include "run/guidance.h"
#include "run/gun_manager.h"
#include "run/interaction_zone.h"
#include "run/level.h"
#include "run/pickups.h"
#include "run/practice_target.h"
#include "run/reward_manager.h"
#include "run/target_system.h"
#include "run/zombie_manager.h"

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
  platform::Register<Kavrel::ZombieManager>();
  platform::Register<Kavrel::Driving>();
  platform::Register<Kavrel::ControllerExtention>();
  platform::Register<Kavrel::GamePlayManager>();
  platform::Register<Kavrel::RewardManager>();
  platform::Register<Kavrel::PauseManager>();
  platform::Register<Reward3D>();
  platform::Register<Kavrel::Healing>();
  platform::Register<Kavrel::SaveArea>();
  platform::Register<Kavrel::Arrow>();
  platform::Register<Kavrel::DistanceReward>();
  platform::Register<Kavrel::GameoverManager>();
}

void RegisterRunTraceFields(platform::Engine& engine) {
  platform::Engine* e = &engine;
  engine.trace().Add("horde", [e]() -> std::optional<platform::Json> {
    Kavrel::ZombieManager* summoner = platform::EngineSingleton<Kavrel::ZombieManager>::In(*e);
    if (!summoner) return std::nullopt;
    return platform::Json{{"alive", summoner->alive()}, {"summoned", summoner->summoned},
                          {"boss", summoner->bossSummoned}};
  });
  // The car the player drives: its object's name, its speed in metres a second, its health.
  engine.trace().Add("vehicle", [e]() -> std::optional<platform::Json> {
    for (Kavrel::IDriver* driver : e->directory().All<Kavrel::IDriver>()) {
      platform::Object* car = driver->IsDriving() ? driver->Car() : nullptr;
      if (!car) continue;
      auto* body = car->GetComponent<platform::Rigidbody>();
      auto* health = car->GetComponent<Kavrel::HealthSystem>();
      return platform::Json{{"name", car->name},
                            {"speed", std::round(static_cast<double>(body ? body->speed() : 0.0f) * 100) / 100},
                            {"health", health ? health->health : 0}};
    }
    return std::nullopt;
  });
  engine.trace().Add("run", [e]() -> std::optional<platform::Json> {
    auto* clock = platform::EngineSingleton<Kavrel::GamePlayManager>::In(*e);
    if (!clock) return std::nullopt;
    auto* end = platform::EngineSingleton<Kavrel::GameoverManager>::In(*e);
    auto* pause = platform::EngineSingleton<Kavrel::PauseManager>::In(*e);
    bool driving = false;
    for (Kavrel::IDriver* driver : e->directory().All<Kavrel::IDriver>()) driving = driving || driver->IsDriving();
    platform::Json victory = nullptr;
    if (end && end->result()) victory = *end->result();
    return platform::Json{{"timeRemaining", static_cast<int>(clock->timeRemaining)},
                          {"helicopter", clock->isOver},
                          {"timeHelicopter", static_cast<int>(clock->timeHelicopter)},
                          {"over", end && end->isGameover},
                          {"victory", victory},
                          {"kills", clock->enemyCount},
                          {"coinGain", clock->coinGain},
                          {"paused", pause && pause->isPaused},
                          {"driving", driving}};
  });
  engine.trace().Add("attack", [e]() -> std::optional<platform::Json> {
    auto* attack = e->directory().Find<Kavrel::AttackSystem>(platform::Reach::Active);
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
