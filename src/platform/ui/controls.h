#pragma once
// Controls: buttons, sliders and pointer triggers (authored calls on pointer down, up and click,
// which bind a joystick area or a dash button to the operations of a component).
#include "platform/ui/graphic.h"
#include "platform/ui/ui_event.h"

namespace platform {

// A control that can be switched off; while off (or inside a canvas group that is not
// interactable) it ignores the pointer but still blocks what lies behind it. Its target graphic
// is tinted by its state; the renderer multiplies the graphic's colour by tint().
class Selectable : public Component, public PointerDownHandler, public PointerUpHandler {
 public:
  bool interactable = true;
  Handle<Graphic> targetGraphic;  // none: the first graphic on its own object
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  // Its own switch and every canvas group above it.
  bool IsInteractable() const;
  bool pressed() const { return pressed_; }
  Color tint() const;
  Graphic* graphic() const;

  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnDisable() override { pressed_ = false; }

 protected:
  template <class T>
  static void DescribeSelectable(TypeBuilder<T>& t) {
    t.Field("interactable", static_cast<bool T::*>(&T::interactable));
    t.Field("targetGraphic", static_cast<Handle<Graphic> T::*>(&T::targetGraphic));
    t.Field("normalColor", static_cast<Color T::*>(&T::normalColor));
    t.Field("pressedColor", static_cast<Color T::*>(&T::pressedColor));
    t.Field("disabledColor", static_cast<Color T::*>(&T::disabledColor));
  }
  bool pressed_ = false;
};

class Button : public Selectable, public PointerClickHandler {
 public:
  static constexpr const char* kTypeName = "Button";
  UiEvent<> onClick;

  static void Describe(TypeBuilder<Button>& t);
  void OnPointerClick(const PointerEvent& e) override;
  // A click from code: runs onClick when the button is interactable.
  void Press();
};

class Slider : public Selectable, public DragHandler {
 public:
  static constexpr const char* kTypeName = "Slider";
  enum class Direction : uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  Direction direction = Direction::LeftToRight;
  // The fill stretches from the start to the value; the handle sits at the value.
  Handle<RectTransform> fillRect;
  Handle<RectTransform> handleRect;
  UiEvent<float> onValueChanged;

  static void Describe(TypeBuilder<Slider>& t);
  void OnEnable() override { UpdateVisuals(); }

  float value() const { return value_; }
  // Clamped to the range (and rounded with whole numbers); onValueChanged runs when it changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float n);
  void UpdateVisuals();

  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;

 private:
  void SetFromPointer(Vec2 screen);
  float Clean(float v) const;
  float value_ = 0;
};

// Authored or code reactions to pointer down, up and click on its object's rect.
class PointerTrigger : public Component, public PointerDownHandler, public PointerUpHandler,
                       public PointerClickHandler {
 public:
  static constexpr const char* kTypeName = "PointerTrigger";
  UiEvent<> onPointerDown;
  UiEvent<> onPointerUp;
  UiEvent<> onPointerClick;

  static void Describe(TypeBuilder<PointerTrigger>& t);
  void OnPointerDown(const PointerEvent&) override { onPointerDown.Invoke(); }
  void OnPointerUp(const PointerEvent&) override { onPointerUp.Invoke(); }
  void OnPointerClick(const PointerEvent&) override { onPointerClick.Invoke(); }
};

}  // namespace platform
