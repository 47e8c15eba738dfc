#pragma once
// What a watcher of a run can read of it, through the game's typed interfaces only: the run clock
// (progress/run_clock.h), the player's health, the stat sheet and the shared list of living
// enemies. A part the scene lacks reads as absent. Used by the progress lines of a headless run and
// by the bot's result.
#include <iosfwd>
#include <optional>
#include <string>

namespace platform {
class Engine;
class Object;
}  // namespace platform

namespace holdout {

struct RunReadout {
  std::string scene;
  double gameTime = 0;                 // game seconds since launch
  std::optional<float> timeRemaining;  // the run clock's seconds left
  std::optional<int> zombiesAlive;     // the shared enemy list ("Manager/Enemies")
  std::optional<int> kills, coinsGained;
  std::optional<int> health, maxHealth;
  std::optional<std::string> weapon;   // the weapon in use
  std::optional<int> slots;            // the run's weapon slots
};

RunReadout ReadRun(platform::Engine& e);
// The player's object (tag "Player"), or none.
platform::Object* FindPlayer(platform::Engine& e);

// One line a game minute on stderr while a headless run goes.
class ProgressLines {
 public:
  void AfterFrame(platform::Engine& e, std::ostream& err);
  static std::string Format(const RunReadout& r);

 private:
  long minute_ = 0;
};

}  // namespace holdout
