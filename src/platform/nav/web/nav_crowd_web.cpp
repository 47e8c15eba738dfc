// The navigation backend of the browser build. No package this build can fetch ships
// Recast/Detour's sources for our compiler, so the library runs as a WebAssembly module of its own
// (npm's @recast-navigation/wasm) and is reached through nav_bridge.js: the mesh is built there
// from our triangles, the crowd lives there, is stepped once a frame and its agents are read back
// in one batch, which this side keeps for the questions asked between steps.
//
// Two things differ from the desktop, where the package's bindings stop short of the corridor:
// a destination that moves is always a new move request (the server sends at most one per agent
// every replan interval while one is in flight), not a shift of the corridor's end; and the length
// of a path is measured along the agent's next corners, then straight on to the destination.
#include <algorithm>
#include <array>
#include <vector>

#include "platform/nav/nav_build.h"
#include "platform/nav/nav_crowd.h"

extern "C" {
int holdout_nav_available();
void holdout_nav_free();
int holdout_nav_build(const float* verts, int nv, const int* tris, int nt, const float* settings, int* out);
unsigned holdout_nav_nearest(const float* p, const float* ext, float* out);
int holdout_nav_find_path(unsigned a, unsigned b, const float* pa, const float* pb, float* out, int max);
void holdout_nav_crowd_init(int capacity, float maxRadius, const unsigned char* levels);
int holdout_nav_crowd_add(const float* pos, const float* params);
void holdout_nav_crowd_remove(int idx);
void holdout_nav_crowd_update_params(int idx, const float* params);
void holdout_nav_crowd_set_velocity(int idx, const float* vel);
void holdout_nav_crowd_nudge(int idx, float dx, float dz);
void holdout_nav_crowd_request_velocity(int idx, const float* vel);
void holdout_nav_crowd_reset_target(int idx);
int holdout_nav_crowd_request_target(int idx, unsigned ref, const float* pos);
void holdout_nav_crowd_update(float dt, const int* idx, int n, float* out);
}

namespace platform {

namespace {

constexpr int kStateFloats = 21;  // per agent in the batch: see holdout_nav_crowd_update

// In the order the bridge reads them.
std::array<float, 10> Pack(const NavCrowdParams& p) {
  return {p.radius,
          p.height,
          p.maxAcceleration,
          p.maxSpeed,
          p.collisionQueryRange,
          p.pathOptimizationRange,
          p.separationWeight,
          static_cast<float>(p.updateFlags),
          static_cast<float>(p.obstacleAvoidanceType),
          static_cast<float>(p.queryFilterType)};
}

const char* BuildError(int code) {
  switch (code) {
    case -1: return "no geometry marked for navigation";
    case -2: return "the area is too large for the cell size";
    case -3: return "could not make the height field";
    case -4: return "could not rasterize the geometry";
    case -5: return "could not find the walkable regions";
    case -6: return "could not make the polygons";
    case -7: return "no walkable surface for an agent of this size";
    case -8: return "too many vertices for one tile; raise the cell size";
    case -9: return "could not make the navigation mesh data";
    default: return "could not set up the navigation mesh";
  }
}

}  // namespace

struct NavCrowd::Impl {
  bool available = false;
  bool hasMesh = false;
  bool hasCrowd = false;
  // Every agent as the last batch read it (by crowd index), with the target state that the
  // requests since then have set.
  std::vector<NavCrowdState> agents;
  std::vector<float> batch;

