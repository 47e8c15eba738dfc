// Ray casts and overlaps against the world, and the wheels' rays of vehicles.
#include "platform/physics/physics_server.h"

#include <algorithm>
#include <cmath>

#include "platform/core/services.h"
#include "platform/physics/physics_impl.h"

namespace platform {

namespace {

// Answers rays, sphere sweeps and overlaps from the Bullet world, and gives vehicles the rays
// their wheels stand on. The public queries bring pending changes into the world, except for a
// sweep made inside a physics step, then hand it a callback object that lives for one query. For
// rays and sweeps the broadphase calls process on candidates; Accepts filters them, ForEachPart
// splits compounds and Test does the exact geometry on each part. Hits carry a Bullet object and a
// part index, which PartAt turns into a collider. The tests rely on a unit direction, so lengths
// along it are world distances.
constexpr float kMaxRayLength = 1e4f;

// An object without a participant is refused first, so code that runs after a pass may dereference
// ParticipantOf(co). A mask of 0 shares no bit with a layer and so accepts nothing, and a null
// exclude leaves nobody out.
bool Accepts(const btCollisionObject* co, uint32_t mask, bool triggers, const btCollisionObject* exclude) {
  const Participant* p = ParticipantOf(co);
  if (!p || co == exclude) return false;
  if (!(mask & LayerBit(p->layer))) return false;
  return triggers || p->kind != Participant::Trigger;
}

// Each convex part of a collider in the world, with its place and its index (-1 for a collider of
// one shape), as the exact tests take them.
template <typename F>
void ForEachPart(const btCollisionObject* co, F&& test) {
  const btCollisionShape* shape = co->getCollisionShape();
  // The index -1 goes unchanged into the hit and later into PartAt, so both sides must agree that
  // it means the only shape.
  if (!shape->isCompound()) return test(shape, co->getWorldTransform(), -1);
  auto* compound = static_cast<const btCompoundShape*>(shape);
  // A child's transform is relative to the compound, so it is applied before the object's world
  // transform; swapping the factors would misplace the parts of a turned object.
  for (int i = 0; i < compound->getNumChildShapes(); ++i)
    test(compound->getChildShape(i), co->getWorldTransform() * compound->getChildTransform(i), i);
}

// A ray through the broadphase with exact tests for boxes and spheres (most of what a ray meets)
// and Bullet's general convex cast for every other shape. A ray that starts inside a shape does
// not hit it.
struct RayProbe : btBroadphaseRayCallback {
  struct Hit {
    const btCollisionObject* object;
    int part;
    // Share of the ray's length from 0 at the start to 1 at the end; callers multiply it by the
    // distance they cast.
    float fraction;
    btVector3 normal;
  };
  btVector3 from, to, dir;
  float length;
  uint32_t mask;
  bool triggers;
  // When set, hits keeps one entry for each part that is met; best is tracked either way.
  bool all;
  const btCollisionObject* exclude;
  // The fraction 2 lies beyond a real hit's 0 to 1, so the first hit replaces it; a null object
  // means that nothing was met.
  Hit best{nullptr, -1, 2, btVector3(0, 1, 0)};
  std::vector<Hit> hits;

  RayProbe(const btVector3& f, const btVector3& t, uint32_t m, bool trig, bool everyHit, const btCollisionObject* ex)
      : from(f), to(t), mask(m), triggers(trig), all(everyHit), exclude(ex) {
    btVector3 d = to - from;
    length = d.length();
    // A ray of no length still gets a unit direction, which avoids dividing by zero here and keeps
    // the box and sphere tests defined.
    dir = length > 0 ? d / length : btVector3(0, 0, 1);
    for (int i = 0; i < 3; ++i) {
      // The broadphase multiplies by these inverses in its bounds test, so an axis the ray does
      // not move along gets a huge number in place of a division by zero.
      m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    // The broadphase measures along dir, which is a unit vector, so its limit is the plain length
    // and not a fraction of 1.
    m_lambda_max = length;
  }

  void Cast(btDiscreteDynamicsWorld& world) {
    world.getBroadphase()->rayTest(from, to, *this, btVector3(0, 0, 0), btVector3(0, 0, 0));
  }
  bool hit() const { return best.object != nullptr; }

  bool process(const btBroadphaseProxy* proxy) override {
    auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!Accepts(co, mask, triggers, exclude)) return true;
    ForEachPart(co, [&](const btCollisionShape* shape, const btTransform& t, int part) { Test(co, shape, t, part); });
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
        // The shape comes here with its own world transform, so Bullet tests just this part and
        // the part index stays the one from ForEachPart.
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
    // The strict comparison keeps the first of two equally near parts, so a tie follows the order
    // in which the broadphase offers them.
    if (fraction < best.fraction) best = h;
  }

