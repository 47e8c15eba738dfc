#include "platform/nav/nav_server.h"

// One server for every target: agents, their destinations, arrival and heading live here; the
// library's mesh and crowd sit behind NavCrowd (nav_crowd.h), whose backend differs per target.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_set>

#include "platform/core/services.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_build.h"
#include "platform/nav/nav_crowd.h"
#include "platform/nav/nav_surface.h"
#include "platform/nav/push_apart.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace platform {

namespace {

constexpr float kArriveDistance = 0.05f;
// A destination that cannot be reached along the current path waits this long (game time)
// between full path requests, so agents that chase a moving target do not flood the path queue.
constexpr double kReplanInterval = 0.25;
const float kPlaceExtents[3] = {10, 20, 10};
const float kTargetExtents[3] = {4, 8, 4};

Vec3 FromArr(const float* p) { return {p[0], p[1], p[2]}; }
// As the library measures them.
float Dist(Vec3 a, Vec3 b) {
  float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
float Dist2D(Vec3 a, Vec3 b) {
  float dx = b.x - a.x, dz = b.z - a.z;
  return std::sqrt(dx * dx + dz * dz);
}

bool InFlight(int state) {
  return state == kNavTargetRequesting || state == kNavTargetWaitingForQueue || state == kNavTargetWaitingForPath;
}

NavCrowdParams ParamsOf(const NavAgent& a) {
  NavCrowdParams p{};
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
  p.updateFlags = kNavAnticipateTurns | kNavOptimizeTopo | kNavSeparation | (q > 0 ? kNavObstacleAvoidance : 0);
  p.obstacleAvoidanceType = q > 0 ? q - 1 : 0;
  p.queryFilterType = 0;
  return p;
}

bool SameParams(const NavCrowdParams& a, const NavCrowdParams& b) {
  return a.radius == b.radius && a.height == b.height && a.maxAcceleration == b.maxAcceleration &&
         a.maxSpeed == b.maxSpeed && a.updateFlags == b.updateFlags &&
         a.obstacleAvoidanceType == b.obstacleAvoidanceType;
}

}  // namespace

// The agent's fields that its crowd parameters are made from, as last applied: comparing them is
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
  NavCrowdParams applied{};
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
  NavPolyRef destRef = 0;
  double requestedAt = -1e9;
  // Stepped every `every` frames, on the frames whose count modulo `every` is `phase`. The phase
  // is held at a rate (`held`) from when the agent is asked for it, the least held phase of that
  // rate, so that the agents of one rate are spread evenly over the frames.
  int every = 1;
  int held = 0;
  int phase = 0;
  // Where the push-apart pass last looked at the agent, and whether it pushed it.
  Vec3 apartAt{1e30f};
  bool pushed = false;
  // Whether the library is finding the agent a path: it keeps a found path only a step or two for
  // the agent to take, so an agent waiting for one is stepped every frame.
  bool pathInFlight = false;
  int stepNow = 0;  // the rate of this frame's step; 0 when the agent is not stepped this frame
};

struct NavServer::Impl {
  NavCrowd crowd;
  int capacity = 0;
  float maxRadius = 0.5f;
  bool dirty = true;
  bool warnedMissing = false;
  std::vector<const NavMeshSurface*> used;  // the surfaces of the current mesh
  NavStats stats;
  std::vector<AgentSlot> slots;
  // The last destination looked up: a horde is sent to the same point many times a frame.
  Vec3 lastTarget{1e30f};
  NavPolyRef lastTargetRef = 0;
  Vec3 lastTargetPoint{0};
  // The crowd's step, read back in one batch: the crowd indices and what was read.
  std::vector<int> batchIdx;
  std::vector<AgentSlot*> batchSlot;
  std::vector<NavCrowdState> batch;
  // The frames the crowd has stepped, the time of the last kMaxStepEvery of them (by the count
  // modulo kMaxStepEvery), and how many agents hold each phase of each rate.
  int64_t stepFrame = 0;
  float recentDt[NavAgent::kMaxStepEvery]{};
  int phaseLoad[NavAgent::kMaxStepEvery + 1][NavAgent::kMaxStepEvery]{};

  void Hold(AgentSlot& s, int rate) {
    int* load = phaseLoad[rate];
    s.held = rate;
    s.phase = static_cast<int>(std::min_element(load, load + rate) - load);
    ++load[s.phase];
  }
  void Release(AgentSlot& s) {
    if (s.held > 0) --phaseLoad[s.held][s.phase];
    s.held = 0;
    s.every = 1;
  }
  // The push-apart pass after each step (NavMeshSurface::keepAgentsApart), its input and output
  // kept from frame to frame.
  bool keepApart = true;
  std::vector<ApartAgent> apartAgents;
  ApartGrid apartGrid;
  std::vector<Vec2> push;

