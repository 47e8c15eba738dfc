#pragma once
// The physics-step and crowd-update workloads, each built twice: on the engine's servers and
// directly on Bullet and DetourCrowd with no engine code. The benchmarks time both in one run; the
// physics tests check that each pair really is the same workload (same contact pairs and the same
// bodies' positions, the same distances to the target), so a ratio between them means something.
#include <btBulletDynamicsCommon.h>
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "platform/core/engine.h"
#include "platform/nav/nav.h"
#include "platform/nav/nav_build.h"
#include "platform/physics/physics.h"

namespace workload {

using platform::Vec3;

inline platform::EngineConfig Config() {
  platform::RegisterPhysicsTypes();
  platform::RegisterNavTypes();
  platform::EngineConfig c;
  c.contentRoot = std::filesystem::path(HOLDOUT_SOURCE_DIR) / "bench/content";
  c.dataFolder = std::filesystem::temp_directory_path() / "holdout-bench-data";
  return c;
}

inline platform::Object* StaticBox(platform::Engine& e, platform::Object* parent, Vec3 at, Vec3 size) {
  platform::Object* o = e.CreateObject("Box", parent);
  o->SetPosition(at);
  o->AddComponent<platform::BoxCollider>()->size = size;
  return o;
}

// ---- Physics: N bodies on a ground plane ----
// Half are kinematic capsules walking small circles (zombies on their agents), half dynamic boxes
// sliding on the ground, their velocities set every step as the player mover and the shots do.
// The motion repeats, so every step costs about the same.
constexpr float kPhysicsStep = 0.02f;

struct PhysicsLayout {
  int side;
  explicit PhysicsLayout(int n) : side(static_cast<int>(std::ceil(std::sqrt(n / 2.0)))) {}
  float groundSize() const { return static_cast<float>(side) * 3.0f + 20; }
  // Body i: walkers at even i, crates at odd i.
  Vec3 start(int i) const {
    float x = static_cast<float>(i / 2 % side) - static_cast<float>(side) / 2.0f;
    float z = static_cast<float>(i / 2 / side) - static_cast<float>(side) / 2.0f;
    return i % 2 ? Vec3{x * 3 + 1.5f, 0.5f, z * 3} : Vec3{x * 3, 1, z * 3};
  }
  static Vec3 walkerStep(float t, size_t k) {
    float a = 2 * t + static_cast<float>(k);
    return Vec3(std::cos(a), 0, std::sin(a)) * 0.02f;  // a 0.5 m circle
  }
  static Vec3 sliderVelocity(float t, size_t k, float vy) {
    float a = 2 * t + static_cast<float>(k);
    return {-std::sin(a) * 1.2f, vy, std::cos(a) * 1.2f};  // a 0.6 m circle
  }
};

class EnginePhysics {
 public:
  explicit EnginePhysics(int n) : layout_(n) {
    using namespace platform;
    StaticBox(engine_, nullptr, {0, -0.5f, 0}, {layout_.groundSize(), 1, layout_.groundSize()});
    for (int i = 0; i < n; ++i) {
      Object* o = engine_.CreateObject(i % 2 ? "Crate" : "Walker");
      o->SetLayer(i % 2 ? 0 : 10);
      o->SetPosition(layout_.start(i));
      if (i % 2) {
        o->AddComponent<BoxCollider>();
        auto* rb = o->AddComponent<Rigidbody>();
        rb->constraints.bits = kFreezeRotation;
        sliders_.push_back(rb);
      } else {
        o->AddComponent<CapsuleCollider>()->radius = 0.4f;
        o->AddComponent<Rigidbody>()->isKinematic = true;
        walkers_.push_back(o);
      }
    }
  }
  void Step() {
    t_ += kPhysicsStep;
    for (size_t i = 0; i < walkers_.size(); ++i) walkers_[i]->Translate(PhysicsLayout::walkerStep(t_, i));
    for (size_t i = 0; i < sliders_.size(); ++i)
      sliders_[i]->SetVelocity(PhysicsLayout::sliderVelocity(t_, i, sliders_[i]->velocity().y));
    physics_.PhysicsStep(engine_.time(), kPhysicsStep);
  }
  int contactPairs() const { return physics_.stats().contactPairs; }
  std::vector<Vec3> sliderPositions() const {
    std::vector<Vec3> out;
    for (auto* rb : sliders_) out.push_back(rb->object().position());
    return out;
  }

