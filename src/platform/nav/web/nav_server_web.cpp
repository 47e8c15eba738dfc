// The navigation server of the browser build: the same server as nav_server.cpp, on the same
// library. No package this build can fetch ships Recast/Detour's sources for our compiler, so the
// library runs as a WebAssembly module of its own (npm's @recast-navigation/wasm) and is reached
// through nav_bridge.js: the mesh is built there from our triangles, the crowd lives there, is
// stepped once a frame and its agents are read back in one batch.
//
// Two things differ from the desktop, where the package's bindings stop short of the corridor:
// a destination that moves is always a new move request (at most one per agent every
// kReplanInterval while one is in flight), not a shift of the corridor's end; and the length of
// a path is measured along the agent's next corners, then straight on to the destination.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_set>

#include "platform/core/services.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_build.h"
#include "platform/nav/nav_server.h"
#include "platform/nav/nav_surface.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

extern "C" {
int holdout_nav_available();
void holdout_nav_free();
// Returns 0 on success, else one of the codes BuildError words; `out` receives the polygon count,
// then the width and height of the grid in cells.
int holdout_nav_build(const float* verts, int nv, const int* tris, int nt, const float* settings, int* out);
// Returns the polygon's reference and writes the nearest point to `out`; callers take 0 as nothing
// found.
unsigned holdout_nav_nearest(const float* p, const float* ext, float* out);
int holdout_nav_find_path(unsigned a, unsigned b, const float* pa, const float* pb, float* out, int max);
void holdout_nav_crowd_init(int capacity, float maxRadius, const unsigned char* levels);
// Returns the index by which the other crowd calls name the agent; Place and Grow take a negative
// one as no room.
int holdout_nav_crowd_add(const float* pos, const float* params);
void holdout_nav_crowd_remove(int idx);
void holdout_nav_crowd_update_params(int idx, const float* params);
void holdout_nav_crowd_set_velocity(int idx, const float* vel);
void holdout_nav_crowd_request_velocity(int idx, const float* vel);
void holdout_nav_crowd_reset_target(int idx);
int holdout_nav_crowd_request_target(int idx, unsigned ref, const float* pos);
// Fills kStateFloats floats per agent, in the order of `idx`.
void holdout_nav_crowd_update(float dt, const int* idx, int n, float* out);
}

