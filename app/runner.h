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

class GameWindow;

// What a caller may put in place of the real thing (tests: a window with its own frame clock and
// input, without a display).
struct RunHooks {
  std::function<std::unique_ptr<GameWindow>(platform::Engine&, platform::Vec2 size, std::string& error)> openWindow;
};

// Runs the game as the command line asks; returns the exit code.
int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const RunHooks& hooks);

}  // namespace holdout
