// The world and its step: objects' transforms into the world, the step, and back out.
#include "platform/physics/physics_server.h"

#include <algorithm>
#include <cmath>

#include "platform/core/services.h"
#include "platform/physics/physics_impl.h"
#include "platform/physics/vehicle.h"

namespace platform {

namespace {
bool Moved(Vec3 p, Quat q, const Participant& s) {
  Vec3 d = glm::abs(p - s.lastPosition);
  float tol = 1e-5f * (1 + glm::length(p));
  return d.x > tol || d.y > tol || d.z > tol || std::fabs(glm::dot(q, s.lastRotation)) < 1 - 1e-7f;
}
}  // namespace

PhysicsServer::Impl::Impl() {
  for (auto& m : layerMasks) m = kEveryLayer;
  for (auto& m : appliedMasks) m = kEveryLayer;
  InstallPairRules(world, filter, *this);
  world.setGravity(btVector3(0, -9.81f, 0));
  // Static colliders and triggers refresh their bounds when Sync moves them; the world need not
  // redo every one of them each step.
  world.setForceUpdateAllAabbs(false);
  // Six solver passes, as is usual for game physics; Bullet's ten buy stacking we do not need.
  world.getSolverInfo().m_numIterations = 6;
}

PhysicsServer::Impl::~Impl() {
  // The world must let go of every object before they are freed; components may already be gone,
  // so nothing here touches them.
  for (auto& v : vehicles)
    if (v->vehicle) world.removeAction(v->vehicle.get());
  vehicles.clear();
  while (!live.empty()) RemoveFromWorld(*live.back());
}

// ---- Impl: stepping ----

void PhysicsServer::Impl::Teleport(Participant& p, Vec3 position, Quat rotation) {
  auto* body = static_cast<btRigidBody*>(p.co);
  btTransform t = ToBt(position, rotation);
  body->setWorldTransform(t);
  body->setInterpolationWorldTransform(t);
  p.motion->transform = t;
  if (p.inWorld) world.updateSingleAabb(body);
  body->activate(true);
  p.lastPosition = position;
  p.lastRotation = rotation;
}

void PhysicsServer::Impl::Sync(bool forStep) {
  if (masksChanged) ApplyLayerMatrix();
  if (!ignored.empty() || !unignored.empty()) ApplyIgnores();
  for (size_t i = 0; i < live.size(); ++i) {
    Participant* p = live[i];
    Object& o = *p->object;
    if (int layer = std::clamp(o.layer(), 0, kLayerCount - 1); layer != p->layer) SetLayer(*p, layer);
    // Untouched since the world last took it: nothing to do.
    const uint32_t version = o.transformVersion();
    if (p->versionKnown && version == p->seenVersion) continue;
    p->seenVersion = version;
    p->versionKnown = o.parent() == nullptr;
    Vec3 pos = o.position();
    Quat rot = o.rotation();
    if (p->kind != Participant::Body) {
      if (!Moved(pos, rot, *p)) continue;
      p->co->setWorldTransform(FromMat(p->collider->ShapeToWorld()));
      world.updateSingleAabb(p->co);
      p->lastPosition = pos;
      p->lastRotation = rot;
    } else if (!p->dynamic) {
      // The world derives a kinematic body's velocity from where its motion state says it is now,
      // and as it steps takes its transform from there and updates its bounds; a query between
      // steps needs both at once.
      btTransform t = ToBt(pos, rot);
      p->motion->transform = t;
      if (Moved(pos, rot, *p)) {
        if (!forStep) {
          p->co->setWorldTransform(t);
          world.updateSingleAabb(p->co);
        }
        p->lastPosition = pos;
        p->lastRotation = rot;
      }
    } else if (Moved(pos, rot, *p)) {
      Teleport(*p, pos, rot);
    }
  }
}

namespace {
// Steps at rest before a car parks: half a second, so a car that has just stopped settles first.
constexpr int kParkAfterSteps = 30;
}  // namespace

void PhysicsServer::Impl::MaybePark(VehicleRecord& v) {
  auto* body = static_cast<btRigidBody*>(v.chassis->co);
  const VehicleController& c = *v.controller;
  // Resting on its springs, the chassis still reports a step's worth of gravity as its speed:
  // at rest means it stays where it was.
  const btVector3 origin = body->getWorldTransform().getOrigin();
  const bool still = c.steeringInput() == 0 && c.throttleInput() == 0 &&
                     c.groundedWheels() == v.vehicle->getNumWheels() && (origin - v.lastOrigin).length2() < 1e-8f &&
                     body->getAngularVelocity().length2() < 1e-4f;
  v.lastOrigin = origin;
  v.restSteps = still ? v.restSteps + 1 : 0;
  if (v.restSteps < kParkAfterSteps) return;
  world.removeAction(v.vehicle.get());
  body->setLinearVelocity(btVector3(0, 0, 0));
  body->setAngularVelocity(btVector3(0, 0, 0));
  body->forceActivationState(ISLAND_SLEEPING);
  v.parked = true;
}

bool PhysicsServer::Impl::Unpark(VehicleRecord& v) {
  auto* body = static_cast<btRigidBody*>(v.chassis->co);
  const VehicleController& c = *v.controller;
  // Bullet wakes a sleeping body that something active touches, or that is pushed or moved.
  if (c.steeringInput() == 0 && c.throttleInput() == 0 && body->getActivationState() == ISLAND_SLEEPING) return false;
  body->forceActivationState(DISABLE_DEACTIVATION);
  world.addAction(v.vehicle.get());
  v.parked = false;
  v.restSteps = 0;
  return true;
}

// Bullet syncs each active dynamic body's motion state after the step: the object follows there.
void ObjectMotionState::setWorldTransform(const btTransform& t) {
  transform = t;
  Participant* p = owner;
  if (!p || !p->dynamic) return;
  Vec3 pos = FromBt(t.getOrigin());
  p->object->SetPosition(pos);
  p->lastPosition = pos;
  // A body held upright keeps the rotation it was given (unless spun by hand).
  if (!p->rotationFrozen || !static_cast<btRigidBody*>(p->co)->getAngularVelocity().isZero()) {
    Quat rot = glm::normalize(FromBt(t.getRotation()));
    p->object->SetRotation(rot);
    p->lastRotation = rot;
  }
  p->seenVersion = p->object->transformVersion();
}

// ---- The server ----

PhysicsServer::PhysicsServer() : impl_(std::make_unique<Impl>()) {}
PhysicsServer::~PhysicsServer() = default;

Vec3 PhysicsServer::gravity() const { return FromBt(impl_->world.getGravity()); }

void PhysicsServer::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) {
    Log::Warning("IgnoreLayerCollision: no layer " + std::to_string(a < 0 || a >= kLayerCount ? a : b));
    return;
  }
  if (ignore) {
    impl_->layerMasks[a] &= ~LayerBit(b);
    impl_->layerMasks[b] &= ~LayerBit(a);
  } else {
    impl_->layerMasks[a] |= LayerBit(b);
    impl_->layerMasks[b] |= LayerBit(a);
  }
  impl_->masksChanged = true;
}

