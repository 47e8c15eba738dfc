#pragma once
// The short-lived trigger of a player's melee strike (and of the dash). Each enemy that enters it
// is struck once: a double-attack roll adds an extra hit, and a berserk roll doubles the hit and
// heals the player who owns the hit box by `lifesteal` of the doubled damage.
//
// Attack hit boxes are free objects, so the owner is not found through the hierarchy: whoever
// spawns a hit box names the owner's health with SetOwner (or content sets `owner`). A hit box
// with no owner heals nobody.
//
// A struck enemy takes the hit through its agent (IEnemyAgent::TakeDamage, which adds the first-hit
// bonus before the enemy's health); an enemy without an agent (a practice target) takes it on its
// health directly, as a hit that is not a first hit.
#include <vector>

#include "combat/health_system.h"
#include "platform/physics/collider.h"

namespace Kavrel {

class Hitbox : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.Hitbox";
  static void Describe(platform::TypeBuilder<Hitbox>& t);

  int damage = 1;
  bool critical = false;
  int tempDamage = 0;  // the damage of the current contact
  platform::Handle<HealthSystem> owner;

  // Names the owner on every hit box in the object and its children (the spawner calls it).
  static void SetOwner(platform::Object& spawned, HealthSystem* owner);

  void OnTriggerEnter(platform::Collider& other) override;
  // One contact with an enemy object.
  void Strike(platform::Object& enemy);
  // A player's hit on an enemy: through its agent, or on its health when it has none.
  static void Hit(platform::Object& enemy, int damage, bool critical);

 private:
  std::vector<platform::Handle<platform::Object>> struck_;
};

}  // namespace Kavrel
