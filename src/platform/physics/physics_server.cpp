#include "platform/physics/physics_server.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "platform/core/services.h"
#include "platform/physics/physics_impl.h"
#include "platform/physics/vehicle.h"

namespace platform {

namespace {

// Contacts closer than this count as touching; Bullet keeps points a little apart as well.
constexpr float kContactSlop = 0.01f;
constexpr float kMaxRayLength = 1e4f;

uint64_t PairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}

Rigidbody* MovesWith(const Participant& p) { return p.kind == Participant::Static ? nullptr : p.rigidbody; }

// Which pairs the broadphase keeps: the rules in physics_server.h, except the layer matrix, which
// is checked every step in the near callback so that a switch takes effect at once.
bool MayMeet(const Participant& a, const Participant& b) {
  Rigidbody* ra = MovesWith(a);
  Rigidbody* rb = MovesWith(b);
  if (ra && ra == rb) return false;
  if (a.kind == Participant::Trigger || b.kind == Participant::Trigger) return ra || rb;
  return a.dynamic || b.dynamic;
}

struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* a = ParticipantOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    auto* b = ParticipantOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return true;
    return MayMeet(*a, *b);
  }
};

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  auto* a = ParticipantOf(static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject));
  auto* b = ParticipantOf(static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject));
  if (a && b && !(a->layerMasks[a->layer] & LayerBit(b->layer))) {
    // Old contact points would still push; the pair must read as apart.
    if (pair.m_algorithm) {
      btManifoldArray manifolds;
      pair.m_algorithm->getAllContactManifolds(manifolds);
      for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
    }
    return;
  }
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

bool Accepts(const btCollisionObject* co, uint32_t mask, bool triggers, const btCollisionObject* exclude) {
  const Participant* p = ParticipantOf(co);
  if (!p || co == exclude) return false;
  if (!(mask & LayerBit(p->layer))) return false;
  return triggers || p->kind != Participant::Trigger;
}

// A ray through the broadphase with exact tests for boxes and spheres (most of what a ray meets)
// and Bullet's general convex cast for every other shape. A ray that starts inside a shape does
// not hit it.
struct RayProbe : btBroadphaseRayCallback {
  struct Hit {
    const btCollisionObject* object;
    int part;
    float fraction;
    btVector3 normal;
  };
  btVector3 from, to, dir;
  float length;
  uint32_t mask;
  bool triggers;
  bool all;
  const btCollisionObject* exclude;
  Hit best{nullptr, -1, 2, btVector3(0, 1, 0)};
  std::vector<Hit> hits;

  RayProbe(const btVector3& f, const btVector3& t, uint32_t m, bool trig, bool everyHit, const btCollisionObject* ex)
      : from(f), to(t), mask(m), triggers(trig), all(everyHit), exclude(ex) {
    btVector3 d = to - from;
    length = d.length();
    dir = length > 0 ? d / length : btVector3(0, 0, 1);
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = length;
  }

  void Cast(btDiscreteDynamicsWorld& world) {
    world.getBroadphase()->rayTest(from, to, *this, btVector3(0, 0, 0), btVector3(0, 0, 0));
  }
  bool hit() const { return best.object != nullptr; }

  bool process(const btBroadphaseProxy* proxy) override {
    auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!Accepts(co, mask, triggers, exclude)) return true;
    const btCollisionShape* shape = co->getCollisionShape();
    if (shape->isCompound()) {
      auto* compound = static_cast<const btCompoundShape*>(shape);
      for (int i = 0; i < compound->getNumChildShapes(); ++i)
        Test(co, compound->getChildShape(i), co->getWorldTransform() * compound->getChildTransform(i), i);
    } else {
      Test(co, shape, co->getWorldTransform(), -1);
    }
    return true;
  }

  void Test(const btCollisionObject* co, const btCollisionShape* shape, const btTransform& t, int part) {
    float fraction = 0;
    btVector3 normal;
    bool got = false;
    switch (shape->getShapeType()) {
      case BOX_SHAPE_PROXYTYPE: got = Box(*static_cast<const btBoxShape*>(shape), t, fraction, normal); break;
      case SPHERE_SHAPE_PROXYTYPE: got = Sphere(static_cast<const btSphereShape*>(shape)->getRadius(), t, fraction, normal); break;
      case EMPTY_SHAPE_PROXYTYPE: break;
      default: {
        btCollisionWorld::ClosestRayResultCallback one(from, to);
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                        btTransform(btQuaternion::getIdentity(), to),
                                        const_cast<btCollisionObject*>(co), shape, t, one);
        if (one.hasHit()) {
          got = true;
          fraction = one.m_closestHitFraction;
          normal = one.m_hitNormalWorld.normalized();
        }
      }
    }
    if (!got) return;
    Hit h{co, part, fraction, normal};
    if (all) hits.push_back(h);
    if (fraction < best.fraction) best = h;
  }

  bool Box(const btBoxShape& box, const btTransform& t, float& fraction, btVector3& normal) const {
    btTransform inv = t.inverse();
    btVector3 o = inv * from, d = inv.getBasis() * dir;
    btVector3 h = box.getHalfExtentsWithMargin();
    float enter = -BT_LARGE_FLOAT, exit = BT_LARGE_FLOAT;
    int axis = -1;
    float side = 0;
    for (int i = 0; i < 3; ++i) {
      if (std::fabs(d[i]) < 1e-9f) {
        if (o[i] < -h[i] || o[i] > h[i]) return false;
        continue;
      }
      float a = (-h[i] - o[i]) / d[i], b = (h[i] - o[i]) / d[i];
      if (a > b) std::swap(a, b);
      if (a > enter) {
        enter = a;
        axis = i;
        side = d[i] > 0 ? -1.0f : 1.0f;
      }
      exit = std::min(exit, b);
      if (enter > exit) return false;
    }
    if (axis < 0 || enter < 0 || enter > length) return false;
    btVector3 n(0, 0, 0);
    n[axis] = side;
    normal = t.getBasis() * n;
    fraction = length > 0 ? enter / length : 0;
    return true;
  }

  bool Sphere(float r, const btTransform& t, float& fraction, btVector3& normal) const {
    btVector3 oc = from - t.getOrigin();
    float b = oc.dot(dir), c = oc.length2() - r * r;
    if (c < 0) return false;
    float disc = b * b - c;
    if (disc < 0) return false;
    float at = -b - std::sqrt(disc);
    if (at < 0 || at > length) return false;
    normal = (oc + dir * at) / std::max(r, 1e-6f);
    fraction = length > 0 ? at / length : 0;
    return true;
  }
};

