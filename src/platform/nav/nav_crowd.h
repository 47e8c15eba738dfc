#pragma once
// The navigation server's backend: the mesh and the crowd of the navigation library, behind the
// few operations the server needs. The server (nav_server.cpp) keeps the agents, their
// destinations, arrival and heading; one backend is compiled per target: nav_crowd_detour.cpp
// links the library directly, web/nav_crowd_web.cpp reaches its WebAssembly build through
// web/nav_bridge.js. Not for use outside this folder.
//
// Agents are named by their index in the crowd. The crowd is stepped and read back for all the
// server's agents in one batch, so the per-agent work of a frame stays on the server's side.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace platform {

struct NavBuildSettings;

// A polygon of the mesh (the library's polygon reference); 0 is none.
using NavPolyRef = unsigned int;

// The library's numbers for an agent's target state, corner flags and steering flags.
constexpr int kNavTargetNone = 0, kNavTargetFailed = 1, kNavTargetValid = 2, kNavTargetRequesting = 3,
              kNavTargetWaitingForQueue = 4, kNavTargetWaitingForPath = 5, kNavTargetVelocity = 6;
constexpr int kNavAnticipateTurns = 1, kNavObstacleAvoidance = 2, kNavSeparation = 4, kNavOptimizeTopo = 16;
constexpr int kNavStraightPathEnd = 2;
constexpr int kNavMaxCorners = 4;

struct NavCrowdParams {
  float radius = 0, height = 0, maxAcceleration = 0, maxSpeed = 0, collisionQueryRange = 0,
        pathOptimizationRange = 0, separationWeight = 0;
  int updateFlags = 0;
  int obstacleAvoidanceType = 0;
  int queryFilterType = 0;
};

// One agent after a step of the crowd.
struct NavCrowdState {
  Vec3 pos{0}, vel{0};
  int targetState = kNavTargetNone;
  int ncorners = 0;
  int lastCornerFlags = 0;  // of the last of the next corners
  Vec3 corners[kNavMaxCorners]{};
};

struct NavMeshInfo {
  int polygons = 0;
  int gridWidth = 0, gridHeight = 0;
  std::string error;  // why no mesh was made
};

class NavCrowd {
 public:
  NavCrowd();
  ~NavCrowd();
  NavCrowd(const NavCrowd&) = delete;
  NavCrowd& operator=(const NavCrowd&) = delete;

  // Whether the library is there to build with; `why` says what is missing when not.
  bool Available(std::string* why);
  // Replaces the mesh (and drops the crowd) with one built from the triangles; false (with
  // info->error) when none was made, and then there is no mesh.
  bool Build(const NavBuildSettings& settings, const std::vector<Vec3>& vertices, const std::vector<int>& indices,
             NavMeshInfo* info);
  // Drops the mesh and the crowd.
  void Free();
  bool hasMesh() const;
  bool hasCrowd() const;

  // The polygon nearest to p within the extents, and its nearest point in out; 0 when none.
  NavPolyRef Nearest(const float* p, const float* extents, float* out) const;
  // The corners of the path from pa on a to pb on b (or as close as it gets), at most max; -1
  // when there is no path at all.
  int FindPath(NavPolyRef a, NavPolyRef b, const float* pa, const float* pb, Vec3* out, int max) const;

  // A new, empty crowd (the old one, if any, goes).
  void MakeCrowd(int capacity, float maxRadius);
  int Add(const float* pos, const NavCrowdParams& params);  // the agent's index; -1 when full
  void Remove(int idx);
  void UpdateParams(int idx, const NavCrowdParams& params);
  void SetVelocity(int idx, Vec3 vel);
  // Shifts the agent by (dx, dz) before the next step, which takes it there along the mesh.
  void Nudge(int idx, float dx, float dz);
  void Stop(int idx);  // a zero velocity request
  void ResetTarget(int idx);
  bool RequestTarget(int idx, NavPolyRef ref, Vec3 pos);
  // Moves the end of the agent's current path to pos when the path still reaches it; false when
  // a new move request is needed (always, where the library has no path corridor).
  bool MoveTargetAlongPath(int idx, Vec3 pos);

  int TargetState(int idx) const;
  Vec3 Position(int idx) const;
  Vec3 Velocity(int idx) const;
  // The length of the agent's path to `dest` (the agent has a valid target).
  float PathLength(int idx, Vec3 dest) const;

  // Whether Update can step a part of the crowd; where it cannot, it steps every agent.
  bool StepsPart() const;
  // Steps the n agents at idx by dt and reads them into out. The crowd's other agents stand aside
  // for the step: they neither move nor are steered around.
  void Update(float dt, const int* idx, int n, NavCrowdState* out);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
