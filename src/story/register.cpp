/*
 * Makes the story's component types known to the platform and adds two trace entries, "story" and
 * "room". Each entry looks its scene's singleton up anew whenever it is asked and gives nullopt
 * when there is none, so the entries can be added once, before either scene is open. What the
 * player is reading or being pointed at comes from TutorialTrace.
 */
#include "story/register.h"

#include "platform/core/engine_singleton.h"
#include "progress/data.h"
#include "story/exit_gate.h"
#include "story/level_manager.h"
#include "story/story_door.h"
#include "story/tutorial.h"
#include "story/ui_manager.h"

namespace holdout {

void RegisterStoryTypes() {
  platform::Register<Kavrel::UIManager>();
  platform::Register<Kavrel::LevelManager>();
  platform::Register<Kavrel::ExitGate>();
  platform::Register<Kavrel::FirstReward>();
  platform::Register<Kavrel::Hint>();
  platform::Register<Kavrel::Reward>();
  platform::Register<Kavrel::StoryDoor>();
  platform::Register<TutorialItem>();
  platform::Register<TutorialManager>();
  platform::Register<TutorialSeries>();
  platform::Register<PoinHelper>();
  platform::Register<DialogManager>();
}

namespace {
// A chosen reward without a table row reads "none" too, so the row pointer is checked before its
// id is used.
const char* RewardName(PlayerData::RewardChosen chosen) {
  if (chosen == PlayerData::RewardChosen::none) return "none";
  const Kavrel::RewardRow* row = Kavrel::RewardRowOf(chosen);
  return row ? row->id : "none";
}

}  // namespace

void RegisterStoryTraceFields(platform::Engine& engine) {
  // The lambdas outlive this call and keep the engine's address, so the engine has to live as long
  // as its trace entries.
  platform::Engine* e = &engine;
  engine.trace().Add("story", [e]() -> std::optional<platform::Json> {
    auto* home = platform::EngineSingleton<Kavrel::UIManager>::In(*e);
    if (!home) return std::nullopt;
    DATA* store = platform::EngineSingleton<DATA>::In(*e);
    platform::Json out{{"stage", store ? store->playerData.tutorialStage : 0},
                       {"home", home->home()},
                       {"shown", home->shown()},
                       {"locked", home->lockedZones()}};
    // Merges the keys "dialog" and "pointer" into the same record; either is null while nothing
    // shows.
    out.update(TutorialTrace(*e));
    return out;
  });
  engine.trace().Add("room", [e]() -> std::optional<platform::Json> {
    auto* level = platform::EngineSingleton<Kavrel::LevelManager>::In(*e);
    if (!level) return std::nullopt;
    DATA* store = platform::EngineSingleton<DATA>::In(*e);
    return platform::Json{{"room", level->currentMapCount},
                          {"wave", level->currentWave},
                          {"alive", Kavrel::LevelManager::LiveEnemies(level->enemyList())},
                          {"gates", level->gatesUp()},
                          {"reward", store ? RewardName(store->playerData.rewardChosen) : "none"},
                          {"dialog", TutorialTrace(*e)["dialog"]}};
  });
}

}  // namespace holdout