struct OverlapCollector : btCollisionWorld::ContactResultCallback {
  uint32_t mask;
  bool triggers;
  const btCollisionObject* self;
  std::vector<Collider*> found;
  OverlapCollector(uint32_t m, bool t, const btCollisionObject* s) : mask(m), triggers(t), self(s) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return Accepts(static_cast<btCollisionObject*>(proxy->m_clientObject), mask, triggers, self);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    if (cp.getDistance() > 0) return 0;
    bool firstIsSelf = w0->getCollisionObject() == self;
    const Participant* p = ParticipantOf(firstIsSelf ? w1->getCollisionObject() : w0->getCollisionObject());
    Collider* c = p ? p->PartAt(firstIsSelf ? index1 : index0) : nullptr;
    if (c && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
    return 0;
  }
};

// The wheels' rays: solid things that the chassis collides with, never the chassis itself.
struct WheelRaycaster : btVehicleRaycaster {
  btDiscreteDynamicsWorld& world;
  Participant& chassis;
  WheelRaycaster(btDiscreteDynamicsWorld& w, Participant& c) : world(w), chassis(c) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    RayProbe ray(from, to, chassis.layerMasks[chassis.layer], false, false, chassis.co);
    ray.Cast(world);
    if (!ray.hit()) return nullptr;
    result.m_hitPointInWorld = from.lerp(to, ray.best.fraction);
    result.m_hitNormalInWorld = ray.best.normal;
    result.m_distFraction = ray.best.fraction;
    // The vehicle treats what it stands on as a body; static ground is the fixed body.
    if (auto* body = btRigidBody::upcast(const_cast<btCollisionObject*>(ray.best.object))) return body;
    return &btTypedConstraint::getFixedBody();
  }
};

btTransform FromMat(const Mat4& m) {
  btTransform t;
  t.setFromOpenGLMatrix(glm::value_ptr(m));
  return t;
}

bool Moved(Vec3 p, Quat q, const Participant& s) {
  Vec3 d = glm::abs(p - s.lastPosition);
  float tol = 1e-5f * (1 + glm::length(p));
  return d.x > tol || d.y > tol || d.z > tol || std::fabs(glm::dot(q, s.lastRotation)) < 1 - 1e-7f;
}

float DampingOf(float drag) { return std::clamp(1 - std::exp(-std::max(0.0f, drag)), 0.0f, 1.0f); }

void SendTo(Object* target, const std::function<void(Component&)>& call, std::vector<Handle<Component>>& scratch) {
  if (!target || target->destroyed()) return;
  scratch.clear();
  for (auto& c : target->components()) scratch.emplace_back(c.get());
  for (auto& h : scratch)
    if (Component* c = h.get(); c && !c->destroyed()) call(*c);
}

}  // namespace

Object* RaycastHit::object() const { return collider ? &collider->object() : nullptr; }

Collider* Participant::PartAt(int index) const {
  if (kind != Body) return collider;
  if (parts.empty()) return nullptr;
  if (compound && index >= 0 && index < static_cast<int>(parts.size())) return parts[static_cast<size_t>(index)];
  return parts.front();
}

// ---- Impl: membership ----

