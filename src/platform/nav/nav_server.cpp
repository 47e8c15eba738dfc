#include "platform/nav/nav_server.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <unordered_set>

#include "platform/core/services.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_build.h"
#include "platform/nav/nav_surface.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace platform {

namespace {

constexpr float kArriveDistance = 0.05f;
// A destination that cannot be reached along the current corridor waits this long (game time)
// between full path requests, so agents that chase a moving target do not flood the path queue.
constexpr double kReplanInterval = 0.25;
constexpr int kMaxQueryNodes = 4096;
const float kPlaceExtents[3] = {10, 20, 10};
const float kTargetExtents[3] = {4, 8, 4};

Vec3 FromArr(const float* p) { return {p[0], p[1], p[2]}; }
float Dist2D(const float* a, const float* b) { return std::hypot(a[0] - b[0], a[2] - b[2]); }

bool InFlight(unsigned char state) {
  return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

dtCrowdAgentParams ParamsOf(const NavAgent& a) {
  dtCrowdAgentParams p{};
  p.radius = std::max(0.05f, a.radius);
  p.height = std::max(0.1f, a.height);
  p.maxAcceleration = std::max(0.0f, a.acceleration);
  p.maxSpeed = std::max(0.0f, a.speed);
  // Neighbours and walls within four radii are enough to steer a horde at walking speeds; in a
  // packed horde the crowd's cost grows with the square of this range.
  p.collisionQueryRange = p.radius * 4;
  p.pathOptimizationRange = p.radius * 30;
  p.separationWeight = 2;
  int q = std::clamp(static_cast<int>(a.avoidance), 0, 4);
  // The corridor's funnel already gives straight paths; the per-frame visibility shortcut is left
  // out for its cost, and the topology pass (on a budget) mends detours.
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION |
                  (q > 0 ? DT_CROWD_OBSTACLE_AVOIDANCE : 0);
  p.obstacleAvoidanceType = static_cast<unsigned char>(q > 0 ? q - 1 : 0);
  p.queryFilterType = 0;
  return p;
}

bool SameParams(const dtCrowdAgentParams& a, const dtCrowdAgentParams& b) {
  return a.radius == b.radius && a.height == b.height && a.maxAcceleration == b.maxAcceleration &&
         a.maxSpeed == b.maxSpeed && a.updateFlags == b.updateFlags &&
         a.obstacleAvoidanceType == b.obstacleAvoidanceType;
}

}  // namespace

// The agent's fields that its Detour parameters are made from, as last applied: comparing them is
// cheaper than building the parameters every frame.
struct AgentFields {
  float speed = -1, acceleration = -1, radius = -1, height = -1;
  AvoidanceQuality avoidance = AvoidanceQuality::None;
  explicit AgentFields(const NavAgent& a)
      : speed(a.speed), acceleration(a.acceleration), radius(a.radius), height(a.height), avoidance(a.avoidance) {}
  AgentFields() = default;
  bool operator==(const AgentFields&) const = default;
};

struct AgentSlot {
  NavAgent* agent = nullptr;
  int crowd = -1;  // index in the crowd; -1 while off the mesh
  Vec3 written{0};
  dtCrowdAgentParams applied{};
  AgentFields fields;
  // The heading last written, in degrees about y, and the rotation it made: an object turned by
  // hand since then is read again.
  float yaw = 0;
  Quat writtenRotation{0, 0, 0, 0};
  bool hasDestination = false;
  bool destinationDirty = false;
  bool arrived = false;
  bool stoppedApplied = false;
  bool warned = false;
  Vec3 destPoint{0};
  dtPolyRef destRef = 0;
  double requestedAt = -1e9;
};

struct NavServer::Impl {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  int capacity = 0;
  float maxRadius = 0.5f;
  bool dirty = true;
  std::vector<const NavMeshSurface*> used;  // the surfaces of the current mesh
  NavStats stats;
  std::vector<AgentSlot> slots;
  // The last destination looked up: a horde is sent to the same point many times a frame.
  Vec3 lastTarget{1e30f};
  dtPolyRef lastTargetRef = 0;
  Vec3 lastTargetPoint{0};

