#pragma once
namespace platform {
class Engine;
}

namespace holdout {
// Makes every component and asset type known by name; the one place that knows them all.
void RegisterAllTypes();
// Adds the game's fields to the engine's trace lines (once per engine).
void RegisterTraceFields(platform::Engine& engine);
}  // namespace holdout
