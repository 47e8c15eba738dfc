#pragma once
// The on-screen stick. Its area's pointer down and up call TouchDown and TouchUp, the dash
// button's call DashTouchDown and DashTouchUp (authored PointerTrigger calls). While touched it
// writes a value in -1..1 per axis into the input hub every frame; a short touch that barely
// moved is a tap; a dash touch aims while held and dashes on release, by itself after 2 seconds.
//
// Positions are the engine's primary pointer, in screen pixels: the base (a canvas group whose
// first child is the knob) jumps to where the touch began and the knob follows the finger up to
// `_maxRange` pixels away.
//
// Keys and the gamepad drive the same path: W A S D or the arrows (else the gamepad's left stick)
// steer as a touch would, the knob showing the direction; letting go sends (0, 0) once. Left Shift,
// the gamepad's south button or its right trigger are the dash button: hold to aim with the
// movement keys or the stick, release to dash (by itself after 2 seconds). A touch wins over them.
#include <memory>

#include "control/input_channel.h"
#include "platform/ui/ui.h"

namespace Pellacore::Tamblewick::Actors {

class UIJoystick : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Actors.UIJoystick";
  static void Describe(platform::TypeBuilder<UIJoystick>& t);

  static constexpr float TAP_THRESHOLD = 0.1f;
  static constexpr float SWIPE_THRESHOLD = 2.0f;  // seconds: a longer touch is no tap
  static constexpr float SWIPE_DISTANCE = 0.2f;   // of the screen width: a longer move is no tap
  static constexpr float kDashAutoRelease = 2.0f; // seconds of real time

  platform::Handle<platform::CanvasGroup> _background;
  std::shared_ptr<InputChannel> inputChannel;
  platform::Handle<platform::Object> _knobTransform;
  platform::Handle<platform::Object> dashTransform;
  float _pressedOpacity = 0.5f;
  float _maxRange = 50;
  bool _horizontalAxisEnabled = true;
  bool _verticalAxisEnabled = true;
  bool _isCenterDynamic = false;
  platform::Vec3 _newJoystickPosition{0};
  platform::Vec2 _joystickValue{0};
  platform::Vec2 _neutralPosition{0};
  platform::Vec2 _startTouchPosition{0};
  float _initialOpacity = 1;
  float _touchTime = 0;
  float _dashTouchTime = 0;
  bool isTouching = false;
  bool dashTouching = false;

  void OnWake() override;
  void EveryFrame() override;
  void OnDestroy() override;

  void TouchDown();
  void TouchUp();
  void DashTouchDown();
  void DashTouchUp();

  // The direction the movement keys ask for (a held diagonal has length 1), else the gamepad's
  // stick; each axis only when enabled.
  platform::Vec2 KeysValue() const;

  // sign(p) * clamp(|p| / _maxRange, 0, 1); 0 with no range.
  float EvaluateInputValue(float p) const;

 private:
  platform::Vec2 Pointer() const;
  // The value of the pointer against the centre; `offset` gets the clamped pixel offset.
  platform::Vec2 ValueFromPointer(platform::Vec2& offset) const;
  void SetOpacity(float alpha);
  void ResetJoystick();
  // Ends a touch the stick will never hear the release of (a panel took the stick meanwhile).
  void ReleaseTouch();
  // The ring's centre in screen pixels, and the knob's place for an offset from a centre: kept
  // inside the ring as drawn.
  platform::Vec2 RingCentre() const;
  platform::Vec2 KnobOnRing(platform::Vec2 centre, platform::Vec2 offset) const;
  void PlaceKnob(platform::Vec2 knob);
  void HoldStick();
  void HoldDash();
  void HoldKeys();
  void BeginDash();
  bool DashKeyHeld() const;
  bool DashKeyPressed() const;
  bool keysSteering_ = false;  // the keys or the pad moved the stick last frame
  bool dashByKeys_ = false;    // the dash being aimed came from a key or the pad
  bool anyAxis() const { return _horizontalAxisEnabled || _verticalAxisEnabled; }
  SubscriptionId activeSubscription_ = 0;
};

}  // namespace Pellacore::Tamblewick::Actors