  ~Impl() { Free(); }
  void Free() {
    for (auto& s : slots) s.crowd = -1;
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    crowd = nullptr;
    query = nullptr;
    mesh = nullptr;
    stats.polygons = 0;
    lastTarget = Vec3(1e30f);
    lastTargetRef = 0;
  }

  void MakeCrowd(int cap) {
    crowd = dtAllocCrowd();
    crowd->init(cap, maxRadius, mesh);
    capacity = cap;
    dtObstacleAvoidanceParams base = *crowd->getObstacleAvoidanceParams(0);
    const unsigned char levels[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int i = 0; i < 4; ++i) {
      dtObstacleAvoidanceParams p = base;
      p.velBias = 0.5f;
      p.adaptiveDivs = levels[i][0];
      p.adaptiveRings = levels[i][1];
      p.adaptiveDepth = levels[i][2];
      crowd->setObstacleAvoidanceParams(i, &p);
    }
  }

  bool Nearest(const float* p, const float* ext, dtPolyRef* ref, float* out) const {
    *ref = 0;
    if (!query) return false;
    query->findNearestPoly(p, ext, crowd ? crowd->getFilter(0) : nullptr, ref, out);
    return *ref != 0;
  }

  bool Place(AgentSlot& s) {
    if (!crowd || s.crowd >= 0) return s.crowd >= 0;
    Object& o = s.agent->object();
    Vec3 pos = o.position();
    dtPolyRef ref;
    float pt[3];
    if (!Nearest(&pos.x, kPlaceExtents, &ref, pt)) {
      if (!s.warned) Log::Warning(o.Path() + ": no navigation mesh near the agent");
      s.warned = true;
      return false;
    }
    s.applied = ParamsOf(*s.agent);
    s.fields = AgentFields(*s.agent);
    int idx = crowd->addAgent(pt, &s.applied);
    if (idx < 0) {
      Grow();
      idx = crowd->addAgent(pt, &s.applied);
      if (idx < 0) return false;
    }
    s.crowd = idx;
    s.warned = false;
    s.stoppedApplied = false;
    o.SetPosition(FromArr(pt));
    s.written = o.position();
    if (s.hasDestination && !s.arrived) s.destinationDirty = true;
    return true;
  }

  void Unplace(AgentSlot& s) {
    if (s.crowd >= 0 && crowd) crowd->removeAgent(s.crowd);
    s.crowd = -1;
  }

  // A full crowd is remade twice as large; every agent keeps its place and its destination.
  void Grow() {
    struct Kept {
      size_t slot;
      float pos[3], vel[3];
    };
    std::vector<Kept> kept;
    for (size_t i = 0; i < slots.size(); ++i)
      if (slots[i].crowd >= 0) {
        const dtCrowdAgent* ag = crowd->getAgent(slots[i].crowd);
        Kept k{i, {}, {}};
        dtVcopy(k.pos, ag->npos);
        dtVcopy(k.vel, ag->vel);
        kept.push_back(k);
      }
    dtFreeCrowd(crowd);
    MakeCrowd(capacity * 2);
    for (const Kept& k : kept) {
      AgentSlot& s = slots[k.slot];
      s.crowd = crowd->addAgent(k.pos, &s.applied);
      if (s.crowd < 0) continue;
      dtVcopy(crowd->getEditableAgent(s.crowd)->vel, k.vel);
      if (s.hasDestination && !s.arrived) s.destinationDirty = true;
      s.stoppedApplied = false;
    }
    Log::Info("navigation crowd grown to " + std::to_string(capacity) + " agents");
  }

