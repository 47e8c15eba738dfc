#pragma once
// Marks the geometry to walk on: the solid colliders on this object and below it (ground,
// buildings, walls) that are static or kinematic. The navigation mesh is built from every enabled
// surface when a scene has loaded (at the end of its first frame, or earlier when an agent needs
// it), with the agent size and cell sizes of the first surface; the build time is logged.
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/nav/nav_build.h"

namespace platform {

class NavMeshSurface : public Component {
 public:
  static constexpr const char* kTypeName = "NavMeshSurface";

  float agentRadius = 0.5f;
  float agentHeight = 2;
  float agentClimb = 0.4f;
  float maxSlope = 45;
  float cellSize = 0.25f;
  float cellHeight = 0.2f;
  float minRegionArea = 2;
  int maxAgents = 2048;  // the crowd grows past this when needed
  // After each step, agents standing inside one another are pushed apart, each by all that
  // overlap it (the crowd itself looks at six neighbours only, and a packed horde heaps up past
  // that). Off, the crowd is the library's alone.
  bool keepAgentsApart = true;

  static void Describe(TypeBuilder<NavMeshSurface>& t) {
    t.Field("agentRadius", &NavMeshSurface::agentRadius);
    t.Field("agentHeight", &NavMeshSurface::agentHeight);
    t.Field("agentClimb", &NavMeshSurface::agentClimb);
    t.Field("maxSlope", &NavMeshSurface::maxSlope);
    t.Field("cellSize", &NavMeshSurface::cellSize);
    t.Field("cellHeight", &NavMeshSurface::cellHeight);
    t.Field("minRegionArea", &NavMeshSurface::minRegionArea);
    t.Field("maxAgents", &NavMeshSurface::maxAgents);
    t.Field("keepAgentsApart", &NavMeshSurface::keepAgentsApart);
    t.Operation("BuildNavMesh", &NavMeshSurface::BuildNavMesh);
  }

  NavBuildSettings settings() const;
  // Rebuilds the mesh now (after geometry was added or moved at run time).
  void BuildNavMesh();

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace platform
