#pragma once
namespace platform {
class Engine;
}
namespace holdout {
void RegisterRunTypes();
// The trace field `attack`: the weapon in use, the slots, the target and the damage dealt.
void RegisterRunTraceFields(platform::Engine& engine);
}
