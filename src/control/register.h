#pragma once
namespace platform {
class Engine;
}

namespace holdout {
// Makes the control types known to content by name.
void RegisterControlTypes();
// Adds the trace field "dashReady" (the hub's flag while a player mover is live); once per engine.
void RegisterControlTraceFields(platform::Engine& engine);
}  // namespace holdout
