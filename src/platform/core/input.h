#pragma once
// The raw input of a frame: keys by name, the primary pointer and touches. Events arrive from the
// window, from a script or from a test and are applied at the start of a frame, so every component
// of a frame sees the same state.
//
// The update mode decides which frames take the queued events. EveryFrame (the default) applies
// them at the start of every frame. PhysicsStep applies them only at frames that run game time, as
// input processed in the physics step would be: while the time scale is 0 the events wait in the
// queue, so nothing (panels included) sees them until time runs again. A screen that stops time and
// still wants touches switches to EveryFrame while it is open.
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace platform {

class Engine;

// Key names: "A".."Z", "0".."9", "Space", "Return", "Escape", "Tab", "Backspace", "Up", "Down",
// "Left", "Right", "LeftShift", "RightShift", "LeftControl", "RightControl", "F1".."F12", and the
// gamepad's buttons that play a part: "GamepadSouth", "GamepadRightTrigger" (its Start arrives as
// "Escape").
bool IsKnownKey(std::string_view name);

// The pointer id of the mouse (and of scripted pointer events); touches use their finger ids, 0 up.
constexpr int kMousePointerId = -1;

struct InputEvent {
  // Pointer kinds come last (isPointer).
  enum Kind { KeyDown, KeyUp, GamepadStick, PointerDown, PointerMove, PointerUp, TouchDown, TouchMove, TouchUp } kind;
  std::string key;
  Vec2 position{0};  // screen pixels, origin bottom-left, y up; GamepadStick: the stick, -1..1, y up
  int touch = 0;     // the finger of a touch event

  bool isPointer() const { return kind >= PointerDown; }
  bool isDown() const { return kind == PointerDown || kind == TouchDown; }
  bool isMove() const { return kind == PointerMove || kind == TouchMove; }
  bool isUp() const { return kind == PointerUp || kind == TouchUp; }
  // kMousePointerId for pointer events, the finger for touches.
  int pointerId() const { return kind >= TouchDown ? touch : kMousePointerId; }
};

struct Touch {
  enum Phase { Began, Moved, Stationary, Ended };
  int id = 0;
  Vec2 position{0};
  Vec2 delta{0};  // since the previous frame
  Phase phase = Began;
};

enum class InputUpdateMode { EveryFrame, PhysicsStep };

class Input {
 public:
  void Queue(InputEvent e) {
    if (observer_) observer_(e);
    queued_.push_back(std::move(e));
  }
  // Sees every event as it is queued, from any source (a recording of the session).
  void SetQueueObserver(std::function<void(const InputEvent&)> observer) { observer_ = std::move(observer); }
  // Applies the queued events as this frame's input; `gameTimeRuns` is false for a frame that
  // runs no game time (time scale 0), which holds the events back in PhysicsStep mode.
  void BeginFrame(bool gameTimeRuns);
  // As above, asking the running engine whether game time runs.
  void BeginFrame();

  InputUpdateMode updateMode() const { return mode_; }
  void SetUpdateMode(InputUpdateMode mode) { mode_ = mode; }
  // Events queued and not applied yet (held back in PhysicsStep mode while time is stopped).
  size_t queuedEvents() const { return queued_.size(); }

  bool GetKey(std::string_view name) const { return held_.count(std::string(name)) > 0; }
  bool GetKeyDown(std::string_view name) const { return pressed_.count(std::string(name)) > 0; }
  bool GetKeyUp(std::string_view name) const { return released_.count(std::string(name)) > 0; }

  // The primary pointer: the mouse, or the first finger that touched an empty screen until it
  // lifts (further fingers while it is down are touches only).
  bool pointerHeld() const { return pointerHeld_; }
  bool pointerPressed() const { return pointerPressed_; }
  bool pointerReleased() const { return pointerReleased_; }
  Vec2 pointerPosition() const { return pointerPosition_; }

  // Fingers on the screen this frame, in the order they touched; a finger that lifted this frame
  // is listed once more with the phase Ended.
  const std::vector<Touch>& touches() const { return touches_; }
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int index) const { return touches_[static_cast<size_t>(index)]; }

  // The gamepad's left stick, -1..1 per axis and y up, dead zone applied; 0 with no gamepad.
  Vec2 gamepadStick() const { return gamepadStick_; }

  // The events applied this frame in order (keys, pointer and touches), for the UI's hit tests.
  const std::vector<InputEvent>& frameEvents() const { return frame_; }

 private:
  void ApplyTouch(const InputEvent& e);
  std::vector<InputEvent> queued_, frame_;
  std::set<std::string, std::less<>> held_, pressed_, released_;
  bool pointerHeld_ = false, pointerPressed_ = false, pointerReleased_ = false;
  Vec2 pointerPosition_{0};
  Vec2 gamepadStick_{0};
  std::vector<Touch> touches_;
  int primaryTouch_ = -1;  // the finger that drives the primary pointer, or -1
  InputUpdateMode mode_ = InputUpdateMode::EveryFrame;
  std::function<void(const InputEvent&)> observer_;
};

}  // namespace platform