  void Steer(AgentSlot& s, double now) {
    dtCrowdAgent* ag = crowd->getEditableAgent(s.crowd);
    // A destination still inside the corridor's reach only moves the corridor's end.
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->corridor.getPathCount() > 0) {
      ag->corridor.moveTargetPosition(&s.destPoint.x, query, crowd->getFilter(0));
      const float* t = ag->corridor.getTarget();
      if (Dist2D(t, &s.destPoint.x) < 0.1f && std::fabs(t[1] - s.destPoint.y) < 1) {
        dtVcopy(ag->targetPos, t);
        ag->targetRef = ag->corridor.getLastPoly();
        s.destinationDirty = false;
        return;
      }
    }
    bool waiting = InFlight(ag->targetState) || ag->targetState == DT_CROWDAGENT_TARGET_FAILED;
    if (waiting && now - s.requestedAt < kReplanInterval) return;
    crowd->requestMoveTarget(s.crowd, s.destRef, &s.destPoint.x);
    s.requestedAt = now;
    s.destinationDirty = false;
  }

  float PathLength(const dtCrowdAgent& ag) const {
    constexpr int kMax = 64;
    float corners[kMax * 3];
    int n = 0;
    query->findStraightPath(ag.npos, ag.corridor.getTarget(), ag.corridor.getPath(), ag.corridor.getPathCount(),
                            corners, nullptr, nullptr, &n, kMax);
    float total = 0;
    const float* prev = ag.npos;
    for (int i = 0; i < n; ++i) {
      total += dtVdist(prev, &corners[i * 3]);
      prev = &corners[i * 3];
    }
    if (n == kMax) total += dtVdist(prev, ag.corridor.getTarget());
    return total;
  }

  const AgentSlot* SlotOf(const NavAgent& a) const {
    return a.slot_ >= 0 && a.slot_ < static_cast<int>(slots.size()) ? &slots[static_cast<size_t>(a.slot_)] : nullptr;
  }
  AgentSlot* SlotOf(NavAgent& a) { return const_cast<AgentSlot*>(std::as_const(*this).SlotOf(a)); }
};

NavServer::NavServer() : impl_(std::make_unique<Impl>()) {}
NavServer::~NavServer() {
  // Agents still on the list outlive their server only at engine teardown: they read as off.
  for (auto& s : impl_->slots) {
    s.agent->slot_ = -1;
    s.agent->server_ = nullptr;
  }
}

bool NavServer::hasMesh() const { return impl_->mesh != nullptr; }
const NavStats& NavServer::stats() const {
  impl_->stats.capacity = impl_->capacity;
  int n = 0;
  for (auto& s : impl_->slots) n += s.crowd >= 0 ? 1 : 0;
  impl_->stats.agents = n;
  return impl_->stats;
}

void NavServer::Invalidate() { impl_->dirty = true; }

void NavServer::SurfaceSwitched(const NavMeshSurface& s, bool on) {
  // A surface that a scene load enables after an agent already built the mesh was part of it.
  bool used = std::find(impl_->used.begin(), impl_->used.end(), &s) != impl_->used.end();
  if (on != used) impl_->dirty = true;
}

bool NavServer::EnsureMesh() {
  if (impl_->dirty) Build();
  return impl_->mesh != nullptr;
}

