#pragma once
// An inventory item ("Item/Medkit"), listed by the run's item bag.
#include <memory>
#include <string>

#include "platform/core/reflect.h"
#include "platform/ui/sprite.h"

namespace Kavrel {

class ItemSO : public platform::Asset {
 public:
  static constexpr const char* kTypeName = "Kavrel.ItemSO";
  static void Describe(platform::TypeBuilder<ItemSO>& t);

  std::string nama;
  std::string desc;
  std::shared_ptr<platform::Sprite> icon;
  int price = 0;
  int level = 0;
  bool onInventory = false;
};

}  // namespace Kavrel