 private:
  platform::Engine engine_{Config()};
  platform::PhysicsServer& physics_ = engine_.ServerOf<platform::PhysicsServer>();
  PhysicsLayout layout_;
  std::vector<platform::Object*> walkers_;
  std::vector<platform::Rigidbody*> sliders_;
  float t_ = 0;
};

// The same on bare Bullet: the same shapes, masses, damping, solver passes and step; the game's
// share of the work is what any game on Bullet does: move the kinematic bodies' motion states,
// set velocities, step, read the moved bodies' transforms back and walk the manifolds for the
// touching pairs.
class RawPhysics {
 public:
  explicit RawPhysics(int n) : layout_(n) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    world_.setForceUpdateAllAabbs(false);
    world_.getSolverInfo().m_numIterations = 6;
    float g = layout_.groundSize() / 2;
    shapes_.push_back(std::make_unique<btBoxShape>(btVector3(g, 0.5f, g)));
    ground_.setCollisionShape(shapes_.back().get());
    ground_.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    ground_.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    world_.addCollisionObject(&ground_, btBroadphaseProxy::StaticFilter,
                              btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    btCollisionShape* box = new btBoxShape(btVector3(0.5f, 0.5f, 0.5f));
    btCollisionShape* capsule = new btCapsuleShape(0.4f, 1.2f);
    shapes_.emplace_back(box);
    shapes_.emplace_back(capsule);
    const float angularDamping = 1 - std::exp(-0.05f);
    for (int i = 0; i < n; ++i) {
      Vec3 p = layout_.start(i);
      auto& b = bodies_.emplace_back();
      b.motion = std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
      bool kinematic = i % 2 == 0;
      btVector3 inertia(0, 0, 0);
      if (!kinematic) box->calculateLocalInertia(1, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(kinematic ? 0 : 1, b.motion.get(), kinematic ? capsule : box, inertia);
      info.m_angularDamping = angularDamping;
      b.body = std::make_unique<btRigidBody>(info);
      if (kinematic) {
        b.body->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        b.body->setActivationState(DISABLE_DEACTIVATION);
        b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.body->setGravity(btVector3(0, 0, 0));
        walkers_.push_back({b.body.get(), p});
      } else {
        b.body->setAngularFactor(btVector3(0, 0, 0));
        sliders_.push_back(b.body.get());
      }
      b.body->setUserIndex(i);
      world_.addRigidBody(b.body.get());
    }
    sliderPositions_.resize(sliders_.size());
  }
  ~RawPhysics() {
    for (auto& b : bodies_) world_.removeRigidBody(b.body.get());
    world_.removeCollisionObject(&ground_);
  }
  void Step() {
    t_ += kPhysicsStep;
    for (size_t i = 0; i < walkers_.size(); ++i) {
      Walker& w = walkers_[i];
      w.position += PhysicsLayout::walkerStep(t_, i);
      w.body->getMotionState()->setWorldTransform(
          btTransform(btQuaternion::getIdentity(), btVector3(w.position.x, w.position.y, w.position.z)));
    }
    for (size_t i = 0; i < sliders_.size(); ++i) {
      btRigidBody* b = sliders_[i];
      Vec3 v = PhysicsLayout::sliderVelocity(t_, i, b->getLinearVelocity().y());
      b->setLinearVelocity(btVector3(v.x, v.y, v.z));
      b->activate(true);
    }
    world_.stepSimulation(kPhysicsStep, 0, kPhysicsStep);
    for (size_t i = 0; i < sliders_.size(); ++i) {
      if (!sliders_[i]->isActive()) continue;
      const btVector3& o = sliders_[i]->getWorldTransform().getOrigin();
      sliderPositions_[i] = {o.x(), o.y(), o.z()};
    }
    touching_ = 0;
    const int manifolds = dispatcher_.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
      const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
      for (int j = 0; j < m->getNumContacts(); ++j)
        if (m->getContactPoint(j).getDistance() <= 0.01f) {
          ++touching_;
          break;
        }
    }
  }
  int contactPairs() const { return touching_; }
  const std::vector<Vec3>& sliderPositions() const { return sliderPositions_; }

