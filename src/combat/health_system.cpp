/*
 * Keeps the hit points of the player, enemies and cars, choosing by the object's tag what a hit, a
 * heal or a death brings. A hit passes through shield, evasion and reduction in TakeDamage, which
 * calls Die at zero; from there a car goes to Wreck and an enemy to EnemyRewards. rawHealth
 * carries the fractions and health its truncated whole, so each change writes both, then refreshes
 * the bar and the player's sheet. OnStart must run first, since it finds the sheet, bar and
 * feedbacks the other methods use. isDie latches the first death, so rewards and counters are paid
 * once.
 */
#include "combat/health_system.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "combat/links.h"
#include "combat/horde.h"
#include "combat/res.h"
#include "combat/shield.h"
#include "platform/anim/animation.h"
#include "platform/core/math.h"
#include "platform/fx/outline.h"
#include "platform/physics/physics.h"
#include "progress/currency_ui.h"
#include "progress/data.h"
#include "progress/sound.h"
#include "progress/weapon_drop.h"

using namespace platform;

namespace Kavrel {

namespace {

constexpr const char* kPlayerTag = "Player";
constexpr const char* kEnemyTag = "Enemy";
constexpr const char* kCarTag = "Car";
constexpr float kEffectSeconds = 2;
constexpr float kWreckSeconds = 10;
constexpr int kExplodeSoundMs = 200;
constexpr float kImpactRadius = 2;
constexpr float kWeaponDropChance = 0.98f;  // a kill roll at or above this drops a weapon
constexpr float kCoinDropChance = 0.7f;
constexpr int kCoinBase = 5;
// The car's authored children: its intact body, the smoke below half health, the fire when spent,
// and the wreck shown when it is destroyed.
constexpr size_t kCarBodyChild = 1, kCarSmokeChild = 7, kCarFireChild = 8, kCarWreckChild = 9;

// Cuts toward zero, so a remnant below one point counts as nothing: a rawHealth of 0.6 gives a
// health of 0, which TakeDamage treats as death.
int Trunc(float v) { return static_cast<int>(std::trunc(v)); }

// A missing holder, child or component gives null, which Show skips, so objects authored without
// feedback texts need no special case.
FeedbackPlayer* FeedbackUnder(const Object* holder, const char* name) {
  Object* o = holder ? holder->Find(name) : nullptr;
  return o ? o->GetComponent<FeedbackPlayer>() : nullptr;
}

void Show(const Handle<FeedbackPlayer>& feedback, std::string text) {
  if (feedback) feedback->PlayText(std::move(text));
}
}  // namespace

void HealthSystem::Describe(TypeBuilder<HealthSystem>& t) {
  t.Field("rawHealth", &HealthSystem::rawHealth);
  t.Field("health", &HealthSystem::health);
  t.Field("maxHealth", &HealthSystem::maxHealth);
  t.Field("destroyOnDeath", &HealthSystem::destroyOnDeath);
  t.Field("destroyDelay", &HealthSystem::destroyDelay, 0.0f, 3600.0f);
  t.Field("deathAnimation", &HealthSystem::deathAnimation);
  t.Field("invincibleDash", &HealthSystem::invincibleDash);
  t.Field("dieFX", &HealthSystem::dieFX);
  t.Field("takeDamageFX", &HealthSystem::takeDamageFX);
  t.Field("takeDamageSFX", &HealthSystem::takeDamageSFX);
  t.Field("dieSFX", &HealthSystem::dieSFX);
  t.Field("startColor", &HealthSystem::startColor);
  t.Field("isDie", &HealthSystem::isDie);
  // The cast picks the overload that takes the damage alone; the three-argument one defined below
  // has a different type.
  t.Operation("TakeDamage", static_cast<bool (HealthSystem::*)(int)>(&HealthSystem::TakeDamage));
  t.Operation("LifeSteal", &HealthSystem::LifeSteal);
  t.Operation("RestoreHeal", &HealthSystem::RestoreHeal);
  t.Operation("RestoreHealth", &HealthSystem::RestoreHealth);
  // OnStart schedules this by the same string, so both must be renamed together.
  t.Operation("RecoveryHPSkill", &HealthSystem::RecoveryHPSkill);
  t.Operation("UpdateBarAgent", &HealthSystem::UpdateBarAgent);
  t.Operation("Die", &HealthSystem::Die);
  t.Operation("ZombieDeathImpact", &HealthSystem::ZombieDeathImpact);
}

// ---- Start ----

void HealthSystem::OnStart() {
  // Fetched whatever the tag: a car spends the player's shield charges and a dying enemy adds the
  // player's wisdom to its coins. The stats load before StartingMaximum and the recovery test read
  // them.
  playerData = RES::PlayerData();
  const bool isPlayer = object().CompareTag(kPlayerTag);
  if (isPlayer && playerData) playerData->LoadStats();

  const Object* feedbacks = object().Find("DamageFeedback");
  damageFeedback = FeedbackUnder(feedbacks, "NormalAttack");
  lifestealFeedback = FeedbackUnder(feedbacks, "Lifesteal");
  evasionFeedback = FeedbackUnder(feedbacks, "EvasionText");
  critFeedback = FeedbackUnder(feedbacks, "CritText");

  // The maximum comes first because both health values are filled from it; authored values of
  // health and rawHealth are overwritten here.
  maxHealth = StartingMaximum();
  rawHealth = static_cast<float>(maxHealth);
  health = maxHealth;
  healthBar = object().GetComponent<HealthBar>();
  RefreshBar();
  MirrorToSheet();

  // Tested once, at start, after the stats have loaded.
  if (isPlayer && playerData && playerData->recovery > 0)
    InvokeRepeating("RecoveryHPSkill", kRecoveryPeriod, kRecoveryPeriod);
}

// Without an active run clock the answer is no. Wreck does not ask: a car's effect is spawned
// regardless.
bool HealthSystem::HitAndDeathEffects() const {
  auto* clock = engine().directory().Find<IRunClock>(Reach::Active);
  return clock && clock->HitAndDeathEffects();
}

// The player takes the sheet's maximum and only enemies are scaled; other tags, and a player
// without a sheet, keep the authored value.
int HealthSystem::StartingMaximum() const {
  if (object().CompareTag(kPlayerTag)) return playerData ? playerData->maxHealth : maxHealth;
  if (!object().CompareTag(kEnemyTag)) return maxHealth;
  // The agent's base hit points; an enemy without an agent (a practice target) scales its own.
  float base = static_cast<float>(maxHealth);
  if (auto* agent = object().GetComponent<IEnemyAgent>()) base = static_cast<float>(agent->MaxHP());
  int mapIndex = DATA::d ? DATA::d->playerData.playerMap : 0;
  int difficulty = DATA::d ? DATA::d->playerData.difficulty : 0;
  const IMapLevel* map = HordeServer::Of(engine()).MapLevel(mapIndex);
  float hpScale = map ? map->HpScale() : 1;
  // Each difficulty step adds half of the map-scaled base. Base 100 on a map scale of 1.5 at
  // difficulty 2 gives 1.5 * 100 * (2 * 0.5 + 1) = 300; with no map and difficulty 0 the base
  // stays as it is.
  return RoundHalfEven(hpScale * base * (static_cast<float>(difficulty) * 0.5f + 1));
}

// ---- Damage ----

bool HealthSystem::TakeDamage(int damage, bool crit, bool firstDamage) {
  // The dead take no more hits: no sound, no number, no shield charge spent on a wreck.
  if (isDie) return false;
  Engine& e = engine();
  const std::string& tag = object().tag();

  if (tag == kEnemyTag) PlaySoundPath("SFX/ZombieSplat");
  if (tag == kCarTag) {
    // A car is covered by the player's own shield charges. The early return leaves health, bar and
    // hit effect untouched.
    if (playerData && playerData->currentShieldCount > 0) {
      SpendShieldCharge();
      return false;
    }
    float share = maxHealth != 0 ? static_cast<float>(health) / static_cast<float>(maxHealth) : 0;
    const auto& kids = object().children();
    if (share < 0.5f && kids.size() > kCarSmokeChild) kids[kCarSmokeChild]->SetActive(true);
    if (share <= 0 && kids.size() > kCarFireChild) kids[kCarFireChild]->SetActive(true);
  }
  bool evaded = false;
  if (tag == kPlayerTag) {
    // Checked before the hit sound and the evasion roll, so a shielded hit plays no sound here and
    // draws no random number.
    if (playerData && playerData->currentShieldCount > 0) {
      SpendShieldCharge();
      return false;
    }
    PlaySound("Gameplay/Hit");
    float r = e.random().Value();
    if (playerData && r < playerData->evasion) {
      evaded = true;
      damage = 0;
    } else if (playerData) {
      // The reduction is truncated, so small hits may lose nothing: 0.25 of 10 is 2.5, which takes
      // off 2 and leaves 8, while 0.25 of 3 takes off 0.
      damage -= Trunc(playerData->damageReduction * static_cast<float>(damage));
    }
  }
  // A reduction of 1 or more (ten picks of a +10 % skill) takes the whole hit, never more: no hit
  // heals.
  damage = std::max(damage, 0);

  // Stands before the evasion branch, so a missed hit shows this effect too.
  if (takeDamageFX && HitAndDeathEffects()) SpawnEffect(takeDamageFX, nullptr);

  if (evaded) {
    Show(evasionFeedback, "Miss!");
  } else {
    // A hit above the limit skips both the number and the rage bonus, but is still taken from
    // health below.
    if (damage <= kLargestShownDamage) {
      if (crit) {
        // The bonus is added before the text is made, so the number shown is the number
        // subtracted: a crit of 20 with a rageMastery of 0.5 shows and takes 30.
        if (firstDamage && playerData)
          damage = std::max(damage + RoundHalfEven(playerData->rageMastery * static_cast<float>(damage)), 0);
        Show(critFeedback, std::to_string(damage) + "!");
      } else {
        Show(damageFeedback, std::to_string(damage));
      }
    }
    // Subtracting from rawHealth keeps fractions left by life steal: 10.75 less 3 leaves 7.75,
    // shown as 7.
    rawHealth -= static_cast<float>(damage);
    health = Trunc(rawHealth);
    // What got past evasion, reduction and shields counts toward the damage-taken achievements.
    if (tag == kPlayerTag && DATA::d) {
      int& taken = DATA::d->playerData.lifetimeStats.takeDamage;
      // Summed in 64 bits and capped, since a plain int sum could overflow. The whole hit counts,
      // even the part beyond the health that was left.
      taken = static_cast<int>(std::min<int64_t>(int64_t{taken} + damage, std::numeric_limits<int>::max()));
    }
  }
  RefreshBar();
  MirrorToSheet();
  // The sheet already holds the final health when Die runs. True means this very hit killed; later
  // hits return false at the isDie test.
  if (health <= 0) {
    Die();
    return true;
  }
  return false;
}

// Both callers first test that a charge is left, so the fallback without a shield object cannot
// take the count below zero.
void HealthSystem::SpendShieldCharge() {
  if (Shield* shield = Shield::instance) shield->DecreseShield();
  else if (playerData) playerData->currentShieldCount -= 1;
}

// An object without a HealthSystem counts as not dead.
bool HealthSystem::IsDead(const Object& o) {
  const auto* health = o.GetComponent<HealthSystem>();
  return health && health->isDie;
}

// ---- Heals ----

void HealthSystem::LifeSteal(float value) {
  // Nothing is added or shown at full health. Below it fractions add up: from 50, three steals of
  // 0.4 make 51.2, so health reaches 51 only with the third.
  if (health >= maxHealth) return;
  rawHealth += value;
  health = Trunc(rawHealth);
  RefreshBar();
  MirrorToSheet();
  char text[48];
  std::snprintf(text, sizeof text, "+%.2f", static_cast<double>(value));
  Show(lifestealFeedback, text);
}

// Rounds to whole points first and never heals past the maximum. The text shows the rounded
// amount, not the gain: at 95 of 100, a heal of 10 shows "+10" and adds 5.
void HealthSystem::RestoreHeal(float howMuch) {
  int n = RoundHalfEven(howMuch);
  rawHealth = std::min(rawHealth + static_cast<float>(n), static_cast<float>(maxHealth));
  health = Trunc(rawHealth);
  RefreshBar();
  MirrorToSheet();
  Show(lifestealFeedback, "+" + std::to_string(n));
}

void HealthSystem::RestoreHealth() {
  RestoreHeal(static_cast<float>(RoundHalfEven(static_cast<float>(maxHealth) * 0.1f)));
  PlaySound("Heal");
}

void HealthSystem::RecoveryHPSkill() {
  Log::Info("recovery hp skill");
  // The heal is a share of current health, not of the maximum: a recovery of 0.05 at 40 health
  // gives 2.
  if (health < maxHealth && playerData) RestoreHeal(playerData->recovery * static_cast<float>(health));
}

// Changes only what the bar displays; the next RefreshBar puts the real health back.
void HealthSystem::UpdateBarAgent(float healll) {
  if (healthBar) healthBar->Show(healll, static_cast<float>(maxHealth));
}

void HealthSystem::RefreshBar() {
  if (healthBar) healthBar->Show(static_cast<float>(health), static_cast<float>(maxHealth));
}

// The mover mirrors the player's hit points into the sheet once a frame; doing it at each change
// too means a dash or an attack in the same frame already sees a death.
void HealthSystem::MirrorToSheet() {
  // The tag test matters because every HealthSystem fetches the sheet; without it an enemy's
  // health would be written over the player's.
  if (playerData && object().CompareTag(kPlayerTag)) playerData->currentHealth = health;
}

// ---- Death ----

void HealthSystem::SpawnEffect(const std::shared_ptr<Template>& fx, Object* parent) {
  if (!fx || !fx->root()) return;
  Engine& e = engine();
  Object* o = e.Instantiate(*fx->root(), object().position(), Quat{1, 0, 0, 0}, parent);
  e.Destroy(o, kEffectSeconds);
}

void HealthSystem::Die() {
  if (isDie) return;
  // Set before any effect or callback, so a hit or a second Die arriving during the death does
  // nothing.
  isDie = true;
  Engine& e = engine();
  const std::string tag = object().tag();

  if (tag == kCarTag) {
    Wreck();
    return;
  }
  if (dieFX && HitAndDeathEffects()) SpawnEffect(dieFX, nullptr);
  if (tag == kPlayerTag) {
    if (DATA::d) DATA::d->playerData.lifetimeStats.die += 1;
    if (auto* end = e.directory().Find<IRunEnd>(Reach::Active)) end->Gameover(false);
  }
  if (destroyOnDeath) e.Destroy(&object(), destroyDelay);
  if (auto* animator = object().GetComponentInChildren<Animator>()) {
    animator->CrossFade(deathAnimation, 0);
    animator->SetBool("Dead", true);
    animator->SetTrigger("Die");
  }
  if (auto* mover = object().GetComponent<IPlayerMover>()) mover->SetCanMove(false);
  if (tag == kEnemyTag) EnemyRewards();
}

void HealthSystem::EnemyRewards() {
  Engine& e = engine();
  if (auto* agent = object().GetComponent<IEnemyAgent>()) agent->Die();
  if (auto* body = object().GetComponent<Rigidbody>()) {
    // A kinematic body is no longer moved by forces, and a trigger box no longer blocks, so the
    // corpse does not stand in anyone's way.
    body->SetKinematic(true);
    body->SetDrag(1);
  }
  if (auto* box = object().GetComponent<BoxCollider>()) box->SetTrigger(true);
  if (auto* outline = object().GetComponentInChildren<Outline>()) outline->SetEnabled(false);
  if (DATA::d) {
    Lifetimestats& stats = DATA::d->playerData.lifetimeStats;
    stats.eliminatesEnemy += 1;
    // A boss also counts among the eliminated enemies; the object's name must match exactly.
    if (object().name == "Boss") stats.defeatBoss += 1;
  }

  Random& random = e.random();
  if (random.Value() >= kWeaponDropChance) {
    // Content without a weapon drop drops nothing; a broken or mistyped one is a content fault.
    auto drop = e.assets().TryLoad<Template>(kWeaponDropPath);
    if (drop.asset) {
      Vec3 at = object().position();
      DropRandomWeapon(e, at, at);
    } else if (drop.why == LoadWhy::Broken) {
      Log::Error("HealthSystem: the weapon drop cannot be used: " + drop.message);
    } else if (drop.why == LoadWhy::WrongType) {
      Log::Error("HealthSystem: the weapon drop cannot be used: " + drop.Reason());
    }
  }

  // A second, separate roll: one kill can drop both a weapon and coins.
  if (random.Value() >= kCoinDropChance) {
    PlaySound("Coin");
    // A wisdom of 3 gives 3 + 5 = 8 coins; without a sheet it is the base of 5.
    int coins = (playerData ? playerData->wisdom : 0) + kCoinBase;
    if (CurrencyUI* bar = CurrencyUI::currencyUI) {
      bar->InitRewardCurrrency("coin", coins);
      bar->Refresh();
    } else if (DATA::d) {
      // No currency bar in this scene: the coins still reach the wallet.
      DATA::d->playerData.ModifyCoin(coins);
      DATA::d->SaveData();
    }
    if (auto* clock = e.directory().Find<IRunClock>(Reach::Active)) clock->AddCoinGain(coins);
  }
  if (auto* clock = e.directory().Find<IRunClock>(Reach::Active)) clock->AddEnemyCount(1);
}

void HealthSystem::Wreck() {
  Engine& e = engine();
  // The driver leaves: the driving component on the player's child "Driving" (which is inactive
  // while its player sits in the car).
  for (IDriver* driver : e.directory().All<IDriver>()) {
    if (!driver->IsDriving()) continue;
    // Skips only a driver known to sit in another car; one whose car is null is made to leave as
    // well.
    if (Object* car = driver->Car(); car && car != &object()) continue;
    driver->ExitDrive();
  }
  const auto& kids = object().children();
  if (kids.size() > kCarBodyChild) kids[kCarBodyChild]->SetActive(false);
  if (kids.size() > kCarWreckChild)
    for (auto& c : kids[kCarWreckChild]->components())
      if (c->type().name.ends_with("Renderer")) c->SetEnabled(true);
  if (auto* body = object().GetComponent<Rigidbody>()) body->SetDrag(1);
  // The delay keeps the wreck in view and outlasts the wait before the explosion sound.
  e.Destroy(&object(), kWreckSeconds);
  if (auto* summoner = e.directory().Find<ISummoner>(Reach::Active)) summoner->SpawnVehicle();
  ExplodeSoundLater(this);
  if (auto* clock = e.directory().Find<IRunClock>(Reach::Active)) {
    Object* camera = clock->CarCamera();
    if (auto* shake = camera ? camera->GetComponentInChildren<FeedbackPlayer>() : nullptr) shake->Play();
  }
  SpawnEffect(dieFX, &object());
}

// Takes a handle rather than a plain pointer because the car may be gone when the wait ends; it is
// tested again before the sound plays.
Task HealthSystem::ExplodeSoundLater(Handle<HealthSystem> self) {
  co_await WaitMs(kExplodeSoundMs);
  if (self) PlaySoundPath("SFX/CarExplode");
}

void HealthSystem::ZombieDeathImpact() {
  auto list = RES::EnemyList();
  if (!list) return;
  // A copy: zombies killed here leave the list at once, and the others in range are still reached.
  std::vector<Handle<Object>> live = list->items;
  Vec3 here = object().position();
  for (auto& h : live) {
    Object* o = h.get();
    // A hit earlier in this loop may have removed or killed a later entry, so each handle is
    // checked when its turn comes.
    if (!o || o == &object() || o->destroyed() || IsDead(*o)) continue;
    // Measured in three dimensions, so height counts; an enemy exactly 2 units away is still hit.
    if (glm::distance(o->position(), here) > kImpactRadius) continue;
    if (auto* other = o->GetComponent<HealthSystem>()) other->TakeDamage(1, false, false);
  }
}

}  // namespace Kavrel
