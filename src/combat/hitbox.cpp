/*
 * Turns trigger contacts into player hits: a contact is resolved to an enemy object, checked
 * against those already struck, rolled for double attack and berserk, then delivered through Hit.
 * The list of struck enemies is not cleared here, so a contact with the same enemy later on is
 * ignored too.
 */
#include "combat/hitbox.h"

#include "combat/links.h"
#include "combat/res.h"
#include "platform/physics/rigidbody.h"

using namespace platform;

namespace Kavrel {

void Hitbox::Describe(TypeBuilder<Hitbox>& t) {
  t.Field("damage", &Hitbox::damage);
  t.Field("critical", &Hitbox::critical);
  t.Field("owner", &Hitbox::owner);
}

void Hitbox::SetOwner(Object& spawned, HealthSystem* health) {
  for (Hitbox* h : spawned.GetComponentsInChildren<Hitbox>(true)) h->owner = health;
}

void Hitbox::OnTriggerEnter(Collider& other) {
  // The enemy is the object tagged "Enemy": the collider's own, or its body's.
  Object* enemy = &other.object();
  if (!enemy->CompareTag("Enemy")) {
    Rigidbody* body = other.attachedRigidbody();
    enemy = body ? &body->object() : nullptr;
    if (!enemy || !enemy->CompareTag("Enemy")) return;
  }
  // An enemy made of several colliders is still struck once.
  for (auto& h : struck_)
    if (h.get() == enemy) return;
  struck_.emplace_back(enemy);
  Strike(*enemy);
}

// The two rolls are independent, and the extra hit is never doubled: with damage 10 and both rolls
// won, the enemy takes 10, then 20.
void Hitbox::Strike(Object& enemy) {
  auto sheet = RES::PlayerData();
  Random& random = engine().random();
  tempDamage = damage;
  if (sheet && sheet->doubleAttackChance > random.Value()) Hit(enemy, damage, critical);
  if (sheet && sheet->berserkChance > random.Value()) {
    tempDamage *= 2;
    // The heal counts the damage rolled, not the health the enemy loses.
    if (HealthSystem* player = owner.get()) player->LifeSteal(sheet->lifesteal * static_cast<float>(tempDamage));
  }
  Hit(enemy, tempDamage, critical);
}

void Hitbox::Hit(Object& enemy, int amount, bool crit) {
  if (auto* agent = enemy.GetComponent<IEnemyAgent>()) {
    agent->TakeDamage(amount, crit);
    return;
  }
  if (auto* health = enemy.GetComponent<HealthSystem>()) health->TakeDamage(amount, crit, false);
}

}  // namespace Kavrel
