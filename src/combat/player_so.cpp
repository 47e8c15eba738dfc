/*
 * Rebuilds the player's derived stats in a fixed order: reset, run skills, hub talents, then a
 * call to those who hold copies. Sources joins the owned level from the progress store with the
 * value per level from the asset, and hands both back as a Rank, whose methods turn them into a
 * fraction, a plain product or whole points. An empty result means the bonus does not apply, and
 * the stat keeps its base value or what the skills gave it. The order matters because several
 * talents add to or multiply what the skills have just set.
 */
#include "combat/player_so.h"

#include <optional>
#include <string>
#include <string_view>

#include "combat/links.h"
#include "combat/skill_so.h"
#include "combat/talent_so.h"
#include "platform/core/engine.h"
#include "progress/data.h"

using namespace platform;

namespace Kavrel {

void PlayerSO::Describe(TypeBuilder<PlayerSO>& t) {
  t.Field("maxHealth", &PlayerSO::maxHealth);
  t.Field("moveSpeed", &PlayerSO::moveSpeed);
  t.Field("weapon", &PlayerSO::weapon);
  t.Field("isDriving", &PlayerSO::isDriving);
  t.Field("criticalChance", &PlayerSO::criticalChance);
  t.Field("criticalDamage", &PlayerSO::criticalDamage);
  t.Field("attackSpeed", &PlayerSO::attackSpeed);
  t.Field("attackSpeed1", &PlayerSO::attackSpeed1);
  t.Field("healthMaxBoost", &PlayerSO::healthMaxBoost);
  t.Field("damageReduction", &PlayerSO::damageReduction);
  t.Field("lifesteal", &PlayerSO::lifesteal);
  t.Field("evasion", &PlayerSO::evasion);
  t.Field("movementSpeed", &PlayerSO::movementSpeed);
  t.Field("explosiveDamage", &PlayerSO::explosiveDamage);
  t.Field("explosiveStatus", &PlayerSO::explosiveStatus);
  t.Field("slowEnemyAttackSpeed", &PlayerSO::slowEnemyAttackSpeed);
  t.Field("damageBoost", &PlayerSO::damageBoost);
  t.Field("damageBoost1", &PlayerSO::damageBoost1);
  t.Field("durability", &PlayerSO::durability);
  t.Field("doubleAttackChance", &PlayerSO::doubleAttackChance);
  t.Field("comboMasteryChance", &PlayerSO::comboMasteryChance);
  t.Field("berserkChance", &PlayerSO::berserkChance);
  t.Field("maxShieldCount", &PlayerSO::maxShieldCount);
  t.Field("armorPlayer", &PlayerSO::armorPlayer);
  t.Field("currentHealth", &PlayerSO::currentHealth);
  t.Field("currentShieldCount", &PlayerSO::currentShieldCount);
  t.Field("currentShadowStepDamage", &PlayerSO::currentShadowStepDamage);
  t.Field("canMove", &PlayerSO::canMove);
  t.Field("shield", &PlayerSO::shield);
  t.Field("doubleAttack", &PlayerSO::doubleAttack);
  t.Field("berserk", &PlayerSO::berserk);
  t.Field("increaseFirstDamage", &PlayerSO::increaseFirstDamage);
  t.Field("recovery", &PlayerSO::recovery);
  t.Field("tambahanRange", &PlayerSO::tambahanRange);
  t.Field("handling", &PlayerSO::handling);
  t.Field("speedVehicle", &PlayerSO::speedVehicle);
  t.Field("luck", &PlayerSO::luck);
  t.Field("wisdom", &PlayerSO::wisdom);
  t.Field("healPerLevel", &PlayerSO::healPerLevel);
  t.Field("lastStand", &PlayerSO::lastStand);
  t.Field("isLastStandActive", &PlayerSO::isLastStandActive);
  t.Field("rageMastery", &PlayerSO::rageMastery);
  t.Field("isFatefulActive", &PlayerSO::isFatefulActive);
  t.Field("fatefulCount", &PlayerSO::fatefulCount);
  t.Field("shadowStepDamage", &PlayerSO::shadowStepDamage);
}

namespace {

// An owned skill option or a counted talent: v is the asset's value, L the owned level.
struct Rank {
  float v = 0;
  int L = 0;
  // Value 5 at level 3 gives 0.15.
  float Percent() const { return v * L / 100.0f; }    // v·L/100
  float Scaled() const { return v * L; }              // v·L
  // The value loses its fraction before the multiplication: 2.5 at level 3 gives 6, not 7.
  int Whole() const { return L * static_cast<int>(v); }  // L × trunc(v)
};

// Where the owned levels and the values per level come from.
class Sources {
 public:
  // Without an engine there are no assets, so each owned skill or talent that is asked for is left
  // out with a warning.
  Sources(DATA* store, Engine* engine) : store_(store), assets_(engine ? &engine->assets() : nullptr) {}

