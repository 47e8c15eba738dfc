#pragma once
// Goods of the idle economy: the authored kind of a good and the good in the scene, which its
// kind's pool makes and takes back.
#include <memory>

#include "kit/data.h"
#include "kit/pools.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace platform {
class Sprite;
}

namespace Pellacore::Tamblewick::Pickables {

class PickableDefinition : public platform::Asset {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Pickables.PickableDefinition";
  static void Describe(platform::TypeBuilder<PickableDefinition>& t);

  std::shared_ptr<Pools::PickablePool> Pool;
  // The saved count of goods of this kind the carrier holds, or none.
  std::shared_ptr<Data::IntVariable> Variable;
  bool Visible = true;
  bool Sellable = false;
  int SellValue = 0;
  bool HasSprite = false;
  std::shared_ptr<platform::Sprite> Sprite;
};

class Pickable : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Pickables.Pickable";
  static void Describe(platform::TypeBuilder<Pickable>& t);

  std::shared_ptr<PickableDefinition> _definition;
  platform::Vec3 _defaultLocalScale{1};

  const std::shared_ptr<PickableDefinition>& Definition() const { return _definition; }
  int SellValue() const { return _definition ? _definition->SellValue : 0; }
  // Back to its kind's pool, at the scale it was made with and with no tween left on it.
  void ReleaseToPool();

  void OnWake() override;
};

}  // namespace Pellacore::Tamblewick::Pickables

namespace Pellacore::Tamblewick::Pickables {

// Throws a good of its pool every `interval` seconds from its own place to `target`, where the good
// shrinks back into the pool: the outpost yard's coin spring, until goods have a use there.
class PickableFountain : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Pickables.PickableFountain";
  static void Describe(platform::TypeBuilder<PickableFountain>& t);

  std::shared_ptr<Pools::PickablePool> pool;
  platform::Handle<platform::Object> target;
  float interval = 1;
  float jumpPower = 2;
  float duration = 0.8f;

  void OnEnable() override;
  void OnDisable() override;
  void Throw();
};

}  // namespace Pellacore::Tamblewick::Pickables
