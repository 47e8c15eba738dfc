/*
 * Binds a relic's members to the keys that content uses for them.
 */
#include "combat/relic_so.h"

namespace Kavrel {

void RelicSO::Describe(platform::TypeBuilder<RelicSO>& t) {
  t.Field("nama", &RelicSO::nama);
  t.Field("desc", &RelicSO::desc);
  t.Field("value", &RelicSO::value);
  t.Field("icon", &RelicSO::icon);
  t.Field("typeRelic", &RelicSO::typeRelic);
}

}  // namespace Kavrel
