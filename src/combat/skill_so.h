#pragma once
// A skill group: the options a level-up offers together ("Skill/Anger" holds the anger options).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "combat/enum_codec.h"
#include "platform/core/reflect.h"
#include "platform/ui/sprite.h"

namespace Kavrel {

struct SkillOption;

class SkillSO : public platform::Asset {
 public:
  static constexpr const char* kTypeName = "Kavrel.SkillSO";
  static void Describe(platform::TypeBuilder<SkillSO>& t);

  // What an option does; descriptive only, the stat sheet goes by the option's name.
  enum class TypeOptionSkill : int32_t {
    cr = 0,
    cd = 1,
    durability = 2,
    damage = 3,
    doubleAtk = 4,
    berserk = 5,
    atkSpd = 6,
    movementSpeed = 7,
    maxHP = 8,
    damageReduction = 9,
    shield = 10,
    lifeStealOnHit = 11,
    evasion = 12,
    explosive = 13,
    slowEnemyAtk = 14,
  };

  std::string nama;
  std::string desc;
  std::shared_ptr<platform::Sprite> icon;
  std::vector<SkillOption> skillOptions;

  // The first option, in list order, whose `nama` is exactly `id` (case matters); none otherwise.
  SkillOption* FindSkillOption(const std::string& id);
};

}  // namespace Kavrel

KAVREL_BOUNDED_ENUM(Kavrel::SkillSO::TypeOptionSkill, 14)

namespace Kavrel {

struct SkillOption {
  static constexpr const char* kTypeName = "Kavrel.SkillOption";
  static void Describe(platform::TypeBuilder<SkillOption>& t);

  std::string nama;  // identity and display name, e.g. "Crit Chance +5%"
  std::shared_ptr<platform::Sprite> icon;
  SkillSO::TypeOptionSkill typeSkill = SkillSO::TypeOptionSkill::cr;
  float value = 0;  // the amount per level

  // What the option gives at a level, as the stat sheet counts it ("+10 %"), and what that
  // amount is of ("damage").
  std::string AmountAt(int level) const;
  const char* EffectName() const;
  // The level-up card's line: "+10 % damage" for a new option, "+10 % damage → +20 %" for one
  // held at `held` levels.
  std::string CardLine(int held) const;
};

}  // namespace Kavrel
