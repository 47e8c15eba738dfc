/*
 * Binds the achievement fields to their content names and checks the loaded list, reporting an
 * error for each entry whose name is missing or already taken.
 */
#include "hub/achivement_so.h"

#include <set>

using namespace platform;

void Achivement::Describe(TypeBuilder<Achivement>& t) {
  t.Field("namaAchivement", &Achivement::namaAchivement);
  t.Field("description", &Achivement::description);
  t.Field("typeAchivement", &Achivement::typeAchivement);
  t.Field("target", &Achivement::target);
  t.Field("icon", &Achivement::icon);
  t.Field("value", &Achivement::value);
  t.Field("bonusReward", &Achivement::bonusReward);
}

void AchivementSO::Describe(TypeBuilder<AchivementSO>& t) { t.Field("Achives", &AchivementSO::Achives); }

void AchivementSO::Check(LoadContext& ctx) {
  std::set<std::string> seen;
  for (size_t i = 0; i < Achives.size(); ++i) {
    ScopedWhere w(ctx, "Achives[" + std::to_string(i) + "].namaAchivement");
    const std::string& n = Achives[i].namaAchivement;
    // Names A, B, A give one error, at index 2. An empty name never enters the set, so two unnamed
    // entries are reported as unnamed, not as duplicates.
    if (n.empty()) ctx.Error("an achievement needs a name: it is the identity of its entry");
    else if (!seen.insert(n).second) ctx.Error("\"" + n + "\" is used twice");
  }
}