  bool Box(const btBoxShape& box, const btTransform& t, float& fraction, btVector3& normal) const {
    // The ray is moved into the box's frame, where the faces line up with the axes. The transform
    // keeps lengths, so distances found there hold in the world. With half extents of 1, a start
    // at z = -5 and a direction of +z, the z slab gives 4 and 6: the ray enters at 4, through the
    // face with normal -z.
    btTransform inv = t.inverse();
    btVector3 o = inv * from, d = inv.getBasis() * dir;
    btVector3 h = box.getHalfExtentsWithMargin();
    float enter = -BT_LARGE_FLOAT, exit = BT_LARGE_FLOAT;
    int axis = -1;
    float side = 0;
    for (int i = 0; i < 3; ++i) {
      // A ray parallel to this pair of faces cannot cross them, so its start alone decides:
      // outside the slab it misses, inside it the other axes settle the matter.
      if (std::fabs(d[i]) < 1e-9f) {
        if (o[i] < -h[i] || o[i] > h[i]) return false;
        continue;
      }
      float a = (-h[i] - o[i]) / d[i], b = (h[i] - o[i]) / d[i];
      if (a > b) std::swap(a, b);
      // The ray is in the box only once it is inside all three slabs, so the latest entry counts,
      // and its axis names the face that was hit.
      if (a > enter) {
        enter = a;
        axis = i;
        side = d[i] > 0 ? -1.0f : 1.0f;
      }
      exit = std::min(exit, b);
      if (enter > exit) return false;
    }
    // A negative entry means that the start is inside the box or the box is behind it; both count
    // as a miss.
    if (axis < 0 || enter < 0 || enter > length) return false;
    btVector3 n(0, 0, 0);
    n[axis] = side;
    normal = t.getBasis() * n;
    fraction = length > 0 ? enter / length : 0;
    return true;
  }

