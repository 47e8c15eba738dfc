#pragma once
// What the progress lines of a headless run and the bot's result show of a run: the part of the
// run's facts (run/run_facts.h) they print. A part the scene lacks reads as absent.
#include <iosfwd>
#include <optional>
#include <string>

namespace platform {
class Engine;
}  // namespace platform

namespace Kavrel {
struct RunFacts;
}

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
RunReadout ReadRun(const Kavrel::RunFacts& facts);

// One line a game minute on stderr while a headless run goes.
class ProgressLines {
 public:
  void AfterFrame(platform::Engine& e, std::ostream& err);
  static std::string Format(const RunReadout& r);

 private:
  long minute_ = 0;
};

}  // namespace holdout