PhysicsServer::Impl::Impl() {
  for (auto& m : layerMasks) m = kEveryLayer;
  filter = std::make_unique<PairFilter>();
  world.getPairCache()->setOverlapFilterCallback(filter.get());
  dispatcher.setNearCallback(NearCallback);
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

Participant* PhysicsServer::Impl::BodyOf(const Rigidbody& rb) const {
  auto it = bodies.find(&rb);
  return it == bodies.end() ? nullptr : it->second.get();
}

Rigidbody* PhysicsServer::Impl::BodyFor(const Collider& c) const {
  for (const Object* o = &c.object(); o; o = o->parent())
    for (auto& comp : o->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->registered_) return rb;
  return nullptr;
}

void PhysicsServer::Impl::AddToWorld(Participant& p) {
  if (p.inWorld) return;
  if (p.kind == Participant::Body) world.addRigidBody(static_cast<btRigidBody*>(p.co));
  else world.addCollisionObject(p.co);
  p.inWorld = true;
  p.liveIndex = static_cast<int>(live.size());
  live.push_back(&p);
}

void PhysicsServer::Impl::RemoveFromWorld(Participant& p) {
  if (!p.inWorld) return;
  if (p.kind == Participant::Body) world.removeRigidBody(static_cast<btRigidBody*>(p.co));
  else world.removeCollisionObject(p.co);
  p.inWorld = false;
  Participant* last = live.back();
  live[static_cast<size_t>(p.liveIndex)] = last;
  last->liveIndex = p.liveIndex;
  live.pop_back();
  p.liveIndex = -1;
}

void PhysicsServer::Impl::ForgetPairsOf(uint32_t colliderId, const Participant* participant) {
  std::erase_if(triggerPairs, [&](const auto& kv) { return kv.second.ida == colliderId || kv.second.idb == colliderId; });
  if (participant)
    std::erase_if(contactPairs, [&](const auto& kv) { return kv.second.a == participant || kv.second.b == participant; });
}

void PhysicsServer::Impl::Attach(Collider& c, ColliderRecord& rec) {
  rec.pending = false;
  Rigidbody* rb = BodyFor(c);
  Vec3 scale = c.object().lossyScale();
  if (!c.isTrigger && rb) {
    Participant* body = BodyOf(*rb);
    if (c.staticOnly() && !rb->isKinematic) {
      Log::Warning(c.object().Path() + ": a " + c.type().name + " cannot move with a dynamic Rigidbody; left out");
      rec.excluded = true;
      return;
    }
    rec.shape.reset(c.MakeShape(scale, rec.meshData));
    if (!rec.shape) return;
    body->parts.push_back(&c);
    rec.body = body;
    c.owner_ = body;
    dirtyBodies.insert(body);
    return;
  }
  rec.shape.reset(c.MakeShape(scale, rec.meshData));
  if (!rec.shape) return;
  auto p = std::make_unique<Participant>();
  p->kind = c.isTrigger ? Participant::Trigger : Participant::Static;
  p->id = nextId++;
  p->collider = &c;
  p->rigidbody = c.isTrigger ? rb : nullptr;
  p->object = &c.object();
  p->layerMasks = layerMasks;
  p->layer = std::clamp(c.object().layer(), 0, kLayerCount - 1);
  p->ownedObject = std::make_unique<btCollisionObject>();
  p->co = p->ownedObject.get();
  p->co->setCollisionShape(rec.shape.get());
  p->co->setUserPointer(p.get());
  p->co->setFriction(c.friction);
  p->co->setRestitution(c.bounciness);
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (c.isTrigger) {
    flags = btCollisionObject::CF_NO_CONTACT_RESPONSE |
            (rb ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT);
    p->co->setActivationState(DISABLE_DEACTIVATION);
  }
  p->co->setCollisionFlags(flags);
  p->co->setWorldTransform(FromMat(c.ShapeToWorld()));
  p->lastPosition = c.object().position();
  p->lastRotation = c.object().rotation();
  c.owner_ = p.get();
  AddToWorld(*p);
  rec.own = std::move(p);
}

void PhysicsServer::Impl::Detach(Collider& c, ColliderRecord& rec) {
  ForgetPairsOf(c.pairId_, rec.own.get());
  if (rec.own) {
    RemoveFromWorld(*rec.own);
    rec.own.reset();
  }
  if (Participant* body = rec.body) {
    std::erase(body->parts, &c);
    rec.body = nullptr;
    RebuildBody(*body);  // now, so that the compound lets go of this shape
  }
  rec.shape.reset();
  rec.meshData.reset();
  rec.excluded = false;
  c.owner_ = nullptr;
}

void PhysicsServer::Impl::MarkSubtree(Rigidbody& rb) {
  for (Collider* c : rb.object().GetComponentsInChildren<Collider>(true)) {
    auto it = colliders.find(c);
    if (it == colliders.end() || it->second.pending) continue;
    Detach(*c, it->second);
    it->second.pending = true;
    pendingColliders.push_back(c);
  }
}

namespace {
void ApplyBodyProperties(Participant& p, const btVector3& gravity) {
  Rigidbody& rb = *p.rigidbody;
  auto* body = static_cast<btRigidBody*>(p.co);
  p.dynamic = !rb.isKinematic;
  int flags = body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (rb.isKinematic) {
    body->setMassProps(0, btVector3(0, 0, 0));
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body->setActivationState(DISABLE_DEACTIVATION);
  } else {
    float m = std::max(rb.mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    const btCollisionShape* shape = body->getCollisionShape();
    if (shape && shape->getShapeType() != EMPTY_SHAPE_PROXYTYPE) shape->calculateLocalInertia(m, inertia);
    else inertia = btVector3(1, 1, 1) * (0.1f * m);  // a point-like body still turns
    body->setMassProps(m, inertia);
    if (body->getActivationState() == DISABLE_DEACTIVATION) body->forceActivationState(ACTIVE_TAG);
    body->activate(true);
  }
  body->setCollisionFlags(flags);
  body->updateInertiaTensor();
  body->setDamping(DampingOf(rb.drag), DampingOf(rb.angularDrag));
  if (rb.useGravity && !rb.isKinematic) {
    body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(gravity);
  } else {
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(btVector3(0, 0, 0));
  }
  uint32_t k = rb.constraintBits();
  body->setLinearFactor(btVector3(k & kFreezePositionX ? 0 : 1, k & kFreezePositionY ? 0 : 1, k & kFreezePositionZ ? 0 : 1));
  body->setAngularFactor(btVector3(k & kFreezeRotationX ? 0 : 1, k & kFreezeRotationY ? 0 : 1, k & kFreezeRotationZ ? 0 : 1));
  if (!p.parts.empty()) {
    body->setFriction(p.parts.front()->friction);
    body->setRestitution(p.parts.front()->bounciness);
  }
}
}  // namespace

void PhysicsServer::Impl::RebuildBody(Participant& p) {
  if (p.inWorld) RemoveFromWorld(p);
  auto* body = static_cast<btRigidBody*>(p.co);
  std::unique_ptr<btCollisionShape> old = std::move(p.ownShape);
  btCollisionShape* shape = &emptyShape;
  p.compound = false;
  Mat4 bodyToWorld = glm::translate(Mat4(1), p.object->position()) * glm::mat4_cast(p.object->rotation());
  Mat4 worldToBody = glm::inverse(bodyToWorld);
  auto localOf = [&](Collider* c) { return worldToBody * c->ShapeToWorld(); };
  auto shapeOf = [&](Collider* c) { return colliders.at(c).shape.get(); };
  bool single = p.parts.size() == 1;
  if (single) {
    Mat4 l = localOf(p.parts.front());
    single = glm::length(Vec3(l[3])) < 1e-5f && std::fabs(glm::quat_cast(glm::mat3(l)).w) > 1 - 1e-6f;
  }
  if (single) {
    shape = shapeOf(p.parts.front());
  } else if (!p.parts.empty()) {
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(p.parts.size()));
    for (Collider* c : p.parts) compound->addChildShape(FromMat(localOf(c)), shapeOf(c));
    shape = compound.get();
    p.ownShape = std::move(compound);
    p.compound = true;
  }
  body->setCollisionShape(shape);
  ApplyBodyProperties(p, world.getGravity());
  old.reset();
  if (p.rigidbody->registered_) AddToWorld(p);
}

void PhysicsServer::Impl::Flush() {
  if (!pendingColliders.empty()) {
    auto pending = std::move(pendingColliders);
    pendingColliders.clear();
    for (Collider* c : pending) {
      auto it = colliders.find(c);
      if (it != colliders.end() && it->second.pending) Attach(*c, it->second);
    }
  }
  if (!dirtyBodies.empty()) {
    auto dirty = std::move(dirtyBodies);
    dirtyBodies.clear();
    for (Participant* p : dirty) RebuildBody(*p);
  }
  for (auto& v : vehicles) {
    if (v->vehicle || !v->controller->isActiveAndEnabled()) continue;
    auto* rb = v->controller->object().GetComponent<Rigidbody>();
    Participant* chassis = rb ? BodyOf(*rb) : nullptr;
    if (!chassis || !chassis->inWorld || !chassis->dynamic) continue;
    v->chassis = chassis;
    v->raycaster = std::make_unique<WheelRaycaster>(world, *chassis);
    btRaycastVehicle::btVehicleTuning tuning;
    v->vehicle = std::make_unique<btRaycastVehicle>(tuning, static_cast<btRigidBody*>(chassis->co), v->raycaster.get());
    v->vehicle->setCoordinateSystem(0, 1, 2);
    chassis->co->setActivationState(DISABLE_DEACTIVATION);
    v->controller->Build(*v);
    world.addAction(v->vehicle.get());
  }
}

// ---- Impl: stepping ----

void PhysicsServer::Impl::Teleport(Participant& p, Vec3 position, Quat rotation) {
  auto* body = static_cast<btRigidBody*>(p.co);
  btTransform t = ToBt(position, rotation);
  body->setWorldTransform(t);
  body->setInterpolationWorldTransform(t);
  p.motion->setWorldTransform(t);
  if (p.inWorld) world.updateSingleAabb(body);
  body->activate(true);
  p.lastPosition = position;
  p.lastRotation = rotation;
}

void PhysicsServer::Impl::Sync() {
  for (Participant* p : live) {
    Object& o = *p->object;
    p->layer = std::clamp(o.layer(), 0, kLayerCount - 1);
    Vec3 pos = o.position();
    Quat rot = o.rotation();
    if (p->kind != Participant::Body) {
      if (!Moved(pos, rot, *p)) continue;
      p->co->setWorldTransform(FromMat(p->collider->ShapeToWorld()));
      world.updateSingleAabb(p->co);
      p->lastPosition = pos;
      p->lastRotation = rot;
    } else if (!p->dynamic) {
      // The world derives a kinematic body's velocity from where its motion state says it is now.
      btTransform t = ToBt(pos, rot);
      p->motion->setWorldTransform(t);
      if (Moved(pos, rot, *p)) {
        p->co->setWorldTransform(t);
        world.updateSingleAabb(p->co);
        p->lastPosition = pos;
        p->lastRotation = rot;
      }
    } else if (Moved(pos, rot, *p)) {
      Teleport(*p, pos, rot);
    }
  }
}

void PhysicsServer::Impl::WriteBack() {
  for (Participant* p : live) {
    if (p->kind != Participant::Body || !p->dynamic || !p->co->isActive()) continue;
    const btTransform& t = p->co->getWorldTransform();
    Vec3 pos = FromBt(t.getOrigin());
    Quat rot = glm::normalize(FromBt(t.getRotation()));
    p->object->SetPosition(pos);
    p->object->SetRotation(rot);
    p->lastPosition = pos;
    p->lastRotation = rot;
  }
}

namespace {
Vec3 VelocityOf(const Participant& p) {
  if (p.kind != Participant::Body) return Vec3(0);
  return p.dynamic ? FromBt(p.stepVelocity) : FromBt(static_cast<const btRigidBody*>(p.co)->getLinearVelocity());
}

// The objects that hear about a collider's contacts: its own, and its body's if that is another.
std::pair<Object*, Object*> Hearers(Collider& c) {
  Object* own = &c.object();
  Rigidbody* rb = c.attachedRigidbody();
  Object* body = rb && &rb->object() != own ? &rb->object() : nullptr;
  return {own, body};
}
}  // namespace

void PhysicsServer::Impl::CollectAndDeliver() {
  const int64_t step = ++stats.steps;

  const int manifoldCount = dispatcher.getNumManifolds();
  for (int i = 0; i < manifoldCount; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int n = m->getNumContacts();
    if (n == 0) continue;
    Participant* p0 = ParticipantOf(m->getBody0());
    Participant* p1 = ParticipantOf(m->getBody1());
    if (!p0 || !p1) continue;

    if (p0->kind == Participant::Trigger || p1->kind == Participant::Trigger) {
      for (int j = 0; j < n; ++j) {
        const btManifoldPoint& pt = m->getContactPoint(j);
        if (pt.getDistance() > 0) continue;
        Collider* c0 = p0->PartAt(pt.m_index0);
        Collider* c1 = p1->PartAt(pt.m_index1);
        if (!c0 || !c1) continue;
        auto [it, fresh] = triggerPairs.try_emplace(PairKey(c0->pairId_, c1->pairId_));
        TriggerPair& tp = it->second;
        if (fresh) {
          tp.a = c0;
          tp.b = c1;
          tp.ida = c0->pairId_;
          tp.idb = c1->pairId_;
          tp.born = step;
        }
        tp.seen = step;
      }
      continue;
    }

    // A solid contact; pairs are kept with the lower id first.
    const bool flip = p0->id > p1->id;
    Participant* a = flip ? p1 : p0;
    Participant* b = flip ? p0 : p1;
    ContactPair* cp = nullptr;
    for (int j = 0; j < n; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      if (pt.getDistance() > kContactSlop) continue;
      if (!cp) {
        auto [it, fresh] = contactPairs.try_emplace(PairKey(a->id, b->id));
        cp = &it->second;
        if (fresh) {
          cp->a = a;
          cp->b = b;
          cp->born = step;
        }
        if (cp->seen != step) {
          cp->contacts.clear();
          cp->impulse = Vec3(0);
          cp->seen = step;
          cp->relativeVelocity = VelocityOf(*b) - VelocityOf(*a);
        }
        cp->colliderA = a->PartAt(flip ? pt.m_index1 : pt.m_index0);
        cp->colliderB = b->PartAt(flip ? pt.m_index0 : pt.m_index1);
      }
      // Bullet's normal points from body 1 to body 0: the push on body 0.
      Vec3 normalOnA = FromBt(pt.m_normalWorldOnB) * (flip ? -1.0f : 1.0f);
      Vec3 point = (FromBt(pt.getPositionWorldOnA()) + FromBt(pt.getPositionWorldOnB())) * 0.5f;
      cp->contacts.push_back({point, normalOnA});
      cp->impulse += normalOnA * pt.getAppliedImpulse();
    }
  }

  struct Event {
    enum Kind : uint8_t { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionExit } kind;
    Handle<Object> target;
    Handle<Collider> other;
    Collision collision;
  };
  std::vector<Event> events;
  auto triggerEvents = [&](Event::Kind k, const TriggerPair& tp) {
    Collider* a = tp.a.get();
    Collider* b = tp.b.get();
    if (!a || !b) return;
    auto [a0, a1] = Hearers(*a);
    auto [b0, b1] = Hearers(*b);
    for (Object* o : {a0, a1})
      if (o) events.push_back({k, o, b, {}});
    for (Object* o : {b0, b1})
      if (o) events.push_back({k, o, a, {}});
  };
  for (auto it = triggerPairs.begin(); it != triggerPairs.end();) {
    TriggerPair& tp = it->second;
    if (tp.seen == step) {
      triggerEvents(tp.born == step ? Event::TriggerEnter : Event::TriggerStay, tp);
      ++it;
    } else {
      triggerEvents(Event::TriggerExit, tp);
      it = triggerPairs.erase(it);
    }
  }
  auto contactEvents = [&](Event::Kind k, const ContactPair& cp) {
    Collider* ca = cp.colliderA.get();
    Collider* cb = cp.colliderB.get();
    Collision forA, forB;
    forA.other = cp.b->object;
    forA.collider = cb;
    forA.contacts = cp.contacts;
    forA.relativeVelocity = cp.relativeVelocity;
    forA.impulse = cp.impulse;
    forB.other = cp.a->object;
    forB.collider = ca;
    forB.contacts = cp.contacts;
    for (auto& c : forB.contacts) c.normal = -c.normal;
    forB.relativeVelocity = -cp.relativeVelocity;
    forB.impulse = -cp.impulse;
    Object* a0 = cp.a->object;
    Object* a1 = ca && &ca->object() != a0 ? &ca->object() : nullptr;
    Object* b0 = cp.b->object;
    Object* b1 = cb && &cb->object() != b0 ? &cb->object() : nullptr;
    for (Object* o : {a0, a1})
      if (o) events.push_back({k, o, cb, forA});
    for (Object* o : {b0, b1})
      if (o) events.push_back({k, o, ca, forB});
  };
  for (auto it = contactPairs.begin(); it != contactPairs.end();) {
    ContactPair& cp = it->second;
    if (cp.seen == step) {
      if (cp.born == step) contactEvents(Event::CollisionEnter, cp);
      ++it;
    } else {
      cp.contacts.clear();
      cp.impulse = Vec3(0);
      contactEvents(Event::CollisionExit, cp);
      it = contactPairs.erase(it);
    }
  }
  stats.triggerPairs = static_cast<int>(triggerPairs.size());
  stats.contactPairs = static_cast<int>(contactPairs.size());

  std::vector<Handle<Component>> scratch;
  for (Event& e : events) {
    Object* target = e.target.get();
    switch (e.kind) {
      case Event::TriggerEnter:
      case Event::TriggerStay:
      case Event::TriggerExit: {
        Collider* other = e.other.get();
        if (!other) break;
        auto kind = e.kind;
        SendTo(target, [&](Component& c) {
          if (kind == Event::TriggerEnter) c.OnTriggerEnter(*other);
          else if (kind == Event::TriggerStay) c.OnTriggerStay(*other);
          else c.OnTriggerExit(*other);
        }, scratch);
        break;
      }
      case Event::CollisionEnter:
        SendTo(target, [&](Component& c) { c.OnCollisionEnter(e.collision); }, scratch);
        break;
      case Event::CollisionExit:
        SendTo(target, [&](Component& c) { c.OnCollisionExit(e.collision); }, scratch);
        break;
    }
  }
}

// ---- The server ----

PhysicsServer::PhysicsServer() : impl_(std::make_unique<Impl>()) {}
PhysicsServer::~PhysicsServer() = default;

Vec3 PhysicsServer::gravity() const { return FromBt(impl_->world.getGravity()); }

void PhysicsServer::SetGravity(Vec3 g) {
  impl_->world.setGravity(ToBt(g));
  for (auto& [rb, p] : impl_->bodies)
    if (rb->registered_) ApplyBodyProperties(*p, ToBt(g));
}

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
}

