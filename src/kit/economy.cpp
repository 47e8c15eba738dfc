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

#include <algorithm>

#include "kit/helpers.h"
#include "kit/pickables.h"
#include "kit/pools.h"

namespace Pellacore::Tamblewick::Economy {

void ResourceSpender::Describe(platform::TypeBuilder<ResourceSpender>& t) {
  t.Field("_pool", &ResourceSpender::_pool);
  t.Field("_maxFlying", &ResourceSpender::_maxFlying, 0, 100);
}

int ResourceSpender::Spend(const std::shared_ptr<Pickables::PickableDefinition>& resource, int amount,
                           platform::Object* target) {
  if (!resource || !resource->Variable || amount <= 0) return 0;
  const int spent = std::min(amount, std::max(0, resource->Variable->RuntimeValue()));
  if (spent == 0) return 0;
  resource->Variable->RuntimeValue(resource->Variable->RuntimeValue() - spent);
  if (_pool && target && flying_ < _maxFlying)
    if (Pickables::Pickable* p = _pool->TakeFromPool()) {
      ++flying_;
      p->object().SetPosition(object().position() + platform::Vec3{0, 1.5f, 0});
      platform::Handle<ResourceSpender> self(this);
      Helpers::TweenHelper::JumpToDisappearIntoPool(*p, target->position(), 1.5f, 1, 0.4f);
      Helpers::TweenHelper::DelayedCall(0.45f, [self] {
        if (self) --self->flying_;
      });
    }
  return spent;
}

}  // namespace Pellacore::Tamblewick::Economy
