#pragma once
// The physics server: one Bullet world per engine, stepped at the clock's fixed step.
//
// Each physics step, in order: colliders and bodies enabled since the last step join the world;
// static colliders, triggers and kinematic bodies take their objects' transforms (a dynamic body
// whose object was moved by hand is teleported there); vehicles apply their input; the world
// advances one fixed step; dynamic bodies write their objects' transforms; then contact events go
// out, to every component of both objects (disabled components included, so that a handler can
// switch its component back on). Destruction is deferred, so an object destroyed during the frame
// still hears that frame's events; it leaves the world at the end of the frame.
//
// Which pairs report:
//   - two solid colliders collide when at least one belongs to a dynamic body;
//   - a trigger reports against any collider when at least one of the two belongs to a body
//     (dynamic or kinematic); two static colliders never meet;
//   - colliders of one body never meet each other;
//   - the layer matrix: a pair of layers switched off neither collides nor reports.
// Events: OnTriggerEnter on the first step of an overlap, OnTriggerStay on each later step,
// OnTriggerExit on the first step without it; OnCollisionEnter on the first step of a contact and
// OnCollisionExit on the first step without one. A pair whose bodies both sleep keeps its state.
// A step's events go out in a fixed order: trigger pairs, then solid pairs, each in the order of
// their members' ids (given as colliders and bodies join the world), so the same scene and input
// give the same sequence whatever the memory addresses.
//
// Disabling and destruction: a collider or body that leaves the world (disabled, its object
// deactivated, or destroyed) ends all its pairs silently: neither side gets an exit event. If it
// comes back while still overlapping, the pair starts again with an enter event. Switching a
// collider between solid and trigger, or a body between kinematic and dynamic, does the same.
// Switching off a pair of layers, or moving an object to a layer that does not meet the other, is
// not a removal: touching pairs across it get their exit events on the next step. The same holds
// for two objects set to ignore each other (IgnoreCollision).
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace platform {

class Collider;
class Rigidbody;
class VehicleController;

constexpr int kLayerCount = 32;
constexpr int kIgnoreRaycastLayer = 2;
constexpr uint32_t kEveryLayer = 0xffffffffu;
// What ray casts and overlaps test unless told otherwise: every layer but "ignore rays".
constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);
constexpr uint32_t LayerBit(int layer) { return layer >= 0 && layer < kLayerCount ? 1u << layer : 0u; }

enum class QueryTriggers { Collide, Ignore };

struct RaycastHit {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the body the collider moves with, if any
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;
  Object* object() const;  // the collider's object
};

// How many times the world stepped and how much it holds, for tests and benchmarks.
struct PhysicsStats {
  int64_t steps = 0;
  int bodies = 0;
  int colliders = 0;
  int triggerPairs = 0;
  int contactPairs = 0;
  int broadphasePairs = 0;  // the pairs whose bounds overlap and that the pair rules keep
  int parkedVehicles = 0;  // cars at rest whose wheels are not stepped until something wakes them
  // Proxies of layers that do not meet themselves, kept in a tree of their layer's own: their
  // moves look for pairs among the other layers only.
  int keptApart = 0;
};

class PhysicsServer : public Server {
 public:
  static constexpr Stage kStage = Stage::Physics;
  PhysicsServer();
  ~PhysicsServer() override;

  Vec3 gravity() const;

  // The layer matrix; a change takes effect from the next step.
  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  bool GetIgnoreLayerCollision(int a, int b) const;
  bool LayersCollide(int a, int b) const;

  // Two objects whose colliders never meet, whatever their layers: no push, no contact or trigger
  // event, and neither is found by the other's queries (SphereCastAll's `caster`). An object's
  // colliders are those that move with the body on it, or, with no body, its own. The entry lasts
  // until it is switched back or either object is destroyed; it takes effect from the next step.
  void IgnoreCollision(Object& a, Object& b, bool ignore = true);
  bool GetIgnoreCollision(const Object& a, const Object& b) const;

  // The nearest hit along a ray of at most `maxDistance`; `direction` need not be normalised.
  bool Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit = nullptr,
               float maxDistance = std::numeric_limits<float>::infinity(),
               uint32_t layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Collide);
  // Every hit along the ray, nearest first.
  std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction,
                                     float maxDistance = std::numeric_limits<float>::infinity(),
                                     uint32_t layerMask = kDefaultRaycastLayers,
                                     QueryTriggers triggers = QueryTriggers::Collide);
  // Every collider that a sphere of `radius` meets as it moves from `origin` along `direction` for
  // at most `maxDistance`, each once, nearest first; at equal distances the one that joined the
  // world first comes first. One that the sphere touches where it starts is met at distance 0.
  // `distance` is how far the centre moved, `point` where the sphere touches the collider and
  // `normal` points from the collider toward the centre. A `caster` is left out, with its own
  // colliders and those it ignores, as the world's pairs leave them out. Boxes, spheres and capsules
  // are swept exactly; other shapes by Bullet's convex cast, which misses an overlap at the start.
  std::vector<RaycastHit> SphereCastAll(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                        uint32_t layerMask = kDefaultRaycastLayers,
                                        QueryTriggers triggers = QueryTriggers::Collide,
                                        const Object* caster = nullptr);
  // Colliders touching or inside a sphere, each once, in no set order.
  std::vector<Collider*> OverlapSphere(Vec3 center, float radius, uint32_t layerMask = kDefaultRaycastLayers,
                                       QueryTriggers triggers = QueryTriggers::Collide);

  // Brings the world up to date with the objects now (queries and steps do it themselves).
  void SyncTransforms();
  const PhysicsStats& stats() const;

  // ---- Server hooks ----
  // Steps the world by dt, then delivers the step's trigger and collision events.
  void PhysicsStep(const Clock& clock, float dt) override;

  // ---- Used by the components ----
  void Add(Collider& c);
  void Remove(Collider& c);
  void Add(Rigidbody& rb);
  void Remove(Rigidbody& rb);
  void Release(Rigidbody& rb);  // the body is destroyed
  void Rebuild(Collider& c);    // its shape or trigger flag changed
  void Rebuild(Rigidbody& rb);  // switched between kinematic and dynamic
  void UpdateProperties(Rigidbody& rb);  // mass, drag, gravity or constraints changed
  void Teleport(Rigidbody& rb, Vec3 position, Quat rotation);
  void Add(VehicleController& v);
  void Remove(VehicleController& v);

  struct Impl;  // the Bullet world, behind the public header

 private:
  std::unique_ptr<Impl> impl_;
};

// Shorthands on the running engine's physics, for game code.
struct Physics {
  static PhysicsServer& server() { return Engine::Current().ServerOf<PhysicsServer>(); }
  static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit* hit = nullptr,
                      float maxDistance = std::numeric_limits<float>::infinity(),
                      uint32_t layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Collide) {
    return server().Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
  }
  static std::vector<Collider*> OverlapSphere(Vec3 center, float radius, uint32_t layerMask = kDefaultRaycastLayers,
                                              QueryTriggers triggers = QueryTriggers::Collide) {
    return server().OverlapSphere(center, radius, layerMask, triggers);
  }
  static void IgnoreLayerCollision(int a, int b, bool ignore = true) { server().IgnoreLayerCollision(a, b, ignore); }
  static bool GetIgnoreLayerCollision(int a, int b) { return server().GetIgnoreLayerCollision(a, b); }
};

}  // namespace platform