bool PhysicsServer::GetIgnoreLayerCollision(int a, int b) const { return !LayersCollide(a, b); }

void PhysicsServer::IgnoreCollision(Object& a, Object& b, bool ignore) {
  Impl& m = *impl_;
  auto same = [&](const Impl::IgnoredPair& e) {
    return ((e.pa == &a && e.pb == &b) || (e.pa == &b && e.pb == &a)) && e.a.get() == e.pa && e.b.get() == e.pb;
  };
  auto it = std::find_if(m.ignored.begin(), m.ignored.end(), same);
  if (ignore) {
    if (it != m.ignored.end() || &a == &b) return;
    m.ignored.push_back({&a, &b, &a, &b});
    // A pair already in the cache is dropped at the next step; one that cannot be there yet (a
    // shot made this frame) costs no pass over the cache.
    if (m.InWorld(a) && m.InWorld(b)) m.dropIgnored = true;
  } else if (it != m.ignored.end()) {
    m.ignored.erase(it);
    m.unignored.emplace_back(&a);
    m.unignored.emplace_back(&b);
  }
}

bool PhysicsServer::GetIgnoreCollision(const Object& a, const Object& b) const { return impl_->Ignores(&a, &b); }

bool PhysicsServer::LayersCollide(int a, int b) const {
  if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return false;
  return impl_->layerMasks[a] & LayerBit(b);
}

const PhysicsStats& PhysicsServer::stats() const {
  impl_->DropForgottenPairs();
  impl_->stats.triggerPairs = static_cast<int>(impl_->triggerPairs.size());
  impl_->stats.contactPairs = static_cast<int>(impl_->contactPairs.size());
  impl_->stats.bodies = 0;
  for (auto& [rb, p] : impl_->bodies) impl_->stats.bodies += p->inWorld ? 1 : 0;
  impl_->stats.colliders = static_cast<int>(impl_->colliders.size());
  impl_->stats.parkedVehicles = 0;
  for (auto& v : impl_->vehicles) impl_->stats.parkedVehicles += v->vehicle && v->parked ? 1 : 0;
  impl_->stats.keptApart = impl_->broadphase.apartCount();
  return impl_->stats;
}

void PhysicsServer::PhysicsStep(const Clock& clock, float dt) {
  Impl& m = *impl_;
  m.Flush();
  m.Sync(true);
  for (auto& v : m.vehicles)
    if (v->vehicle && (!v->parked || m.Unpark(*v))) v->controller->BeforeStep(*v, dt);
  for (Participant* p : m.live)
    if (p->kind == Participant::Body && p->dynamic)
      p->stepVelocity = static_cast<btRigidBody*>(p->co)->getLinearVelocity();
  m.world.stepSimulation(dt, 0, dt);  // dynamic bodies write their objects as it ends
  for (auto& v : m.vehicles)
    if (v->vehicle && !v->parked) {
      v->controller->AfterStep(*v, dt);
      m.MaybePark(*v);
    }
  m.syncedFrame = clock.frameCount;
  m.CollectAndDeliver();
}

}  // namespace platform