bool PhysicsServer::GetIgnoreLayerCollision(int a, int b) const { return !LayersCollide(a, b); }

bool PhysicsServer::LayersCollide(int a, int b) const {
  if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return false;
  return impl_->layerMasks[a] & LayerBit(b);
}

uint32_t PhysicsServer::CollisionMaskOf(int layer) const {
  return layer >= 0 && layer < kLayerCount ? impl_->layerMasks[layer] : 0;
}

void PhysicsServer::SyncTransforms() {
  impl_->Flush();
  impl_->Sync();
  if (Engine* e = Engine::CurrentOrNull()) impl_->syncedFrame = e->time().frameCount;
}

namespace {
// Queries see the objects as they were at the start of the frame's first query; moving objects
// in between is caught up once per frame, not once per query.
void CatchUp(PhysicsServer& s, PhysicsServer::Impl& impl) {
  impl.Flush();
  Engine* e = Engine::CurrentOrNull();
  if (!e || e->time().frameCount != impl.syncedFrame) s.SyncTransforms();
}
}  // namespace

bool PhysicsServer::Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance, uint32_t layerMask,
                            QueryTriggers triggers) {
  float len = glm::length(direction);
  if (!(len > 0) || !(maxDistance > 0)) return false;
  CatchUp(*this, *impl_);
  Vec3 dir = direction / len;
  float dist = std::min(maxDistance, kMaxRayLength);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * dist);
  RayProbe ray(from, to, layerMask, triggers == QueryTriggers::Collide, false, nullptr);
  ray.Cast(impl_->world);
  if (!ray.hit()) return false;
  const Participant* p = ParticipantOf(ray.best.object);
  Collider* c = p ? p->PartAt(ray.best.part) : nullptr;
  if (!c) return false;
  if (hit) {
    hit->collider = c;
    hit->rigidbody = c->attachedRigidbody();
    hit->distance = ray.best.fraction * dist;
    hit->point = origin + dir * hit->distance;
    hit->normal = FromBt(ray.best.normal);
  }
  return true;
}

