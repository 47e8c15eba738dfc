// Ray casts and overlaps against the world, and the wheels' rays of vehicles.
#include "platform/physics/physics_server.h"

#include <algorithm>
#include <cmath>

#include "platform/core/services.h"
#include "platform/physics/physics_impl.h"

namespace platform {

namespace {

// Answers ray and overlap questions by filtering the world's objects and turning what Bullet
// reports back into colliders. The public queries first bring the world up to date through
// CatchUp, then run a RayProbe or an OverlapCollector, both of which choose their candidates with
// Accepts. A hit carries a collision object and a child index, and the participant's PartAt maps
// these to a collider. Vehicle wheels use the same probe through WheelRaycaster, but without
// catching up.
constexpr float kMaxRayLength = 1e4f;

// The layer tested is the participant's, so for a compound the body's layer decides and not that
// of the part's object. Objects that carry no participant are refused.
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
  // Real hits have fractions from 0 to 1, so starting at 2 lets the first one replace this.
  Hit best{nullptr, -1, 2, btVector3(0, 1, 0)};
  std::vector<Hit> hits;

  RayProbe(const btVector3& f, const btVector3& t, uint32_t m, bool trig, bool everyHit, const btCollisionObject* ex)
      : from(f), to(t), mask(m), triggers(trig), all(everyHit), exclude(ex) {
    btVector3 d = to - from;
    length = d.length();
    // A ray of no length still gets a unit direction, which avoids dividing by zero.
    dir = length > 0 ? d / length : btVector3(0, 0, 1);
    for (int i = 0; i < 3; ++i) {
      // The broadphase's box test reads these inherited fields, so they must be filled before
      // Cast. m_lambda_max is the length because dir is a unit vector.
      m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = length;
  }

  void Cast(btDiscreteDynamicsWorld& world) {
    world.getBroadphase()->rayTest(from, to, *this, btVector3(0, 0, 0), btVector3(0, 0, 0));
  }
  bool hit() const { return best.object != nullptr; }

  // The broadphase offers objects whose bounds the ray may cross, in no useful order. Nothing ends
  // the walk early; the nearest hit is known once it is over.
  bool process(const btBroadphaseProxy* proxy) override {
    auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!Accepts(co, mask, triggers, exclude)) return true;
    const btCollisionShape* shape = co->getCollisionShape();
    // Children are tested one by one so that the hit records which part was struck. A plain shape
    // reports -1.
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
    // Each struck child adds its own entry, so a compound body can appear several times in hits.
    if (all) hits.push_back(h);
    if (fraction < best.fraction) best = h;
  }

