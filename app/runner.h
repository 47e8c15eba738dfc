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

// Runs the game as the command line asks; returns the exit code.
int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace holdout
