/*
 * Turns triangles into a one-tile Detour mesh by running Recast's stages in sequence: voxels,
 * compact spans, regions, contours, polygons, detail heights, then Detour's binary tile. Each
 * stage reads what earlier ones left, so the order is fixed, and a failed stage ends the build
 * with a message and a null mesh. The intermediate Recast objects are freed on each return path;
 * the finished mesh leaves as a raw pointer.
 */
#include "platform/nav/nav_build.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <memory>

namespace platform {

namespace {
// Each Recast type goes back through its own library function; the overloads let one deleter type
// serve all five.
struct Freers {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using Owned = std::unique_ptr<T, Freers>;

constexpr unsigned short kWalkFlag = 1;
}  // namespace

NavBuildResult BuildNavMesh(const NavBuildSettings& s, const std::vector<Vec3>& vertices,
                            const std::vector<int>& indices) {
  NavBuildResult out;
  const int nv = static_cast<int>(vertices.size());
  const int nt = static_cast<int>(indices.size() / 3);
  // Leaving here also keeps &vertices[0] below from indexing an empty vector.
  if (nv == 0 || nt == 0) {
    out.error = "no geometry marked for navigation";
    return out;
  }
  const float* verts = &vertices[0].x;
  rcContext ctx(false);

  rcConfig cfg{};
  cfg.cs = std::max(0.01f, s.cellSize);
  cfg.ch = std::max(0.01f, s.cellHeight);
  cfg.walkableSlopeAngle = s.maxSlope;
  // Metres become whole cells, rounded against the agent: height and radius up, climb down. The
  // defaults give 2 / 0.2 = 10 cells of headroom, 0.4 / 0.2 = 2 of climb and 0.5 / 0.25 = 2 of
  // radius.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  // An area is divided by the area of a cell: 2 / (0.25 * 0.25) is 32 cells.
  cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
  cfg.mergeRegionArea = static_cast<int>(20 * 20);
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = cfg.cs * 6;
  cfg.detailSampleMaxError = cfg.ch;
  rcCalcBounds(verts, nv, cfg.bmin, cfg.bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  out.gridWidth = cfg.width;
  out.gridHeight = cfg.height;
  // Widened before multiplying, as the product can overflow an int. The limit is 256 million
  // columns, a square 4000 m on a side at 0.25 m cells.
  if (static_cast<long long>(cfg.width) * cfg.height > 16000LL * 16000LL) {
    out.error = "the area is too large for the cell size";
    return out;
  }

  Owned<rcHeightfield> solid(rcAllocHeightfield());
  if (!rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    out.error = "could not make the height field";
    return out;
  }
  // Zero is unwalkable, and marking raises only triangles within the slope limit. Steep ones are
  // still rasterized, so they block the way.
  std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nv, indices.data(), nt, areas.data());
  if (!rcRasterizeTriangles(&ctx, verts, nv, indices.data(), areas.data(), nt, *solid, cfg.walkableClimb)) {
    out.error = "could not rasterize the geometry";
    return out;
  }
  // This filter can make spans walkable again that the ledge filter ruled out, so it has to run
  // first.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  Owned<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  // Erosion comes before the regions so that they already keep the agent's centre a radius away
  // from walls and edges.
  if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf) ||
      !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
      !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
    out.error = "could not find the walkable regions";
    return out;
  }
  solid.reset();
  Owned<rcContourSet> contours(rcAllocContourSet());
  Owned<rcPolyMesh> poly(rcAllocPolyMesh());
  Owned<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
  if (!rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours) ||
      !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *poly) ||
      !rcBuildPolyMeshDetail(&ctx, *poly, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail)) {
    out.error = "could not make the polygons";
    return out;
  }
  if (poly->npolys == 0) {
    out.error = "no walkable surface for an agent of this size";
    return out;
  }
  // Vertex indices are 16-bit and 0xffff marks an unused polygon corner, so that many vertices
  // cannot be addressed.
  if (poly->nverts >= 0xffff) {
    out.error = "too many vertices for one tile; raise the cell size";
    return out;
  }
  // Detour's default filter passes a polygon only if it shares a flag bit with the filter's mask;
  // one left at 0 would be excluded from queries.
  for (int i = 0; i < poly->npolys; ++i) poly->flags[i] = kWalkFlag;

  dtNavMeshCreateParams params{};
  params.verts = poly->verts;
  params.vertCount = poly->nverts;
  params.polys = poly->polys;
  params.polyAreas = poly->areas;
  params.polyFlags = poly->flags;
  params.polyCount = poly->npolys;
  params.nvp = poly->nvp;
  params.detailMeshes = detail->meshes;
  params.detailVerts = detail->verts;
  params.detailVertsCount = detail->nverts;
  params.detailTris = detail->tris;
  params.detailTriCount = detail->ntris;
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentClimb;
  rcVcopy(params.bmin, poly->bmin);
  rcVcopy(params.bmax, poly->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) {
    out.error = "could not make the navigation mesh data";
    return out;
  }
  dtNavMesh* mesh = dtAllocNavMesh();
  // With DT_TILE_FREE_DATA the mesh owns the data once init succeeds; after a failure it is still
  // ours to free.
  if (!mesh || dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);
    dtFreeNavMesh(mesh);
    out.error = "could not set up the navigation mesh";
    return out;
  }
  out.mesh = mesh;
  out.polygons = poly->npolys;
  return out;
}

}  // namespace platform
