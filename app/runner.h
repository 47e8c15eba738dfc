#pragma once
#include <functional>
#include <iosfwd>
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

// Hooks that later layers fill in: the screen centre of a UI object (for scripted pointers), and a
// screenshot of the current frame (false when this run cannot draw).
struct RunnerHooks {
  std::function<std::optional<platform::Vec2>(platform::Object&)> uiCenter;
  std::function<bool(platform::Engine&, const std::string& file, std::string& error)> screenshot;
  // Called once the engine exists, before the first scene loads (game services, trace fields).
  std::function<void(platform::Engine&)> onEngineCreated;
};
RunnerHooks& Hooks();

// Runs the game as the command line asks; returns the exit code.
int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace holdout
