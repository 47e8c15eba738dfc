// The navigation backend of the desktop: Recast/Detour and DetourCrowd linked directly.
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cmath>
#include <vector>

#include "platform/nav/nav_build.h"
#include "platform/nav/nav_crowd.h"

namespace platform {

// References pass between the two types unconverted; a Detour built with 64-bit references must
// fail here rather than have them cut short.
static_assert(sizeof(NavPolyRef) == sizeof(dtPolyRef));
// States and flags cross this backend as plain numbers without translation, so a library that
// numbers them differently has to stop the build.
static_assert(kNavTargetFailed == DT_CROWDAGENT_TARGET_FAILED && kNavTargetValid == DT_CROWDAGENT_TARGET_VALID &&
              kNavTargetRequesting == DT_CROWDAGENT_TARGET_REQUESTING &&
              kNavTargetWaitingForQueue == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE &&
              kNavTargetWaitingForPath == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH &&
              kNavTargetVelocity == DT_CROWDAGENT_TARGET_VELOCITY);
static_assert(kNavAnticipateTurns == DT_CROWD_ANTICIPATE_TURNS &&
              kNavObstacleAvoidance == DT_CROWD_OBSTACLE_AVOIDANCE && kNavSeparation == DT_CROWD_SEPARATION &&
              kNavOptimizeTopo == DT_CROWD_OPTIMIZE_TOPO);
// Update copies the library's corners into an array of kNavMaxCorners, which a larger library
// limit would overrun.
static_assert(kNavStraightPathEnd == DT_STRAIGHTPATH_END && kNavMaxCorners == DT_CROWDAGENT_MAX_CORNERS);

namespace {

// Bounds the search nodes of one query; a search that runs out ends with a partial path.
constexpr int kMaxQueryNodes = 4096;

Vec3 FromArr(const float* p) { return {p[0], p[1], p[2]}; }
float Dist2D(const float* a, const float* b) { return std::hypot(a[0] - b[0], a[2] - b[2]); }

// The flags and types narrow to a byte, so they must lie within 0 to 255. Fields not named here
// stay zero.
dtCrowdAgentParams ToDetour(const NavCrowdParams& a) {
  dtCrowdAgentParams p{};
  p.radius = a.radius;
  p.height = a.height;
  p.maxAcceleration = a.maxAcceleration;
  p.maxSpeed = a.maxSpeed;
  p.collisionQueryRange = a.collisionQueryRange;
  p.pathOptimizationRange = a.pathOptimizationRange;
  p.separationWeight = a.separationWeight;
  p.updateFlags = static_cast<unsigned char>(a.updateFlags);
  p.obstacleAvoidanceType = static_cast<unsigned char>(a.obstacleAvoidanceType);
  p.queryFilterType = static_cast<unsigned char>(a.queryFilterType);
  return p;
}

}  // namespace

// Owns all three objects. The query and the crowd point into the mesh, so they must not be used
// after it is freed.
struct NavCrowd::Impl {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  // The agents a partial step sets aside, and which agents the step takes (by crowd index).
  std::vector<int> aside;
  // Kept between steps so that their memory is reused.
  std::vector<char> stepped;
  // Agents in the crowd, so that a step that takes them all skips the walk over every slot.
  int active = 0;