  bool Sphere(float r, const btTransform& t, float& fraction, btVector3& normal) const {
    btVector3 oc = from - t.getOrigin();
    // With a unit direction the distance solves t*t + 2*b*t + c = 0, and the smaller root is the
    // entry. For radius 1 and a centre 5 ahead, b = -5 and c = 24, so disc = 1 and the hit is at
    // 4.
    float b = oc.dot(dir), c = oc.length2() - r * r;
    if (c < 0) return false;
    float disc = b * b - c;
    if (disc < 0) return false;
    float at = -b - std::sqrt(disc);
    if (at < 0 || at > length) return false;
    // The offset from centre to hit point is as long as the radius, so dividing by it gives a unit
    // normal; the floor guards against a radius of 0.
    normal = (oc + dir * at) / std::max(r, 1e-6f);
    fraction = length > 0 ? at / length : 0;
    return true;
  }
};

// ---- Sphere sweeps ----

// Where a ray from o along the unit d first enters a sphere, at most len along; 0 when o is in it.
bool RaySphere(const btVector3& o, const btVector3& d, float len, const btVector3& c, float r, float& t) {
  btVector3 oc = o - c;
  float b = oc.dot(d), k = oc.length2() - r * r;
  // Unlike RayProbe's sphere test, a start inside or on the surface counts as a hit at 0, because
  // a sweep must report what it already touches.
  if (k <= 0) {
    t = 0;
    return true;
  }
  float disc = b * b - k;
  if (b > 0 || disc < 0) return false;
  float at = -b - std::sqrt(disc);
  if (at < 0 || at > len) return false;
  t = at;
  return true;
}

btVector3 ClosestOnSegment(const btVector3& p, const btVector3& a, const btVector3& b) {
  btVector3 ab = b - a;
  float l2 = ab.length2();
  // Clamping the projection to 0..1 makes points beyond an end map to that end; a segment of no
  // length yields a.
  float s = l2 > 0 ? std::clamp((p - a).dot(ab) / l2, 0.0f, 1.0f) : 0.0f;
  return a + ab * s;
}

// The same for a capsule round the segment a-b: its side, then its two caps.
bool RayCapsule(const btVector3& o, const btVector3& d, float len, const btVector3& a, const btVector3& b, float r,
                float& t) {
  if ((o - ClosestOnSegment(o, a, b)).length2() <= r * r) {
    t = 0;
    return true;
  }
  float best = BT_LARGE_FLOAT;
  btVector3 ba = b - a, oa = o - a;
  float baba = ba.dot(ba), bard = ba.dot(d), baoa = ba.dot(oa), rdoa = d.dot(oa), oaoa = oa.dot(oa);
  // This is the squared axis length times the squared sine of the angle between ray and axis. It
  // nears 0 when they are parallel, where the division below would blow up; the caps then decide
  // alone, as they do for a segment of no length.
  float A = baba - bard * bard;
  if (baba > 1e-12f && A > 1e-9f * baba) {
    float B = baba * rdoa - baoa * bard, C = baba * oaoa - baoa * baoa - r * r * baba;
    float h = B * B - A * C;
    if (h >= 0) {
      float at = (-B - std::sqrt(h)) / A;
      // The hit's place along the axis, scaled so that 0 is a and baba is b. Outside that range
      // the ray met the endless cylinder beyond the capsule, which does not count. For a segment
      // from y = -1 to 1, r = 0.5, a start at x = -3 and a direction of +x, at is 2.5 and y is 2
      // of 4, the middle.
      float y = baoa + at * bard;
      if (at >= 0 && y >= 0 && y <= baba) best = at;
    }
  }
  for (const btVector3& cap : {a, b}) {
    float at = 0;
    if (RaySphere(o, d, len, cap, r, at)) best = std::min(best, at);
  }
  // The side's distance has not been held against len until here, and BT_LARGE_FLOAT, which stands
  // for no hit, fails this check too.
  if (best > len) return false;
  t = best;
  return true;
}

// The same for a box of half extents h grown by r on every side (in the box's frame): the grown
// box is three slabs, each the box grown along one axis, and a capsule round each of its edges.
bool RayRoundedBox(const btVector3& o, const btVector3& d, float len, const btVector3& h, float r, float& t) {
  auto slab = [&](const btVector3& e, float& at) {
    // Starting at 0 and len, not at the infinities, makes a start inside the box report 0 and
    // rejects a box that lies behind or too far ahead.
    float enter = 0, exit = len;
    for (int i = 0; i < 3; ++i) {
      if (std::fabs(d[i]) < 1e-9f) {
        if (o[i] < -e[i] || o[i] > e[i]) return false;
        continue;
      }
      float lo = (-e[i] - o[i]) / d[i], hi = (e[i] - o[i]) / d[i];
      if (lo > hi) std::swap(lo, hi);
      enter = std::max(enter, lo);
      exit = std::min(exit, hi);
      if (enter > exit) return false;
    }
    at = enter;
    return true;
  };
  float best = BT_LARGE_FLOAT, at = 0;
  // The fully grown box has sharp corners that stick out past the rounded ones, so passing this
  // test only means that the exact ones are worth running; its distance is thrown away.
  if (!slab(h + btVector3(r, r, r), at)) return false;  // nowhere near it
  for (int i = 0; i < 3; ++i) {
    btVector3 e = h;
    e[i] += r;
    if (slab(e, at)) best = std::min(best, at);
  }
  if (r > 0) {
    for (int axis = 0; axis < 3; ++axis) {
      // The other two axes; their four sign pairs give the four edges that run along axis, twelve
      // in all. The capsules' caps also round off the corners.
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      for (float su : {-1.0f, 1.0f})
        for (float sv : {-1.0f, 1.0f}) {
          btVector3 a, b;
          a[axis] = -h[axis];
          b[axis] = h[axis];
          a[u] = b[u] = su * h[u];
          a[v] = b[v] = sv * h[v];
          if (RayCapsule(o, d, len, a, b, r, at)) best = std::min(best, at);
        }
    }
  }
  if (best > len) return false;
  t = best;
  return true;
}

// Gathers one hit for each part that a moving sphere touches, by sweeping its centre as a ray
// against shapes grown by its radius. A part that the sphere overlaps at the start is reported at
// distance 0.
struct SweepProbe : btBroadphaseRayCallback {
  struct Hit {
    const btCollisionObject* object;
    int part;
    // How far the sphere's centre travels before it touches, not the distance to the contact
    // point.
    float distance;
    btVector3 point, normal;
  };
  btVector3 from, to, dir;
  float length, radius;
  uint32_t mask;
  bool triggers;
  // May be null, and then nobody is left out; otherwise its own colliders and those of objects it
  // ignores are skipped.
  const Object* caster;
  const PhysicsServer::Impl& impl;
  std::vector<Hit> hits;

