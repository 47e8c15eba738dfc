#pragma once
#include "platform/core/engine.h"

namespace holdout {

// The home "MainWithUI", the room run "LevelScene" and their parts.
void RegisterStoryTypes();
// "story" in the home, "room" in the room run.
void RegisterStoryTraceFields(platform::Engine& engine);

}  // namespace holdout
