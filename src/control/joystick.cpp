/*
 * Turns touches, keys and the gamepad into one stick value and writes it to the shared input hub,
 * with tap and dash events beside it. The touch-down calls note where a hold began, and the
 * steering itself happens in EveryFrame: keys first, then a held touch, then a held dash. The
 * mover keeps the last value it received, so the paths that end a hold send (0, 0). While the hub
 * is inactive the stick keeps releasing itself and stays invisible.
 */
#include "control/joystick.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "combat/res.h"

using namespace platform;

namespace Pellacore::Tamblewick::Actors {

void UIJoystick::Describe(TypeBuilder<UIJoystick>& t) {
  t.Field("_background", &UIJoystick::_background);
  t.Field("dashTransform", &UIJoystick::dashTransform);
  t.Field("_pressedOpacity", &UIJoystick::_pressedOpacity, 0.0f, 1.0f);
  t.Field("_maxRange", &UIJoystick::_maxRange, 0.0f, 10000.0f);
  t.Field("_horizontalAxisEnabled", &UIJoystick::_horizontalAxisEnabled);
  t.Field("_verticalAxisEnabled", &UIJoystick::_verticalAxisEnabled);
  t.Field("_isCenterDynamic", &UIJoystick::_isCenterDynamic);
  t.Operation("TouchDown", &UIJoystick::TouchDown);
  t.Operation("TouchUp", &UIJoystick::TouchUp);
  t.Operation("DashTouchDown", &UIJoystick::DashTouchDown);
  t.Operation("DashTouchUp", &UIJoystick::DashTouchUp);
}

void UIJoystick::OnWake() {
  inputChannel = InputChannel::Shared();
  if (_background) {
    _initialOpacity = _background->alpha;
    const auto& kids = _background->object().children();
    if (!kids.empty()) _knobTransform = kids.front();
  }
  if (!inputChannel) return;
  Handle<Object> self = &object();
  Handle<UIJoystick> me = this;
  // The hub is a shared asset that can outlive this stick, so the callback holds handles and tests
  // them instead of using a bare this.
  activeSubscription_ = inputChannel->SetActiveInput.Subscribe([self, me](bool on) {
    if (!self) return;
    // A touch that was held when a panel took the stick never sees its release: it ends here, so
    // the stick comes back centred and still.
    if (me) me->ReleaseTouch();
    self->SetActive(on);
  });
  // The flag lives in the shared hub, so a false left behind by an earlier panel would keep a new
  // stick hidden.
  inputChannel->IsActive = true;
}

void UIJoystick::OnDestroy() {
  if (inputChannel) inputChannel->SetActiveInput.Unsubscribe(activeSubscription_);
}

Vec2 UIJoystick::Pointer() const { return engine().input().pointerPosition(); }

void UIJoystick::SetOpacity(float alpha) {
  if (_background) _background->alpha = alpha;
}

float UIJoystick::EvaluateInputValue(float p) const {
  // A zero range has no scale to divide by. With a range of 50, -20 gives -0.4 and 80 gives 1.
  if (_maxRange == 0) return 0;
  float magnitude = std::clamp(std::abs(p) / _maxRange, 0.0f, 1.0f);
  return p > 0 ? magnitude : p < 0 ? -magnitude : 0.0f;
}

// Clamps by length rather than per axis, so the direction survives: with a range of 50, a pointer
// (60, 80) away from the centre becomes the offset (30, 40) and the value (0.6, 0.8). A disabled
// axis is zeroed in the value only; the offset keeps both parts, so the knob still follows the
// finger.
Vec2 UIJoystick::ValueFromPointer(Vec2& offset) const {
  offset = Pointer() - _neutralPosition;
  float length = glm::length(offset);
  if (length > _maxRange) offset *= _maxRange / length;
  Vec2 axes{_horizontalAxisEnabled ? offset.x : 0.0f, _verticalAxisEnabled ? offset.y : 0.0f};
  return {EvaluateInputValue(axes.x), EvaluateInputValue(axes.y)};
}

Vec2 UIJoystick::RingCentre() const {
  if (!_background) return _neutralPosition;
  Vec3 base = _background->object().position();
  return {base.x, base.y};
}

Vec2 UIJoystick::KnobOnRing(Vec2 centre, Vec2 offset) const {
  // The knob travels as far as the ring's inner room, however the canvas scales the two: the
  // value still follows _maxRange.
  auto* ring = _background ? _background->object().GetComponent<RectTransform>() : nullptr;
  auto* knob = _knobTransform ? _knobTransform->GetComponent<RectTransform>() : nullptr;
  if (ring && knob) {
    Rect r = ring->ScreenRect(), k = knob->ScreenRect();
    // Half the difference between the ring's shorter side and the knob's longer one: a 200 pixel
    // ring with an 80 pixel knob leaves 60. A knob larger than the ring gets 0 and stays centred.
    float room = std::max(0.0f, 0.5f * (std::min(r.width(), r.height()) - std::max(k.width(), k.height())));
    float length = glm::length(offset);
    if (length > room) offset *= room / length;
  }
  return centre + offset;
}

void UIJoystick::PlaceKnob(Vec2 knob) {
  _newJoystickPosition = {knob.x, knob.y, 0};
  if (_knobTransform) _knobTransform->SetPosition(_newJoystickPosition);
}

void UIJoystick::ReleaseTouch() {
  isTouching = false;
  _touchTime = 0;
  ResetJoystick();
}

void UIJoystick::ResetJoystick() {
  if (_knobTransform) {
    Vec2 c = RingCentre();
    _knobTransform->SetPosition({c.x, c.y, 0});
  }
  _joystickValue = {0, 0};
  if (inputChannel) inputChannel->OnJoystickUpdated(_joystickValue);
  SetOpacity(_initialOpacity);
}

void UIJoystick::EveryFrame() {
  if (!inputChannel) return;
  if (!inputChannel->IsActive) {
    inputChannel->OnPointerUp();
    ReleaseTouch();
    // Has to follow ReleaseTouch, because ResetJoystick restores the initial opacity.
    SetOpacity(0);
    return;
  }
  SetOpacity(_initialOpacity);
  HoldKeys();
  if (isTouching) HoldStick();
  if (dashTouching) HoldDash();
}

namespace {
constexpr const char* kDashKeys[] = {"LeftShift", "GamepadSouth", "GamepadRightTrigger"};
}  // namespace

bool UIJoystick::DashKeyHeld() const {
  const Input& in = engine().input();
  return std::any_of(std::begin(kDashKeys), std::end(kDashKeys), [&](const char* k) { return in.GetKey(k); });
}

bool UIJoystick::DashKeyPressed() const {
  const Input& in = engine().input();
  return std::any_of(std::begin(kDashKeys), std::end(kDashKeys), [&](const char* k) { return in.GetKeyDown(k); });
}

Vec2 UIJoystick::KeysValue() const {
  const Input& in = engine().input();
  auto held = [&](const char* a, const char* b) { return in.GetKey(a) || in.GetKey(b); };
  Vec2 v{0};
  if (held("D", "Right")) v.x += 1;
  if (held("A", "Left")) v.x -= 1;
  if (held("W", "Up")) v.y += 1;
  if (held("S", "Down")) v.y -= 1;
  // The gamepad is read when no movement key is held or the held ones cancel out, as A with D
  // does.
  if (v == Vec2(0)) v = in.gamepadStick();
  if (!_horizontalAxisEnabled) v.x = 0;
  if (!_verticalAxisEnabled) v.y = 0;
  // Only shortens: W with D gives (1, 1), length 1.41, and becomes about (0.71, 0.71), while a
  // half-tilted gamepad stick keeps its smaller value.
  float length = glm::length(v);
  return length > 1 ? v / length : v;
}

void UIJoystick::HoldKeys() {
  if (!dashTouching && DashKeyPressed()) {
    BeginDash();
    // Set after BeginDash, which clears it. HoldDash then watches the keys instead of the pointer.
    dashByKeys_ = true;
  }
  if (isTouching || dashTouching) {
    keysSteering_ = false;  // a touch or a dash owns the stick now
    return;
  }
  Vec2 value = KeysValue();
  if (value == Vec2(0)) {
    if (keysSteering_) ResetJoystick();  // the zero vector, once
    keysSteering_ = false;
    return;
  }
  if (!keysSteering_) {
    // The stick shows the keys where it stands.
    Vec3 base = _background ? _background->object().position() : Vec3(_neutralPosition, 0);
    _neutralPosition = {base.x, base.y};
  }
  keysSteering_ = true;
  _joystickValue = value;
  PlaceKnob(KnobOnRing(_neutralPosition, value * _maxRange));
  SetOpacity(_pressedOpacity);
  inputChannel->OnJoystickUpdated(_joystickValue);
}

void UIJoystick::TouchDown() {
  isTouching = true;
  if (inputChannel) inputChannel->OnPointerDown();
  Vec2 p = Pointer();
  _startTouchPosition = p;
  if (_background) _background->object().SetPosition({p.x, p.y, 0});
  _neutralPosition = p;
  SetOpacity(_pressedOpacity);
}

void UIJoystick::HoldStick() {
  Vec2 offset;
  _joystickValue = ValueFromPointer(offset);
  // A dynamic centre moves by the clamped offset in each held frame, so the next value measures
  // from the new place: a finger that rests within the range reads (0, 0) one frame later.
  if (_isCenterDynamic) {
    Vec2 centre = _neutralPosition + offset;
    if (_background) _background->object().SetPosition({centre.x, centre.y, 0});
    _neutralPosition = centre;
    PlaceKnob(centre);
  } else {
    PlaceKnob(KnobOnRing(_neutralPosition, offset));
  }
  _touchTime += engine().time().deltaTime;
  if (anyAxis()) inputChannel->OnJoystickUpdated(_joystickValue);
}

void UIJoystick::TouchUp() {
  if (inputChannel) {
    inputChannel->OnPointerUp();
    float width = engine().screenSize().x;
    float moved = glm::length(Pointer() - _startTouchPosition);
    // The time and start position must still be those of this touch, so the reset comes
    // afterwards. On a screen 1000 pixels wide, a touch under 2 seconds that ends within 200
    // pixels of its start is a tap; a width of 0 gives none.
    if (_touchTime < SWIPE_THRESHOLD && width > 0 && moved / width <= SWIPE_DISTANCE) inputChannel->OnTap();
  }
  isTouching = false;
  _touchTime = 0;
  ResetJoystick();
}

// dashTouching is set even when no dash is ready: the hold then merely steers, and its release
// raises nothing because OnDash requires IsDashing. IsDashing is set before the event, so
// listeners already see it.
void UIJoystick::BeginDash() {
  dashTouching = true;
  dashByKeys_ = false;
  if (inputChannel && inputChannel->DashReady) {
    inputChannel->IsDashing = true;
    inputChannel->PrepareDash.Raise();
  }
  _dashTouchTime = 0;
}

void UIJoystick::DashTouchDown() {
  BeginDash();
  _neutralPosition = Pointer();
}

void UIJoystick::HoldDash() {
  if (dashByKeys_) {
    if (!DashKeyHeld()) return DashTouchUp();
    _joystickValue = KeysValue();
  } else {
    Vec2 offset;
    _joystickValue = ValueFromPointer(offset);
  }
  // Real time, because the mover slows the clock to a quarter while aiming; scaled time would
  // stretch the 2 seconds to 8.
  _dashTouchTime += engine().time().unscaledDeltaTime;
  if (anyAxis()) inputChannel->OnJoystickUpdated(_joystickValue);
  if (_dashTouchTime > kDashAutoRelease) DashTouchUp();
}

void UIJoystick::DashTouchUp() {
  // After the automatic release the finger may still be down, and its later release must not dash
  // again.
  if (!dashTouching) return;
  dashByKeys_ = false;
  _joystickValue = {0, 0};
  if (inputChannel) {
    // The zero vector goes out before the dash, so the mover starts it without input and follows
    // the facing set while aiming.
    inputChannel->OnJoystickUpdated(_joystickValue);
    inputChannel->OnDash();
  }
  dashTouching = false;
}

}  // namespace Pellacore::Tamblewick::Actors
