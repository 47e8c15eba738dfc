/*
 * Scrolls a content rect inside a viewport by pointer drags, by inertia after release and by
 * normalized position. Each of these moves the content through MoveContent, which raises
 * onValueChanged. OnBeginDrag records the starting point that OnDrag measures from, while
 * AfterFrame tracks the velocity during a drag and spends it afterwards. Limits come from Bounds,
 * which measures content and view in the view's local space.
 */
#include "platform/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

namespace platform {

void ScrollRect::Describe(TypeBuilder<ScrollRect>& t) {
  t.Field("content", &ScrollRect::content);
  t.Field("viewport", &ScrollRect::viewport);
  t.Field("horizontal", &ScrollRect::horizontal);
  t.Field("vertical", &ScrollRect::vertical);
  t.Field("movementType", &ScrollRect::movementType);
  t.Field("inertia", &ScrollRect::inertia);
  t.Field("decelerationRate", &ScrollRect::decelerationRate);
  t.Field("onValueChanged", &ScrollRect::onValueChanged);
  t.Operation("StopMovement", &ScrollRect::StopMovement);
}

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.get()) return v;
  return object().GetComponent<RectTransform>();
}

void ScrollRect::OnEnable() {
  if (RectTransform* v = viewRect(); v && !v->object().GetComponent<RectMask>()) v->object().AddComponent<RectMask>();
  // Forgets the last position, so that a move made while disabled is not read as speed.
  haveLast_ = false;
  velocity_ = Vec2(0);
  dragging_ = false;
}

// Goes through screen corners, so the content's scale and rotation count. It fails where
// ScreenToLocal does, as under a world-space canvas, and callers then skip clamping.
bool ScrollRect::Bounds(Rect& c, Rect& v) const {
  RectTransform* view = viewRect();
  RectTransform* ct = content.get();
  if (!view || !ct) return false;
  v = view->rect();
  auto corners = ct->ScreenCorners();
  bool first = true;
  for (auto& s : corners) {
    Vec2 p;
    if (!view->ScreenToLocal(s, p)) return false;
    if (first) c = {p, p};
    c.min = glm::min(c.min, p);
    c.max = glm::max(c.max, p);
    first = false;
  }
  return true;
}

// Returns the correction to add after moving by delta. With a view of -50..50 and content of
// -50..250, a delta of 30 puts the content's minimum at -20, so the offset is -30.
Vec2 ScrollRect::ClampOffset(Vec2 delta) const {
  Vec2 offset(0);
  if (movementType == Movement::Unrestricted) return offset;
  Rect c, v;
  if (!Bounds(c, v)) return offset;
  for (int axis = 0; axis < 2; ++axis) {
    if (axis == 0 ? !horizontal : !vertical) continue;
    float cmin = c.min[axis] + delta[axis], cmax = c.max[axis] + delta[axis];
    float csize = cmax - cmin, vsize = v.max[axis] - v.min[axis];
    if (csize < vsize) {
      // Smaller than the view: it rests at its pivot's side.
      float desired = v.min[axis] + (vsize - csize) * content->pivot()[axis];
      offset[axis] = desired - cmin;
    } else if (cmin > v.min[axis]) {
      offset[axis] = v.min[axis] - cmin;
    } else if (cmax < v.max[axis]) {
      offset[axis] = v.max[axis] - cmax;
    }
  }
  return offset;
}

void ScrollRect::MoveContent(Vec2 p) {
  RectTransform* ct = content.get();
  if (!ct) return;
  // AfterFrame calls this on idle frames too; without this check the event would fire every frame.
  if (p == ct->anchoredPosition()) return;
  ct->SetAnchoredPosition(p);
  onValueChanged.Invoke();
}

void ScrollRect::OnPointerDown(const PointerEvent&) { velocity_ = Vec2(0); }

