#pragma once
// Inside the physics server: the Bullet world and what each of its collision objects stands for.
// Only the physics module's own sources include this.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics_server.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/split_broadphase.h"

namespace platform {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }
inline btTransform FromMat(const Mat4& m) {
  btTransform t;
  t.setFromOpenGLMatrix(&m[0][0]);
  return t;
}

struct Participant;

// A body's motion state: where a kinematic body is to be at the end of the step (Bullet derives
// its velocity from that and updates its transform and bounds itself), and, for a dynamic body,
// the hook through which Bullet writes the object as it syncs the body after the step.
struct ObjectMotionState : btMotionState {
  Participant* owner = nullptr;
  btTransform transform = btTransform::getIdentity();
  void getWorldTransform(btTransform& t) const override { t = transform; }
  void setWorldTransform(const btTransform& t) override;
};

// One collision object in the world: a static collider, a trigger, or a body with its solid parts.
struct Participant {
  enum Kind : uint8_t { Static, Trigger, Body };
  Kind kind = Static;
  bool dynamic = false;    // a body that the world moves
  bool inWorld = false;
  bool compound = false;   // the body's shape is a compound of its parts
  uint32_t id = 0;
  int layer = 0;
  int liveIndex = -1;      // place in Impl::live
  btCollisionObject* co = nullptr;      // the btRigidBody for a body
  std::unique_ptr<btCollisionObject> ownedObject;  // static colliders and triggers
  std::unique_ptr<btRigidBody> ownedBody;          // bodies
  std::unique_ptr<ObjectMotionState> motion;       // bodies
  std::unique_ptr<btCollisionShape> ownShape;      // a body's compound
  Collider* collider = nullptr;    // static and trigger: the collider
  Rigidbody* rigidbody = nullptr;  // body: the body; trigger: the body it moves with, if any
  Object* object = nullptr;        // whose transform it follows
  std::vector<Collider*> parts;    // body: its solid colliders, in compound child order
  const uint32_t* layerMasks = nullptr;
  bool dirty = false;      // a body waiting for its shape to be rebuilt
  bool rotationFrozen = false;  // a dynamic body whose constraints hold every rotation
  // The object's transform version when the world last took its transform; trusted for root
  // objects only (a parent's move leaves a child's version as it was).
  bool versionKnown = false;
  uint32_t seenVersion = 0;
  Vec3 lastPosition{0};
  Quat lastRotation{1, 0, 0, 0};
  btVector3 stepVelocity{0, 0, 0};  // linear velocity as the step began

  // The collider hit at a compound child index or triangle index.
  Collider* PartAt(int index) const;
};

inline Participant* ParticipantOf(const btCollisionObject* co) {
  return co ? static_cast<Participant*>(co->getUserPointer()) : nullptr;
}

struct ColliderRecord {
  uint32_t id = 0;
  std::unique_ptr<btTriangleMesh> meshData;  // for triangle mesh shapes; outlives the shape
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<Participant> own;          // static or trigger participant
  Participant* body = nullptr;               // the body it is a part of
  bool pending = true;                       // waiting to join the world
  bool excluded = false;                     // left out (a mesh on a dynamic body)
};

class VehicleController;

struct VehicleRecord {
  VehicleController* controller = nullptr;
  Participant* chassis = nullptr;
  std::unique_ptr<btVehicleRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
  // A parked car (no input, at rest on all its wheels for a while) leaves the world's actions
  // and its chassis sleeps: its wheels cost nothing until a touch, a push or an input wakes it.
  int restSteps = 0;
  bool parked = false;
  btVector3 lastOrigin{0, 0, 0};
};

struct PhysicsServer::Impl {
  Impl();
  ~Impl();
  void MaybePark(VehicleRecord& v);
  bool Unpark(VehicleRecord& v);  // true when it wakes

  // Bullet's pieces, in construction order.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  SplitBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::unique_ptr<btOverlapFilterCallback> filter;
  btEmptyShape emptyShape;

  uint32_t layerMasks[kLayerCount];
  uint32_t appliedMasks[kLayerCount];  // as the proxies' masks stand
  bool masksChanged = false;
  // Objects set to ignore each other (IgnoreCollision); few at a time (a shot and its thrower), so
  // a list. The raw pointers are compared, the handles tell whether they still stand for them.
  struct IgnoredPair {
    Handle<Object> a, b;
    const Object* pa = nullptr;
    const Object* pb = nullptr;
  };
  std::vector<IgnoredPair> ignored;
  bool dropIgnored = false;  // pairs now ignored may be in the pair cache
  std::vector<Handle<Object>> unignored;  // objects whose proxies look for pairs again
  uint32_t nextId = 1;
  PhysicsStats stats;
  int64_t syncedFrame = -1;

