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
  // Where the player stands, to the last bit: two runs with one seed and script must agree.
  engine.trace().Add("player", [e]() -> std::optional<platform::Json> {
    platform::Object* p = e->FindWithTag("Player");
    if (!p) return std::nullopt;
    platform::Vec3 at = p->position();
    return platform::Json::array({at.x, at.y, at.z});
  });
}

}  // namespace holdout
