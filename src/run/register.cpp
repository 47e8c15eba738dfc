#include "run/register.h"

#include "platform/core/reflect.h"
#include "run/gameover_manager.h"
#include "run/game_play_manager.h"
#include "run/interaction_zone.h"
#include "run/level.h"
#include "run/pickups.h"
#include "run/reward_manager.h"

namespace holdout {

void RegisterRunTypes() {
  platform::Register<Kavrel::LevelSO>();
  platform::Register<Kavrel::EnemyCollectionSO>();
  platform::Register<Kavrel::MapDetails>();
  platform::Register<Kavrel::RandomWeapon>();
  platform::Register<Kavrel::InteractionZone>();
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
  engine.trace().Add("run", [e]() -> std::optional<platform::Json> {
    auto* clock = platform::EngineSingleton<Kavrel::GamePlayManager>::In(*e);
    if (!clock) return std::nullopt;
    auto* end = platform::EngineSingleton<Kavrel::GameoverManager>::In(*e);
    auto* pause = platform::EngineSingleton<Kavrel::PauseManager>::In(*e);
    platform::Json victory = nullptr;
    if (end && end->result()) victory = *end->result();
    return platform::Json{{"timeRemaining", static_cast<int>(clock->timeRemaining)},
                          {"helicopter", clock->isOver},
                          {"timeHelicopter", static_cast<int>(clock->timeHelicopter)},
                          {"over", end && end->isGameover},
                          {"victory", victory},
                          {"kills", clock->enemyCount},
                          {"coinGain", clock->coinGain},
                          {"paused", pause && pause->isPaused}};
  });
}

}  // namespace holdout