  // Everything that was on the old mesh is off it.
  void Forget() {
    for (auto& s : slots) {
      s.crowd = -1;
      Release(s);
    }
    stats.polygons = 0;
    lastTarget = Vec3(1e30f);
    lastTargetRef = 0;
  }
  void Free() {
    Forget();
    crowd.Free();
  }

  void MakeCrowd(int cap) {
    crowd.MakeCrowd(cap, maxRadius);
    capacity = cap;
  }

  bool Nearest(const float* p, const float* ext, NavPolyRef* ref, float* out) const {
    *ref = crowd.Nearest(p, ext, out);
    return *ref != 0;
  }

  bool Place(AgentSlot& s) {
    if (!crowd.hasCrowd() || s.crowd >= 0) return s.crowd >= 0;
    Object& o = s.agent->object();
    Vec3 pos = o.position();
    NavPolyRef ref;
    float pt[3];
    if (!Nearest(&pos.x, kPlaceExtents, &ref, pt)) {
      if (!s.warned) Log::Warning(o.Path() + ": no navigation mesh near the agent");
      s.warned = true;
      return false;
    }
    s.applied = ParamsOf(*s.agent);
    s.fields = AgentFields(*s.agent);
    int idx = crowd.Add(pt, s.applied);
    if (idx < 0) {
      Grow();
      idx = crowd.Add(pt, s.applied);
      if (idx < 0) return false;
    }
    s.crowd = idx;
    s.warned = false;
    s.stoppedApplied = false;
    s.apartAt = Vec3(1e30f);
    o.SetPosition(FromArr(pt));
    s.written = o.position();
    if (s.hasDestination && !s.arrived) s.destinationDirty = true;
    return true;
  }

  void Unplace(AgentSlot& s) {
    if (s.crowd >= 0 && crowd.hasCrowd()) crowd.Remove(s.crowd);
    s.crowd = -1;
    Release(s);
  }

  // A full crowd is remade twice as large; every agent keeps its place, speed and destination.
  void Grow() {
    struct Kept {
      size_t slot;
      Vec3 pos, vel;
    };
    std::vector<Kept> kept;
    for (size_t i = 0; i < slots.size(); ++i)
      if (slots[i].crowd >= 0) kept.push_back({i, crowd.Position(slots[i].crowd), crowd.Velocity(slots[i].crowd)});
    MakeCrowd(capacity * 2);
    for (const Kept& k : kept) {
      AgentSlot& s = slots[k.slot];
      s.crowd = crowd.Add(&k.pos.x, s.applied);
      if (s.crowd < 0) continue;
      crowd.SetVelocity(s.crowd, k.vel);
      if (s.hasDestination && !s.arrived) s.destinationDirty = true;
      s.stoppedApplied = false;
    }
    Log::Info("navigation crowd grown to " + std::to_string(capacity) + " agents");
  }

  // Every two agents that overlap after the step are pushed apart (push_apart.h); the next step
  // takes them there along the mesh.
  void KeepApart() {
    apartAgents.resize(slots.size());
    for (size_t i = 0; i < slots.size(); ++i) {
      AgentSlot& s = slots[i];
      // An agent the crowd did not step this frame stands aside here too: pushed alone, the one
      // it overlaps would be pushed back every frame while it was not, and a stream of far
      // zombies would walk slower than it should.
      const bool present = s.crowd >= 0 && s.stepNow > 0;
      // One that was pushed is looked at again until it is clear of the others, moving or not.
      const bool moved = present && (MovedSinceLooked(s.written, s.applied.radius, s.apartAt) || s.pushed);
      apartAgents[i] = ApartAgent{s.written, s.applied.radius, s.applied.height, present, moved};
    }
    PushApart(apartAgents, push, apartGrid);
    stats.apartCompared = 0;
    for (const ApartAgent& a : apartAgents) stats.apartCompared += a.moved ? 1 : 0;
    for (size_t i = 0; i < slots.size(); ++i) {
      const Vec2 v = push[i];
      AgentSlot& s = slots[i];
      if (!apartAgents[i].present) continue;
      s.pushed = v.x != 0 || v.y != 0;
      if (s.pushed) crowd.Nudge(s.crowd, v.x, v.y);
    }
  }

  // Which agents the crowd steps this frame, and with what time. An agent changes its rate only on
  // a frame that steps it under both rates, so that each step carries exactly the frames since
  // the last one: to a slower rate on its phase of that rate (stepped at the old one), back to
  // every frame at its turn of the slower one.
  void StepCrowd(float dt);
  void Apply(AgentSlot& s, const NavCrowdState& ag, float dt);