 private:
  struct Body {
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btRigidBody> body;
  };
  struct Walker {
    btRigidBody* body;
    Vec3 position;
  };
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  btCollisionObject ground_;
  std::vector<Body> bodies_;
  std::vector<Walker> walkers_;
  std::vector<btRigidBody*> sliders_;
  std::vector<Vec3> sliderPositions_;
  PhysicsLayout layout_;
  int touching_ = 0;
  float t_ = 0;
};

// ---- Crowd: N agents chasing a target that circles a town's square ----
// A 150 x 150 town: ground and a grid of buildings with streets between them. Each agent is told
// the target's position every frame, as zombies are; one update is one navigation frame (1/60 s).
constexpr float kCrowdStep = 1 / 60.0f;
constexpr float kCrowdCellSize = 0.3f;
constexpr int kCrowdCapacity = 2048;

struct TownBox {
  Vec3 at, size;
};
inline std::vector<TownBox> TownBoxes() {
  std::vector<TownBox> out{{{0, -0.5f, 0}, {150, 1, 150}}};
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> size(6, 12);
  for (int gx = -3; gx <= 3; ++gx)
    for (int gz = -3; gz <= 3; ++gz) {
      if (gx == 0 && gz == 0) continue;  // the square in the middle
      float sx = size(rng), sz = size(rng);
      out.push_back({{gx * 20.0f, 3, gz * 20.0f}, {sx, 6, sz}});
    }
  return out;
}
inline Vec3 CrowdTarget(float t) { return {std::cos(t * 0.5f) * 6, 0, std::sin(t * 0.5f) * 6}; }
// The crowd starts at most eight new path searches a frame; measure once every agent is chasing.
inline int CrowdWarmUp(int n) { return 120 + n / 4; }

inline platform::Object* Town(platform::Engine& engine) {
  platform::Object* level = engine.CreateObject("Town");
  auto* surface = level->AddComponent<platform::NavMeshSurface>();
  surface->cellSize = kCrowdCellSize;
  surface->maxAgents = kCrowdCapacity;
  surface->keepAgentsApart = false;  // the bare library's crowd has no such pass
  for (const TownBox& b : TownBoxes()) StaticBox(engine, level, b.at, b.size);
  return level;
}

class EngineCrowd {
 public:
  explicit EngineCrowd(int n) {
    using namespace platform;
    Town(engine_);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> where(-70, 70);
    for (int i = 0; i < n; ++i) {
      Object* o = engine_.CreateObject("Zombie");
      Vec3 p;
      do p = {where(rng), 0, where(rng)};
      while (!nav_.SamplePosition(p, 0.5f, nullptr));
      o->SetPosition(p);
      agents_.push_back(o->AddComponent<NavAgent>());
    }
    engine_.time().deltaTime = kCrowdStep;
  }
  void Update() {
    t_ += kCrowdStep;
    Vec3 target = CrowdTarget(t_);
    for (platform::NavAgent* a : agents_) a->SetDestination(target);
    nav_.FrameEnd(engine_.time());
  }
  int agents() const { return nav_.stats().agents; }
  float meanDistanceToTarget() const {
    double sum = 0;
    for (auto* a : agents_) sum += glm::distance(a->object().position(), CrowdTarget(t_));
    return static_cast<float>(sum / static_cast<double>(agents_.size()));
  }

