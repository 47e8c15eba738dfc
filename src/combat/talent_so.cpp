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

}  // namespace Kavrel