  void Steer(AgentSlot& s, double now) {
    // A destination still within the current path's reach only moves the path's end.
    if (crowd.MoveTargetAlongPath(s.crowd, s.destPoint)) {
      s.destinationDirty = false;
      return;
    }
    int state = crowd.TargetState(s.crowd);
    bool waiting = InFlight(state) || state == kNavTargetFailed;
    if (waiting && now - s.requestedAt < kReplanInterval) return;
    crowd.RequestTarget(s.crowd, s.destRef, s.destPoint);
    s.pathInFlight = true;
    s.requestedAt = now;
    s.destinationDirty = false;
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

bool NavServer::hasMesh() const { return impl_->crowd.hasMesh(); }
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
  return impl_->crowd.hasMesh();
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
  if (std::string why; !m.crowd.Available(&why)) {
    if (!m.warnedMissing) Log::Warning("navigation mesh not built (" + engine->activeSceneName() + "): " + why);
    m.warnedMissing = true;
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
  NavMeshInfo built;
  bool ok = m.crowd.Build(settings, vertices, indices, &built);
  float ms = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
  m.stats.buildMilliseconds = ms;
  m.stats.builds++;
  if (!ok) {
    Log::Warning("navigation mesh not built (" + engine->activeSceneName() + "): " + built.error);
    m.Free();
    return false;
  }
  m.Forget();
  // The crowd's neighbour grid has cells of three times this; coarser cells mean fewer cells to
  // visit per neighbour query in a packed horde.
  m.maxRadius = std::max(0.1f, settings.agentRadius) * 2;
  m.MakeCrowd(std::max(64, surfaces.front()->maxAgents));
  m.keepApart = surfaces.front()->keepAgentsApart;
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
  NavPolyRef ref;
  float pt[3];
  if (!impl_->Nearest(&position.x, ext, &ref, pt)) return false;
  if (std::hypot(pt[0] - position.x, pt[2] - position.z) > maxDistance) return false;
  if (nearest) *nearest = FromArr(pt);
  return true;
}

bool NavServer::FindPath(Vec3 from, Vec3 to, std::vector<Vec3>* corners) {
  if (!EnsureMesh()) return false;
  Impl& m = *impl_;
  NavPolyRef a, b;
  float pa[3], pb[3];
  if (!m.Nearest(&from.x, kTargetExtents, &a, pa) || !m.Nearest(&to.x, kTargetExtents, &b, pb)) return false;
  constexpr int kMaxCorners = 512;
  std::vector<Vec3> pts(kMaxCorners);
  int count = m.crowd.FindPath(a, b, pa, pb, pts.data(), kMaxCorners);
  if (count < 0) return false;
  if (corners) corners->assign(pts.begin(), pts.begin() + count);
  return count > 0;
}

bool NavServer::Reachable(Vec3 from, Vec3 to) {
  if (!EnsureMesh()) return false;
  Impl& m = *impl_;
  NavPolyRef a, b;
  float pa[3], pb[3];
  if (!m.Nearest(&from.x, kTargetExtents, &a, pa) || !m.Nearest(&to.x, kTargetExtents, &b, pb)) return false;
  if (a == b) return true;
  // A path that cannot get there ends at the point nearest to it on the last polygon it reaches,
  // which lies off the goal by at least the gap between the two parts of the mesh.
  constexpr int kMaxCorners = 512;
  constexpr float kThere = 0.01f;
  std::vector<Vec3> pts(kMaxCorners);
  int count = m.crowd.FindPath(a, b, pa, pb, pts.data(), kMaxCorners);
  return count > 0 && Dist(pts[static_cast<size_t>(count - 1)], FromArr(pb)) <= kThere;
}

void NavServer::SceneChanged(const std::string&) {
  // The old scene's agents have left; surviving agents rejoin the new scene's mesh.
  impl_->Free();
  impl_->used.clear();
  impl_->dirty = true;
}

void NavServer::FrameEnd(const Clock& clock) {
  Impl& m = *impl_;
  if (m.dirty) Build();  // a scene's mesh is built at the end of its first frame at the latest
  if (!m.crowd.hasCrowd()) return;
  const float dt = clock.deltaTime;
  const double now = clock.time;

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
      NavCrowdParams params = ParamsOf(a);
      if (!SameParams(params, s.applied)) {
        m.crowd.UpdateParams(s.crowd, params);
        s.applied = params;
      }
    }
    if (a.isStopped && !s.stoppedApplied) {
      m.crowd.Stop(s.crowd);
      s.stoppedApplied = true;
    } else if (!a.isStopped && s.stoppedApplied) {
      s.stoppedApplied = false;
      if (s.hasDestination && !s.arrived) s.destinationDirty = true;
      else m.crowd.ResetTarget(s.crowd);
    }
    if (!a.isStopped && s.destinationDirty) m.Steer(s, now);
  }

  if (dt <= 0) return;
  m.StepCrowd(dt);
  if (m.keepApart) m.KeepApart();
}

