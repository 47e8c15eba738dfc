#pragma once
// A sensor area on the ground: once the player has stood inside it for `timeToWait` seconds it
// runs its authored action, and when the player leaves after that its authored reset. The hub's
// zones open screens with it; the run's zones derive from it and override DoAction and DoReset.
//
// It lives with the run rather than the hub because the run's zones derive from it and the run's
// library sits below the hub's, which links it.
#include "platform/core/engine.h"
#include "platform/ui/ui_event.h"

namespace platform {
class Collider;
}

namespace Kavrel {

class InteractionZone : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.InteractionZone";
  static void Describe(platform::TypeBuilder<InteractionZone>& t);

  bool isPlayerInside = false;
  bool actionDone = false;  // the action ran during the current stay
  float timeToWait = 2;
  float timeElapsed = 0;
  platform::UiEvent<> action;
  platform::UiEvent<> reset;

  // Adds the frame time to the time spent inside (the per-frame logic does not use it).
  void WaitAction();

  void OnEnable() override;
  void EveryFrame() override;
  void OnTriggerEnter(platform::Collider& other) override;
  void OnTriggerExit(platform::Collider& other) override;

 protected:
  virtual void DoAction();
  virtual void DoReset();
  // The player while it is inside, otherwise none.
  platform::Handle<platform::Object> otherObject;

  // Subclasses declare the zone's fields with their own.
  template <class T>
  static void DescribeZone(platform::TypeBuilder<T>& t) {
    t.Field("timeToWait", static_cast<float InteractionZone::*>(&InteractionZone::timeToWait));
    t.Field("action", static_cast<platform::UiEvent<> InteractionZone::*>(&InteractionZone::action));
    t.Field("reset", static_cast<platform::UiEvent<> InteractionZone::*>(&InteractionZone::reset));
  }
};

}  // namespace Kavrel
