#pragma once
// What a watcher of the run can read of it, read in one place: the trace's run fields, the progress
// lines of a headless run and the bot all take their facts from here. It only reads: nothing is
// loaded, made or changed, so a watched run is the run it would have been. A part the scene lacks
// reads as absent.
//
// Some facts come in two forms because their readers have always read them so: the run clock as
// any clock tells it (IRunClock, for the progress lines and the bot) and the run manager's own
// fields (for the trace), the weapon's display name on the stat sheet and the weapon slot's asset
// name.
#include <optional>
#include <string>

#include "platform/core/engine.h"

namespace Kavrel {

class IDriver;

struct RunFacts {
  std::string scene;
  double gameTime = 0;  // game seconds since launch

  // The run clock (any IRunClock on an active object): its seconds left, and the kills and coins
  // of the run where it tells them.
  std::optional<float> timeRemaining;
  std::optional<int> kills, coinsGained;

  // The run manager's own fields (Kavrel.GamePlayManager).
  struct Manager {
    float timeRemaining = 0, timeHelicopter = 0;
    bool helicopter = false;  // the helicopter is coming
    int kills = 0, coinGain = 0;
  };
  std::optional<Manager> manager;

  // The end screen: the run has ended, and how.
  bool over = false;
  std::optional<bool> victory;
  bool paused = false;  // the pause panel holds the run
  bool levelUpShown = false;  // the level-up cards are up

  // The player's car driving: the first driver listed, whether any drives, and the car driven.
  IDriver* driver = nullptr;
  bool driving = false;
  struct Vehicle {
    std::string name;
    float speed = 0;  // metres a second
    int health = 0;
  };
  std::optional<Vehicle> vehicle;

  // The summoner's count (every zombie it made, and the live list's length) and the shared list of
  // living enemies as the game has loaded it (its entries still there).
  struct Horde {
    int alive = 0, summoned = 0;
    bool boss = false;
  };
  std::optional<Horde> horde;
  std::optional<int> zombiesAlive;

  // The player (the active object tagged "Player") and its health.
  platform::Object* player = nullptr;
  std::optional<int> health, maxHealth;

  // The run's weapon slots (active ones) and the weapon in use on the stat sheet, by its display
  // name, once the slots have started (before that the sheet still holds the hub's weapon).
  std::optional<int> slots;
  std::optional<std::string> weapon;

  // The player's attack system (while the player is active): the slot in hand by its asset name
  // (or the sheet's weapon without run slots), how many slots, and the current target.
  struct Attack {
    std::optional<std::string> weapon;
    int slots = 0;
    platform::Object* target = nullptr;
  };
  std::optional<Attack> attack;

  // The record's lifetime damage dealt.
  std::optional<int> dealt;
};

// `heldPlayer`, for a reader that reads every frame: the player is held there while it stays (see
// HeldWithTag, run_player.h) instead of being looked up at each reading.
RunFacts ReadRunFacts(platform::Engine& e, platform::Handle<platform::Object>* heldPlayer = nullptr);

}  // namespace Kavrel