  SweepProbe(const btVector3& f, const btVector3& d, float len, float r, uint32_t m, bool trig, const Object* c,
             const PhysicsServer::Impl& i)
      : from(f), to(f + d * len), dir(d), length(len), radius(r), mask(m), triggers(trig), caster(c), impl(i) {
    for (int k = 0; k < 3; ++k) {
      m_rayDirectionInverse[k] = dir[k] == 0 ? BT_LARGE_FLOAT : 1 / dir[k];
      m_signs[k] = m_rayDirectionInverse[k] < 0;
    }
    m_lambda_max = length;
  }

  void Cast(btDiscreteDynamicsWorld& world) {
    // The broadphase's boxes, each grown by the sphere, along the centre's path.
    const btVector3 grow(radius, radius, radius);
    world.getBroadphase()->rayTest(from, to, *this, -grow, grow);
  }

  bool process(const btBroadphaseProxy* proxy) override {
    auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!Accepts(co, mask, triggers, nullptr)) return true;
    if (caster) {
      const Object* owner = OwnerOf(*ParticipantOf(co));
      if (owner == caster || impl.Ignores(owner, caster)) return true;
    }
    ForEachPart(co, [&](const btCollisionShape* shape, const btTransform& t, int part) { Test(co, shape, t, part); });
    return true;
  }