 private:
  platform::Engine engine_{Config()};
  platform::NavServer& nav_ = engine_.ServerOf<platform::NavServer>();
  std::vector<platform::NavAgent*> agents_;
  float t_ = 0;
};

// The same on bare DetourCrowd: the same mesh build, neighbour grid, avoidance presets, agent
// settings and targets, and the per-frame Detour calls a chasing horde needs (the corridor's end
// moved while the target stays in reach, a new path request otherwise, at most four a second);
// positions and headings are read back into plain arrays.
class RawCrowd {
 public:
  // `avoidanceRange`: agents farther than this from the target steer by separation only (a
  // measure of what that would save; the engine's agents always avoid).
  explicit RawCrowd(int n, float avoidanceRange = std::numeric_limits<float>::infinity())
      : avoidanceRange_(avoidanceRange) {
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    for (const TownBox& b : TownBoxes()) AppendBox(b, vertices, indices);
    platform::NavBuildSettings settings;
    settings.cellSize = kCrowdCellSize;
    platform::NavBuildResult built = platform::BuildNavMesh(settings, vertices, indices);
    mesh_ = built.mesh;
    query_ = dtAllocNavMeshQuery();
    query_->init(mesh_, 4096);
    crowd_ = dtAllocCrowd();
    crowd_->init(kCrowdCapacity, std::max(0.1f, settings.agentRadius) * 2, mesh_);
    dtObstacleAvoidanceParams base = *crowd_->getObstacleAvoidanceParams(0);
    const unsigned char levels[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int i = 0; i < 4; ++i) {
      dtObstacleAvoidanceParams p = base;
      p.velBias = 0.5f;
      p.adaptiveDivs = levels[i][0];
      p.adaptiveRings = levels[i][1];
      p.adaptiveDepth = levels[i][2];
      crowd_->setObstacleAvoidanceParams(i, &p);
    }
    dtCrowdAgentParams params{};
    params.radius = 0.5f;
    params.height = 2;
    params.maxAcceleration = 8;
    params.maxSpeed = 3.5f;
    params.collisionQueryRange = params.radius * 4;
    params.pathOptimizationRange = params.radius * 30;
    params.separationWeight = 2;
    params.updateFlags =
        DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION | DT_CROWD_OBSTACLE_AVOIDANCE;
    params.obstacleAvoidanceType = 0;
    params_ = params;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> where(-70, 70);
    const float sampleExt[3] = {0.5f, 1, 0.5f}, placeExt[3] = {10, 20, 10};
    for (int i = 0; i < n; ++i) {
      Vec3 p;
      dtPolyRef ref = 0;
      float pt[3];
      do {
        p = {where(rng), 0, where(rng)};
        query_->findNearestPoly(&p.x, sampleExt, crowd_->getFilter(0), &ref, pt);
      } while (!ref || std::hypot(pt[0] - p.x, pt[2] - p.z) > 0.5f);
      query_->findNearestPoly(&p.x, placeExt, crowd_->getFilter(0), &ref, pt);
      Agent a;
      a.index = crowd_->addAgent(pt, &params);
      a.position = {pt[0], pt[1], pt[2]};
      agents_.push_back(a);
    }
  }
  ~RawCrowd() {
    dtFreeCrowd(crowd_);
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
  }
  RawCrowd(const RawCrowd&) = delete;
  RawCrowd& operator=(const RawCrowd&) = delete;

