#include "kit/economy.h"

#include <string>

#include "platform/ui/graphic.h"

namespace Pellacore::Tamblewick::Economy {

void AnimatedResourceEntity::Describe(platform::TypeBuilder<AnimatedResourceEntity>& t) {
  t.Field("_intVariable", &AnimatedResourceEntity::_intVariable);
  t.Field("_resourceAmount", &AnimatedResourceEntity::_resourceAmount);
}

}  // namespace Pellacore::Tamblewick::Economy

namespace Pellacore::Tamblewick::Monitors {

void IntVariableMonitor::Describe(platform::TypeBuilder<IntVariableMonitor>& t) {
  t.Field("_monitorVariable", &IntVariableMonitor::_monitorVariable);
  t.Field("_monitorText", &IntVariableMonitor::_monitorText);
}

void IntVariableMonitor::OnEnable() {
  if (!_monitorVariable) return;
  sub_ = _monitorVariable->ValueChanged.Subscribe([this](const int& v) { Show(v); });
  Show(_monitorVariable->RuntimeValue());
}

void IntVariableMonitor::OnDisable() {
  if (_monitorVariable && sub_) _monitorVariable->ValueChanged.Unsubscribe(sub_);
  sub_ = 0;
}

void IntVariableMonitor::Show(int value) {
  if (_monitorText) _monitorText->text = std::to_string(value);
}

}  // namespace Pellacore::Tamblewick::Monitors
