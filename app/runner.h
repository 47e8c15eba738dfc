#pragma once
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace platform {
class Engine;
class Object;
}  // namespace platform

namespace holdout {

// Exit codes of the executable.
enum ExitCode { kExitOk = 0, kExitFailure = 1, kExitUsage = 2, kExitContent = 3 };

// Runs the game as the command line asks; returns the exit code.
class GameWindow;

// What a caller may put in place of the real thing (tests: a window with its own frame clock and
// input, without a display).
struct RunHooks {
  std::function<std::unique_ptr<GameWindow>(platform::Engine&, platform::Vec2 size, std::string& error)> openWindow;
};

// SIGINT, SIGTERM and SIGHUP end a running session as a player's quit does (through the
// background notification, so the run's snapshot is written); a second one ends it at once.
void InstallQuitSignals();

int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const RunHooks& hooks);

// The same run a frame at a time, for a host that owns the frame loop (the browser calls Step
// once per animation frame): Main is Start, then Step until it says no, then exitCode.
class Run {
 public:
  Run(std::vector<std::string> args, std::ostream& out, std::ostream& err, RunHooks hooks = {});
  ~Run();
  // Sets the run up; the exit code when it is already over (help, a bad argument, the content
  // check, a content error).
  std::optional<int> Start();
  // One frame; false once the run is over (its exit code is then known).
  bool Step();
  int exitCode() const { return done_.value_or(kExitOk); }
  bool over() const { return done_.has_value(); }
  platform::Engine* engine() const;

 private:
  struct State;
  template <class F>
  std::optional<int> Guard(F&& body);
  int Finish();
  void ShowNotices(bool inWindow);

  std::vector<std::string> args_;
  std::ostream& out_;
  std::ostream& err_;
  std::unique_ptr<State> s_;
  std::optional<int> done_;
};

}  // namespace holdout
