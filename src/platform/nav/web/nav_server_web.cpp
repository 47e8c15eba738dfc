// The navigation server of the browser build, until Recast/Detour reaches it. No package this
// build can fetch ships the library's sources for our compiler; the one WebAssembly build there is
// (npm's @recast-navigation/wasm) is a module of its own, to be driven through a JavaScript bridge.
// Until that bridge exists, scenes load and run with no navigation mesh: agents stay where they
// are placed, exactly as on the desktop in a scene without a NavMeshSurface.
#include "platform/core/services.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_server.h"
#include "platform/nav/nav_surface.h"

namespace platform {

struct NavServer::Impl {
  NavStats stats;
  bool warned = false;
};

NavServer::NavServer() : impl_(std::make_unique<Impl>()) {}
NavServer::~NavServer() = default;

bool NavServer::Build() {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine || engine->FindObjectsOfType<NavMeshSurface>().empty()) return false;
  if (!impl_->warned) Log::Warning("navigation mesh not built (" + engine->activeSceneName() + "): the browser build has no navigation yet");
  impl_->warned = true;
  return false;
}
void NavServer::Invalidate() {}
bool NavServer::EnsureMesh() { return false; }
bool NavServer::hasMesh() const { return false; }
bool NavServer::SamplePosition(Vec3, float, Vec3*) { return false; }
bool NavServer::FindPath(Vec3, Vec3, std::vector<Vec3>*) { return false; }
const NavStats& NavServer::stats() const { return impl_->stats; }
void NavServer::FrameEnd() {}
void NavServer::SceneChanged(const std::string&) { impl_->warned = false; }
void NavServer::SurfaceSwitched(const NavMeshSurface&, bool on) {
  if (on) Build();
}
void NavServer::Add(NavAgent&) {}
void NavServer::Remove(NavAgent&) {}
bool NavServer::SetDestination(NavAgent&, Vec3) { return false; }
Vec3 NavServer::Destination(const NavAgent& a) const { return a.object().position(); }
float NavServer::RemainingDistance(const NavAgent&) const { return 0; }
bool NavServer::HasPath(const NavAgent&) const { return false; }
bool NavServer::PathPending(const NavAgent&) const { return false; }
bool NavServer::OnMesh(const NavAgent&) const { return false; }
Vec3 NavServer::Velocity(const NavAgent&) const { return Vec3(0); }
void NavServer::ResetPath(NavAgent&) {}
bool NavServer::Warp(NavAgent&, Vec3) { return false; }

}  // namespace platform