bool NavServer::Build() {
  Impl& m = *impl_;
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

  auto start = std::chrono::steady_clock::now();
  std::vector<Vec3> vertices;
  std::vector<int> indices;
  std::unordered_set<const Collider*> seen;
  for (NavMeshSurface* s : surfaces)
    for (Collider* c : s->object().GetComponentsInChildren<Collider>()) {
      if (!c->enabled() || c->isTrigger || !seen.insert(c).second) continue;
      // Things the world moves are not ground.
      Rigidbody* rb = c->object().GetComponentInParent<Rigidbody>();
      if (rb && rb->enabled() && !rb->isKinematic) continue;
      c->AppendTriangles(vertices, indices);
    }
  NavBuildSettings settings = surfaces.front()->settings();
  NavBuildResult built = BuildNavMesh(settings, vertices, indices);
  float ms = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
  m.stats.buildMilliseconds = ms;
  m.stats.builds++;
  if (!built.mesh) {
    Log::Warning("navigation mesh not built (" + engine->activeSceneName() + "): " + built.error);
    m.Free();
    return false;
  }
  m.Free();
  m.mesh = built.mesh;
  m.query = dtAllocNavMeshQuery();
  m.query->init(m.mesh, kMaxQueryNodes);
  // The crowd's neighbour grid has cells of three times this; coarser cells mean fewer cells to
  // visit per neighbour query in a packed horde.
  m.maxRadius = std::max(0.1f, settings.agentRadius) * 2;
  m.MakeCrowd(std::max(64, surfaces.front()->maxAgents));
  m.stats.polygons = built.polygons;
  char line[160];
  std::snprintf(line, sizeof line, "navigation mesh built in %.1f ms: %d polygons from %zu triangles (%dx%d cells)",
                static_cast<double>(ms), built.polygons, indices.size() / 3, built.gridWidth, built.gridHeight);
  Log::Info(line);
  for (auto& s : m.slots)
    if (s.agent->isActiveAndEnabled()) m.Place(s);
  return true;
}

bool NavServer::SamplePosition(Vec3 position, float maxDistance, Vec3* nearest) {
  if (!EnsureMesh()) return false;
  float ext[3] = {maxDistance, maxDistance * 2, maxDistance};
  dtPolyRef ref;
  float pt[3];
  if (!impl_->Nearest(&position.x, ext, &ref, pt)) return false;
  if (std::hypot(pt[0] - position.x, pt[2] - position.z) > maxDistance) return false;
  if (nearest) *nearest = FromArr(pt);
  return true;
}

bool NavServer::FindPath(Vec3 from, Vec3 to, std::vector<Vec3>* corners) {
  if (!EnsureMesh()) return false;
  Impl& m = *impl_;
  dtPolyRef a, b;
  float pa[3], pb[3];
  if (!m.Nearest(&from.x, kTargetExtents, &a, pa) || !m.Nearest(&to.x, kTargetExtents, &b, pb)) return false;
  constexpr int kMaxPolys = 512;
  std::vector<dtPolyRef> polys(kMaxPolys);
  int n = 0;
  m.query->findPath(a, b, pa, pb, m.crowd->getFilter(0), polys.data(), &n, kMaxPolys);
  if (n == 0) return false;
  float end[3];
  dtVcopy(end, pb);
  if (polys[static_cast<size_t>(n - 1)] != b) m.query->closestPointOnPoly(polys[static_cast<size_t>(n - 1)], pb, end, nullptr);
  std::vector<float> pts(kMaxPolys * 3);
  int count = 0;
  m.query->findStraightPath(pa, end, polys.data(), n, pts.data(), nullptr, nullptr, &count, kMaxPolys);
  if (corners) {
    corners->clear();
    for (int i = 0; i < count; ++i) corners->push_back(FromArr(&pts[static_cast<size_t>(i) * 3]));
  }
  return count > 0;
}

void NavServer::SceneChanged(const std::string&) {
  // The old scene's agents have left; surviving agents rejoin the new scene's mesh.
  impl_->Free();
  impl_->used.clear();
  impl_->dirty = true;
}