  NavCrowdState& At(int idx) {
    if (idx >= static_cast<int>(agents.size())) agents.resize(static_cast<size_t>(idx) + 1);
    return agents[static_cast<size_t>(idx)];
  }
  const NavCrowdState& At(int idx) const {
    static const NavCrowdState none;
    return idx >= 0 && idx < static_cast<int>(agents.size()) ? agents[static_cast<size_t>(idx)] : none;
  }
};

NavCrowd::NavCrowd() : impl_(std::make_unique<Impl>()) {}
NavCrowd::~NavCrowd() { Free(); }

bool NavCrowd::Available(std::string* why) {
  impl_->available = impl_->available || holdout_nav_available();
  if (!impl_->available && why) *why = "the page did not load the navigation module";
  return impl_->available;
}

bool NavCrowd::Build(const NavBuildSettings& st, const std::vector<Vec3>& vertices, const std::vector<int>& indices,
                     NavMeshInfo* info) {
  const float settings[8] = {st.agentRadius, st.agentHeight, st.agentClimb, st.maxSlope,
                             st.cellSize,    st.cellHeight,  st.minRegionArea, st.edgeMaxLength};
  Free();  // the bridge holds one mesh
  int out[3] = {0, 0, 0};
  int code = holdout_nav_build(vertices.empty() ? nullptr : &vertices[0].x, static_cast<int>(vertices.size()),
                               indices.data(), static_cast<int>(indices.size() / 3), settings, out);
  info->polygons = out[0];
  info->gridWidth = out[1];
  info->gridHeight = out[2];
  if (code != 0) {
    info->error = BuildError(code);
    Free();
    return false;
  }
  impl_->hasMesh = true;
  return true;
}

void NavCrowd::Free() {
  Impl& m = *impl_;
  if (m.available) holdout_nav_free();
  m.hasMesh = m.hasCrowd = false;
  m.agents.clear();
}

bool NavCrowd::hasMesh() const { return impl_->hasMesh; }
bool NavCrowd::hasCrowd() const { return impl_->hasCrowd; }

NavPolyRef NavCrowd::Nearest(const float* p, const float* extents, float* out) const {
  if (!impl_->hasMesh) return 0;
  return holdout_nav_nearest(p, extents, out);
}

int NavCrowd::FindPath(NavPolyRef a, NavPolyRef b, const float* pa, const float* pb, Vec3* out, int max) const {
  return holdout_nav_find_path(a, b, pa, pb, &out[0].x, max);
}

void NavCrowd::MakeCrowd(int capacity, float maxRadius) {
  const unsigned char levels[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
  holdout_nav_crowd_init(capacity, maxRadius, &levels[0][0]);
  impl_->hasCrowd = true;
  impl_->agents.clear();
}

int NavCrowd::Add(const float* pos, const NavCrowdParams& params) {
  int idx = holdout_nav_crowd_add(pos, Pack(params).data());
  if (idx >= 0) {
    NavCrowdState& s = impl_->At(idx);
    s = NavCrowdState{};
    s.pos = {pos[0], pos[1], pos[2]};
  }
  return idx;
}
void NavCrowd::Remove(int idx) { holdout_nav_crowd_remove(idx); }
void NavCrowd::UpdateParams(int idx, const NavCrowdParams& params) {
  holdout_nav_crowd_update_params(idx, Pack(params).data());
}
void NavCrowd::Nudge(int idx, float dx, float dz) {
  holdout_nav_crowd_nudge(idx, dx, dz);
  impl_->At(idx).pos += Vec3(dx, 0, dz);
}
void NavCrowd::SetVelocity(int idx, Vec3 vel) {
  holdout_nav_crowd_set_velocity(idx, &vel.x);
  impl_->At(idx).vel = vel;
}
void NavCrowd::Stop(int idx) {
  const float zero[3] = {0, 0, 0};
  holdout_nav_crowd_request_velocity(idx, zero);
  impl_->At(idx).targetState = kNavTargetVelocity;
}
void NavCrowd::ResetTarget(int idx) {
  holdout_nav_crowd_reset_target(idx);
  impl_->At(idx).targetState = kNavTargetNone;
}
bool NavCrowd::RequestTarget(int idx, NavPolyRef ref, Vec3 pos) {
  if (!holdout_nav_crowd_request_target(idx, ref, &pos.x)) return false;
  impl_->At(idx).targetState = kNavTargetRequesting;
  return true;
}
bool NavCrowd::MoveTargetAlongPath(int, Vec3) { return false; }  // no corridor in the bindings

int NavCrowd::TargetState(int idx) const { return impl_->At(idx).targetState; }
Vec3 NavCrowd::Position(int idx) const { return impl_->At(idx).pos; }
Vec3 NavCrowd::Velocity(int idx) const { return impl_->At(idx).vel; }

float NavCrowd::PathLength(int idx, Vec3 dest) const {
  const NavCrowdState& st = impl_->At(idx);
  float total = 0;
  Vec3 prev = st.pos;
  for (int i = 0; i < st.ncorners; ++i) {
    total += glm::distance(prev, st.corners[i]);
    prev = st.corners[i];
  }
  if (st.ncorners == 0 || !(st.lastCornerFlags & kNavStraightPathEnd)) total += glm::distance(prev, dest);
  return total;
}

// The library's WebAssembly build is stepped whole.
bool NavCrowd::StepsPart() const { return false; }

void NavCrowd::Update(float dt, const int* idx, int n, NavCrowdState* out) {
  Impl& m = *impl_;
  m.batch.resize(static_cast<size_t>(n) * kStateFloats);
  holdout_nav_crowd_update(dt, idx, n, m.batch.data());
  for (int k = 0; k < n; ++k) {
    const float* b = &m.batch[static_cast<size_t>(k) * kStateFloats];
    NavCrowdState& st = out[k];
    st.pos = {b[0], b[1], b[2]};
    st.vel = {b[3], b[4], b[5]};
    st.targetState = static_cast<int>(b[6]);
    st.ncorners = std::clamp(static_cast<int>(b[7]), 0, kNavMaxCorners);
    st.lastCornerFlags = static_cast<int>(b[8]);
    for (int i = 0; i < st.ncorners; ++i) st.corners[i] = {b[9 + i * 3], b[10 + i * 3], b[11 + i * 3]};
    m.At(idx[k]) = st;
  }
}

}  // namespace platform
