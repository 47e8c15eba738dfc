/*
 * Connects the run's code to the engine in two steps. RegisterRunTypes hands the run's asset and
 * component types to the platform's registry, and RegisterRunTraceFields adds four named callbacks
 * to the engine's trace. Each callback takes a fresh RunFacts from the engine, returns no value
 * when its subject is absent, and otherwise builds a small JSON object. Nothing is cached between
 * calls, so the callbacks share only the engine pointer.
 */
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
#include "run/run_facts.h"
#include "run/extras.h"
#include "run/target_system.h"
#include "run/zombie_manager.h"

namespace holdout {

// A new component or asset of the run needs its own line here. Reward3D is named without Kavrel
// because it is declared in the global namespace. EnemyWave is not in the list; MapDetails holds
// it by value.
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
  platform::Register<Kavrel::LightObject>();
  platform::Register<Kavrel::LightManager>();
  platform::Register<Kavrel::EnviManager>();
  platform::Register<Kavrel::InventoryManager>();
  platform::Register<Kavrel::AnimationZone>();
  platform::Register<Kavrel::ComboZone>();
  platform::Register<Kavrel::ContinousRotate>();
  platform::Register<Kavrel::Devroom>();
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

// The callbacks keep a raw pointer to the engine, so they must not be called after it is gone.
void RegisterRunTraceFields(platform::Engine& engine) {
  platform::Engine* e = &engine;
  engine.trace().Add("horde", [e]() -> std::optional<platform::Json> {
    Kavrel::RunFacts f = Kavrel::ReadRunFacts(*e);
    // An empty optional means there is no horde to report, which differs from a horde with zero
    // alive.
    if (!f.horde) return std::nullopt;
    return platform::Json{{"alive", f.horde->alive}, {"summoned", f.horde->summoned}, {"boss", f.horde->boss}};
  });
  // The car the player drives: its object's name, its speed in metres a second, its health.
  engine.trace().Add("vehicle", [e]() -> std::optional<platform::Json> {
    Kavrel::RunFacts f = Kavrel::ReadRunFacts(*e);
    if (!f.vehicle) return std::nullopt;
    // Speed is rounded to two decimals: 12.3456 becomes 1234.56, rounds to 1235 and gives 12.35.
    // The cast to double comes first so the quotient does not carry the extra digits of a float.
    return platform::Json{{"name", f.vehicle->name},
                          {"speed", std::round(static_cast<double>(f.vehicle->speed) * 100) / 100},
                          {"health", f.vehicle->health}};
  });
  engine.trace().Add("run", [e]() -> std::optional<platform::Json> {
    Kavrel::RunFacts f = Kavrel::ReadRunFacts(*e);
    if (!f.manager) return std::nullopt;
    const Kavrel::RunFacts::Manager& clock = *f.manager;
    // The casts cut the clocks down to whole seconds, so 59.9 is written as 59. `victory` has
    // three states: true, false, and null while the facts hold no outcome.
    return platform::Json{{"timeRemaining", static_cast<int>(clock.timeRemaining)},
                          {"helicopter", clock.helicopter},
                          {"timeHelicopter", static_cast<int>(clock.timeHelicopter)},
                          {"over", f.over},
                          {"victory", f.victory ? platform::Json(*f.victory) : platform::Json(nullptr)},
                          {"kills", clock.kills},
                          {"coinGain", clock.coinGain},
                          {"paused", f.paused},
                          {"driving", f.driving}};
  });
  engine.trace().Add("attack", [e]() -> std::optional<platform::Json> {
    Kavrel::RunFacts f = Kavrel::ReadRunFacts(*e);
    if (!f.attack) return std::nullopt;
    const Kavrel::RunFacts::Attack& attack = *f.attack;
    // A missing weapon or target is written as null, so the keys of the object stay the same
    // whenever it is present. Damage that has no value yet counts as 0.
    return platform::Json{{"weapon", attack.weapon ? platform::Json(*attack.weapon) : platform::Json(nullptr)},
                          {"slots", attack.slots},
                          {"target", attack.target ? platform::Json(attack.target->name) : platform::Json(nullptr)},
                          {"dealt", f.dealt.value_or(0)}};
  });
}

}  // namespace holdout
