#pragma once
// Graphics: what a UI element draws. Every graphic has a colour and may be a raycast target (it
// takes pointer input at its rect, and blocks what lies behind it). Drawing comes from the
// renderer, which reads the UI server's draw list; everything it needs is readable here.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/rect_transform.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/sprite.h"

namespace platform {

class Graphic : public Component {
 public:
  Color color;
  bool raycastTarget = true;

  RectTransform* rectTransform() const { return object().GetComponent<RectTransform>(); }
  // Sets only the alpha of the colour.
  void SetAlpha(float a) { color.a = a; }

 protected:
  template <class T>
  static void DescribeGraphic(TypeBuilder<T>& t) {
    t.Field("color", static_cast<Color T::*>(&T::color));
    t.Field("raycastTarget", static_cast<bool T::*>(&T::raycastTarget));
  }
};

class Image : public Graphic {
 public:
  static constexpr const char* kTypeName = "Image";
  enum class Type : uint8_t { Simple, Sliced, Filled };
  // Horizontal: origin 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: the angle the fill
  // starts from, 0 bottom, 1 right, 2 top, 3 left, turning clockwise unless told otherwise.
  enum class FillMethod : uint8_t { Horizontal, Vertical, Radial };

  std::shared_ptr<Sprite> sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  float fillAmount = 1;  // 0..1, used by Filled images
  bool fillClockwise = true;
  bool preserveAspect = false;

  static void Describe(TypeBuilder<Image>& t);
  void SetFillAmount(float f);
  // The rect's size becomes the sprite's size in pixels.
  void SetNativeSize();
  // For a filled image, whether a point (0..1 over the rect, from the bottom-left) is drawn.
  bool FillCovers(Vec2 uv) const;
};

enum class TextAnchor : uint8_t {
  UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight
};

class Text : public Graphic {
 public:
  static constexpr const char* kTypeName = "Text";

  std::string text;
  float fontSize = 36;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool richText = true;
  bool bold = false;
  float lineSpacing = 1;

  static void Describe(TypeBuilder<Text>& t);
  // The text as runs of (text, colour); the tags are read when rich text is on. Kept until the
  // text or its colour changes.
  const std::vector<TextRun>& runs() const;
  // The characters shown, tags taken out.
  std::string shownText() const;

 private:
  mutable std::vector<TextRun> runs_;
  mutable std::string parsedText_;
  mutable Color parsedColor_;
  mutable float parsedSize_ = -1;
  mutable bool parsedRich_ = true;
};

}  // namespace platform
