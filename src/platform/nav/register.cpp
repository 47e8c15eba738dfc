#include "platform/nav/register.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/nav/nav.h"
#include "platform/nav/nav_server.h"

namespace platform {

void RegisterNavTypes() {
  RegisterServer<NavServer>();
  Register<NavMeshSurface>();
  Register<NavAgent>();
}

void RegisterNavTraceFields(Engine& engine) {
  Engine* e = &engine;
  engine.trace().Add("nav", [e]() -> std::optional<Json> {
    NavServer* nav = e->server<NavServer>();
    if (!nav || !nav->hasMesh()) return std::nullopt;
    const NavStats& s = nav->stats();
    return Json{{"polygons", s.polygons}, {"agents", s.agents}};
  });
}

}  // namespace platform