  bool Box(const btBoxShape& box, const btTransform& t, float& fraction, btVector3& normal) const {
    btTransform inv = t.inverse();
    // Working in the box's own frame turns the test into three pairs of axis-aligned planes.
    // Distances stay in world units, as the transform only turns and shifts.
    btVector3 o = inv * from, d = inv.getBasis() * dir;
    btVector3 h = box.getHalfExtentsWithMargin();
    float enter = -BT_LARGE_FLOAT, exit = BT_LARGE_FLOAT;
    int axis = -1;
    float side = 0;
    for (int i = 0; i < 3; ++i) {
      // Running parallel to a pair of planes, the ray either stays between them, and the axis sets
      // no limit, or misses the box.
      if (std::fabs(d[i]) < 1e-9f) {
        if (o[i] < -h[i] || o[i] > h[i]) return false;
        continue;
      }
      // Distances to the two planes of this axis. With half extents 1, a ray from x = -5 toward +x
      // gets a = 4 and b = 6, so enter is 4 and the normal -x; at length 10 the fraction is 0.4.
      // The ray is inside the box from the latest entry to the earliest exit.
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
    // A negative entry means the ray starts inside the box or already past it: from the centre of
    // that same box, enter is -1.
    if (axis < 0 || enter < 0 || enter > length) return false;
    btVector3 n(0, 0, 0);
    n[axis] = side;
    normal = t.getBasis() * n;
    fraction = length > 0 ? enter / length : 0;
    return true;
  }

  bool Sphere(float r, const btTransform& t, float& fraction, btVector3& normal) const {
    btVector3 oc = from - t.getOrigin();
    // With a unit direction the quadratic reduces to these two terms. For radius 1 and a centre 5
    // ahead, b = -5, c = 24 and disc = 1, so the near surface is at 4. A negative c means the
    // start is inside.
    float b = oc.dot(dir), c = oc.length2() - r * r;
    if (c < 0) return false;
    float disc = b * b - c;
    if (disc < 0) return false;
    float at = -b - std::sqrt(disc);
    // A negative distance here means the sphere lies behind the start.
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
    // Bullet can also report points that are close but still apart; those do not count as overlap.
    if (cp.getDistance() > 0) return 0;
    // The probe may come as either object of the pair, and the child index has to be taken from
    // the other side.
    bool firstIsSelf = w0->getCollisionObject() == self;
    const Participant* p = ParticipantOf(firstIsSelf ? w1->getCollisionObject() : w0->getCollisionObject());
    Collider* c = p ? p->PartAt(firstIsSelf ? index1 : index0) : nullptr;
    // One collider may yield several contact points, so it is listed just once.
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
    // The mask is read from the layer matrix at each cast, so the wheels follow a change to it or
    // to the chassis's layer.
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

}  // namespace

Object* RaycastHit::object() const { return collider ? &collider->object() : nullptr; }

std::unique_ptr<btVehicleRaycaster> MakeWheelRaycaster(btDiscreteDynamicsWorld& world, Participant& chassis) {
  return std::make_unique<WheelRaycaster>(world, chassis);
}

void PhysicsServer::SyncTransforms() {
  impl_->Flush();
  impl_->Sync();
  // With no engine there is no frame to record, and CatchUp then syncs on each query.
  if (Engine* e = Engine::CurrentOrNull()) impl_->syncedFrame = e->time().frameCount;
}

namespace {
// Queries see the objects as they were at the start of the frame's first query; moving objects
// in between is caught up once per frame, not once per query.
void CatchUp(PhysicsServer& s, PhysicsServer::Impl& impl) {
  // Runs for each query, not once per frame, so a collider added since the last query can already
  // be hit.
  impl.Flush();
  Engine* e = Engine::CurrentOrNull();
  if (!e || e->time().frameCount != impl.syncedFrame) s.SyncTransforms();
}
}  // namespace

bool PhysicsServer::Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance, uint32_t layerMask,
                            QueryTriggers triggers) {
  float len = glm::length(direction);
  // Written as negated comparisons so that NaN is turned away along with zero and negative values.
  if (!(len > 0) || !(maxDistance > 0)) return false;
  CatchUp(*this, *impl_);
  Vec3 dir = direction / len;
  // An infinite maxDistance would give an infinite end point, so the ray is capped.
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
    // The fraction is of the capped ray: 0.25 of a ray 40 long is a distance of 10, however long
    // the caller's direction was.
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
  // Hits were gathered in broadphase order, so they are sorted to put the nearest first.
  std::sort(out.begin(), out.end(), [](const RaycastHit& x, const RaycastHit& y) { return x.distance < y.distance; });
  return out;
}

std::vector<Collider*> PhysicsServer::OverlapSphere(Vec3 center, float radius, uint32_t layerMask,
                                                    QueryTriggers triggers) {
  CatchUp(*this, *impl_);
  btSphereShape sphere(std::max(radius, 1e-4f));
  // The probe is never added to the world; contactTest compares it with what is there. It is also
  // passed to the collector as self, which tells it which side of a contact to ignore.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapCollector collect(layerMask, triggers == QueryTriggers::Collide, &probe);
  impl_->world.contactTest(&probe, collect);
  return std::move(collect.found);
}

}  // namespace platform