  void FreeCrowd() {
    dtFreeCrowd(crowd);
    crowd = nullptr;
    active = 0;
  }
};

NavCrowd::NavCrowd() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, as unique_ptr needs that to delete it.
NavCrowd::~NavCrowd() { Free(); }

bool NavCrowd::Available(std::string*) { return true; }

bool NavCrowd::Build(const NavBuildSettings& settings, const std::vector<Vec3>& vertices,
                     const std::vector<int>& indices, NavMeshInfo* info) {
  NavBuildResult built = BuildNavMesh(settings, vertices, indices);
  info->polygons = built.polygons;
  info->gridWidth = built.gridWidth;
  info->gridHeight = built.gridHeight;
  info->error = built.error;
  // The old mesh goes even when the build failed, so a failure leaves none. From here on Impl owns
  // the built mesh, and there is no crowd until MakeCrowd is called.
  Free();
  if (!built.mesh) return false;
  Impl& m = *impl_;
  m.mesh = built.mesh;
  m.query = dtAllocNavMeshQuery();
  m.query->init(m.mesh, kMaxQueryNodes);
  return true;
}

void NavCrowd::Free() {
  Impl& m = *impl_;
  // Users of the mesh go before the mesh. The library's free functions accept null, so calling
  // this twice, or with nothing built, does no harm.
  m.FreeCrowd();
  dtFreeNavMeshQuery(m.query);
  dtFreeNavMesh(m.mesh);
  m.query = nullptr;
  m.mesh = nullptr;
}

bool NavCrowd::hasMesh() const { return impl_->mesh != nullptr; }
bool NavCrowd::hasCrowd() const { return impl_->crowd != nullptr; }

NavPolyRef NavCrowd::Nearest(const float* p, const float* extents, float* out) const {
  const Impl& m = *impl_;
  dtPolyRef ref = 0;
  // Without a mesh the answer is none, and out is left untouched.
  if (!m.query) return 0;
  m.query->findNearestPoly(p, extents, m.crowd ? m.crowd->getFilter(0) : nullptr, &ref, out);
  return ref;
}

// Finds a chain of polygons first, then pulls it straight into corners, the first being the start.
// max bounds both the chain and the corners, and out must have room for that many. Needs a mesh
// and a crowd, whose filter 0 it uses.
int NavCrowd::FindPath(NavPolyRef a, NavPolyRef b, const float* pa, const float* pb, Vec3* out, int max) const {
  const Impl& m = *impl_;
  std::vector<dtPolyRef> polys(static_cast<size_t>(max));
  int n = 0;
  m.query->findPath(a, b, pa, pb, m.crowd->getFilter(0), polys.data(), &n, max);
  if (n == 0) return -1;
  float end[3];
  dtVcopy(end, pb);
  // The chain stops short when b cannot be reached or lies more than max polygons away; the path
  // then ends at the point of the last polygon closest to pb.
  if (polys[static_cast<size_t>(n - 1)] != b)
    m.query->closestPointOnPoly(polys[static_cast<size_t>(n - 1)], pb, end, nullptr);
  std::vector<float> pts(static_cast<size_t>(max) * 3);
  int count = 0;
  m.query->findStraightPath(pa, end, polys.data(), n, pts.data(), nullptr, nullptr, &count, max);
  for (int i = 0; i < count; ++i) out[i] = FromArr(&pts[static_cast<size_t>(i) * 3]);
  return count;
}

// Needs a mesh. Agents of the old crowd are gone, so indices handed out before are no longer
// valid.
void NavCrowd::MakeCrowd(int capacity, float maxRadius) {
  Impl& m = *impl_;
  m.FreeCrowd();
  m.crowd = dtAllocCrowd();
  m.active = 0;
  m.crowd->init(capacity, maxRadius, m.mesh);
  dtObstacleAvoidanceParams base = *m.crowd->getObstacleAvoidanceParams(0);
  // Divisions, rings and depth of the velocity sampling for avoidance types 0 to 3; an agent's
  // obstacleAvoidanceType picks the row. Type 2 samples with 7 divisions, 2 rings and depth 3.
  // Later rows sample more and cost more.
  const unsigned char levels[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
  for (int i = 0; i < 4; ++i) {
    dtObstacleAvoidanceParams p = base;
    p.velBias = 0.5f;
    p.adaptiveDivs = levels[i][0];
    p.adaptiveRings = levels[i][1];
    p.adaptiveDepth = levels[i][2];
    m.crowd->setObstacleAvoidanceParams(i, &p);
  }
}

int NavCrowd::Add(const float* pos, const NavCrowdParams& params) {
  dtCrowdAgentParams p = ToDetour(params);
  const int idx = impl_->crowd->addAgent(pos, &p);
  // A full crowd returns -1 and must not be counted, since Update compares this number with the
  // agents it is given.
  if (idx >= 0) ++impl_->active;
  return idx;
}
void NavCrowd::Remove(int idx) {
  const dtCrowdAgent* ag = impl_->crowd->getAgent(idx);
  // Read before removeAgent clears the flag; an agent already removed is not counted down twice.
  if (ag && ag->active) --impl_->active;
  impl_->crowd->removeAgent(idx);
}
void NavCrowd::UpdateParams(int idx, const NavCrowdParams& params) {
  dtCrowdAgentParams p = ToDetour(params);
  impl_->crowd->updateAgentParameters(idx, &p);
}
// Copies three floats starting at x, which relies on Vec3 holding x, y and z next to each other.
void NavCrowd::SetVelocity(int idx, Vec3 vel) { dtVcopy(impl_->crowd->getEditableAgent(idx)->vel, &vel.x); }
void NavCrowd::Nudge(int idx, float dx, float dz) {
  dtCrowdAgent* ag = impl_->crowd->getEditableAgent(idx);
  ag->npos[0] += dx;
  ag->npos[2] += dz;
}
void NavCrowd::Stop(int idx) {
  const float zero[3] = {0, 0, 0};
  // A velocity request replaces the move target, so walking on needs a new RequestTarget.
  impl_->crowd->requestMoveVelocity(idx, zero);
}
void NavCrowd::ResetTarget(int idx) { impl_->crowd->resetMoveTarget(idx); }
bool NavCrowd::RequestTarget(int idx, NavPolyRef ref, Vec3 pos) {
  // Only files the request; the path is found during later updates, with TargetState showing the
  // progress.
  return impl_->crowd->requestMoveTarget(idx, ref, &pos.x);
}

bool NavCrowd::MoveTargetAlongPath(int idx, Vec3 pos) {
  Impl& m = *impl_;
  dtCrowdAgent* ag = m.crowd->getEditableAgent(idx);
  if (ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->corridor.getPathCount() == 0) return false;
  // Slides the corridor's end over the mesh towards pos, and it may stop early at an edge. The
  // corridor has changed even when this returns false, so the caller must then request the target
  // anew.
  ag->corridor.moveTargetPosition(&pos.x, m.query, m.crowd->getFilter(0));
  const float* t = ag->corridor.getTarget();
  // Reached means within 0.1 on the ground and less than 1 in height: an end 0.05 away is
  // accepted, one held 0.2 away by a wall is not.
  if (Dist2D(t, &pos.x) < 0.1f && std::fabs(t[1] - pos.y) < 1) {
    // The crowd replans from these two fields, so they must follow the corridor or a replan would
    // head for the old place.
    dtVcopy(ag->targetPos, t);
    ag->targetRef = ag->corridor.getLastPoly();
    return true;
  }
  return false;
}

int NavCrowd::TargetState(int idx) const { return impl_->crowd->getAgent(idx)->targetState; }
Vec3 NavCrowd::Position(int idx) const { return FromArr(impl_->crowd->getAgent(idx)->npos); }
Vec3 NavCrowd::Velocity(int idx) const { return FromArr(impl_->crowd->getAgent(idx)->vel); }

float NavCrowd::PathLength(int idx, Vec3) const {
  // Along the corridor, which reaches the destination or as close as it gets.
  const Impl& m = *impl_;
  const dtCrowdAgent& ag = *m.crowd->getAgent(idx);
  constexpr int kMax = 64;
  float corners[kMax * 3];
  int n = 0;
  m.query->findStraightPath(ag.npos, ag.corridor.getTarget(), ag.corridor.getPath(), ag.corridor.getPathCount(),
                            corners, nullptr, nullptr, &n, kMax);
  float total = 0;
  const float* prev = ag.npos;
  for (int i = 0; i < n; ++i) {
    total += dtVdist(prev, &corners[i * 3]);
    prev = &corners[i * 3];
  }
  // With the corner buffer full the rest is added as a straight line, so a very long path may come
  // out short but is not cut off. If the last corner is already the target, this adds zero.
  if (n == kMax) total += dtVdist(prev, ag.corridor.getTarget());
  return total;
}

bool NavCrowd::StepsPart() const { return true; }

void NavCrowd::Update(float dt, const int* idx, int n, NavCrowdState* out) {
  Impl& m = *impl_;
  dtCrowd& crowd = *m.crowd;
  // The library steps every active agent: the others are inactive for the step, which also keeps
  // them out of its neighbour grid.
  const int count = crowd.getAgentCount();
  m.aside.clear();
  // idx must name distinct agents in the crowd: n equal to the active count is taken to mean all
  // of them, and nobody is set aside.
  if (n < m.active) {
    m.stepped.assign(static_cast<size_t>(count), 0);
    for (int k = 0; k < n; ++k) m.stepped[static_cast<size_t>(idx[k])] = 1;
    for (int i = 0; i < count; ++i) {
      dtCrowdAgent* ag = crowd.getEditableAgent(i);
      if (ag->active && !m.stepped[static_cast<size_t>(i)]) {
        ag->active = false;
        m.aside.push_back(i);
      }
    }
  }
  crowd.update(dt, nullptr);
  // Must follow the update directly: an agent left inactive would be skipped by later steps, and
  // its slot could be given to a new agent.
  for (int i : m.aside) crowd.getEditableAgent(i)->active = true;
  for (int k = 0; k < n; ++k) {
    const dtCrowdAgent& ag = *crowd.getAgent(idx[k]);
    NavCrowdState& s = out[k];
    s.pos = FromArr(ag.npos);
    s.vel = FromArr(ag.vel);
    s.targetState = ag.targetState;
    s.ncorners = ag.ncorners;
    // Without corners there is no last one, and the index would be -1.
    s.lastCornerFlags = ag.ncorners > 0 ? ag.cornerFlags[ag.ncorners - 1] : 0;
    for (int i = 0; i < ag.ncorners; ++i) s.corners[i] = FromArr(&ag.cornerVerts[i * 3]);
  }
}

}  // namespace platform
