/*
 * Binds a talent's fields to the names its content uses and turns a bonus kind into fixed display
 * text. The returned texts are string literals, so callers neither own nor free them.
 */
#include "combat/talent_so.h"

namespace Kavrel {

void TalentSO::Describe(platform::TypeBuilder<TalentSO>& t) {
  t.Field("ID", &TalentSO::ID);
  t.Field("nameTalent", &TalentSO::nameTalent);
  t.Field("description", &TalentSO::description);
  t.Field("sprite", &TalentSO::sprite);
  t.Field("costInitial", &TalentSO::costInitial);
  t.Field("maxRank", &TalentSO::maxRank);
  t.Field("changePerRank", &TalentSO::changePerRank);
  t.Field("typeBuff", &TalentSO::typeBuff);
  t.Field("value", &TalentSO::value);
}

const char* TypeBuffText(TalentSO::TypeBuff buff) {
  using B = TalentSO::TypeBuff;
  // The enum is backed by an int32_t and can hold a number with no enumerator, 14 for instance.
  // Such a value matches no case and drops to the return below the switch.
  switch (buff) {
    case B::maxHealth: return "Max Health";
    case B::recovery: return "Recovery";
    case B::lifesteal: return "Lifesteal";
    case B::atk: return "Attack";
    case B::pickupRange: return "Pickup Range";
    case B::atkSpeed: return "Attack Speed";
    case B::atkRange: return "Attack Range";
    case B::critChange: return "Crit Change";
    case B::critDamage: return "Crit Damage";
    case B::armor: return "Armor";
    case B::handling: return "Handling";
    case B::speed: return "Movement Speed";
    case B::luck: return "Luck";
    case B::xpGain: return "EXP Gain";
  }
  return "Attack";
}

}  // namespace Kavrel
