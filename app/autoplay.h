#pragma once
// The bot of `holdout --autoplay`: plays the game from launch through the player's inputs only (the
// gamepad stick and buttons, and pointer clicks at the centres of the buttons a player presses). It
// reads the game to decide, and never writes into it, so a seeded autoplay session is as repeatable
// as any scripted one.
//
// The splash is waited out; in the hub it presses play, declines a resume (accepts it with
// --continue), picks the character's tile and confirms. In a run it keeps away from the densest
// enemies, stands still while one is close enough for the automatic attack, walks to loot boxes
// and save areas, dashes out of a surround, takes a car through a thick horde and picks level-up
// cards by a fixed priority (CardPriority). A return to the hub counts a run.
//
// In the room run ("LevelScene", from --scene) it fights each wave standing still, walks to the
// reward a cleared room drops and then into the nearest risen exit gate, and presses HOME on the
// result panel; the return to the home counts the run.
//
// With --spend it shops in the hub before every run and once more after the last, through the
// screens' own buttons and zones: the cheapest next talent rank while the coins cover one, then
// relic draws while the gold souls do, then the armoury's next weapon. It taps only what a finger
// would reach (a tile scrolled out of view is dragged into it first) and closes what the hub
// shows on the way (a notice, the relic reveal). A stay with nothing to buy passes every shop in
// one step, so it plays exactly as the hub does without --spend.
//
// With --story it walks from the hub into the story door and plays the tutorial: it reads each
// dialog, waits for a stage's content to show, then walks the home to its next door (from the dream
// home into the room run, from the real home to sleep), fights the room runs, lets itself be killed
// where the story wants a death (stage 3), taps through the unlock presentation and ends in the
// home once the tutorial is over (stage 8).
//
// In the kit's outpost ("OutpostBoot", then "Outpost") the outpost's bot (outpost_bot.h) steers.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "outpost_bot.h"

namespace platform {
class Engine;
class Object;
}  // namespace platform

namespace Kavrel {
class SkillSO;
struct RunFacts;
}

namespace holdout {

struct AutoplayOptions {
  bool continueRun = false;
  std::string character;  // empty: the first unlocked tile
  int runs = 1;
  bool spend = false;
  // Plays the story's tutorial from the hub's story door to its last stage instead of timed runs.
  bool story = false;
};

// One run as the bot saw it; absent where the game does not tell it yet.
struct AutoplayRun {
  std::optional<int> map, difficulty;
  std::string character;
  std::optional<bool> victory;
  double secondsSurvived = 0;  // game seconds in the run's scene
  std::optional<int> kills, coinsGained;
  std::vector<std::string> weaponsUsed;  // in the order first held
  int damageTaken = 0;                   // the player's health lost, frame by frame
  std::optional<int> damageDealt;        // the record's lifetime damage dealt, since the run began
  std::vector<std::string> levelUpPicks; // the options chosen, in order
  bool ended = false;  // back in the hub
  platform::Json ToJson() const;
};

// One stay in the hub with --spend, as the record showed it before and after.
struct AutoplayVisit {
  // The run it led into, from 1; none after the last run.
  std::optional<int> beforeRun;
  // "talent ID RANK" (in the record's order), then "relic ID", then "weapon ID".
  std::vector<std::string> bought;
  // The currencies paid, the balances left and every talent rank owned afterwards.
  platform::Json spent, wallet;
  int talentRanks = 0;
  platform::Json ToJson() const;
};

class Autoplay {
 public:
  explicit Autoplay(AutoplayOptions options);

  // Queues the input for the frame that ends at real time `frameEnd`.
  void BeforeFrame(platform::Engine& e, double frameEnd);
  // Reads what the frame did: runs counted, what the result needs, the time bounds.
  void AfterFrame(platform::Engine& e);

  bool finished() const { return exitCode_.has_value(); }
  // 0 after the runs asked for; 1 when a stage overran its bound, 2 for a character that cannot
  // be played. Only meaningful once finished.
  int exitCode() const { return exitCode_.value_or(0); }
  const std::string& message() const { return message_; }
  // The result object (issue fields of the last run, every run in "runs").
  platform::Json Result() const;

  // Real seconds a stage may last before the bot gives up: a run (its ten minutes, the helicopter
  // phase and a margin), and the splash or the hub.
  static constexpr double kRunBound = 15 * 60;
  static constexpr double kMenuBound = 120;

  // The level-up card the bot takes among the first `cards` options of `group`: an option that
  // keeps the player alive (max health, damage reduction, shield, evasion, lifesteal) before one
  // that hits harder (damage, attack speed, double attack, crit chance, crit damage, explosive),
  // the earlier card within a rank, and the first card when none of them is offered.
  static size_t CardPriority(const Kavrel::SkillSO& group, size_t cards);

