#pragma once
// Scroll views: a content rect dragged inside a viewport that clips it, and rect masks that clip
// every graphic below them to their rect (for drawing and for pointer input).
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event.h"

namespace platform {

class RectMask : public Component {
 public:
  static constexpr const char* kTypeName = "RectMask";
  static void Describe(TypeBuilder<RectMask>&) {}
};

// The content moves with the pointer along the enabled axes. Clamped keeps the content covering
// the viewport (content smaller than the viewport stays at its pivot's side); Unrestricted lets it
// go anywhere. After a drag the content glides on with inertia, slowing by `decelerationRate`
// per second (on real time). The viewport (its own object when none is set) gets a RectMask.
class ScrollRect : public Component, public PointerDownHandler, public DragHandler {
 public:
  static constexpr const char* kTypeName = "ScrollRect";
  enum class Movement : uint8_t { Unrestricted, Clamped };

  Handle<RectTransform> content;
  Handle<RectTransform> viewport;
  bool horizontal = false;
  bool vertical = true;
  Movement movementType = Movement::Clamped;
  bool inertia = true;
  float decelerationRate = 0.135f;
  UiEvent<> onValueChanged;

  static void Describe(TypeBuilder<ScrollRect>& t);
  void OnEnable() override;
  void AfterFrame() override;

  RectTransform* viewRect() const;
  Vec2 velocity() const { return velocity_; }
  void StopMovement() { velocity_ = Vec2(0); }
  bool dragging() const { return dragging_; }
  // 0..1 per axis: 0 shows the content's left / bottom end, 1 its right / top end.
  Vec2 normalizedPosition() const;
  void SetNormalizedPosition(Vec2 n);
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetVerticalNormalizedPosition(float v);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float v);

  void OnPointerDown(const PointerEvent& e) override;
  void OnBeginDrag(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnEndDrag(const PointerEvent& e) override;

 private:
  // The content's and the viewport's rects in the viewport's local space.
  bool Bounds(Rect& contentBounds, Rect& viewBounds) const;
  // How far the content must move to satisfy the movement type.
  Vec2 ClampOffset(Vec2 delta) const;
  void MoveContent(Vec2 anchoredPosition);
  bool dragging_ = false;
  Vec2 dragStartContent_{0}, dragStartPointer_{0};
  Vec2 velocity_{0};
  Vec2 lastContentPosition_{0};
  bool haveLast_ = false;
};

}  // namespace platform