  std::unordered_map<const Collider*, ColliderRecord> colliders;
  std::unordered_map<const Rigidbody*, std::unique_ptr<Participant>> bodies;
  std::vector<Participant*> live;  // in the world
  std::vector<Collider*> pendingColliders;
  std::vector<Participant*> dirtyBodies;  // in the order they changed
  // Ids of colliders and participants that left the world since the last step: their pairs end
  // silently at the next step, each death costing a mark, not a pass over every pair.
  std::vector<uint32_t> forgotten;
  std::vector<std::unique_ptr<VehicleRecord>> vehicles;

  // Pairs are keyed by their members' ids (given in the order things join the world, never
  // reused), so their events go out in an order that does not depend on memory addresses. A pair
  // whose member left the world is dropped, unread, before its pointers could dangle.
  struct TriggerPair {
    Collider* a = nullptr;
    Collider* b = nullptr;
    uint32_t ida = 0, idb = 0;
    int64_t born = 0, seen = 0;
  };
  struct ContactPair {
    Participant* a = nullptr;
    Participant* b = nullptr;
    uint32_t ida = 0, idb = 0;
    // The colliders of the last contact: a body's part may leave while the body stays.
    Collider* lastA = nullptr;
    Collider* lastB = nullptr;
    Handle<Collider> colliderA, colliderB;
    std::vector<ContactPoint> contacts;  // normals point from b toward a
    Vec3 impulse{0};                     // on a
    Vec3 relativeVelocity{0};            // b's velocity minus a's, as the step began
    int64_t born = 0, seen = 0;
    int manifold = -1;  // its place in byManifold, if any
    void SetColliders(Collider* ca, Collider* cb) {
      if (ca != lastA || !colliderA.get()) colliderA = lastA = ca;
      if (cb != lastB || !colliderB.get()) colliderB = lastB = cb;
    }
  };
  std::unordered_map<uint64_t, TriggerPair> triggerPairs;
  std::unordered_map<uint64_t, ContactPair> contactPairs;
  // The pair last found at each index of the dispatcher's manifold list: manifolds mostly keep
  // their places from step to step, so most pairs are found without a look-up. A pair clears its
  // entry as it goes; an entry is trusted only when its pair's ids match the manifold's bodies.
  std::vector<ContactPair*> byManifold;
  void ErasePair(std::unordered_map<uint64_t, ContactPair>::iterator& it);

  // Membership.
  void Flush();
  void Attach(Collider& c, ColliderRecord& rec);
  void Detach(Collider& c, ColliderRecord& rec);
  void RebuildBody(Participant& p);
  void AddToWorld(Participant& p);
  // The layer matrix on the broadphase: each proxy's group is its layer, its mask the layers it
  // meets. A change drops the pairs it forbids and finds the ones it allows.
  void ApplyLayerMatrix();
  // Brings the pair cache up to IgnoreCollision's changes; forgets entries of destroyed objects.
  void ApplyIgnores();
  bool Ignores(const Object* a, const Object* b) const;
  bool InWorld(const Object& o) const;  // its body or one of its own colliders
  void SetLayer(Participant& p, int layer);
  void RemoveFromWorld(Participant& p);
  void ForgetPairsOf(uint32_t id) { forgotten.push_back(id); }
  void DropForgottenPairs();
  void MarkDirty(Participant& p);
  Rigidbody* BodyFor(const Collider& c) const;
  void MarkSubtree(Rigidbody& rb);

  // Stepping.
  // Brings the world up to the objects; `forStep` leaves to the coming step what Bullet does
  // itself as it steps (kinematic bodies' transforms, active objects' bounds).
  void Sync(bool forStep = false);
  void CollectAndDeliver();

  void Teleport(Participant& p, Vec3 position, Quat rotation);
  Participant* BodyOf(const Rigidbody& rb) const;
};

void ApplyBodyProperties(Participant& p, const btVector3& gravity);
std::unique_ptr<btVehicleRaycaster> MakeWheelRaycaster(btDiscreteDynamicsWorld& world, Participant& chassis);
// The pair rules of physics_server.h, on the world's pair cache.
void InstallPairRules(btDiscreteDynamicsWorld& world, std::unique_ptr<btOverlapFilterCallback>& filter,
                      const PhysicsServer::Impl& impl);
// The object a participant's colliders belong to for IgnoreCollision: its body's, or its own.
const Object* OwnerOf(const Participant& p);

}  // namespace platform
