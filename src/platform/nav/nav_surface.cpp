/*
 * Hands a surface's agent and cell sizes to the mesh builder, and tells the navigation server when
 * the surface is switched on or off.
 */
#include "platform/nav/nav_surface.h"

#include "platform/core/engine.h"
#include "platform/nav/nav_server.h"

namespace platform {

NavBuildSettings NavMeshSurface::settings() const {
  NavBuildSettings s;
  s.agentRadius = agentRadius;
  s.agentHeight = agentHeight;
  s.agentClimb = agentClimb;
  s.maxSlope = maxSlope;
  s.cellSize = cellSize;
  s.cellHeight = cellHeight;
  s.minRegionArea = minRegionArea;
  return s;
}

void NavMeshSurface::BuildNavMesh() { engine().ServerOf<NavServer>().Build(); }

void NavMeshSurface::OnEnable() { engine().ServerOf<NavServer>().SurfaceSwitched(*this, true); }
void NavMeshSurface::OnDisable() {
  // Unlike OnEnable this allows for a missing server; then there is nothing to tell.
  if (auto* s = engine().server<NavServer>()) s->SurfaceSwitched(*this, false);
}

}  // namespace platform
