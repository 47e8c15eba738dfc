/*
 * Turns pointer events into press state, clicks and slider values. Handlers ask IsInteractable()
 * at the moment of the event, which walks the canvas groups anew each time. A slider drag runs
 * from a screen point to a fraction, then to a value that is cleaned, stored, shown through
 * anchors and at last announced.
 */
#include "platform/ui/controls.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/canvas.h"

namespace platform {

bool Selectable::IsInteractable() const { return interactable && GroupStateOf(object()).interactable; }

Color Selectable::tint() const {
  if (!IsInteractable()) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

Graphic* Selectable::graphic() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return object().GetComponent<Graphic>();
}

// A press on a control that is switched off leaves pressed_ false, so switching it on during the
// hold does not show the pressed colour.
void Selectable::OnPointerDown(const PointerEvent&) { pressed_ = IsInteractable(); }
void Selectable::OnPointerUp(const PointerEvent&) { pressed_ = false; }

void Button::Describe(TypeBuilder<Button>& t) {
  DescribeSelectable(t);
  t.Field("onClick", &Button::onClick);
  t.Operation("Press", &Button::Press);
}

void Button::OnPointerClick(const PointerEvent&) { Press(); }

void Button::Press() {
  // Checked here and not in OnPointerClick, because Press is also a registered operation that can
  // be called without a pointer.
  if (isActiveAndEnabled() && IsInteractable()) onClick.Invoke();
}

// ---- Slider ----

void Slider::Describe(TypeBuilder<Slider>& t) {
  DescribeSelectable(t);
  t.Field("minValue", &Slider::minValue);
  t.Field("maxValue", &Slider::maxValue);
  t.Field("wholeNumbers", &Slider::wholeNumbers);
  t.Field("value", &Slider::value_);
  t.Field("direction", &Slider::direction);
  t.Field("fillRect", &Slider::fillRect);
  t.Field("handleRect", &Slider::handleRect);
  t.Field("onValueChanged", &Slider::onValueChanged);
  t.Operation("SetValue", &Slider::SetValue);
}

float Slider::Clean(float v) const {
  // std::clamp needs its bounds in order, and minValue may be the larger one.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

void Slider::SetValueWithoutNotify(float v) {
  value_ = Clean(v);
  UpdateVisuals();
}

void Slider::SetValue(float v) {
  float old = value_;
  SetValueWithoutNotify(v);
  // Compares cleaned values, so dragging on past the end of the range does not fire again.
  // Listeners run after the value and visuals are updated.
  if (value_ != old) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  // Also works for an inverted range: from 10 down to 0, a value of 2.5 gives -7.5 / -10 = 0.75.
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float n) { SetValue(minValue + (maxValue - minValue) * std::clamp(n, 0.0f, 1.0f)); }

void Slider::UpdateVisuals() {
  float n = normalizedValue();
  int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
  bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  if (RectTransform* f = fillRect.get()) {
    Vec2 lo(0), hi(1);
    // The fill grows from the far end when reversed: right to left at n = 0.25 spans anchors 0.75
    // to 1.
    lo[axis] = reversed ? 1 - n : 0;
    hi[axis] = reversed ? 1 : n;
    f->SetAnchors(lo, hi);
  }
  if (RectTransform* h = handleRect.get()) {
    Vec2 lo(0), hi(1);
    // Equal anchors on the main axis pin the handle to one point; across it they span the whole
    // parent.
    lo[axis] = hi[axis] = reversed ? 1 - n : n;
    h->SetAnchors(lo, hi);
  }
}

void Slider::SetFromPointer(Vec2 screen) {
  auto* rt = object().GetComponent<RectTransform>();
  Vec2 local;
  if (!rt || !rt->ScreenToLocal(screen, local)) return;
  Rect r = rt->rect();
  int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
  float span = r.size()[axis];
  if (span <= 0) return;
  // With r.min at -100 and a span of 200, a local 50 gives 0.75, or 0.25 once reversed. Points
  // outside the rect are clamped by SetNormalizedValue.
  float n = (local[axis] - r.min[axis]) / span;
  if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) n = 1 - n;
  SetNormalizedValue(n);
}

void Slider::OnPointerDown(const PointerEvent& e) {
  // The override hides the base handler, which records the press that tint() reads.
  Selectable::OnPointerDown(e);
  if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEvent& e) {
  if (IsInteractable()) SetFromPointer(e.position);
}

void PointerTrigger::Describe(TypeBuilder<PointerTrigger>& t) {
  t.Field("onPointerDown", &PointerTrigger::onPointerDown);
  t.Field("onPointerUp", &PointerTrigger::onPointerUp);
  t.Field("onPointerClick", &PointerTrigger::onPointerClick);
}

}  // namespace platform