void NavServer::FrameEnd() {
  Impl& m = *impl_;
  if (m.dirty) Build();  // a scene's mesh is built at the end of its first frame at the latest
  if (!m.crowd) return;
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return;
  const float dt = engine->time().deltaTime;
  const double now = engine->time().time;

  for (AgentSlot& s : m.slots) {
    if (s.crowd < 0) {
      if (!s.warned) m.Place(s);
      if (s.crowd < 0) continue;
    }
    NavAgent& a = *s.agent;
    Object& o = a.object();
    // Moved by hand: placed there, as if switched off and on.
    Vec3 p = o.position();
    Vec3 d = p - s.written;
    if (glm::dot(d, d) > 1e-6f) {
      m.Unplace(s);
      if (!m.Place(s)) continue;
    }
    if (AgentFields fields(a); !(fields == s.fields)) {
      s.fields = fields;
      dtCrowdAgentParams params = ParamsOf(a);
      if (!SameParams(params, s.applied)) {
        m.crowd->updateAgentParameters(s.crowd, &params);
        s.applied = params;
      }
    }
    if (a.isStopped && !s.stoppedApplied) {
      const float zero[3] = {0, 0, 0};
      m.crowd->requestMoveVelocity(s.crowd, zero);
      s.stoppedApplied = true;
    } else if (!a.isStopped && s.stoppedApplied) {
      s.stoppedApplied = false;
      if (s.hasDestination && !s.arrived) s.destinationDirty = true;
      else m.crowd->resetMoveTarget(s.crowd);
    }
    if (!a.isStopped && s.destinationDirty) m.Steer(s, now);
  }

  if (dt <= 0) return;
  m.crowd->update(dt, nullptr);

  for (AgentSlot& s : m.slots) {
    if (s.crowd < 0) continue;
    NavAgent& a = *s.agent;
    const dtCrowdAgent* ag = m.crowd->getAgent(s.crowd);
    if (s.hasDestination && !s.arrived && !a.isStopped && !s.destinationDirty &&
        ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
      bool endInSight = ag->ncorners == 0 || (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END);
      if (endInSight) {
        float left = 0;
        const float* prev = ag->npos;
        for (int i = 0; i < ag->ncorners; ++i) {
          left += dtVdist2D(prev, &ag->cornerVerts[i * 3]);
          prev = &ag->cornerVerts[i * 3];
        }
        if (left <= std::max(a.stoppingDistance, kArriveDistance)) {
          s.arrived = true;
          m.crowd->resetMoveTarget(s.crowd);
        }
      }
    }
    Object& o = a.object();
    o.SetPosition(FromArr(ag->npos));
    s.written = o.position();
    float vx = ag->vel[0], vz = ag->vel[2];
    if (a.updateRotation && vx * vx + vz * vz > 0.01f) {
      if (Quat r = o.rotation(); r != s.writtenRotation) {
        Vec3 f = r * Vec3{0, 0, 1};
        s.yaw = glm::degrees(std::atan2(f.x, f.z));
      }
      float target = glm::degrees(std::atan2(vx, vz));
      float delta = std::remainder(target - s.yaw, 360.0f);
      float turn = std::max(0.0f, a.angularSpeed) * dt;
      float step = std::clamp(delta, -turn, turn);
      s.yaw = std::remainder(s.yaw + step, 360.0f);
      Quat q;
      if (step == delta) {
        // Facing along the velocity (most frames of a chase): the half-angle rotation straight
        // from the direction, without the sine and cosine of the yaw.
        float c = vz / std::sqrt(vx * vx + vz * vz);
        q = Quat(std::sqrt(std::max(0.0f, (1 + c) * 0.5f)), 0,
                 std::copysign(std::sqrt(std::max(0.0f, (1 - c) * 0.5f)), vx), 0);
      } else {
        q = glm::angleAxis(glm::radians(s.yaw), Vec3(0, 1, 0));
      }
      o.SetRotation(q);
      s.writtenRotation = o.rotation();
    }
  }
}

// ---- Agents ----

void NavServer::Add(NavAgent& a) {
  Impl& m = *impl_;
  if (a.slot_ >= 0) return;
  a.slot_ = static_cast<int>(m.slots.size());
  a.server_ = this;
  m.slots.push_back(AgentSlot{});
  m.slots.back().agent = &a;
  EnsureMesh();
  m.Place(m.slots.back());
}

void NavServer::Remove(NavAgent& a) {
  Impl& m = *impl_;
  AgentSlot* s = m.SlotOf(a);
  if (!s) return;
  m.Unplace(*s);
  size_t i = static_cast<size_t>(a.slot_);
  if (i + 1 != m.slots.size()) {
    m.slots[i] = m.slots.back();
    m.slots[i].agent->slot_ = static_cast<int>(i);
  }
  m.slots.pop_back();
  a.slot_ = -1;
  a.server_ = nullptr;
}

