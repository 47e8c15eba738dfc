#pragma once
// The UI server: lays out the canvases, routes pointer input to UI elements and gives the
// renderer its draw list.
//
// Pointer routing, at the start of every frame after the input is applied, for each pointer and
// touch event in order:
//   - A press hits the topmost raycast target under the pointer (draw order reversed) on a
//     screen-space canvas, inside every rect mask above it, in no canvas group that lets raycasts
//     through. The press goes to the first object from the hit up that has a PointerDownHandler
//     (or a click handler when there is none), to every handler component on it; they get the
//     matching up wherever the pointer is released.
//   - Moving the pointer `dragThreshold` pixels from the press starts a drag of the first object
//     with a DragHandler from the hit up; if that is not the pressed object, the press ends there
//     (an up, and no click).
//   - A release over the same click handler as the press is a click. A press and release in one
//     frame count as a click.
// A raycast target blocks what lies behind it even when it takes no input itself: a full-screen
// panel in a canvas group with blocksRaycasts set stops the pointer from reaching the game's
// buttons behind it, and the same panel with blocksRaycasts off lets it through.
#include <optional>
#include <vector>

#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_event.h"

namespace platform {

// One graphic as the renderer draws it.
struct DrawItem {
  Graphic* graphic = nullptr;
  std::array<Vec2, 4> corners{};  // screen pixels: bottom-left, top-left, top-right, bottom-right
  Color color;                     // the graphic's colour, its control's tint and the groups' alpha
  bool clipped = false;            // inside a rect mask
  Rect clip;                       // the screen rect it is clipped to, when clipped
  bool worldSpace = false;
  Canvas* canvas = nullptr;        // the root (or sorting) canvas it belongs to
};

class UiServer : public Server {
 public:
  static constexpr Stage kStage = Stage::Ui;
  float dragThreshold = 10;  // pixels

  // Lays the canvases out and routes this frame's pointer events: button clicks, presses and
  // drags are delivered here, in the UI stage of the frame start.
  void FrameStart(const Clock& clock) override;
  void SceneChanged(const std::string& name) override;

  // Lays out every enabled canvas now: canvas transforms, rect positions, layout groups, fitters.
  void UpdateLayout();
  // Lays out unless this frame has been laid out already: readers of rects (emitters, scripted
  // clicks) take the frame's layout instead of redoing it.
  void LayOutOncePerFrame();
  // Routes one pointer or touch event (FrameStart does this for the frame's events).
  void Route(const InputEvent& e);
  // Every raycast target under a screen point, topmost first (the first one is the one hit).
  std::vector<Graphic*> Raycast(Vec2 screen) const;
  // The topmost raycast target under a screen point, or none.
  Graphic* HitTest(Vec2 screen) const;
  // Every visible graphic in draw order (after bringing the layout up to date).
  std::vector<DrawItem> DrawList();

  // Canvases that are drawn as canvases of their own, in draw order.
  std::vector<Canvas*> SortedCanvases() const;
  // Whether a pointer is held down on some UI element (the press went to a handler or hit one).
  bool IsPointerOverUi(int pointerId = kMousePointerId) const;

 private:
  friend class Canvas;
  void Add(Canvas* c);
  void Remove(Canvas* c);
  template <class F>
  void ForEachGraphic(F&& visit) const;

  struct PointerState {
    int id = kMousePointerId;
    bool held = false;
    bool dragging = false;
    bool eligibleForClick = false;
    Vec2 position{0}, pressPosition{0};
    Handle<Object> hit;
    Handle<Object> press, click, drag;  // the objects whose handlers take the events
  };
  PointerState& StateOf(int id);

  std::vector<Canvas*> canvases_;
  std::vector<PointerState> pointers_;
  uint64_t enableCounter_ = 0;
  int64_t laidOutFrame_ = -1;  // the frame whose start last laid the canvases out
};

// The centre of a UI object's rect in screen pixels, or none if it has no rect. The headless
// runner's scripted clicks aim here.
std::optional<Vec2> ScreenCenterOf(const Object& o);

}  // namespace platform
