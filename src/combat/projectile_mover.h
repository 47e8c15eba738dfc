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
//
// A shot sweeps its collider along the path of each physics step before the world moves it, so a
// fast one strikes what it passes between two steps: everything its path overlaps, nearest first
// (equal distances in the order the colliders joined the world). The world's own contacts still
// count for what moves into its way during a step; nothing is struck twice. A shot never strikes
// its thrower (SetThrower), and a stopped shot hides its renderers until it is launched again.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/fx/particles.h"
#include "platform/physics/physics.h"
#include "platform/render/renderers.h"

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
  // Who fired it: the shot and its thrower never meet, in the world or in the shot's sweeps.
  platform::Handle<platform::Object> thrower;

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
  // The object the shot leaves from; it is never struck by it, however the two overlap.
  void SetThrower(platform::Object* from);

 private:
  void SetLit(bool on);
  // Sweeps the collider over the coming step's flight and strikes what lies on the way, in order.
  void Sweep(platform::Vec3 velocity, float dt);
  // A trigger shot's contact with an enemy; false when it does not count (not an enemy, struck
  // already).
  bool Pierce(platform::Object& enemy);
  // A solid shot's contact: the hit, the stop, and the impact effect at the contact.
  void Impact(platform::Object* struck, platform::Vec3 point, platform::Vec3 normal, bool hasContact);
  bool IsThrower(const platform::Object* o) const { return o && thrower.get() == o; }
  float SweepRadius() const;
  void Hide();
  void Show();
  // An effect removed after its particles' main duration (its own, or its first child's).
  void SpawnEffect(const platform::Object& fx, platform::Vec3 at, platform::Quat rotation);
  static platform::Task EndOfLife(platform::Handle<Qel_ProjectileMover> self, uint64_t launch, float seconds);
  static platform::Task Reattach(platform::Handle<Qel_ProjectileMover> self, std::vector<platform::Handle<platform::Object>> parts);

  bool woken_ = false;
  bool hasParent_ = false;  // woken under a parent: launch when it leaves it
  bool stopped_ = false;
  uint64_t launch_ = 0;  // counts launches, so an old lifetime countdown knows it was cancelled
  std::vector<platform::Handle<platform::Object>> pierced_;  // enemies a trigger shot went through
  std::vector<platform::Handle<platform::Renderer>> hidden_;  // renderers a stop switched off
};
