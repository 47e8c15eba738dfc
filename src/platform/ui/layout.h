#pragma once
// Automatic layout: rows and columns of children (vertical, horizontal, grid), preferred sizes of
// elements, and rects that fit their content. The UI server lays out every canvas from the root
// down before it routes pointer input and before anything is drawn; UiServer::UpdateLayout brings
// it up to date at once ("rebuild the layout now").
//
// A group places its active children with a RectTransform (those with a LayoutElement marked
// ignoreLayout excepted) in child order from the top-left corner of its rect, inside its padding.
// It sets their anchors to the top-left corner, keeps their pivots, and sets their anchored
// positions, and their sizes when it controls them. A child's preferred size is its
// LayoutElement's preferred size where one is given, a nested group's preferred size, or else its
// current size.
#include "platform/ui/graphic.h"

namespace platform {

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
  static void Describe(TypeBuilder<Padding>& t);
};

class LayoutElement : public Component {
 public:
  static constexpr const char* kTypeName = "LayoutElement";
  bool ignoreLayout = false;
  float preferredWidth = -1;  // below 0: not given
  float preferredHeight = -1;
  static void Describe(TypeBuilder<LayoutElement>& t);
};

class LayoutGroup : public Component {
 public:
  Padding padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  // Places the children in the group's current rect.
  virtual void Arrange() = 0;
  // The size the group wants for its children, padding included.
  virtual Vec2 PreferredSize() const = 0;
  // The children it lays out.
  std::vector<RectTransform*> LayoutChildren() const;

 protected:
  // Alignment as fractions: x 0 left .. 1 right, y 0 top .. 1 bottom.
  Vec2 AlignmentFactors() const;
  template <class T>
  static void DescribeGroup(TypeBuilder<T>& t) {
    t.Field("padding", static_cast<Padding T::*>(&T::padding));
    t.Field("childAlignment", static_cast<TextAnchor T::*>(&T::childAlignment));
  }
};

// One row (horizontal) or column (vertical) of children with spacing between them. Controlled
// sizes take the children's preferred sizes; force-expand shares out the space left over along
// the main axis, and stretches children over the group's inner size across it.
class LinearLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
  bool reverseArrangement = false;

  void Arrange() override;
  Vec2 PreferredSize() const override;

 protected:
  explicit LinearLayoutGroup(int axis) : axis_(axis) {}
  template <class T>
  static void DescribeLinear(TypeBuilder<T>& t) {
    DescribeGroup(t);
    t.Field("spacing", static_cast<float T::*>(&T::spacing));
    t.Field("childControlWidth", static_cast<bool T::*>(&T::childControlWidth));
    t.Field("childControlHeight", static_cast<bool T::*>(&T::childControlHeight));
    t.Field("childForceExpandWidth", static_cast<bool T::*>(&T::childForceExpandWidth));
    t.Field("childForceExpandHeight", static_cast<bool T::*>(&T::childForceExpandHeight));
    t.Field("reverseArrangement", static_cast<bool T::*>(&T::reverseArrangement));
  }

 private:
  int axis_;  // 0 horizontal, 1 vertical
};

class HorizontalLayoutGroup : public LinearLayoutGroup {
 public:
  static constexpr const char* kTypeName = "HorizontalLayoutGroup";
  HorizontalLayoutGroup() : LinearLayoutGroup(0) {}
  static void Describe(TypeBuilder<HorizontalLayoutGroup>& t) { DescribeLinear(t); }
};

class VerticalLayoutGroup : public LinearLayoutGroup {
 public:
  static constexpr const char* kTypeName = "VerticalLayoutGroup";
  VerticalLayoutGroup() : LinearLayoutGroup(1) {}
  static void Describe(TypeBuilder<VerticalLayoutGroup>& t) { DescribeLinear(t); }
};

// Cells of one size in rows and columns. Flexible fits as many columns as the width takes;
// FixedColumnCount and FixedRowCount fix one of them to `constraintCount`.
class GridLayoutGroup : public LayoutGroup {
 public:
  static constexpr const char* kTypeName = "GridLayoutGroup";
  enum class Corner : uint8_t { UpperLeft, UpperRight, LowerLeft, LowerRight };
  enum class Axis : uint8_t { Horizontal, Vertical };
  enum class Constraint : uint8_t { Flexible, FixedColumnCount, FixedRowCount };

  Vec2 cellSize{100, 100};
  Vec2 spacing{0, 0};
  Corner startCorner = Corner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  static void Describe(TypeBuilder<GridLayoutGroup>& t);
  void Arrange() override;
  Vec2 PreferredSize() const override;
  // Columns and rows for `count` cells in the group's current width.
  void GridShape(int count, int& columns, int& rows) const;
};

// Sets its rect's size on the chosen axes to the preferred size of its content (its layout group).
class ContentSizeFitter : public Component {
 public:
  static constexpr const char* kTypeName = "ContentSizeFitter";
  bool fitWidth = false;
  bool fitHeight = true;
  static void Describe(TypeBuilder<ContentSizeFitter>& t);
};

// The size a layout gives an object (see above).
Vec2 PreferredSizeOf(const Object& o);

}  // namespace platform
