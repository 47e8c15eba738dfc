/*
 * Registers the item's fields with the type builder, each under the name of its member.
 */
#include "combat/item_so.h"

namespace Kavrel {

void ItemSO::Describe(platform::TypeBuilder<ItemSO>& t) {
  t.Field("nama", &ItemSO::nama);
  t.Field("desc", &ItemSO::desc);
  t.Field("icon", &ItemSO::icon);
  t.Field("price", &ItemSO::price);
  t.Field("level", &ItemSO::level);
  t.Field("onInventory", &ItemSO::onInventory);
}

}  // namespace Kavrel
