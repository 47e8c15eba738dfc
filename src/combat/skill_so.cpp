/*
 * Looks up a group's options by name and words their effects for the level-up card. CardLine joins
 * the other pieces: AmountAt works out the signed amount for a level and formats it through
 * Number, and EffectName says what the amount is of.
 */
#include "combat/skill_so.h"

#include <cmath>
#include <cstdio>

namespace Kavrel {

void SkillSO::Describe(platform::TypeBuilder<SkillSO>& t) {
  t.Field("nama", &SkillSO::nama);
  t.Field("desc", &SkillSO::desc);
  t.Field("icon", &SkillSO::icon);
  t.Field("skillOptions", &SkillSO::skillOptions);
}

void SkillOption::Describe(platform::TypeBuilder<SkillOption>& t) {
  t.Field("nama", &SkillOption::nama);
  t.Field("icon", &SkillOption::icon);
  t.Field("typeSkill", &SkillOption::typeSkill);
  t.Field("value", &SkillOption::value);
}

// The pointer leads into `skillOptions` itself, so adding or removing options can leave it
// dangling.
SkillOption* SkillSO::FindSkillOption(const std::string& id) {
  for (auto& o : skillOptions)
    if (o.nama == id) return &o;
  return nullptr;
}

namespace {
using T = SkillSO::TypeOptionSkill;

// Whole numbers without decimals, others with one.
std::string Number(float x) {
  char buf[32];
  // The tolerance absorbs float error in the products: 6.99999 prints as "7", while 2.5 keeps its
  // decimal.
  if (std::fabs(x - std::round(x)) < 1e-4f) std::snprintf(buf, sizeof buf, "%d", static_cast<int>(std::lround(x)));
  else std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(x));
  return buf;
}
}  // namespace

// The same sums as the stat sheet (v·L as a percentage, whole amounts for health and shield
// charges, v·L damage for explosions, a tenth per level for the enemies' slower attacks).
std::string SkillOption::AmountAt(int level) const {
  const float l = static_cast<float>(level);
  switch (typeSkill) {
    case T::maxHP:
    // The value is cut to a whole number before it is multiplied: 1.5 at level 2 gives "+2", not
    // "+3".
    case T::shield: return "+" + Number(l * std::trunc(value));
    case T::explosive: return "+" + Number(value * l);
    // A value of 0.5 at level 2 reads "+10 %".
    case T::slowEnemyAtk: return "+" + Number(value * l * 10) + " %";
    case T::damageReduction: return "-" + Number(value * l) + " %";
    default: return "+" + Number(value * l) + " %";
  }
}

const char* SkillOption::EffectName() const {
  switch (typeSkill) {
    case T::cr: return "critical chance";
    case T::cd: return "critical damage";
    case T::durability: return "weapon durability";
    case T::damage: return "damage";
    case T::doubleAtk: return "chance to strike twice";
    case T::berserk: return "berserk chance";
    case T::atkSpd: return "attack speed";
    case T::movementSpeed: return "movement speed";
    case T::maxHP: return "max health";
    case T::damageReduction: return "damage taken";
    case T::shield: return "shield charges";
    case T::lifeStealOnHit: return "of damage healed";
    case T::evasion: return "chance to dodge";
    case T::explosive: return "explosion damage";
    case T::slowEnemyAtk: return "slower enemy attacks";
  }
  // Reached only by a value outside the enum's list.
  return "";
}

std::string SkillOption::CardLine(int held) const {
  // Below one level there is nothing to compare with, so only the first level is shown. Held at 2
  // with a value of 5, a damage option reads "+10 % damage", the arrow, then "+15 %".
  if (held < 1) return AmountAt(1) + " " + EffectName();
  return AmountAt(held) + " " + EffectName() + " \u2192 " + AmountAt(held + 1);
}

}  // namespace Kavrel