  // The lookup takes two steps: the option name finds the owned entry, then that entry's IDGroup
  // names the asset to load and its ID the option inside it. A skill that is not owned returns
  // empty without a log line; only an owned one that cannot be resolved is reported.
  std::optional<Rank> Skill(const char* option) {
    if (!store_) return std::nullopt;
    MySkill* owned = store_->FindMySkill(option);
    if (!owned) return std::nullopt;
    std::string what = std::string("skill \"") + option + "\" of group \"" + owned->IDGroup + "\"";
    if (!assets_) return Skip(what, "no engine to load it");
    auto loaded = assets_->TryLoad<SkillSO>("Skill/" + owned->IDGroup);
    if (!loaded) return Skip(what, loaded.Reason());
    const auto& group = loaded.asset;
    SkillOption* o = group->FindSkillOption(owned->ID);
    if (!o) return Skip(what, "\"" + group->path + "\" has no option \"" + owned->ID + "\"");
    return Rank{o->value, owned->level};
  }

  // Counts only from rank 1.
  std::optional<Rank> Talent(const char* id) {
    if (!store_) return std::nullopt;
    MyTalent* owned = store_->FindMyTalent(id);
    if (!owned || owned->CurrentLevel < 1) return std::nullopt;
    std::string what = std::string("talent \"") + id + "\"";
    if (!assets_) return Skip(what, "no engine to load it");
    auto loaded = assets_->TryLoad<TalentSO>(std::string("Talents/") + id);
    if (!loaded) return Skip(what, loaded.Reason());
    // The value is copied into the Rank, so the result does not depend on the asset staying
    // loaded.
    return Rank{loaded.asset->value, owned->CurrentLevel};
  }