std::vector<RaycastHit> PhysicsServer::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                                                  QueryTriggers triggers) {
  std::vector<RaycastHit> out;
  float len = glm::length(direction);
  if (!(len > 0) || !(maxDistance > 0)) return out;
  CatchUp(*this, *impl_);
  Vec3 dir = direction / len;
  float dist = std::min(maxDistance, kMaxRayLength);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * dist);
  RayProbe ray(from, to, layerMask, triggers == QueryTriggers::Collide, true, nullptr);
  ray.Cast(impl_->world);
  for (const RayProbe::Hit& rh : ray.hits) {
    const Participant* p = ParticipantOf(rh.object);
    Collider* c = p ? p->PartAt(rh.part) : nullptr;
    if (!c) continue;
    RaycastHit h;
    h.collider = c;
    h.rigidbody = c->attachedRigidbody();
    h.distance = rh.fraction * dist;
    h.point = origin + dir * h.distance;
    h.normal = FromBt(rh.normal);
    out.push_back(h);
  }
  std::sort(out.begin(), out.end(), [](const RaycastHit& x, const RaycastHit& y) { return x.distance < y.distance; });
  return out;
}

std::vector<Collider*> PhysicsServer::OverlapSphere(Vec3 center, float radius, uint32_t layerMask,
                                                    QueryTriggers triggers) {
  CatchUp(*this, *impl_);
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapCollector collect(layerMask, triggers == QueryTriggers::Collide, &probe);
  impl_->world.contactTest(&probe, collect);
  return std::move(collect.found);
}