void NavServer::Impl::Apply(AgentSlot& s, const NavCrowdState& ag, float dt) {
  NavAgent& a = *s.agent;
  s.pathInFlight = InFlight(ag.targetState);
  if (s.pathInFlight && s.every > 1) Release(s);
  if (s.hasDestination && !s.arrived && !a.isStopped && !s.destinationDirty && ag.targetState == kNavTargetValid) {
    bool endInSight = ag.ncorners == 0 || (ag.lastCornerFlags & kNavStraightPathEnd);
    if (endInSight) {
      float left = 0;
      Vec3 prev = ag.pos;
      for (int i = 0; i < ag.ncorners; ++i) {
        left += Dist2D(prev, ag.corners[i]);
        prev = ag.corners[i];
      }
      if (left <= std::max(a.stoppingDistance, kArriveDistance)) {
        s.arrived = true;
        crowd.ResetTarget(s.crowd);
      }
    }
  }
  Object& o = a.object();
  o.SetPosition(ag.pos);
  s.written = o.position();
  float vx = ag.vel.x, vz = ag.vel.z;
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

void NavServer::Impl::StepCrowd(float dt) {
  constexpr int kRates = NavAgent::kMaxStepEvery;
  ++stepFrame;
  recentDt[stepFrame % kRates] = dt;
  const bool part = crowd.StepsPart();
  bool rates[kRates + 1]{};
  stats.stepped = 0;
  for (AgentSlot& s : slots) {
    s.stepNow = 0;
    if (s.crowd < 0) continue;
    const int want = part && !s.pathInFlight ? std::clamp(s.agent->stepEvery, 1, kRates) : 1;
    if (s.every > 1) {
      if (stepFrame % s.every != s.phase) continue;
      s.stepNow = s.every;
      if (want != s.every) Release(s);
    } else {
      s.stepNow = 1;
      if (want != s.held) {
        Release(s);
        if (want > 1) Hold(s, want);
      }
      if (s.held > 1 && stepFrame % s.held == s.phase) s.every = s.held;
    }
    rates[s.stepNow] = true;
  }
  // Every frame's agents first, then those of each slower rate whose turn it is, each with the
  // time since its last step.
  for (int rate = 1; rate <= kRates; ++rate) {
    if (!rates[rate]) continue;
    float step = 0;
    for (int i = 0; i < rate; ++i) step += recentDt[(stepFrame - i) % kRates];
    batchIdx.clear();
    batchSlot.clear();
    for (AgentSlot& s : slots)
      if (s.stepNow == rate) {
        batchIdx.push_back(s.crowd);
        batchSlot.push_back(&s);
      }
    batch.resize(batchIdx.size());
    crowd.Update(step, batchIdx.data(), static_cast<int>(batchIdx.size()), batch.data());
    stats.stepped += static_cast<int>(batchIdx.size());
    for (size_t k = 0; k < batchSlot.size(); ++k) Apply(*batchSlot[k], batch[k], step);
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
  int state = m.crowd.TargetState(s->crowd);
  if (s->arrived || s->destinationDirty || InFlight(state) || state == kNavTargetVelocity)
    return Dist(m.crowd.Position(s->crowd), s->destPoint);
  if (state == kNavTargetValid) return m.crowd.PathLength(s->crowd, s->destPoint);
  return std::numeric_limits<float>::infinity();
}

bool NavServer::HasPath(const NavAgent& a) const {
  const AgentSlot* s = impl_->SlotOf(a);
  if (!s || s->crowd < 0 || !s->hasDestination || s->arrived) return false;
  return impl_->crowd.TargetState(s->crowd) == kNavTargetValid;
}

bool NavServer::PathPending(const NavAgent& a) const {
  const AgentSlot* s = impl_->SlotOf(a);
  if (!s || s->crowd < 0 || !s->hasDestination || s->arrived) return false;
  return s->destinationDirty || InFlight(impl_->crowd.TargetState(s->crowd));
}

bool NavServer::OnMesh(const NavAgent& a) const {
  const AgentSlot* s = impl_->SlotOf(a);
  return s && s->crowd >= 0;
}

Vec3 NavServer::Velocity(const NavAgent& a) const {
  const AgentSlot* s = impl_->SlotOf(a);
  if (!s || s->crowd < 0) return Vec3(0);
  return impl_->crowd.Velocity(s->crowd);
}

void NavServer::ResetPath(NavAgent& a) {
  AgentSlot* s = impl_->SlotOf(a);
  if (!s) return;
  s->hasDestination = false;
  s->destinationDirty = false;
  s->arrived = false;
  if (s->crowd >= 0) impl_->crowd.ResetTarget(s->crowd);
}

bool NavServer::Warp(NavAgent& a, Vec3 position) {
  Impl& m = *impl_;
  AgentSlot* s = m.SlotOf(a);
  if (!s || !m.crowd.hasCrowd()) return false;
  NavPolyRef ref;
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