  void Test(const btCollisionObject* co, const btCollisionShape* shape, const btTransform& t, int part) {
    float at = 0;
    btVector3 point, normal;
    // The normal points from the shape's core (a sphere's centre, a capsule's segment, a box) to
    // the centre; a centre already inside a box is pushed back the way it came.
    auto fromCore = [&](const btVector3& centre, const btVector3& core, float coreRadius) {
      btVector3 n = centre - core;
      normal = n.length2() > 1e-12f ? n.normalized() : -dir;
      point = core + normal * coreRadius;
    };
    switch (shape->getShapeType()) {
      case SPHERE_SHAPE_PROXYTYPE: {
        float r = static_cast<const btSphereShape*>(shape)->getRadius();
        // Both radii are added so that the centre can be treated as a point. A sphere of radius 1
        // lying 5 ahead, swept by radius 0.5, is touched at 3.5, and the contact point uses the
        // shape's own radius, 4 ahead.
        if (!RaySphere(from, dir, length, t.getOrigin(), r + radius, at)) return;
        fromCore(from + dir * at, t.getOrigin(), r);
        break;
      }
      case CAPSULE_SHAPE_PROXYTYPE: {
        auto* capsule = static_cast<const btCapsuleShape*>(shape);
        // The vector from the capsule's middle to one end of its segment; the radius is not part
        // of it, as it is added in the test below.
        btVector3 axis = t.getBasis().getColumn(capsule->getUpAxis()) * capsule->getHalfHeight();
        btVector3 a = t.getOrigin() - axis, b = t.getOrigin() + axis;
        if (!RayCapsule(from, dir, length, a, b, capsule->getRadius() + radius, at)) return;
        btVector3 centre = from + dir * at;
        fromCore(centre, ClosestOnSegment(centre, a, b), capsule->getRadius());
        break;
      }
      case BOX_SHAPE_PROXYTYPE: {
        btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        btTransform inv = t.inverse();
        btVector3 o = inv * from, d = inv.getBasis() * dir;
        if (!RayRoundedBox(o, d, length, h, radius, at)) return;
        btVector3 centre = o + d * at;
        // Clamping the centre to the half extents gives the nearest point of the box. If the
        // centre is inside, that point is the centre itself, the difference is zero and the normal
        // falls back to the reverse of the sweep.
        btVector3 core(std::clamp(centre.x(), -h.x(), h.x()), std::clamp(centre.y(), -h.y(), h.y()),
                       std::clamp(centre.z(), -h.z(), h.z()));
        btVector3 n = centre - core;
        normal = n.length2() > 1e-12f ? t.getBasis() * n.normalized() : -dir;
        point = t * core;
        break;
      }
      case EMPTY_SHAPE_PROXYTYPE: return;
      default: {
        if (!shape->isConvex() && !shape->isConcave()) return;
        // The cast sphere gets a small least radius, so a sweep of radius 0 still has a body to
        // cast.
        btSphereShape cast(std::max(radius, 1e-4f));
        btCollisionWorld::ClosestConvexResultCallback one(from, to);
        btCollisionWorld::objectQuerySingle(&cast, btTransform(btQuaternion::getIdentity(), from),
                                            btTransform(btQuaternion::getIdentity(), to),
                                            const_cast<btCollisionObject*>(co), shape, t, one, 0);
        if (!one.hasHit()) return;
        // Bullet reports a fraction of the path, while the other cases yield a distance, so it is
        // scaled to sort correctly beside them.
        at = one.m_closestHitFraction * length;
        normal = one.m_hitNormalWorld.normalized();
        point = one.m_hitPointWorld;
      }
    }
    hits.push_back({co, part, at, point, normal});
  }
};

// Bullet's contactTest asks needsCollision about each candidate, then calls addSingleResult for
// each contact point; found ends up with each touched collider once.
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
    // Bullet also reports points where the shapes are merely close; a positive distance is a gap,
    // so only touching or sinking in counts.
    if (cp.getDistance() > 0) return 0;
    // Bullet may pass the pair in either order, so the probe's side is looked up each time and the
    // other side's object and index are used together.
    bool firstIsSelf = w0->getCollisionObject() == self;
    const Participant* p = ParticipantOf(firstIsSelf ? w1->getCollisionObject() : w0->getCollisionObject());
    Collider* c = p ? p->PartAt(firstIsSelf ? index1 : index0) : nullptr;
    // Two shapes can yield several contact points, and each would add the same collider again
    // without this search.
    if (c && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
    return 0;
  }
};

// The wheels' rays: solid things that the chassis collides with, never the chassis itself.
struct WheelRaycaster : btVehicleRaycaster {
  // Both references are borrowed, so the world and the chassis must outlive the raycaster.
  btDiscreteDynamicsWorld& world;
  Participant& chassis;
  WheelRaycaster(btDiscreteDynamicsWorld& w, Participant& c) : world(w), chassis(c) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    // The mask is looked up for each ray, so a change of the chassis's layer or of the layer
    // matrix applies from the next ray on.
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

// The caller owns the result, which keeps references to world and chassis.
std::unique_ptr<btVehicleRaycaster> MakeWheelRaycaster(btDiscreteDynamicsWorld& world, Participant& chassis) {
  return std::make_unique<WheelRaycaster>(world, chassis);
}

void PhysicsServer::SyncTransforms() {
  impl_->Flush();
  impl_->Sync();
  // Noting the frame lets later queries in it skip the sync. Without an engine no frame is noted,
  // and CatchUp syncs on each query.
  if (Engine* e = Engine::CurrentOrNull()) impl_->syncedFrame = e->time().frameCount;
}

namespace {
// Queries see the objects as they were at the start of the frame's first query; moving objects
// in between is caught up once per frame, not once per query.
void CatchUp(PhysicsServer& s, PhysicsServer::Impl& impl) {
  // Flush runs for each query, while transforms are synced only if this frame has not been. An
  // object moved after that sync is still seen at its old place until the next one; calling
  // SyncTransforms brings it up to date sooner.
  impl.Flush();
  Engine* e = Engine::CurrentOrNull();
  if (!e || e->time().frameCount != impl.syncedFrame) s.SyncTransforms();
}
}  // namespace

bool PhysicsServer::Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance, uint32_t layerMask,
                            QueryTriggers triggers) {
  float len = glm::length(direction);
  // The negated comparisons also turn away NaN, which would slip past a plain <= 0 check. This
  // comes before CatchUp, so a pointless ray costs no sync.
  if (!(len > 0) || !(maxDistance > 0)) return false;
  CatchUp(*this, *impl_);
  Vec3 dir = direction / len;
  // An infinite maxDistance becomes 10000 here, which keeps the end point finite.
  float dist = std::min(maxDistance, kMaxRayLength);
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * dist);
  RayProbe ray(from, to, layerMask, triggers == QueryTriggers::Collide, false, nullptr);
  ray.Cast(impl_->world);
  if (!ray.hit()) return false;
  const Participant* p = ParticipantOf(ray.best.object);
  Collider* c = p ? p->PartAt(ray.best.part) : nullptr;
  if (!c) return false;
  // The caller may pass null to learn only whether something was hit; on a miss the struct is left
  // as it was.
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
  // Hits are kept per part, so a compound object can appear several times, once for each collider
  // that the ray enters.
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