void ScrollRect::OnBeginDrag(const PointerEvent& e) {
  RectTransform* view = viewRect();
  // From the press, so that the content stays under the finger once the drag threshold is passed.
  if (!content || !view || !view->ScreenToLocal(e.pressPosition, dragStartPointer_)) return;
  dragging_ = true;
  velocity_ = Vec2(0);
  dragStartContent_ = content->anchoredPosition();
}

void ScrollRect::OnDrag(const PointerEvent& e) {
  RectTransform* view = viewRect();
  Vec2 local;
  if (!dragging_ || !content || !view || !view->ScreenToLocal(e.position, local)) return;
  Vec2 d = local - dragStartPointer_;
  if (!horizontal) d.x = 0;
  if (!vertical) d.y = 0;
  // Measured from the start of the drag, not summed per event, so content held at an edge meets
  // the pointer again when it comes back.
  Vec2 goal = dragStartContent_ + d;
  Vec2 now = content->anchoredPosition();
  // Bounds sees the content where it is now, so the clamp takes the step from there, not the whole
  // drag.
  MoveContent(goal + ClampOffset(goal - now));
}

void ScrollRect::OnEndDrag(const PointerEvent&) { dragging_ = false; }

void ScrollRect::AfterFrame() {
  RectTransform* ct = content.get();
  if (!ct) return;
  float dt = engine().time().unscaledDeltaTime;
  Vec2 pos = ct->anchoredPosition();
  if (dragging_) {
    if (haveLast_ && dt > 0) {
      Vec2 v = (pos - lastContentPosition_) / dt;
      // Smooths the measured speed: a frame of 0.02 s closes a fifth of the gap, one of 0.1 s or
      // more closes it all.
      velocity_ += (v - velocity_) * std::min(1.0f, dt * 10);
    }
  } else {
    if (inertia && dt > 0 && glm::length(velocity_) > 1) {
      // The rate is the share of speed left after one second, whatever the frame rate: 0.25 leaves
      // half after half a second.
      velocity_ *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
      if (!horizontal) velocity_.x = 0;
      if (!vertical) velocity_.y = 0;
      pos += velocity_ * dt;
    } else {
      velocity_ = Vec2(0);
    }
    // Runs without inertia too, so content that was resized or moved by other code is brought back
    // within its limits.
    Vec2 offset = ClampOffset(pos - ct->anchoredPosition());
    for (int axis = 0; axis < 2; ++axis)
      if (offset[axis] != 0) velocity_[axis] = 0;
    MoveContent(pos + offset);
    pos = ct->anchoredPosition();
  }
  lastContentPosition_ = pos;
  haveLast_ = true;
}

Vec2 ScrollRect::normalizedPosition() const {
  Rect c, v;
  if (!Bounds(c, v)) return Vec2(0);
  Vec2 out(0);
  for (int axis = 0; axis < 2; ++axis) {
    float span = c.size()[axis] - v.size()[axis];
    // Content that fits has no span to divide by, so the answer is just 0 or 1.
    if (span <= 1e-4f) out[axis] = v.min[axis] > c.min[axis] + 1e-4f ? 1.0f : 0.0f;
    else out[axis] = (v.min[axis] - c.min[axis]) / span;
  }
  return out;
}

void ScrollRect::SetNormalizedPosition(Vec2 n) {
  Rect c, v;
  if (!content || !Bounds(c, v)) return;
  Vec2 delta(0);
  for (int axis = 0; axis < 2; ++axis) {
    float span = c.size()[axis] - v.size()[axis];
    if (span <= 0) continue;
    float desiredMin = v.min[axis] - std::clamp(n[axis], 0.0f, 1.0f) * span;
    delta[axis] = desiredMin - c.min[axis];
  }
  // Without this, leftover inertia would carry the content away from the position just set.
  velocity_ = Vec2(0);
  MoveContent(content->anchoredPosition() + delta);
}

void ScrollRect::SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({normalizedPosition().x, y}); }
void ScrollRect::SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, normalizedPosition().y}); }

}  // namespace platform
