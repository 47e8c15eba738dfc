#pragma once
#include <vector>

#include "platform/core/content_error.h"

namespace platform {

class Engine;

struct ContentReport {
  int assets = 0, templates = 0, scenes = 0;
  std::vector<ContentError> errors;
};

// Loads every asset, template and scene of the engine's content, and reports every bad type, field
// or reference with its file. Nothing becomes live.
ContentReport CheckContent(Engine& engine);

}  // namespace platform
