#pragma once
// An agent that walks the navigation mesh with the crowd (steering and avoidance of other agents),
// writing its object's position, and its heading when `updateRotation` is on, every frame after
// the components' frame calls.
//
// Switched off (or its object deactivated), the agent leaves the crowd and its object keeps its
// position; switched on, it rejoins at the nearest point of the mesh. Moving its object by hand
// while it is on places it there the same way. The authored fields may be changed at any time
// and take effect that frame; `isStopped` halts the agent (slowing at its acceleration) and keeps
// its destination, so clearing it walks on.
#include <functional>
#include <limits>

#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace platform {

class NavServer;

// How carefully an agent steers around the others, from none (separation only) to high; authored
// as 0..4.
enum class AvoidanceQuality { None = 0, Low = 1, Medium = 2, Good = 3, High = 4 };
template <>
struct Codec<AvoidanceQuality> {
  static void Read(AvoidanceQuality& v, const Json& j, LoadContext& ctx);
  static Json Write(const AvoidanceQuality& v) { return Json(static_cast<int>(v)); }
  static void Remap(AvoidanceQuality&, const std::function<Object*(Object*)>&) {}
};

class NavAgent : public Component {
 public:
  static constexpr const char* kTypeName = "NavAgent";

  float speed = 3.5f;          // metres per second
  float acceleration = 8;      // metres per second squared
  float angularSpeed = 120;    // degrees per second
  float stoppingDistance = 0;  // metres short of the destination at which it stops
  float radius = 0.5f;
  float height = 2;
  bool updateRotation = true;
  bool isStopped = false;
  AvoidanceQuality avoidance = AvoidanceQuality::Low;
  // The crowd steps the agent every this many frames (1 to kMaxStepEvery), with the time of those
  // frames together, so that it walks as far; in between it stands aside, unseen by the others.
  // Set by game code for agents nobody is near or looks at; not authored.
  int stepEvery = 1;
  static constexpr int kMaxStepEvery = 8;

  static void Describe(TypeBuilder<NavAgent>& t) {
    t.Field("speed", &NavAgent::speed);
    t.Field("acceleration", &NavAgent::acceleration);
    t.Field("angularSpeed", &NavAgent::angularSpeed);
    t.Field("stoppingDistance", &NavAgent::stoppingDistance);
    t.Field("radius", &NavAgent::radius);
    t.Field("height", &NavAgent::height);
    t.Field("updateRotation", &NavAgent::updateRotation);
    t.Field("isStopped", &NavAgent::isStopped);
    t.Field("avoidance", &NavAgent::avoidance);
    t.Operation("ResetPath", &NavAgent::ResetPath);
  }

  // Heads for the point of the mesh nearest to `target`; false when the agent is not on the mesh
  // or no point of the mesh is near the target.
  bool SetDestination(Vec3 target);
  Vec3 destination() const;  // where it is heading (its own position without a destination)
  // Distance left along the path; the straight distance while the path is being found; 0 without
  // a destination; infinity when the destination cannot be reached.
  float remainingDistance() const;
  bool hasPath() const;
  bool pathPending() const;
  bool isOnNavMesh() const;
  Vec3 velocity() const;
  // Forgets the destination; the agent slows to a stop.
  void ResetPath();
  // Moves the agent to the point of the mesh nearest to `position` at once, without a path.
  bool Warp(Vec3 position);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class NavServer;
  int slot_ = -1;                // in the server's agent table
  NavServer* server_ = nullptr;  // the server holding it while slot_ is set
};

}  // namespace platform
