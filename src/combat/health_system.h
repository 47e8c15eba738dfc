#pragma once
// The one hit-point component of the game: the player, every enemy and every car carry one, and
// it acts by its object's tag ("Player", "Enemy", "Car").
//
//   auto* health = target->GetComponent<Kavrel::HealthSystem>();
//   if (health && health->TakeDamage(damage, crit, firstHit)) ...   // true: that hit killed
//
// A player's hit is swallowed whole by a shield charge, else evaded (`evasion`), else reduced
// (`damageReduction`); enemies show critical first hits raised by `rageMastery`. What is left of a
// hit is never below 0, so no hit heals. Death is one-way: `Die()` runs its steps once (defeat for
// the player, rewards and statistics for an enemy, the wreck for a car); further calls and further
// hits do nothing.
#include <memory>
#include <string>

#include "combat/player_so.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/fx/feedback.h"
#include "platform/fx/health_bar.h"
#include "progress/sound.h"

namespace Kavrel {

class HealthSystem : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.HealthSystem";
  static void Describe(platform::TypeBuilder<HealthSystem>& t);

  // Hits of this size and above show no number.
  static constexpr int kLargestShownDamage = 9998;
  static constexpr float kRecoveryPeriod = 5;

  std::shared_ptr<PlayerSO> playerData;  // taken at start
  float rawHealth = 0;                   // damage and heals change this
  int health = 0;                        // rawHealth truncated: every "alive" check reads it
  int maxHealth = 100;                   // set at start, except on cars, which keep the authored value
  bool destroyOnDeath = true;
  float destroyDelay = 0;
  std::string deathAnimation = "Death";
  bool invincibleDash = false;
  std::shared_ptr<platform::Template> dieFX;
  std::shared_ptr<platform::Template> takeDamageFX;
  std::shared_ptr<SoundEffect> takeDamageSFX, dieSFX;
  // Found at start under the child "DamageFeedback" as "NormalAttack", "Lifesteal", "EvasionText"
  // and "CritText"; each may be missing, and then shows nothing.
  platform::Handle<platform::FeedbackPlayer> damageFeedback, lifestealFeedback, evasionFeedback, critFeedback;
  platform::Handle<platform::HealthBar> healthBar;  // on the same object, when there is one
  platform::Color startColor;
  bool isDie = false;

  void OnStart() override;

  // Applies a hit; true when that hit killed. A hit on the dead does nothing and returns false.
  bool TakeDamage(int damage, bool crit, bool firstDamage);
  bool TakeDamage(int damage) { return TakeDamage(damage, false, false); }
  // Heal from dealt damage, with no cap; nothing at full health.
  void LifeSteal(float value);
  // Heal by round(howMuch), never above the maximum.
  void RestoreHeal(float howMuch);
  // Heal a tenth of the maximum and play "Heal" (the healing pickup).
  void RestoreHealth();
  // The periodic recovery of the player: a share of the current hit points.
  void RecoveryHPSkill();
  // Shows a value on the bar without changing health (a restored run).
  void UpdateBarAgent(float healll);
  void Die();
  // Every other live enemy within 2 units takes 1 point (for animation events).
  void ZombieDeathImpact();

  bool alive() const { return health > 0; }
  // Whether `o` carries a health that has died; what targets enemies passes such an object by.
  static bool IsDead(const platform::Object& o);

 private:
  int StartingMaximum() const;
  // The run clock's effects switch; off when there is no run clock.
  bool HitAndDeathEffects() const;
  void RefreshBar();
  void MirrorToSheet();
  void SpendShieldCharge();
  void SpawnEffect(const std::shared_ptr<platform::Template>& fx, platform::Object* parent);
  void Wreck();
  void EnemyRewards();
  static platform::Task ExplodeSoundLater(platform::Handle<HealthSystem> self);
};

}  // namespace Kavrel
