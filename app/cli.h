#pragma once
// The command line and the input script of the headless runner.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace holdout {

// A fault in what the user gave us (argument, script file or line): exit code 2.
struct UsageError {
  std::string message;
};

struct Options {
  bool headless = false;
  std::optional<double> seconds;
  std::optional<long> frames;
  int fps = 60;
  bool fpsGiven = false;  // a window then runs at the fixed frame time too
  platform::Vec2 size{1920, 1080};
  bool sizeGiven = false;
  std::string dataDir;
  std::string scene;
  uint64_t seed = 1;
  std::string script, trace;
  std::string screenshot;
  std::optional<double> screenshotAt;
  std::string contentDir;
  bool checkContent = false;
  bool verbose = false;
  bool dev = false;  // the development keys answer
  bool help = false;
  std::string record;  // --record FILE: what the player and the frame clock did, as a script
  bool quiet = false;  // no progress lines
  std::string quality;  // --quality: low, medium, high or auto; empty: the settings' choice
  // The bot (app/autoplay.h).
  bool autoplay = false;
  bool continueRun = false;  // accept the hub's offer to resume an unfinished run
  std::string character;     // the character to play, by asset name; the first unlocked without it
  int runs = 1;
  // --spend: buys in the hub before every run and after the last
  bool spend = false;
  // --story: plays the story's tutorial from the hub's story door to its end
  bool story = false;
  std::string result;        // --result FILE: the JSON summary written at exit
};

// Throws UsageError naming the argument at fault.
Options ParseOptions(const std::vector<std::string>& args);
std::string UsageText();

struct ScriptEvent {
  double t = 0;
  std::string verb;
  std::string key;               // key, keydown, keyup
  std::optional<platform::Vec2> position;  // down, move, up with X Y
  std::string path;              // @PATH for down/move/up, click PATH, screenshot FILE
  platform::Vec2 offset{0};      // with @PATH
  std::string where;             // "file:line", for errors found while running
  int touch = 0;                 // touchdown, touchmove, touchup: the finger
  float seconds = 0;             // dt: the frame time
};

// Parses a script's text; `file` names it in messages. Events come out ordered by time, lines of
// the same time in file order. Throws UsageError with file:line.
std::vector<ScriptEvent> ParseScript(const std::string& text, const std::string& file);
std::vector<ScriptEvent> LoadScript(const std::string& file);

}  // namespace holdout
