#pragma once
// The input hub ("Manager/Input Channel"): one shared asset through which all player input flows.
// The on-screen stick writes into it; the mover, the attacks and the vehicles listen to it; screens
// that must freeze the player clear IsActive.
//
//   auto hub = InputChannel::Shared();
//   id = hub->JoystickUpdate.Subscribe([this](platform::Vec2 v) { Steer(v); });  // on enable
//   hub->JoystickUpdate.Unsubscribe(id);                                       // on disable
//   hub->IsActive = false;  // a panel opens: the stick hides and sends (0, 0) every frame
//
// The hub belongs to the control folder: folders that use it link control.
#include <memory>

#include "control/event.h"
#include "platform/core/asset.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace Pellacore::Tamblewick::Actors {

class InputChannel : public platform::Asset {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Actors.InputChannel";
  // "Manager/Input Channel" of the running engine, loaded like the other shared assets of
  // Kavrel::RES; none when no engine runs or the content lacks it.
  static std::shared_ptr<InputChannel> Shared();
  static void Describe(platform::TypeBuilder<InputChannel>& t) {
    t.Field("IsActive", &InputChannel::IsActive);
    t.Field("IsDashing", &InputChannel::IsDashing);
    t.Field("DashReady", &InputChannel::DashReady);
    t.Field("DashTimer", &InputChannel::DashTimer);
  }

  bool IsActive = true;    // input is accepted; the joystick sets it when it wakes
  bool IsDashing = false;  // a dash is being aimed
  bool DashReady = true;   // the mover writes it every frame
  float DashTimer = 0;     // seconds of cooldown left, for display

  Event<platform::Vec2> JoystickUpdate;  // each axis in -1..1
  Event<> PointerDown;
  Event<> PointerUp;
  Event<> Tap;
  Event<> Swipe;  // never raised by the stick
  Event<> Dash;
  Event<> PrepareDash;
  Event<bool> SetActiveInput;

  void OnJoystickUpdated(platform::Vec2 value) { JoystickUpdate.Raise(value); }
  void OnPointerDown() { PointerDown.Raise(); }
  void OnPointerUp() { PointerUp.Raise(); }
  void OnTap() { Tap.Raise(); }
  void OnSwipe() { Swipe.Raise(); }
  void OnSetActiveInput(bool activeness) { SetActiveInput.Raise(activeness); }
  // Starts aiming a dash, only when one is ready.
  void OnPrepareDash() {
    if (!DashReady) return;
    IsDashing = true;
    PrepareDash.Raise();
  }
  // Releases the aimed dash, only when one is being aimed.
  void OnDash() {
    if (!IsDashing) return;
    Dash.Raise();
    IsDashing = false;
  }
};

// Stick input to world directions for the isometric camera, which looks along +x+z.
struct Helpers {
  // The input turned by +45 degrees about the vertical axis.
  static platform::Vec3 ToIso(platform::Vec3 input) {
    static const platform::Quat kIso = platform::EulerDegrees({0, 45, 0});
    return kIso * input;
  }
};

}  // namespace Pellacore::Tamblewick::Actors
