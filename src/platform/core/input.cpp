#include "platform/core/input.h"

#include <array>

namespace platform {

bool IsKnownKey(std::string_view n) {
  if (n.size() == 1) return (n[0] >= 'A' && n[0] <= 'Z') || (n[0] >= '0' && n[0] <= '9');
  static const std::array<std::string_view, 13> named = {
      "Space", "Return", "Escape", "Tab", "Backspace", "Up", "Down", "Left", "Right",
      "LeftShift", "RightShift", "LeftControl", "RightControl"};
  for (auto k : named)
    if (n == k) return true;
  if (n.size() >= 2 && n.size() <= 3 && n[0] == 'F') {
    int v = 0;
    for (char c : n.substr(1)) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    return v >= 1 && v <= 12;
  }
  return false;
}

void Input::BeginFrame() {
  pressed_.clear();
  released_.clear();
  pointerPressed_ = pointerReleased_ = false;
  frame_ = std::move(queued_);
  queued_.clear();
  for (auto& e : frame_) {
    switch (e.kind) {
      case InputEvent::KeyDown:
        if (held_.insert(e.key).second) pressed_.insert(e.key);
        break;
      case InputEvent::KeyUp:
        // A key that goes down and up within one frame reads as both pressed and released.
        if (held_.erase(e.key) > 0 || pressed_.count(e.key)) released_.insert(e.key);
        break;
      case InputEvent::PointerDown:
        pointerHeld_ = pointerPressed_ = true;
        pointerPosition_ = e.position;
        break;
      case InputEvent::PointerMove:
        pointerPosition_ = e.position;
        break;
      case InputEvent::PointerUp:
        pointerPosition_ = e.position;
        if (pointerHeld_) pointerReleased_ = true;
        pointerHeld_ = false;
        break;
    }
  }
}

}  // namespace platform
