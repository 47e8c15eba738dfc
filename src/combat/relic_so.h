#pragma once
// A relic (folder "Relic"): a collectible shown and equipped in the hub. Its kind and value only
// describe it; no combat value is built from relics.
#include <cstdint>
#include <memory>
#include <string>

#include "combat/enum_codec.h"
#include "platform/core/reflect.h"
#include "platform/ui/sprite.h"

namespace Kavrel {

class RelicSO : public platform::Asset {
 public:
  static constexpr const char* kTypeName = "Kavrel.RelicSO";
  static void Describe(platform::TypeBuilder<RelicSO>& t);

  enum class TypeRelic : int32_t {
    atkBoost = 0,
    rangeBoost = 1,
    defBoost = 2,
    hpBoost = 3,
    swordBoost = 4,
    bowBoost = 5,
    spearBoost = 6,
    fistBoost = 7,
    gunBoost = 8,
    dualBoost = 9,
    lifesteal = 10,
    shieldWhenCriticalHP = 11,
  };

  std::string nama;
  std::string desc;
  float value = 0;
  std::shared_ptr<platform::Sprite> icon;
  TypeRelic typeRelic = TypeRelic::atkBoost;
};

}  // namespace Kavrel

KAVREL_BOUNDED_ENUM(Kavrel::RelicSO::TypeRelic, 11)