bool NavServer::SetDestination(NavAgent& a, Vec3 target) {
  Impl& m = *impl_;
  AgentSlot* s = m.SlotOf(a);
  if (!s || s->crowd < 0) {
    Log::Warning(a.object().Path() + ": SetDestination on an agent that is not on a navigation mesh");
    return false;
  }
  if (target != m.lastTarget) {
    float pt[3];
    m.Nearest(&target.x, kTargetExtents, &m.lastTargetRef, pt);
    m.lastTarget = target;
    m.lastTargetPoint = FromArr(pt);
  }
  if (!m.lastTargetRef) return false;
  // A destination that moved by less than this is left where it is: the agent gets there anyway.
  constexpr float kSmallMove = 0.05f;
  if (s->hasDestination && !s->arrived && glm::distance(s->destPoint, m.lastTargetPoint) < kSmallMove) return true;
  s->destPoint = m.lastTargetPoint;
  s->destRef = m.lastTargetRef;
  s->hasDestination = true;
  s->arrived = false;
  s->destinationDirty = true;
  return true;
}

Vec3 NavServer::Destination(const NavAgent& a) const {
  const AgentSlot* s = impl_->SlotOf(a);
  return s && s->hasDestination ? s->destPoint : a.object().position();
}

float NavServer::RemainingDistance(const NavAgent& a) const {
  const Impl& m = *impl_;
  const AgentSlot* s = m.SlotOf(a);
  if (!s || !s->hasDestination) return 0;
  if (s->crowd < 0) return std::numeric_limits<float>::infinity();
  const dtCrowdAgent* ag = m.crowd->getAgent(s->crowd);
  if (s->arrived || s->destinationDirty || InFlight(ag->targetState) ||
      ag->targetState == DT_CROWDAGENT_TARGET_VELOCITY)
    return dtVdist(ag->npos, &s->destPoint.x);
  if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) return m.PathLength(*ag);
  return std::numeric_limits<float>::infinity();
}

bool NavServer::HasPath(const NavAgent& a) const {
  const AgentSlot* s = impl_->SlotOf(a);
  if (!s || s->crowd < 0 || !s->hasDestination || s->arrived) return false;
  return impl_->crowd->getAgent(s->crowd)->targetState == DT_CROWDAGENT_TARGET_VALID;
}

bool NavServer::PathPending(const NavAgent& a) const {
  const AgentSlot* s = impl_->SlotOf(a);
  if (!s || s->crowd < 0 || !s->hasDestination || s->arrived) return false;
  return s->destinationDirty || InFlight(impl_->crowd->getAgent(s->crowd)->targetState);
}

bool NavServer::OnMesh(const NavAgent& a) const {
  const AgentSlot* s = impl_->SlotOf(a);
  return s && s->crowd >= 0;
}

Vec3 NavServer::Velocity(const NavAgent& a) const {
  const AgentSlot* s = impl_->SlotOf(a);
  if (!s || s->crowd < 0) return Vec3(0);
  return FromArr(impl_->crowd->getAgent(s->crowd)->vel);
}

void NavServer::ResetPath(NavAgent& a) {
  AgentSlot* s = impl_->SlotOf(a);
  if (!s) return;
  s->hasDestination = false;
  s->destinationDirty = false;
  s->arrived = false;
  if (s->crowd >= 0) impl_->crowd->resetMoveTarget(s->crowd);
}

bool NavServer::Warp(NavAgent& a, Vec3 position) {
  Impl& m = *impl_;
  AgentSlot* s = m.SlotOf(a);
  if (!s || !m.crowd) return false;
  dtPolyRef ref;
  float pt[3];
  if (!m.Nearest(&position.x, kTargetExtents, &ref, pt)) return false;
  m.Unplace(*s);
  s->hasDestination = false;
  s->destinationDirty = false;
  s->arrived = false;
  a.object().SetPosition(FromArr(pt));
  return m.Place(*s);
}

}  // namespace platform