  void Update() {
    t_ += kCrowdStep;
    Vec3 target = CrowdTarget(t_);
    const float targetExt[3] = {4, 8, 4};
    dtPolyRef targetRef = 0;
    float targetPt[3];
    query_->findNearestPoly(&target.x, targetExt, crowd_->getFilter(0), &targetRef, targetPt);
    if (!targetRef) return;
    Vec3 dest{targetPt[0], targetPt[1], targetPt[2]};
    for (Agent& a : agents_) {
      if (a.hasDestination && !a.arrived && glm::distance(a.dest, dest) < 0.05f) continue;
      a.dest = dest;
      a.destRef = targetRef;
      a.hasDestination = true;
      a.arrived = false;
      a.dirty = true;
    }
    for (Agent& a : agents_)
      if (a.dirty) Steer(a);
    crowd_->update(kCrowdStep, nullptr);
    for (Agent& a : agents_) {
      const dtCrowdAgent* ag = crowd_->getAgent(a.index);
      if (a.hasDestination && !a.arrived && !a.dirty && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
          (ag->ncorners == 0 || (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END))) {
        float left = 0;
        const float* prev = ag->npos;
        for (int i = 0; i < ag->ncorners; ++i) {
          left += dtVdist2D(prev, &ag->cornerVerts[i * 3]);
          prev = &ag->cornerVerts[i * 3];
        }
        if (left <= 0.05f) {
          a.arrived = true;
          crowd_->resetMoveTarget(a.index);
        }
      }
      a.position = {ag->npos[0], ag->npos[1], ag->npos[2]};
      if (bool near = glm::distance(a.position, target) <= avoidanceRange_; near != a.avoiding) {
        a.avoiding = near;
        dtCrowdAgentParams p = params_;
        if (!near) p.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
        crowd_->updateAgentParameters(a.index, &p);
      }
      float vx = ag->vel[0], vz = ag->vel[2];
      if (vx * vx + vz * vz > 0.01f) {
        float want = glm::degrees(std::atan2(vx, vz));
        float turn = 120 * kCrowdStep;
        a.yaw = std::remainder(a.yaw + std::clamp(std::remainder(want - a.yaw, 360.0f), -turn, turn), 360.0f);
      }
    }
  }
  int agents() const { return static_cast<int>(agents_.size()); }
  float meanDistanceToTarget() const {
    double sum = 0;
    for (const Agent& a : agents_) sum += glm::distance(a.position, CrowdTarget(t_));
    return static_cast<float>(sum / static_cast<double>(agents_.size()));
  }
  dtCrowd& crowd() { return *crowd_; }

 private:
  struct Agent {
    int index = -1;
    bool hasDestination = false, arrived = false, dirty = false, avoiding = true;
    Vec3 dest{0};
    dtPolyRef destRef = 0;
    double requestedAt = -1e9;
    Vec3 position{0};
    float yaw = 0;
  };

  static void AppendBox(const TownBox& b, std::vector<Vec3>& v, std::vector<int>& idx) {
    Vec3 h = b.size * 0.5f;
    const int base = static_cast<int>(v.size());
    for (int i = 0; i < 8; ++i) v.push_back(b.at + Vec3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
    static const int kFaces[12][3] = {{2, 6, 7}, {2, 7, 3}, {0, 1, 5}, {0, 5, 4}, {0, 2, 3}, {0, 3, 1},
                                      {4, 5, 7}, {4, 7, 6}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    for (auto& f : kFaces) idx.insert(idx.end(), {base + f[0], base + f[1], base + f[2]});
  }

  void Steer(Agent& a) {
    dtCrowdAgent* ag = crowd_->getEditableAgent(a.index);
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->corridor.getPathCount() > 0) {
      ag->corridor.moveTargetPosition(&a.dest.x, query_, crowd_->getFilter(0));
      const float* t = ag->corridor.getTarget();
      if (std::hypot(t[0] - a.dest.x, t[2] - a.dest.z) < 0.1f && std::fabs(t[1] - a.dest.y) < 1) {
        dtVcopy(ag->targetPos, t);
        ag->targetRef = ag->corridor.getLastPoly();
        a.dirty = false;
        return;
      }
    }
    bool waiting = ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
                   ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                   ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH ||
                   ag->targetState == DT_CROWDAGENT_TARGET_FAILED;
    if (waiting && now_ - a.requestedAt < 0.25) return;
    crowd_->requestMoveTarget(a.index, a.destRef, &a.dest.x);
    a.requestedAt = now_;
    a.dirty = false;
  }

  float avoidanceRange_;
  dtCrowdAgentParams params_{};
  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  dtCrowd* crowd_ = nullptr;
  std::vector<Agent> agents_;
  float t_ = 0;
  // The workload steps the crowd without whole frames, so game time stands still in both (and a
  // waiting agent asks again only once its request is answered).
  double now_ = 0;
};

}  // namespace workload
