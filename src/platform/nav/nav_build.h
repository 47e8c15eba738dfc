#pragma once
// Building a Detour navigation mesh from a triangle soup with Recast (one tile).
#include <string>
#include <vector>

#include "platform/core/math.h"

class dtNavMesh;

namespace platform {

struct NavBuildSettings {
  float agentRadius = 0.5f;
  float agentHeight = 2;
  float agentClimb = 0.4f;
  float maxSlope = 45;  // degrees
  float cellSize = 0.25f;
  float cellHeight = 0.2f;
  float minRegionArea = 2;   // square metres; smaller islands are dropped
  float edgeMaxLength = 12;  // metres
};

struct NavBuildResult {
  dtNavMesh* mesh = nullptr;  // the caller frees it with dtFreeNavMesh
  int polygons = 0;
  int gridWidth = 0, gridHeight = 0;
  std::string error;  // set when no mesh was made
};

// `indices` holds triples of vertex indices, counter-clockwise seen from the walkable side.
NavBuildResult BuildNavMesh(const NavBuildSettings& settings, const std::vector<Vec3>& vertices,
                            const std::vector<int>& indices);

}  // namespace platform