std::vector<RaycastHit> PhysicsServer::SphereCastAll(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                                     uint32_t layerMask, QueryTriggers triggers, const Object* caster) {
  std::vector<RaycastHit> out;
  float len = glm::length(direction);
  // A distance or radius of 0 is allowed, unlike a ray's distance: the sweep then reports what the
  // sphere touches where it stands, at distance 0.
  if (!(len > 0) || !(maxDistance >= 0) || !(radius >= 0)) return out;
  // Inside the physics step hooks, before the world steps, catching up would bring the step's own
  // work forward and change what it does: there the world is seen as the last step left it.
  Engine* e = Engine::CurrentOrNull();
  if (!e || !e->time().inPhysicsStep) CatchUp(*this, *impl_);
  Vec3 dir = direction / len;
  float dist = std::min(maxDistance, kMaxRayLength);
  SweepProbe sweep(ToBt(origin), ToBt(dir), dist, radius, layerMask, triggers == QueryTriggers::Collide, caster,
                   *impl_);
  sweep.Cast(impl_->world);
  // The collider's pairId_ travels with its hit only to break ties in the sort, and is dropped
  // when the results are copied out.
  std::vector<std::pair<uint32_t, RaycastHit>> found;
  for (const SweepProbe::Hit& sh : sweep.hits) {
    const Participant* p = ParticipantOf(sh.object);
    Collider* c = p ? p->PartAt(sh.part) : nullptr;
    if (!c) continue;
    RaycastHit h;
    h.collider = c;
    h.rigidbody = c->attachedRigidbody();
    h.distance = sh.distance;
    h.point = FromBt(sh.point);
    h.normal = FromBt(sh.normal);
    found.emplace_back(c->pairId_, h);
  }
  // The broadphase's order follows its tree; the distance, then the order of joining, do not.
  std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) {
    // Two colliders that both overlap the start share distance 0, so the lower id comes first and
    // the result does not depend on the tree.
    return x.second.distance != y.second.distance ? x.second.distance < y.second.distance : x.first < y.first;
  });
  out.reserve(found.size());
  for (auto& [id, h] : found) out.push_back(h);
  return out;
}

std::vector<Collider*> PhysicsServer::OverlapSphere(Vec3 center, float radius, uint32_t layerMask,
                                                    QueryTriggers triggers) {
  CatchUp(*this, *impl_);
  btSphereShape sphere(std::max(radius, 1e-4f));
  // The probe is never added to the world; contactTest only borrows it, so it and its shape can
  // live on the stack.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapCollector collect(layerMask, triggers == QueryTriggers::Collide, &probe);
  impl_->world.contactTest(&probe, collect);
  // A member of a local is not moved from on return by itself, so without std::move the vector
  // would be copied.
  return std::move(collect.found);
}

}  // namespace platform
