#pragma once
// The flight of every projectile, the player's shots and the enemies' alike: the body flies
// straight ahead at `speed` every physics step, reports what it strikes through `onHit`, and stops
// on impact.
//
//   Object* shot = engine.Instantiate(*weapon->projectile->root(), muzzle->position(), muzzle->rotation());
//   auto* mover = shot->GetComponent<Qel_ProjectileMover>();
//   mover->speed = weapon->projectileSpeed;                     // shots made without a parent launch so
//   mover->onHit.AddListener([](platform::Object* hit) { ... });  // raised for each hit
//
// A projectile whose collider is a trigger counts only objects tagged "Enemy" and passes through
// five of them; a solid one stops at its first contact of any kind, showing its impact effect.
// A projectile that was woken under a parent launches when it is moved out from under it, and
// goes back under that parent, still, when its lifetime ends or it strikes something.
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/fx/particles.h"
#include "platform/physics/physics.h"

class Qel_ProjectileMover : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Qel_ProjectileMover";
  static void Describe(platform::TypeBuilder<Qel_ProjectileMover>& t);

  // Enemies a trigger projectile passes through before it stops.
  static constexpr int kPierceCount = 5;
  static constexpr float kReattachSeconds = 1;

  // What the projectile struck; listeners run in the order they were added.
  class HitEvent {
   public:
    void AddListener(std::function<void(platform::Object*)> fn) { listeners_.push_back(std::move(fn)); }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }
    void Invoke(platform::Object* struck) {
      // A copy: a listener may add listeners or destroy the projectile.
      auto listeners = listeners_;
      for (auto& fn : listeners) fn(struck);
    }

   private:
    std::vector<std::function<void(platform::Object*)>> listeners_;
  };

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
  platform::Handle<platform::Component> li;  // a light, or any component switched with it
  std::vector<platform::Handle<platform::Object>> Detached;
  uint32_t originalConstraints = 0;
  platform::Handle<platform::Object> parentObject;
  HitEvent onHit;
  int enemyCount = 0;

  void OnWake() override;
  void EveryFrame() override;
  void PhysicsStep() override;
  void OnTriggerEnter(platform::Collider& other) override;
  void OnCollisionEnter(const platform::Collision& collision) override;

  // Stops the flight: frozen, back under its parent, dark, its detached parts released.
  void Stop();
  bool stopped() const { return stopped_; }
  // Sets off at `oroginalSpeed` at once: for shots made where they are to fly, with no parent to
  // leave.
  void Launch();

 private:
  void SetLit(bool on);
  // An effect removed after its particles' main duration (its own, or its first child's).
  void SpawnEffect(const platform::Object& fx, platform::Vec3 at, platform::Quat rotation);
  static platform::Task EndOfLife(platform::Handle<Qel_ProjectileMover> self, uint64_t launch, float seconds);
  static platform::Task Reattach(platform::Handle<Qel_ProjectileMover> self, std::vector<platform::Handle<platform::Object>> parts);

  bool woken_ = false;
  bool hasParent_ = false;  // woken under a parent: launch when it leaves it
  bool stopped_ = false;
  uint64_t launch_ = 0;  // counts launches, so an old lifetime countdown knows it was cancelled
};
