#pragma once
// The rectangle of a UI element, placed in its parent's rectangle by anchors, a pivot, a size
// delta and an anchored position.
//
// Units are canvas units (the reference resolution's pixels, scaled to the screen by the canvas)
// for screen-space canvases, and world units for world-space ones. A rect's local space has its
// origin at its pivot; the anchors are fractions of the parent's rect; the pivot is a fraction of
// the element's own rect; anchoredPosition is the pivot's offset from the anchor reference point.
//
// The element's object transform is kept in step: its local position is the pivot's place in the
// parent's local space, so a tween or game code that moves the object's local position moves the
// element (the anchored position follows), and the object's world position under a screen-space
// canvas at the scene root reads in screen pixels.
#include <array>

#include "platform/core/engine.h"

namespace platform {

class Canvas;

struct Rect {
  Vec2 min{0}, max{0};
  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  bool Overlaps(const Rect& o) const { return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y; }
  Rect Intersect(const Rect& o) const;
  friend bool operator==(const Rect&, const Rect&) = default;
};

class RectTransform : public Component {
 public:
  static constexpr const char* kTypeName = "RectTransform";

  static void Describe(TypeBuilder<RectTransform>& t);

  // The rect's own fields; the setters mark the change, so that the rect, kept from one query to
  // the next, is worked out again only when it or a rect up its chain changed.
  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 sizeDelta() const { return sizeDelta_; }
  void SetAnchorMin(Vec2 v);
  void SetAnchorMax(Vec2 v);
  void SetAnchors(Vec2 min, Vec2 max);
  void SetPivot(Vec2 v);
  void SetSizeDelta(Vec2 v);
  // Names the rect as it was last worked out; the same number while the rect was kept.
  uint64_t rectStamp() const;

  Vec2 anchoredPosition() const;
  void SetAnchoredPosition(Vec2 p);
  // The rect in its own local space (origin at the pivot).
  Rect rect() const;
  Vec2 size() const;
  // Sets the size delta so that the rect has this size with the current anchors.
  void SetSize(Vec2 size);
  void SetSizeWithCurrentAnchors(int axis, float size);
  // Stretches over the whole parent: anchors 0..1, no size delta, centred.
  void Stretch();
  // The parent rect's size (the canvas for its top elements).
  Vec2 parentSize() const;
  // Where the pivot sits in the parent's local space for an anchored position of zero.
  Vec2 AnchorReference() const;

  // The nearest canvas up the hierarchy, and the root canvas that places it on the screen.
  Canvas* canvas() const;
  Canvas* rootCanvas() const;
  // Local space to the root canvas's space: screen pixels for a screen-space canvas, world space
  // for a world-space one.
  Mat4 LocalToRoot() const;
  // Screen pixels: the corners (bottom-left, top-left, top-right, bottom-right), their bounding
  // box, its centre. World-space canvases go through the main camera.
  std::array<Vec2, 4> ScreenCorners() const;
  Rect ScreenRect() const;
  Vec2 ScreenCenter() const { return ScreenRect().center(); }
  // The screen point in this rect's local space (origin at the pivot); false if it cannot be
  // mapped (no canvas, a degenerate transform).
  bool ScreenToLocal(Vec2 screen, Vec2& local) const;
  bool ContainsScreenPoint(Vec2 screen) const;

  // Writes the object's local position from the anchored position (the layout pass calls it).
  void Sync();

 private:
  // What the rect reads up the hierarchy, looked up again only when the hierarchy changes.
  struct Links {
    uint64_t epoch = 0;
    const RectTransform* parentRect = nullptr;  // the parent's rect transform
    Canvas* parentPlacing = nullptr;  // else the parent's root canvas
    Canvas* selfPlacing = nullptr;  // a root canvas on this object
    Canvas* canvas = nullptr;  // the nearest canvas up the hierarchy
  };
  const Links& links() const;
  Rect ParentRect() const;
  const Rect& KeptRect() const;
  bool Fresh(const Links& l) const;
  void Edit(Vec2& field, Vec2 v);

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 sizeDelta_{100, 100};
  uint32_t changes_ = 0;  // bumped by every setter
  mutable Links links_;
  // The kept rect and what it was worked out from: this rect's change count, and the parent rect
  // (by its stamp) or the placing canvas (by its size).
  mutable Rect rect_;
  mutable uint64_t stamp_ = 0;
  mutable uint32_t keptChanges_ = 0;
  mutable const void* keptFrom_ = nullptr;
  mutable uint64_t keptParentStamp_ = 0;
  mutable Vec2 keptCanvasSize_{0};
  mutable uint64_t checkedEdits_ = 0, checkedEpoch_ = 0;
  mutable Vec2 checkedScreen_{-1};
  Vec2 anchoredPosition_{0};
  Vec2 written_{0};    // the local position the last Sync or SetAnchoredPosition wrote
  Vec2 writtenRef_{0};  // the anchor reference it was written against
  bool synced_ = false;
};

// The element's local transform matrix from its pivot place, rotation and scale.
Mat4 LocalMatrix(const Object& o);

}  // namespace platform