 private:
  // Room: the room run "LevelScene"; Home: the story's home "MainWithUI", where the bot waits.
  // Outpost: the kit's boot scene and yard, where the outpost's bot plays.
  enum class Stage { Splash, Hub, Run, Room, Home, Outpost };
  static Stage StageOf(const std::string& scene);
  void Hub(platform::Engine& e, double now);
  // The hub's shops, in the order --spend visits them.
  enum class Shop { Talents, Relics, Armoury, Trader, Done };
  // One step of the shopping; false once this stay has nothing left to buy.
  bool Spend(platform::Engine& e, double now);
  void NextShop(double now);
  // One step in the current shop; false when it has nothing (more) to sell.
  bool SpendAt(platform::Engine& e, double now);
  bool SpendTalents(platform::Engine& e, double now);
  bool SpendRelics(platform::Engine& e, double now);
  bool SpendArmoury(platform::Engine& e, double now);
  bool SpendTrader(platform::Engine& e, double now);
  // An unlock presentation on show: taps through it; true while it holds the hub.
  bool Presentation(platform::Engine& e);
  // Steers the player to a zone's middle and holds still there; false when it cannot get there.
  bool WalkTo(platform::Engine& e, double now, const std::string& zone);
  // A click where a finger would land on `o`, or first a drag that brings it into its scroll view.
  bool Tap(platform::Engine& e, platform::Object* o);
  bool DismissNotice(platform::Engine& e);
  void Play(platform::Engine& e, double now);
  // The room run: fight the waves, take the dropped reward, walk into a gate, press HOME at the end.
  void Room(platform::Engine& e, double now);
  // Reads a story dialog on show to its end, a line a tap; false when none shows.
  bool Dialog(platform::Engine& e);
  // --story in the home: the dialogs, the presentation, then the walk to the stage's next door.
  void Home(platform::Engine& e, double now);
  int TutorialStage(platform::Engine& e) const;
  // The cards and the end screen; true while one of them holds the run.
  bool Panels(platform::Engine& e, double now, const Kavrel::RunFacts& facts);
  // In a car, or getting into one; true when the car has the steer.
  bool Car(platform::Engine& e, double now, int enemiesNear, const Kavrel::RunFacts& facts);
  bool Click(platform::Engine& e, const std::string& path);
  bool Click(platform::Engine& e, platform::Object* o);
  void Stick(platform::Engine& e, platform::Vec2 v);
  void Fail(int code, std::string message);

  AutoplayOptions options_;
  std::string scene_;
  Stage stage_ = Stage::Splash;
  double stageStart_ = 0, now_ = 0, nextAction_ = 0;
  double cardsSince_ = -1;      // when the level-up cards were first seen open
  std::string pendingPick_;     // the option CHOOSE was pressed for
  int dealtAtStart_ = 0;        // the record's lifetime damage dealt as the run began
  bool driving_ = false;        // the car has the steer (read from the game each steer)
  double rideStart_ = 0, stuckSince_ = -1, reverseUntil_ = 0, nextRideAt_ = 0;
  bool tileChosen_ = false;
  std::string chosen_;
  platform::Vec2 stick_{0};
  platform::Vec2 heading_{0};  // the last wanted direction on the ground
  double resultSince_ = -1;  // when the room run's result panel was first seen
  bool dashHeld_ = false;
  double dashReleaseAt_ = 0, nextDashAt_ = 0;
  std::vector<AutoplayRun> runs_;
  // --spend: the shop of this stay, what the record held as its shopping began, the stays so far.
  Shop shop_ = Shop::Done;
  platform::Json holdingsBefore_;
  std::vector<AutoplayVisit> visits_;
  // The runs are over: the session ends after this stay.
  bool lastVisit_ = false;
  // The armoury's next weapon, chosen as its shop opens.
  std::string weaponWanted_;
  // The trader sold a deal this stay: the shops before it are visited again.
  bool traderSold_ = false;
  // The walk to a shop's zone: when it began, and whether it goes by the hub's middle (where the
  // player stood as the stay began) first.
  double walkStart_ = -1;
  bool viaMiddle_ = false;
  platform::Vec2 hubMiddle_{0};
  // --story: when the home last showed nothing to read or tap (the tutorial's end waits on it).
  double homeQuietSince_ = -1;
  // Taps of this shop that found their button out of reach, and a scroll drag held for the next step.
  int tapMisses_ = 0;
  std::optional<platform::Vec2> dragHeld_;
  std::optional<int> lastHealth_;
  platform::Handle<platform::Object> player_;  // the player, held between readings
  OutpostBot outpost_;
  std::optional<int> exitCode_;
  std::string message_;
};

}  // namespace holdout
