#pragma once
// The raw input of a frame: keys by name and the primary pointer. Events arrive from the window or
// from a script and are applied at the start of the next frame, so every component of a frame
// sees the same state.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace platform {

class Engine;

// Key names: "A".."Z", "0".."9", "Space", "Return", "Escape", "Tab", "Backspace", "Up", "Down",
// "Left", "Right", "LeftShift", "RightShift", "LeftControl", "RightControl", "F1".."F12".
bool IsKnownKey(std::string_view name);

struct InputEvent {
  enum Kind { KeyDown, KeyUp, PointerDown, PointerMove, PointerUp } kind;
  std::string key;
  Vec2 position{0};  // screen pixels, origin bottom-left, y up
};

class Input {
 public:
  void Queue(InputEvent e) { queued_.push_back(std::move(e)); }
  // Applies the queued events as this frame's input.
  void BeginFrame();

  bool GetKey(std::string_view name) const { return held_.count(std::string(name)) > 0; }
  bool GetKeyDown(std::string_view name) const { return pressed_.count(std::string(name)) > 0; }
  bool GetKeyUp(std::string_view name) const { return released_.count(std::string(name)) > 0; }

  bool pointerHeld() const { return pointerHeld_; }
  bool pointerPressed() const { return pointerPressed_; }
  bool pointerReleased() const { return pointerReleased_; }
  Vec2 pointerPosition() const { return pointerPosition_; }
  // The pointer events of this frame in order, for the UI's hit tests.
  const std::vector<InputEvent>& frameEvents() const { return frame_; }

 private:
  std::vector<InputEvent> queued_, frame_;
  std::set<std::string, std::less<>> held_, pressed_, released_;
  bool pointerHeld_ = false, pointerPressed_ = false, pointerReleased_ = false;
  Vec2 pointerPosition_{0};
};

}  // namespace platform
