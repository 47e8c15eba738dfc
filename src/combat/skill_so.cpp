/*
 * Binds skills and their options to content keys and looks options up by name.
 */
#include "combat/skill_so.h"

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

// The first match wins if names repeat; null means none. The pointer leads into `skillOptions`, so
// do not keep it across changes to that list.
SkillOption* SkillSO::FindSkillOption(const std::string& id) {
  for (auto& o : skillOptions)
    if (o.nama == id) return &o;
  return nullptr;
}

}  // namespace Kavrel
