#pragma once
// The flight of a shot: drives its body straight ahead at `speed`, reports what it strikes through
// `onHit` (the firing code deals the damage) and stops on impact with an impact effect.
//
//   auto* mover = shot->GetComponent<Qel_ProjectileMover>();
//   mover->speed = 12;                                     // launches it
//   mover->onHit.push_back([](platform::Object& struck) { ... });
//
// A trigger shot reacts only to objects tagged "Enemy" and passes through up to five; a solid
// shot stops at its first contact of any kind. A shot wakes still (speed 0, collider off); setting
// its speed, or giving it a new parent, launches it.
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/fx/particles.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

class Qel_ProjectileMover : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Qel_ProjectileMover";
  static void Describe(platform::TypeBuilder<Qel_ProjectileMover>& t);
  static constexpr int kPierceLimit = 4;         // a trigger shot stops after the fifth enemy
  static constexpr float kReattachSeconds = 1;   // detached parts come back this much later

  float dissableAfterTime = 5;
  float speed = 15;
  float oroginalSpeed = 0;
  float hitOffset = 0;
  bool UseFirePointRotation = false;
  platform::Vec3 rotationOffset{0};
  std::shared_ptr<platform::Template> hit;
  std::shared_ptr<platform::Template> flash;
  bool useFlash = false;
  platform::Handle<platform::Rigidbody> rb;
  platform::Handle<platform::ParticleSystem> ps;
  platform::Handle<platform::Collider> sc;
  std::vector<platform::Handle<platform::Object>> Detached;
  uint32_t originalConstraints = 0;
  platform::Handle<platform::Object> parentObject;
  std::vector<std::function<void(platform::Object&)>> onHit;
  int enemyCount = 0;

  void OnWake() override;
  void PhysicsStep() override;
  void OnTriggerEnter(platform::Collider& other) override;
  void OnCollisionEnter(const platform::Collision& collision) override;

  // Stops the shot where it is (both kinds of hit).
  void Stop();
  bool stopped() const { return stopped_; }

 private:
  void Launch();
  void Raise(platform::Object& struck);
  void SpawnHitEffect(const platform::Collision& collision);
  static platform::Task LifetimeEnds(platform::Handle<Qel_ProjectileMover> self, uint64_t launch, float seconds);
  static platform::Task Reattach(platform::Handle<Qel_ProjectileMover> self, platform::Handle<platform::Object> part);
  bool launched_ = false;
  bool stopped_ = false;
  uint64_t launch_ = 0;
};
