#pragma once
// Inside the physics server: the Bullet world and what each of its collision objects stands for.
// Only the physics module's own sources include this.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics_server.h"
#include "platform/physics/rigidbody.h"

namespace platform {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }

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
  std::unique_ptr<btDefaultMotionState> motion;    // bodies
  std::unique_ptr<btCollisionShape> ownShape;      // a body's compound
  Collider* collider = nullptr;    // static and trigger: the collider
  Rigidbody* rigidbody = nullptr;  // body: the body; trigger: the body it moves with, if any
  Object* object = nullptr;        // whose transform it follows
  std::vector<Collider*> parts;    // body: its solid colliders, in compound child order
  const uint32_t* layerMasks = nullptr;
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
};

struct PhysicsServer::Impl {
  Impl();
  ~Impl();

  // Bullet's pieces, in construction order.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::unique_ptr<btOverlapFilterCallback> filter;
  btEmptyShape emptyShape;

  uint32_t layerMasks[kLayerCount];
  uint32_t nextId = 1;
  PhysicsStats stats;
  int64_t syncedFrame = -1;

  std::unordered_map<const Collider*, ColliderRecord> colliders;
  std::unordered_map<const Rigidbody*, std::unique_ptr<Participant>> bodies;
  std::vector<Participant*> live;  // in the world
  std::vector<Collider*> pendingColliders;
  std::unordered_set<Participant*> dirtyBodies;
  std::vector<std::unique_ptr<VehicleRecord>> vehicles;

  struct TriggerPair {
    Handle<Collider> a, b;
    uint32_t ida = 0, idb = 0;
    int64_t born = 0, seen = 0;
  };
  struct ContactPair {
    Participant* a = nullptr;
    Participant* b = nullptr;
    Handle<Collider> colliderA, colliderB;
    std::vector<ContactPoint> contacts;  // normals point from b toward a
    Vec3 impulse{0};                     // on a
    Vec3 relativeVelocity{0};            // b's velocity minus a's, as the step began
    int64_t born = 0, seen = 0;
  };
  std::unordered_map<uint64_t, TriggerPair> triggerPairs;
  std::unordered_map<uint64_t, ContactPair> contactPairs;

  // Membership.
  void Flush();
  void Attach(Collider& c, ColliderRecord& rec);
  void Detach(Collider& c, ColliderRecord& rec);
  void RebuildBody(Participant& p);
  void AddToWorld(Participant& p);
  void RemoveFromWorld(Participant& p);
  void ForgetPairsOf(uint32_t colliderId, const Participant* participant);
  Rigidbody* BodyFor(const Collider& c) const;
  void MarkSubtree(Rigidbody& rb);

  // Stepping.
  void Sync();
  void WriteBack();
  void CollectAndDeliver();

  void Teleport(Participant& p, Vec3 position, Quat rotation);
  Participant* BodyOf(const Rigidbody& rb) const;
};

}  // namespace platform
