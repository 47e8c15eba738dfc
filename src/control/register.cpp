/*
 * Enters the control types in the platform's registry and adds two trace fields that read the live
 * player mover. Each reading looks the mover up afresh, so the fields follow it as it comes and
 * goes, and without one they yield no value rather than a default.
 */
#include "control/register.h"

#include "control/control.h"
#include "platform/core/engine.h"

namespace holdout {

using namespace Pellacore::Tamblewick::Actors;

void RegisterControlTypes() {
  platform::Register<InputChannel>();
  platform::Register<UIJoystick>();
  platform::Register<TamblewickMover>();
  platform::Register<HumanoidAnimationManager>();
  platform::Register<ActorMovementData>();
  platform::Register<AlwaysEnableInteraction>();
}

void RegisterControlTraceFields(platform::Engine& engine) {
  platform::Engine* e = &engine;
  engine.trace().Add("dashReady", [e]() -> std::optional<platform::Json> {
    auto* mover = e->FindObjectOfType<TamblewickMover>();
    if (!mover || !mover->inputChannel) return std::nullopt;
    return platform::Json(mover->inputChannel->DashReady);
  });
  // Where the player stands on the ground plane, so a scripted run's path can be read back.
  engine.trace().Add("player", [e]() -> std::optional<platform::Json> {
    auto* mover = e->FindObjectOfType<TamblewickMover>();
    if (!mover) return std::nullopt;
    platform::Vec3 p = mover->object().position();
    // Height is dropped: a player at (3, 1, 7) is traced as [3, 7].
    return platform::Json::array({p.x, p.z});
  });
}

}  // namespace holdout