namespace platform {

namespace {

// Detour's numbers (DetourCrowd.h, DetourNavMeshQuery.h); the bridge checks the target states
// against the module's own before it says it is available.
enum TargetState { kTargetNone = 0, kTargetFailed, kTargetValid, kTargetRequesting, kTargetWaitingForQueue,
                   // The order is part of the protocol: FrameEnd stores the number from the batch
                   // as it comes and compares it with these names.
                   kTargetWaitingForPath, kTargetVelocity };
constexpr int kAnticipateTurns = 1, kObstacleAvoidance = 2, kSeparation = 4, kOptimizeTopo = 16;
// Set on a corner that is the end of the path, not just a turn on the way.
constexpr int kStraightPathEnd = 2;
constexpr int kMaxCorners = 4;
// 9 floats of position, velocity, target state, corner count and flags, then 4 corners of 3
// floats: 9 + 12 = 21. It has to change together with kMaxCorners.
constexpr int kStateFloats = 21;  // per agent in the batch: see holdout_nav_crowd_update

// The least distance that counts as arrived, so that an agent with a stoppingDistance of 0 can
// still finish.
constexpr float kArriveDistance = 0.05f;
constexpr double kReplanInterval = 0.25;
// Reach of the search around a point along x, y and z. Placing an agent looks further than
// choosing a destination, so one that starts somewhat off the mesh is still picked up.
const float kPlaceExtents[3] = {10, 20, 10};
const float kTargetExtents[3] = {4, 8, 4};

// True while a request is still unanswered; a failed or valid target counts as answered.
bool InFlight(int state) {
  return state == kTargetRequesting || state == kTargetWaitingForQueue || state == kTargetWaitingForPath;
}

// The crowd parameters of an agent, chosen as on the desktop, packed for the bridge.
struct Params {
  // All floats, flags and types included, because the bridge takes one float array; integers this
  // small survive the conversion exactly.
  float radius, height, maxAcceleration, maxSpeed, collisionQueryRange, pathOptimizationRange,
      separationWeight, updateFlags, obstacleAvoidanceType, queryFilterType;
};

// Lower limits keep zero or negative component values out of the crowd. The ranges follow the
// radius: 0.5 gives a query range of 2 and an optimization range of 15.
Params ParamsOf(const NavAgent& a) {
  Params p{};
  p.radius = std::max(0.05f, a.radius);
  p.height = std::max(0.1f, a.height);
  p.maxAcceleration = std::max(0.0f, a.acceleration);
  p.maxSpeed = std::max(0.0f, a.speed);
  p.collisionQueryRange = p.radius * 4;
  p.pathOptimizationRange = p.radius * 30;
  p.separationWeight = 2;
  // Quality 0 turns obstacle avoidance off; 1 to 4 become types 0 to 3. Quality 3, for example,
  // gives type 2 and flags 1 + 2 + 4 + 16 = 23, while quality 0 gives flags 21.
  int q = std::clamp(static_cast<int>(a.avoidance), 0, 4);
  p.updateFlags = static_cast<float>(kAnticipateTurns | kOptimizeTopo | kSeparation | (q > 0 ? kObstacleAvoidance : 0));
  p.obstacleAvoidanceType = static_cast<float>(q > 0 ? q - 1 : 0);
  p.queryFilterType = 0;
  return p;
}

// In the order the bridge reads them.
std::array<float, 10> Pack(const Params& p) {
  return {p.radius, p.height, p.maxAcceleration, p.maxSpeed, p.collisionQueryRange, p.pathOptimizationRange,
          p.separationWeight, p.updateFlags, p.obstacleAvoidanceType, p.queryFilterType};
}

// Leaves out the fields that cannot differ by themselves: both ranges follow from the radius, and
// the separation weight and filter type are constants. A field that gets a source of its own in
// ParamsOf must be compared here too, or changes to it will not reach the crowd.
bool SameParams(const Params& a, const Params& b) {
  return a.radius == b.radius && a.height == b.height && a.maxAcceleration == b.maxAcceleration &&
         a.maxSpeed == b.maxSpeed && a.updateFlags == b.updateFlags && a.obstacleAvoidanceType == b.obstacleAvoidanceType;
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

float Dist(Vec3 a, Vec3 b) { return glm::distance(a, b); }
// Distance on the ground plane, ignoring height.
float Dist2D(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// One agent as the last batch read it.
struct AgentState {
  Vec3 pos{0}, vel{0};
  int targetState = kTargetNone;
  int ncorners = 0;
  int lastCornerFlags = 0;
  Vec3 corners[kMaxCorners]{};
};

}  // namespace

// What the server keeps for one NavAgent. The agent's slot_ is the index of its record in
// Impl::slots, and the record outlives the mesh: when the crowd goes, only `crowd` is reset.
struct WebAgentSlot {
  NavAgent* agent = nullptr;
  // Index in the crowd, or -1 while the agent is not placed.
  int crowd = -1;
  // The object's position as read back after the server last set it; FrameEnd takes a difference
  // from it as a move made by someone else.
  Vec3 written{0};
  Params applied{};
  bool hasDestination = false;
  // The destination has still to be sent to the crowd; Steer clears it.
  bool destinationDirty = false;
  bool arrived = false;
  // The stop has been passed on to the crowd, so FrameEnd acts only when isStopped changes.
  bool stoppedApplied = false;
  // The agent was reported as off the mesh. This also ends the attempts to place it each frame; a
  // new build or a Warp tries again.
  bool warned = false;
  // The target moved onto the mesh, with the polygon it lies on in destRef.
  Vec3 destPoint{0};
  unsigned destRef = 0;
  // Far in the past, so that the replan interval never holds back the first request.
  double requestedAt = -1e9;
  AgentState state;
};

struct NavServer::Impl {
  bool available = false;
  bool hasMesh = false;
  bool hasCrowd = false;
  bool warnedMissing = false;
  int capacity = 0;
  float maxRadius = 0.5f;
  // Starts true, so the first FrameEnd or query builds the mesh.
  bool dirty = true;
  // The surfaces of the last build. They are only compared by address, never followed, so entries
  // may outlive their components.
  std::vector<const NavMeshSurface*> used;
  NavStats stats;
  std::vector<WebAgentSlot> slots;
  // The last target looked up by SetDestination and its result, shared by all agents. The start
  // value is one that no ordinary target equals.
  Vec3 lastTarget{1e30f};
  unsigned lastTargetRef = 0;
  Vec3 lastTargetPoint{0};
  std::vector<int> batchIdx;
  std::vector<float> batch;

  ~Impl() { Free(); }
  // Drops the mesh and crowd but keeps the slots. Crowd indices and the cached polygon belong to
  // what is being freed, so they are reset with it.
  void Free() {
    for (auto& s : slots) s.crowd = -1;
    if (available) holdout_nav_free();
    hasMesh = hasCrowd = false;
    stats.polygons = 0;
    lastTarget = Vec3(1e30f);
    lastTargetRef = 0;
  }

  void MakeCrowd(int cap) {
    // Four rows, as many as the avoidance types ParamsOf can choose.
    const unsigned char levels[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    holdout_nav_crowd_init(cap, maxRadius, &levels[0][0]);
    capacity = cap;
    hasCrowd = true;
  }

  bool Nearest(const float* p, const float* ext, unsigned* ref, float* out) const {
    *ref = 0;
    if (!hasMesh) return false;
    *ref = holdout_nav_nearest(p, ext, out);
    return *ref != 0;
  }

  // Puts the agent into the crowd at the mesh point nearest to its object and moves the object
  // there. Returns whether the agent is in the crowd afterwards, so calling it for a placed agent
  // is harmless.
  bool Place(WebAgentSlot& s) {
    if (!hasCrowd || s.crowd >= 0) return s.crowd >= 0;
    Object& o = s.agent->object();
    Vec3 pos = o.position();
    unsigned ref;
    float pt[3];
    if (!Nearest(&pos.x, kPlaceExtents, &ref, pt)) {
      if (!s.warned) Log::Warning(o.Path() + ": no navigation mesh near the agent");
      s.warned = true;
      return false;
    }
    s.applied = ParamsOf(*s.agent);
    int idx = holdout_nav_crowd_add(pt, Pack(s.applied).data());
    if (idx < 0) {
      // No room: the crowd is doubled and the add tried once more. This slot's `crowd` is still
      // -1, so Grow passes over it and it is not added twice.
      Grow();
      idx = holdout_nav_crowd_add(pt, Pack(s.applied).data());
      if (idx < 0) return false;
    }
    s.crowd = idx;
    s.warned = false;
    s.stoppedApplied = false;
    o.SetPosition({pt[0], pt[1], pt[2]});
    // Read back instead of taken from `pt`, so that any rounding in the object's transform does
    // not look like an outside move in the next FrameEnd.
    s.written = o.position();
    s.state = AgentState{};
    s.state.pos = s.written;
    // A new crowd agent has no target, so a destination not yet reached is marked to be sent
    // again.
    if (s.hasDestination && !s.arrived) s.destinationDirty = true;
    return true;
  }

  void Unplace(WebAgentSlot& s) {
    if (s.crowd >= 0 && hasCrowd) holdout_nav_crowd_remove(s.crowd);
    s.crowd = -1;
  }

  // A full crowd is remade twice as large; every agent keeps its place, speed and destination.
  void Grow() {
    MakeCrowd(capacity * 2);
    for (WebAgentSlot& s : slots) {
      if (s.crowd < 0) continue;
      // The remade crowd is empty. Each agent is added again from the state last read, which gives
      // it a new index; the velocity follows at once, the destination and any stop through
      // FrameEnd.
      s.crowd = holdout_nav_crowd_add(&s.state.pos.x, Pack(s.applied).data());
      if (s.crowd < 0) continue;
      holdout_nav_crowd_set_velocity(s.crowd, &s.state.vel.x);
      if (s.hasDestination && !s.arrived) s.destinationDirty = true;
      s.stoppedApplied = false;
    }
    Log::Info("navigation crowd grown to " + std::to_string(capacity) + " agents");
  }

  // Sends the destination to the crowd, but not while an earlier request is unanswered or has
  // failed less than kReplanInterval ago. With a request sent at 10.0 s and the target moved at
  // 10.1 s, destinationDirty stays set and the new request goes out in the first frame from 10.25
  // s on. An agent with a valid path is not held back.
  void Steer(WebAgentSlot& s, double now) {
    bool waiting = InFlight(s.state.targetState) || s.state.targetState == kTargetFailed;
    if (waiting && now - s.requestedAt < kReplanInterval) return;
    if (holdout_nav_crowd_request_target(s.crowd, s.destRef, &s.destPoint.x)) s.state.targetState = kTargetRequesting;
    s.requestedAt = now;
    s.destinationDirty = false;
  }

  // From (0,0,0) with corners (3,0,0) and (3,0,4) the sum is 3 + 4 = 7. If the last corner is not
  // the path's end and the destination is (3,0,10), the straight rest of 6 is added, giving 13;
  // walls on that rest are not counted.
  float PathLength(const WebAgentSlot& s) const {
    const AgentState& st = s.state;
    float total = 0;
    Vec3 prev = st.pos;
    for (int i = 0; i < st.ncorners; ++i) {
      total += Dist(prev, st.corners[i]);
      prev = st.corners[i];
    }
    if (st.ncorners == 0 || !(st.lastCornerFlags & kStraightPathEnd)) total += Dist(prev, s.destPoint);
    return total;
  }

  // Null for an agent that was not added or was removed (slot_ is -1). The pointer is into a
  // vector, so it must not be kept across Add or Remove.
  const WebAgentSlot* SlotOf(const NavAgent& a) const {
    return a.slot_ >= 0 && a.slot_ < static_cast<int>(slots.size()) ? &slots[static_cast<size_t>(a.slot_)] : nullptr;
  }
  WebAgentSlot* SlotOf(NavAgent& a) { return const_cast<WebAgentSlot*>(std::as_const(*this).SlotOf(a)); }
};

NavServer::NavServer() : impl_(std::make_unique<Impl>()) {}
NavServer::~NavServer() = default;

bool NavServer::hasMesh() const { return impl_->hasMesh; }
// Capacity and agent count are filled in on each call; the reference is to shared data that later
// calls and builds change.
const NavStats& NavServer::stats() const {
  impl_->stats.capacity = impl_->capacity;
  int n = 0;
  for (auto& s : impl_->slots) n += s.crowd >= 0 ? 1 : 0;
  impl_->stats.agents = n;
  return impl_->stats;
}

void NavServer::Invalidate() { impl_->dirty = true; }

void NavServer::SurfaceSwitched(const NavMeshSurface& s, bool on) {
  bool used = std::find(impl_->used.begin(), impl_->used.end(), &s) != impl_->used.end();
  // A rebuild is due only if the switch changes the set last built from. When an agent's Add has
  // already built the mesh with this surface, the surface's own OnEnable afterwards costs no
  // second build.
  if (on != used) impl_->dirty = true;
}

bool NavServer::EnsureMesh() {
  if (impl_->dirty) Build();
  return impl_->hasMesh;
}

bool NavServer::Build() {
  Impl& m = *impl_;
  // Cleared before anything can fail, so that a failing build is not repeated every frame;
  // Invalidate, a surface switch or a scene change sets it again.
  m.dirty = false;
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return false;
  std::vector<NavMeshSurface*> surfaces;
  for (NavMeshSurface* s : engine->FindObjectsOfType<NavMeshSurface>())
    if (s->enabled() && !s->destroyed()) surfaces.push_back(s);
  m.used.assign(surfaces.begin(), surfaces.end());
  if (surfaces.empty()) {
    m.Free();
    return false;
  }
  // Asked again at each build until the module is there, then remembered.
  m.available = m.available || holdout_nav_available();
  if (!m.available) {
    if (!m.warnedMissing) Log::Warning("navigation mesh not built (" + engine->activeSceneName() + "): the page did not load the navigation module");
    m.warnedMissing = true;
    return false;
  }

  auto start = std::chrono::steady_clock::now();
  std::vector<Vec3> vertices;
  std::vector<int> indices;
  std::unordered_set<const Collider*> seen;
  for (NavMeshSurface* s : surfaces)
    for (Collider* c : s->object().GetComponentsInChildren<Collider>()) {
      // Surfaces may be nested, so the same collider can turn up under several; `seen` lets its
      // triangles in once.
      if (!c->enabled() || c->isTrigger || !seen.insert(c).second) continue;
      Rigidbody* rb = c->object().GetComponentInParent<Rigidbody>();
      // Bodies moved by the physics would leave their shape behind in the mesh; kinematic ones and
      // those with a disabled Rigidbody are kept.
      if (rb && rb->enabled() && !rb->isKinematic) continue;
      c->AppendTriangles(vertices, indices);
    }
  NavBuildSettings st = surfaces.front()->settings();
  const float settings[8] = {st.agentRadius, st.agentHeight, st.agentClimb, st.maxSlope,
                             st.cellSize, st.cellHeight, st.minRegionArea, st.edgeMaxLength};
  // The old mesh goes before the new one is built, so a failed build leaves no mesh rather than an
  // outdated one.
  m.Free();
  int out[3] = {0, 0, 0};
  int code = holdout_nav_build(vertices.empty() ? nullptr : &vertices[0].x, static_cast<int>(vertices.size()),
                               indices.data(), static_cast<int>(indices.size() / 3), settings, out);
  float ms = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
  // The time includes gathering the triangles, and failed builds are counted as well.
  m.stats.buildMilliseconds = ms;
  m.stats.builds++;
  if (code != 0) {
    Log::Warning("navigation mesh not built (" + engine->activeSceneName() + "): " + BuildError(code));
    m.Free();
    return false;
  }
  m.hasMesh = true;
  m.maxRadius = std::max(0.1f, st.agentRadius) * 2;
  // The lower limit also keeps Grow working: doubling a capacity of 0 would get nowhere.
  m.MakeCrowd(std::max(64, surfaces.front()->maxAgents));
  m.stats.polygons = out[0];
  char line[160];
  std::snprintf(line, sizeof line, "navigation mesh built in %.1f ms: %d polygons from %zu triangles (%dx%d cells)",
                static_cast<double>(ms), out[0], indices.size() / 3, out[1], out[2]);
  Log::Info(line);
  // Free took every agent out of the crowd; the active ones join the new one here.
  for (auto& s : m.slots)
    if (s.agent->isActiveAndEnabled()) m.Place(s);
  return true;
}

bool NavServer::SamplePosition(Vec3 position, float maxDistance, Vec3* nearest) {
  if (!EnsureMesh()) return false;
  float ext[3] = {maxDistance, maxDistance * 2, maxDistance};
  unsigned ref;
  float pt[3];
  if (!impl_->Nearest(&position.x, ext, &ref, pt)) return false;
  // The search covers a box, so its corners lie too far out: with maxDistance 2, a point 1.5 away
  // along both x and z is 2.12 away and is refused.
  if (std::hypot(pt[0] - position.x, pt[2] - position.z) > maxDistance) return false;
  if (nearest) *nearest = {pt[0], pt[1], pt[2]};
  return true;
}

bool NavServer::FindPath(Vec3 from, Vec3 to, std::vector<Vec3>* corners) {
  if (!EnsureMesh()) return false;
  Impl& m = *impl_;
  unsigned a, b;
  float pa[3], pb[3];
  if (!m.Nearest(&from.x, kTargetExtents, &a, pa) || !m.Nearest(&to.x, kTargetExtents, &b, pb)) return false;
  constexpr int kMax = 512;
  // Room for the longest path asked for; the caller's vector gets only the corners found, and is
  // left alone when either end is off the mesh.
  std::vector<Vec3> pts(kMax);
  int count = holdout_nav_find_path(a, b, pa, pb, &pts[0].x, kMax);
  if (corners) corners->assign(pts.begin(), pts.begin() + count);
  return count > 0;
}

// The slots stay, since agents leave through Remove; the next FrameEnd or query builds from the
// new scene's surfaces.
void NavServer::SceneChanged(const std::string&) {
  impl_->Free();
  impl_->used.clear();
  impl_->dirty = true;
}

// First brings the crowd up to date with the components (place, parameters, stop, destination),
// then steps it once, and last writes positions and headings back to the objects. Requests go
// before the step so that it already works on them.
void NavServer::FrameEnd() {
  Impl& m = *impl_;
  if (m.dirty) Build();
  if (!m.hasCrowd) return;
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return;
  const float dt = engine->time().deltaTime;
  const double now = engine->time().time;

  for (WebAgentSlot& s : m.slots) {
    if (s.crowd < 0) {
      if (!s.warned) m.Place(s);
      if (s.crowd < 0) continue;
    }
    NavAgent& a = *s.agent;
    Object& o = a.object();
    Vec3 d = o.position() - s.written;
    // Moved from outside by more than 0.001: the crowd would pull the object back, so the agent is
    // taken out and placed anew where it stands now.
    if (glm::dot(d, d) > 1e-6f) {
      m.Unplace(s);
      if (!m.Place(s)) continue;
    }
    Params params = ParamsOf(a);
    if (!SameParams(params, s.applied)) {
      holdout_nav_crowd_update_params(s.crowd, Pack(params).data());
      s.applied = params;
    }
    // Stopping replaces the crowd's target with a zero velocity, while the slot keeps the
    // destination. Resuming therefore has to send the destination again, or clear the zero
    // velocity if there is none.
    if (a.isStopped && !s.stoppedApplied) {
      const float zero[3] = {0, 0, 0};
      holdout_nav_crowd_request_velocity(s.crowd, zero);
      s.state.targetState = kTargetVelocity;
      s.stoppedApplied = true;
    } else if (!a.isStopped && s.stoppedApplied) {
      s.stoppedApplied = false;
      if (s.hasDestination && !s.arrived) s.destinationDirty = true;
      else {
        holdout_nav_crowd_reset_target(s.crowd);
        s.state.targetState = kTargetNone;
      }
    }
    if (!a.isStopped && s.destinationDirty) m.Steer(s, now);
  }

  // With time standing still the crowd is not stepped, but the changes above have been passed on.
  if (dt <= 0) return;
  // One step of the crowd, and every agent read back in one batch.
  m.batchIdx.clear();
  // The loop after the step walks the slots in the same order with the same test, so the k-th
  // block belongs to the k-th placed slot. Nothing in between may place or remove an agent.
  for (WebAgentSlot& s : m.slots)
    if (s.crowd >= 0) m.batchIdx.push_back(s.crowd);
  m.batch.resize(m.batchIdx.size() * kStateFloats);
  holdout_nav_crowd_update(dt, m.batchIdx.data(), static_cast<int>(m.batchIdx.size()), m.batch.data());

  size_t k = 0;
  for (WebAgentSlot& s : m.slots) {
    if (s.crowd < 0) continue;
    const float* b = &m.batch[k++ * kStateFloats];
    AgentState& st = s.state;
    st.pos = {b[0], b[1], b[2]};
    st.vel = {b[3], b[4], b[5]};
    st.targetState = static_cast<int>(b[6]);
    // Keeps the reads below inside the block and the writes inside `corners`.
    st.ncorners = std::clamp(static_cast<int>(b[7]), 0, kMaxCorners);
    st.lastCornerFlags = static_cast<int>(b[8]);
    for (int i = 0; i < st.ncorners; ++i) st.corners[i] = {b[9 + i * 3], b[10 + i * 3], b[11 + i * 3]};

    NavAgent& a = *s.agent;
    // Arrival is judged only on a valid path to the current destination; with a request
    // outstanding, the corners may still belong to the previous one.
    if (s.hasDestination && !s.arrived && !a.isStopped && !s.destinationDirty && st.targetState == kTargetValid) {
      // Without the path's end among the corners, their sum would be just the way to the next
      // turns and could end the walk too early.
      bool endInSight = st.ncorners == 0 || (st.lastCornerFlags & kStraightPathEnd);
      if (endInSight) {
        float left = 0;
        Vec3 prev = st.pos;
        for (int i = 0; i < st.ncorners; ++i) {
          left += Dist2D(prev, st.corners[i]);
          prev = st.corners[i];
        }
        // Measured without height, so a difference between the mesh and the destination point
        // cannot keep the agent from arriving. With stoppingDistance 0, 0.04 left is an arrival
        // and 0.06 is not.
        if (left <= std::max(a.stoppingDistance, kArriveDistance)) {
          s.arrived = true;
          holdout_nav_crowd_reset_target(s.crowd);
          st.targetState = kTargetNone;
        }
      }
    }
    Object& o = a.object();
    o.SetPosition(st.pos);
    s.written = o.position();
    float vx = st.vel.x, vz = st.vel.z;
    // Below a speed of 0.1 the direction is too unsteady to turn towards, so the heading stays.
    if (a.updateRotation && vx * vx + vz * vz > 0.01f) {
      Vec3 f = o.forward();
      float current = glm::degrees(std::atan2(f.x, f.z));
      float target = glm::degrees(std::atan2(vx, vz));
      // The shorter way round: from 170 to -170 degrees the difference of -340 becomes 20. At an
      // angularSpeed of 120 and a frame of 0.05 s the turn is limited to 6, giving 176.
      float delta = std::remainder(target - current, 360.0f);
      float turn = std::max(0.0f, a.angularSpeed) * dt;
      float yaw = current + std::clamp(delta, -turn, turn);
      // Built from the yaw alone, so any tilt of the object is lost.
      o.SetRotation(glm::angleAxis(glm::radians(yaw), Vec3(0, 1, 0)));
    }
  }
}

// ---- Agents ----

void NavServer::Add(NavAgent& a) {
  Impl& m = *impl_;
  if (a.slot_ >= 0) return;
  a.slot_ = static_cast<int>(m.slots.size());
  m.slots.push_back(WebAgentSlot{});
  m.slots.back().agent = &a;
  // May build the mesh, which already places this agent if it is active, as its slot is in the
  // list; the Place below then changes nothing.
  EnsureMesh();
  m.Place(m.slots.back());
}

void NavServer::Remove(NavAgent& a) {
  Impl& m = *impl_;
  WebAgentSlot* s = m.SlotOf(a);
  if (!s) return;
  m.Unplace(*s);
  size_t i = static_cast<size_t>(a.slot_);
  if (i + 1 != m.slots.size()) {
    // The last slot fills the gap, so removal moves at most one agent, whose slot_ must follow.
    // The order of the slots is not kept.
    m.slots[i] = m.slots.back();
    m.slots[i].agent->slot_ = static_cast<int>(i);
  }
  m.slots.pop_back();
  a.slot_ = -1;
}

bool NavServer::SetDestination(NavAgent& a, Vec3 target) {
  Impl& m = *impl_;
  WebAgentSlot* s = m.SlotOf(a);
  if (!s || s->crowd < 0) {
    Log::Warning(a.object().Path() + ": SetDestination on an agent that is not on a navigation mesh");
    return false;
  }
  // Many agents sent to the same point cost one search. A target off the mesh is remembered too,
  // as reference 0.
  if (target != m.lastTarget) {
    float pt[3];
    m.Nearest(&target.x, kTargetExtents, &m.lastTargetRef, pt);
    m.lastTarget = target;
    m.lastTargetPoint = {pt[0], pt[1], pt[2]};
  }
  // The agent keeps the destination it had.
  if (!m.lastTargetRef) return false;
  constexpr float kSmallMove = 0.05f;
  // Lets a caller set a nearly unchanged target every frame without a new request each time; the
  // earlier point stays the destination.
  if (s->hasDestination && !s->arrived && glm::distance(s->destPoint, m.lastTargetPoint) < kSmallMove) return true;
  s->destPoint = m.lastTargetPoint;
  s->destRef = m.lastTargetRef;
  s->hasDestination = true;
  s->arrived = false;
  s->destinationDirty = true;
  return true;
}

Vec3 NavServer::Destination(const NavAgent& a) const {
  const WebAgentSlot* s = impl_->SlotOf(a);
  // The point on the mesh, not the target as given; without a destination, the agent's own
  // position.
  return s && s->hasDestination ? s->destPoint : a.object().position();
}

float NavServer::RemainingDistance(const NavAgent& a) const {
  const WebAgentSlot* s = impl_->SlotOf(a);
  if (!s || !s->hasDestination) return 0;
  if (s->crowd < 0) return std::numeric_limits<float>::infinity();
  int state = s->state.targetState;
  // There is no path to measure yet, or no longer, so the straight distance stands in.
  if (s->arrived || s->destinationDirty || InFlight(state) || state == kTargetVelocity)
    return Dist(s->state.pos, s->destPoint);
  if (state == kTargetValid) return impl_->PathLength(*s);
  // Reached when the request failed: infinity keeps a test such as "closer than 1" from taking it
  // for an arrival.
  return std::numeric_limits<float>::infinity();
}

bool NavServer::HasPath(const NavAgent& a) const {
  const WebAgentSlot* s = impl_->SlotOf(a);
  if (!s || s->crowd < 0 || !s->hasDestination || s->arrived) return false;
  // Also false while stopped, since the target is then a velocity.
  return s->state.targetState == kTargetValid;
}

bool NavServer::PathPending(const NavAgent& a) const {
  const WebAgentSlot* s = impl_->SlotOf(a);
  if (!s || s->crowd < 0 || !s->hasDestination || s->arrived) return false;
  // True from SetDestination on, before FrameEnd has sent the request. With a destination changed
  // on the way, HasPath can be true at the same time for the old path.
  return s->destinationDirty || InFlight(s->state.targetState);
}

bool NavServer::OnMesh(const NavAgent& a) const {
  const WebAgentSlot* s = impl_->SlotOf(a);
  return s && s->crowd >= 0;
}

Vec3 NavServer::Velocity(const NavAgent& a) const {
  const WebAgentSlot* s = impl_->SlotOf(a);
  if (!s || s->crowd < 0) return Vec3(0);
  // As of the last step, so it does not change while time stands still.
  return s->state.vel;
}

void NavServer::ResetPath(NavAgent& a) {
  WebAgentSlot* s = impl_->SlotOf(a);
  if (!s) return;
  s->hasDestination = false;
  s->destinationDirty = false;
  s->arrived = false;
  if (s->crowd >= 0) {
    holdout_nav_crowd_reset_target(s->crowd);
    s->state.targetState = kTargetNone;
  }
}

bool NavServer::Warp(NavAgent& a, Vec3 position) {
  Impl& m = *impl_;
  WebAgentSlot* s = m.SlotOf(a);
  if (!s || !m.hasCrowd) return false;
  unsigned ref;
  float pt[3];
  // Checked before anything is changed: a position off the mesh leaves the agent and its
  // destination as they were.
  if (!m.Nearest(&position.x, kTargetExtents, &ref, pt)) return false;
  m.Unplace(*s);
  // Cleared before Place, which would otherwise mark the old destination to be sent again.
  s->hasDestination = false;
  s->destinationDirty = false;
  s->arrived = false;
  a.object().SetPosition({pt[0], pt[1], pt[2]});
  return m.Place(*s);
}

}  // namespace platform