const PhysicsStats& PhysicsServer::stats() const {
  impl_->stats.bodies = 0;
  for (auto& [rb, p] : impl_->bodies) impl_->stats.bodies += p->inWorld ? 1 : 0;
  impl_->stats.colliders = static_cast<int>(impl_->colliders.size());
  return impl_->stats;
}

void PhysicsServer::PhysicsStep(float dt) {
  Impl& m = *impl_;
  m.Flush();
  m.Sync();
  for (auto& v : m.vehicles)
    if (v->vehicle) v->controller->BeforeStep(*v, dt);
  for (Participant* p : m.live)
    if (p->kind == Participant::Body && p->dynamic)
      p->stepVelocity = static_cast<btRigidBody*>(p->co)->getLinearVelocity();
  m.world.stepSimulation(dt, 0, dt);
  m.WriteBack();
  for (auto& v : m.vehicles)
    if (v->vehicle) v->controller->AfterStep(*v, dt);
  if (Engine* e = Engine::CurrentOrNull()) m.syncedFrame = e->time().frameCount;
  m.CollectAndDeliver();
}

// ---- Registration ----

void PhysicsServer::Add(Collider& c) {
  if (c.registered_) return;
  c.registered_ = true;
  ColliderRecord& rec = impl_->colliders[&c];
  rec = ColliderRecord{};
  rec.id = impl_->nextId++;
  c.pairId_ = rec.id;
  impl_->pendingColliders.push_back(&c);
}

