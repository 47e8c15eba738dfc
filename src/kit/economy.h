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
