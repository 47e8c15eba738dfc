#pragma once
// The money's presentation: a text that always shows a saveable integer, and the screen icon that
// flies to the balance (its pool is one of the kit's pools).
#include <memory>

#include "kit/data.h"
#include "platform/core/engine.h"

namespace platform {
class Text;
}

namespace Pellacore::Tamblewick::Economy {

class AnimatedResourceEntity : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Economy.AnimatedResourceEntity";
  static void Describe(platform::TypeBuilder<AnimatedResourceEntity>& t);
  std::shared_ptr<Data::IntVariable> _intVariable;
  int _resourceAmount = 0;
};

}  // namespace Pellacore::Tamblewick::Economy

namespace Pellacore::Tamblewick::Monitors {

class IntVariableMonitor : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Monitors.IntVariableMonitor";
  static void Describe(platform::TypeBuilder<IntVariableMonitor>& t);
  std::shared_ptr<Data::IntVariable> _monitorVariable;
  platform::Handle<platform::Text> _monitorText;

  void OnEnable() override;
  void OnDisable() override;

 private:
  void Show(int value);
  SubscriptionId sub_ = 0;
};

}  // namespace Pellacore::Tamblewick::Monitors

namespace Pellacore::Tamblewick::Pickables {
class PickableDefinition;
}
namespace Pellacore::Tamblewick::Pools {
class PickablePool;
}

namespace Pellacore::Tamblewick::Economy {

// The payer's side of a pad: lowers the balance of a kind and throws its goods at the pad.
class ResourceSpender : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Economy.ResourceSpender";
  static void Describe(platform::TypeBuilder<ResourceSpender>& t);
  // The coins thrown at the pad, one per spend, at most `_maxFlying` in the air.
  std::shared_ptr<Pools::PickablePool> _pool;
  int _maxFlying = 6;

  // Spends at most the balance; the amount spent.
  int Spend(const std::shared_ptr<Pickables::PickableDefinition>& resource, int amount, platform::Object* target);

 private:
  int flying_ = 0;
};

}  // namespace Pellacore::Tamblewick::Economy