void PhysicsServer::Remove(Collider& c) {
  if (!c.registered_) return;
  c.registered_ = false;
  auto it = impl_->colliders.find(&c);
  if (it == impl_->colliders.end()) return;
  impl_->Detach(c, it->second);
  impl_->colliders.erase(it);
  std::erase(impl_->pendingColliders, &c);
}

void PhysicsServer::Rebuild(Collider& c) {
  auto it = impl_->colliders.find(&c);
  if (!c.registered_ || it == impl_->colliders.end()) return;
  if (it->second.pending) return;  // it will be built from its fields when it joins
  impl_->Detach(c, it->second);
  // A new identity: its old pairs ended silently, new ones start with enter events.
  it->second.id = impl_->nextId++;
  c.pairId_ = it->second.id;
  it->second.pending = true;
  impl_->pendingColliders.push_back(&c);
}

void PhysicsServer::Add(Rigidbody& rb) {
  if (rb.registered_) return;
  Impl& m = *impl_;
  auto& slot = m.bodies[&rb];
  if (!slot) {
    slot = std::make_unique<Participant>();
    Participant& p = *slot;
    p.kind = Participant::Body;
    p.rigidbody = &rb;
    p.object = &rb.object();
    p.layerMasks = m.layerMasks;
    p.motion = std::make_unique<btDefaultMotionState>();
    btRigidBody::btRigidBodyConstructionInfo info(std::max(rb.mass, 1e-4f), p.motion.get(), &m.emptyShape);
    p.ownedBody = std::make_unique<btRigidBody>(info);
    p.co = p.ownedBody.get();
    p.co->setUserPointer(&p);
    rb.body_ = p.ownedBody.get();
  }
  Participant& p = *slot;
  p.id = m.nextId++;
  p.layer = std::clamp(rb.object().layer(), 0, kLayerCount - 1);
  rb.registered_ = true;
  Vec3 pos = rb.object().position();
  Quat rot = rb.object().rotation();
  btTransform t = ToBt(pos, rot);
  rb.body_->setWorldTransform(t);
  rb.body_->setInterpolationWorldTransform(t);
  p.motion->setWorldTransform(t);
  p.lastPosition = pos;
  p.lastRotation = rot;
  // Colliders here and below now move with this body (or, for triggers, beside it).
  m.MarkSubtree(rb);
  m.dirtyBodies.insert(&p);
}

