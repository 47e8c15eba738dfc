#pragma once
// The navigation server: the navigation mesh of the active scene (Recast/Detour) and the crowd of
// agents walking it (DetourCrowd), updated at the end of every frame with the scaled frame time.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace platform {

class NavAgent;
class NavMeshSurface;

struct NavStats {
  int polygons = 0;
  int agents = 0;      // in the crowd
  int capacity = 0;    // of the crowd
  float buildMilliseconds = 0;
  int builds = 0;
  // Of the last frame: the agents the crowd stepped, and those the push-apart pass compared.
  int stepped = 0;
  int apartCompared = 0;
};

class NavServer : public Server {
 public:
  static constexpr Stage kStage = Stage::Navigation;
  NavServer();
  ~NavServer() override;

  // Builds the mesh from the enabled NavMeshSurface components now; false (with a log line) when
  // there is no walkable geometry. Agents already walking rejoin the new mesh.
  bool Build();
  // Marks the mesh for a rebuild before it is next needed.
  void Invalidate();
  // Builds the mesh if it is missing or out of date; false when there is none to build.
  bool EnsureMesh();
  bool hasMesh() const;

  // The point of the mesh nearest to `position` within `maxDistance` (horizontally; twice that
  // vertically).
  bool SamplePosition(Vec3 position, float maxDistance, Vec3* nearest);
  // The corners of the shortest path between the mesh points nearest to `from` and `to`; false
  // when either is off the mesh. A path that cannot reach `to` ends as close as it gets.
  bool FindPath(Vec3 from, Vec3 to, std::vector<Vec3>* corners);
  // Whether an agent standing at the mesh point nearest to `from` can walk to the one nearest to
  // `to`: false when either is off the mesh, or when the mesh between them is broken (an island:
  // a roof, or the floor a hollow box encloses).
  bool Reachable(Vec3 from, Vec3 to);

  const NavStats& stats() const;

  void FrameEnd(const Clock& clock) override;
  void SceneChanged(const std::string& name) override;

  // ---- Used by the components ----
  void SurfaceSwitched(const NavMeshSurface& s, bool on);
  void Add(NavAgent& a);
  void Remove(NavAgent& a);
  bool SetDestination(NavAgent& a, Vec3 target);
  Vec3 Destination(const NavAgent& a) const;
  float RemainingDistance(const NavAgent& a) const;
  bool HasPath(const NavAgent& a) const;
  bool PathPending(const NavAgent& a) const;
  bool OnMesh(const NavAgent& a) const;
  Vec3 Velocity(const NavAgent& a) const;
  void ResetPath(NavAgent& a);
  bool Warp(NavAgent& a, Vec3 position);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
