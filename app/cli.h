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
};

// Parses a script's text; `file` names it in messages. Events come out ordered by time, lines of
// the same time in file order. Throws UsageError with file:line.
std::vector<ScriptEvent> ParseScript(const std::string& text, const std::string& file);
std::vector<ScriptEvent> LoadScript(const std::string& file);

}  // namespace holdout