void PhysicsServer::Remove(Rigidbody& rb) {
  if (!rb.registered_) return;
  Impl& m = *impl_;
  rb.registered_ = false;
  Participant* p = m.BodyOf(rb);
  if (!p) return;
  for (auto& v : m.vehicles)
    if (v->chassis == p && v->vehicle) {
      m.world.removeAction(v->vehicle.get());
      v->vehicle.reset();
      v->raycaster.reset();
      v->chassis = nullptr;
      v->controller->Unbuilt();
    }
  m.ForgetPairsOf(0, p);
  m.RemoveFromWorld(*p);
  m.dirtyBodies.erase(p);
  // Its parts, and the triggers that moved with it, find their new owners.
  std::vector<Collider*> moved = p->parts;
  for (Collider* c : rb.object().GetComponentsInChildren<Collider>(true)) {
    auto it = m.colliders.find(c);
    if (it != m.colliders.end() && it->second.own && it->second.own->rigidbody == &rb) moved.push_back(c);
  }
  for (Collider* c : moved) {
    auto it = m.colliders.find(c);
    if (it == m.colliders.end()) continue;
    m.Detach(*c, it->second);
    it->second.pending = true;
    m.pendingColliders.push_back(c);
  }
  p->parts.clear();
  rb.body_->setCollisionShape(&m.emptyShape);
  p->ownShape.reset();
}

void PhysicsServer::Release(Rigidbody& rb) {
  Remove(rb);
  impl_->bodies.erase(&rb);
  rb.body_ = nullptr;
}

void PhysicsServer::Rebuild(Rigidbody& rb) {
  if (!rb.registered_) return;
  Remove(rb);
  Add(rb);
}

void PhysicsServer::UpdateProperties(Rigidbody& rb) {
  Participant* p = impl_->BodyOf(rb);
  if (rb.registered_ && p) ApplyBodyProperties(*p, impl_->world.getGravity());
}

void PhysicsServer::Teleport(Rigidbody& rb, Vec3 position, Quat rotation) {
  rb.object().SetPosition(position);
  rb.object().SetRotation(rotation);
  Participant* p = impl_->BodyOf(rb);
  if (rb.registered_ && p) impl_->Teleport(*p, rb.object().position(), rb.object().rotation());
}

void PhysicsServer::Add(VehicleController& v) {
  for (auto& r : impl_->vehicles)
    if (r->controller == &v) return;
  auto rec = std::make_unique<VehicleRecord>();
  rec->controller = &v;
  impl_->vehicles.push_back(std::move(rec));
}

void PhysicsServer::Remove(VehicleController& v) {
  auto& list = impl_->vehicles;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]->controller == &v) {
      if (list[i]->vehicle) impl_->world.removeAction(list[i]->vehicle.get());
      v.Unbuilt();
      list.erase(list.begin() + static_cast<long>(i));
      return;
    }
}

}  // namespace platform
