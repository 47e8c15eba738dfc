#pragma once
// Canvases place a tree of UI elements on the screen; canvas groups fade and switch off input for
// a subtree.
//
// A screen-space canvas at the root of the UI scales its reference resolution to the engine's
// screenSize(): the scale factor blends the width and height ratios geometrically by
// `matchWidthOrHeight` (0 follows the width, 1 the height), and the canvas rect is the screen
// divided by that factor, centred on the screen. A world-space canvas keeps its object's
// transform; its elements draw in the world and take no pointer input.
#include "platform/core/engine.h"

namespace platform {

class Canvas : public Component {
 public:
  static constexpr const char* kTypeName = "Canvas";

  bool worldSpace = false;
  bool scaleWithScreenSize = true;  // false: one canvas unit is one screen pixel
  Vec2 referenceResolution{1920, 1080};
  float matchWidthOrHeight = 0.5f;
  // Root canvases draw (and take input) in increasing order; a nested canvas with
  // `overrideSorting` is drawn as a canvas of its own at its sorting order.
  int sortingOrder = 0;
  bool overrideSorting = false;

  static void Describe(TypeBuilder<Canvas>& t);
  void OnEnable() override;
  void OnDisable() override;

  // A canvas with no canvas above it.
  bool isRoot() const;
  Canvas* rootCanvas();
  float scaleFactor() const;
  // The canvas rect's size in canvas units.
  Vec2 size() const;
  // Canvas space (origin at the rect's centre) to screen pixels, or to world space.
  Mat4 ToRoot() const;
  // Draw order among canvases: sorting order, then the order they were enabled.
  uint64_t enableOrder() const { return enableOrder_; }

 private:
  friend class UiServer;
  Canvas* FindRoot() const;
  uint64_t enableOrder_ = 0;
  // The root canvas, looked up again only when the hierarchy changes.
  mutable Canvas* root_ = nullptr;
  mutable uint64_t rootEpoch_ = 0;
  // The scale factor for the screen and fields it was last worked out from: every rect of the
  // canvas asks for it, the screen seldom changes.
  struct ScaleKey {
    Vec2 screen{-1};
    Vec2 reference{0};
    float match = 0;
    bool worldSpace = false, scaleWithScreenSize = false;
    friend bool operator==(const ScaleKey&, const ScaleKey&) = default;
  };
  mutable ScaleKey scaleKey_;
  mutable float scale_ = 1;
};

class CanvasGroup : public Component {
 public:
  static constexpr const char* kTypeName = "CanvasGroup";

  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  static void Describe(TypeBuilder<CanvasGroup>& t);
};

// The combined effect of the canvas groups over an object (its own included).
struct GroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState GroupStateOf(const Object& o);

}  // namespace platform
