#pragma once
// A talent of the hub's talent tree ("Talents/1_Fortified Endurance"); its asset name is its
// identity. The stat sheet turns the player's rank in it into combat values.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/reflect.h"
#include "platform/ui/sprite.h"

namespace Kavrel {

class TalentSO : public platform::Asset {
 public:
  static constexpr const char* kTypeName = "Kavrel.TalentSO";
  static void Describe(platform::TypeBuilder<TalentSO>& t);

  // The kind of bonus, for the talent screen's text. Values outside the list read as "Attack"
  // there, so they are accepted.
  enum class TypeBuff : int32_t {
    maxHealth = 0,
    recovery = 1,
    lifesteal = 2,
    atk = 3,
    pickupRange = 4,
    atkSpeed = 5,
    atkRange = 6,
    critChange = 7,
    critDamage = 8,
    armor = 9,
    handling = 10,
    speed = 11,
    luck = 12,
    xpGain = 13,
  };

  std::string ID;  // unused: the asset name is the identity
  std::string nameTalent;
  std::string description;
  std::shared_ptr<platform::Sprite> sprite;
  int costInitial = 0;  // rank n costs costInitial * n coins
  int maxRank = 0;
  float changePerRank = 0;
  TypeBuff typeBuff = TypeBuff::maxHealth;
  float value = 0;  // the bonus per rank
};

// The talent screen's name of a bonus kind ("Max Health" ... "EXP Gain"); "Attack" for a value
// outside the list.
const char* TypeBuffText(TalentSO::TypeBuff buff);

}  // namespace Kavrel
