/*
 * Takes one reading of a run by asking the engine for each part in turn: listed interfaces through
 * the directory, singletons of this engine, tagged objects and assets already loaded. Each block
 * tests what it found before it copies values, so a part that isn't there leaves its own fields at
 * their defaults and the rest still fill. Order matters near the end, where the stat sheet's
 * weapon depends on the player and the slots read before it.
 */
#include "run/run_facts.h"

#include "combat/health_system.h"
#include "combat/links.h"
#include "combat/player_so.h"
#include "combat/weapon_so.h"
#include "platform/core/assets.h"
#include "platform/core/engine_singleton.h"
#include "platform/physics/physics.h"
#include "progress/data.h"
#include "progress/run_clock.h"
#include "run/attack_system.h"
#include "run/game_play_manager.h"
#include "run/gameover_manager.h"
#include "run/gun_manager.h"
#include "run/reward_manager.h"
#include "run/run_player.h"
#include "run/target_system.h"
#include "run/zombie_manager.h"

namespace Kavrel {
using namespace platform;

namespace {

// The paths RES reads its shared assets at; RES itself needs a running frame, and a watcher reads
// between frames.
constexpr const char* kEnemyList = "Manager/Enemies";
constexpr const char* kStatSheet = "Manager/PlayerData";

// Only what the game has loaded itself: a watcher that loaded resources would change the run.
template <class T>
std::shared_ptr<T> SharedIfThere(Engine& e, const char* path) {
  // An asset of another type casts to null, so the callers' one test also covers a mismatch.
  return std::dynamic_pointer_cast<T>(e.assets().Loaded(path));
}

}  // namespace

RunFacts ReadRunFacts(Engine& e, Handle<Object>* heldPlayer) {
  RunFacts f;
  f.scene = e.activeSceneName();
  f.gameTime = e.time().time;
  Directory& listed = e.directory();

  if (auto* clock = listed.Find<IRunClock>(Reach::Active)) {
    f.timeRemaining = clock->GetTimeRemain();
    // A negative count means the clock doesn't tell it, and the field stays empty; 0 is a real
    // count and is stored.
    if (int k = clock->EnemyCount(); k >= 0) f.kills = k;
    if (int c = clock->CoinGain(); c >= 0) f.coinsGained = c;
  }
  if (auto* manager = EngineSingleton<GamePlayManager>::In(e))
    f.manager = RunFacts::Manager{manager->timeRemaining, manager->timeHelicopter, manager->isOver, manager->enemyCount,
                                  manager->coinGain};

  if (auto* end = EngineSingleton<GameoverManager>::In(e)) {
    f.over = end->isGameover;
    f.victory = end->result();
  }
  if (auto* pause = EngineSingleton<PauseManager>::In(e)) f.paused = pause->isPaused;
  if (auto* cards = EngineSingleton<RewardManager>::In(e)) f.levelUpShown = cards->isShowup;

  // The three results can come from different drivers: with an idle one listed first and a driving
  // one second, `driver` is the first, `driving` is true and `vehicle` is the second's car. Later
  // cars don't replace the first one found.
  for (IDriver* driver : listed.All<IDriver>()) {
    if (!f.driver) f.driver = driver;
    f.driving = f.driving || driver->IsDriving();
    Object* car = driver->IsDriving() ? driver->Car() : nullptr;
    if (!car || f.vehicle) continue;
    auto* body = car->GetComponent<Rigidbody>();
    auto* health = car->GetComponent<HealthSystem>();
    f.vehicle = RunFacts::Vehicle{car->name, body ? body->speed() : 0.0f, health ? health->health : 0};
  }

  if (auto* summoner = EngineSingleton<ZombieManager>::In(e))
    f.horde = RunFacts::Horde{summoner->alive(), summoner->summoned, summoner->bossSummoned};
  if (auto list = SharedIfThere<ObjectList>(e, kEnemyList)) {
    int alive = 0;
    // Only the handle is tested, not health, so a dead enemy still in the list counts.
    for (auto& h : list->items)
      if (h) ++alive;
    f.zombiesAlive = alive;
  }

  f.player = heldPlayer ? HeldWithTag(*heldPlayer, e, "Player") : e.FindWithTag("Player");
  if (f.player)
    if (auto* health = f.player->GetComponent<HealthSystem>()) {
      f.health = health->health;
      f.maxHealth = health->maxHealth;
    }

  auto* weapons = listed.Find<IRunWeapons>(Reach::Active);
  if (weapons) f.slots = static_cast<int>(weapons->WeaponPlayers().size());
  // Having no slot component at all lets the name through, while one with an empty slot list holds
  // it back.
  if (auto sheet = SharedIfThere<PlayerSO>(e, kStatSheet);
      sheet && sheet->weapon && f.player && (!weapons || !weapons->WeaponPlayers().empty()))
    f.weapon = sheet->weapon->nama;

  if (auto* attack = listed.Find<AttackSystem>(Reach::Active)) {
    RunFacts::Attack a;
    if (GunManager* gm = EngineSingleton<GunManager>::In(e)) {
      a.slots = static_cast<int>(gm->weaponPlayers.size());
      a.weapon = gm->currentWeapon().idName;
    } else if (attack->playerData && attack->playerData->weapon) {
      a.weapon = GunManager::AssetName(*attack->playerData->weapon);
    }
    a.target = attack->targetSystem ? attack->targetSystem->currentTarget.get() : nullptr;
    f.attack = a;
  }

  if (DATA* store = EngineSingleton<DATA>::In(e)) f.dealt = store->playerData.lifetimeStats.dealDamage;
  return f;
}

}  // namespace Kavrel