 private:
  // Logs the reason and returns the same empty result as for something not owned, so one bad asset
  // costs its own bonus and the rest of the sheet is still built.
  static std::optional<Rank> Skip(const std::string& what, const std::string& why) {
    Log::Warning("LoadStats: " + what + " left out: " + why);
    return std::nullopt;
  }
  DATA* store_;
  Assets* assets_;
};

}  // namespace

// Fields that are not assigned below, such as rageMastery, currentHealth and shadowStepDamage,
// keep their values through a rebuild. With no store or no engine the sheet still gets its base
// values: 50 hit points, speed 10 and critical damage 1.5.
void PlayerSO::LoadStats() {
  Engine* engine = Engine::CurrentOrNull();
  DATA* store = DATA::d;
  if (!store) Log::Warning("LoadStats: no progress store; the sheet is built without skills and talents");
  Sources src(store, engine);

  // 1. Reset.
  criticalChance = 0;
  criticalDamage = 0;
  damageBoost = 0;
  damageBoost1 = 0;
  luck = 0;
  wisdom = 0;
  recovery = 0;
  tambahanRange = 0;
  lifesteal = 0;
  armorPlayer = 0;
  attackSpeed = 0;
  attackSpeed1 = 0;
  handling = 0;
  speedVehicle = 0;
  maxHealth = 50;

  // 2. Skills picked in this run.
  auto r = src.Skill(option::kCritChance);
  criticalChance = r ? r->Percent() : 0;
  r = src.Skill(option::kCritDamage);
  // The bonus adds to the base multiplier: 25 at level 2 gives 1.5 + 0.5 = 2.0.
  criticalDamage = r ? 1.5f + r->Percent() : 1.5f;
  r = src.Skill(option::kDurability);
  durability = r ? r->Percent() : 0;
  r = src.Skill(option::kAttackSpeed);
  attackSpeed = r ? r->Percent() : 0;
  r = src.Skill(option::kMovementSpeed);
  // Computed from the constant 10 and not from the current speed, so repeated rebuilds do not
  // compound: 5 at level 2 gives 11.
  moveSpeed = r ? 10 * (1 + r->Percent()) : 10;
  r = src.Skill(option::kMaxHP);
  // The skill adds flat hit points: 10 at level 2 gives 70.
  maxHealth = r ? 50 + r->Whole() : 50;
  r = src.Skill(option::kDamageReduction);
  damageReduction = r ? r->Percent() : 0;
  r = src.Skill(option::kShield);
  // True once the skill is owned and its asset resolves, whatever the amount; explosiveStatus,
  // doubleAttack and berserk are set the same way.
  shield = r.has_value();
  maxShieldCount = r ? r->Whole() : 0;
  r = src.Skill(option::kLifesteal);
  lifesteal = r ? r->Percent() : 0;
  r = src.Skill(option::kEvasion);
  evasion = r ? r->Percent() : 0;
  r = src.Skill(option::kExplosive);
  explosiveDamage = r ? r->Scaled() : 0;  // a damage amount, not a fraction
  explosiveStatus = r.has_value();
  r = src.Skill(option::kSlowEnemyAttack);
  // A factor counted in tenths, not hundredths: 1 at level 2 gives 1.2.
  slowEnemyAttackSpeed = r ? 1 + r->v * r->L / 10.0f : 0;
  r = src.Skill(option::kDamage);
  damageBoost = r ? r->Percent() : 0;
  r = src.Skill(option::kDoubleAttack);
  doubleAttack = r.has_value();
  doubleAttackChance = r ? r->Percent() : 0;
  r = src.Skill(option::kBerserk);
  berserk = r.has_value();
  berserkChance = r ? r->Percent() : 0;

  // 3. Talents bought in the hub, on top of the skills.
  r = src.Talent(talent::kFortifiedEndurance);
  healthMaxBoost = r ? r->Percent() : 0;
  // Has to follow the skill step, because the talent scales the total that includes the skill's
  // points. The gain is truncated: with 70 hit points and 5 at rank 3, 0.15 of 70 is 10.5, so 10
  // are added and the maximum becomes 80.
  if (r) maxHealth += static_cast<int>(healthMaxBoost * maxHealth);
  if ((r = src.Talent(talent::kRapidRecovery))) recovery = r->Percent();
  // Adds to the skill's share, which was assigned afresh above, so a second rebuild does not pile
  // the talent up. The critical damage and critical chance talents below rely on the same order.
  if ((r = src.Talent(talent::kVampiricUpgrades))) lifesteal += r->Percent();
  // Only the talent's own damage bonus: also adding v·L to damageBoost would count the talent a
  // second time, unscaled, and multiply damage several times over at rank 1.
  r = src.Talent(talent::kEnhancedArsenal);
  damageBoost1 = r ? r->Percent() : 0;
  (void)src.Talent(talent::kSalvageMagnetism);  // read by the pickups, not by the sheet
  r = src.Talent(talent::kTurbochargedOffense);
  attackSpeed1 = r ? r->Percent() : 0;
  if ((r = src.Talent(talent::kSniperSystems))) tambahanRange = r->Whole();
  // Starts from the authored range, so rebuilding never stacks the bonus, and it runs without the
  // talent too, which puts the plain range back. Only the weapon the sheet holds at this moment is
  // changed.
  if (weapon) weapon->range = weapon->AuthoredRange() + static_cast<float>(tambahanRange);
  if ((r = src.Talent(talent::kPrecisionStriking))) criticalDamage += r->Percent();
  if ((r = src.Talent(talent::kCriticalOnslaught))) criticalChance += r->Percent();
  if ((r = src.Talent(talent::kReinforcedDefenses))) armorPlayer = r->Whole();
  // Keeps fractions, unlike the whole-point talents: 0.5 at rank 3 gives 1.5, where Whole() would
  // give 0.
  if ((r = src.Talent(talent::kAgileManeuvers))) handling = r->Scaled();
  if ((r = src.Talent(talent::kVelocityOverdrive))) speedVehicle = r->Scaled();
  if ((r = src.Talent(talent::kFortunesFavor))) luck = r->Whole();
  if ((r = src.Talent(talent::kWisdomAmplification))) wisdom = r->Whole();

  // 4. Whoever holds copies of sheet values takes the new ones.
  if (!engine) return;
  // These calls come last so that the slots and vehicles read finished values. Each is skipped
  // when the directory has no active component of that kind, as in a scene without a run.
  if (auto* weapons = engine->directory().Find<IRunWeapons>(Reach::Active)) weapons->RefreshAllWeapon();
  if (auto* clock = engine->directory().Find<IRunClock>(Reach::Active)) clock->RefreshAllVehicle();
}

}  // namespace Kavrel
