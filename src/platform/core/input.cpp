/*
 * Turns the input events queued since the last frame into state that holds for one frame.
 * BeginFrame first drops the previous frame's presses, releases and lifted fingers, then takes the
 * whole queue and applies it in arrival order, so several events for one key or finger in a frame
 * all count. Held keys, the stick and the pointer position carry over between frames. Touch events
 * go through ApplyTouch, which also lets one primary finger drive the pointer.
 */
#include "platform/core/input.h"

#include <algorithm>
#include <array>

#include "platform/core/engine.h"

namespace platform {

bool IsKnownKey(std::string_view n) {
  // A one-character name is decided here, so "F" is the letter key and lowercase "a" is unknown.
  if (n.size() == 1) return (n[0] >= 'A' && n[0] <= 'Z') || (n[0] >= '0' && n[0] <= '9');
  static const std::array<std::string_view, 15> named = {
      "Space", "Return", "Escape", "Tab", "Backspace", "Up", "Down", "Left", "Right",
      "LeftShift", "RightShift", "LeftControl", "RightControl", "GamepadSouth", "GamepadRightTrigger"};
  for (auto k : named)
    if (n == k) return true;
  // Function keys: "F12" gives 1 * 10 + 2 = 12 and passes, "F13" gives 13 and fails.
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

// With no engine alive, game time counts as running.
void Input::BeginFrame() {
  Engine* e = Engine::CurrentOrNull();
  BeginFrame(!e || e->time().timeScale > 0);
}

void Input::ApplyTouch(const InputEvent& e) {
  auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == e.touch; });
  bool primary = false;
  switch (e.kind) {
    case InputEvent::TouchDown:
      if (it == touches_.end() || it->phase == Touch::Ended) {
        if (it != touches_.end()) touches_.erase(it);  // the same finger lifted and came back
        touches_.push_back({e.touch, e.position, Vec2(0), Touch::Began});
      }
      // Only a TouchDown claims the pointer, and not while it is held; when the primary finger
      // lifts, others still down do not inherit it by moving.
      if (primaryTouch_ < 0 && !pointerHeld_) primaryTouch_ = e.touch;
      primary = primaryTouch_ == e.touch;
      if (primary) pointerHeld_ = pointerPressed_ = true;
      break;
    case InputEvent::TouchMove:
      if (it == touches_.end() || it->phase == Touch::Ended) return;
      // Moves within a frame add up: x going 10, 14, 17 leaves a delta of 7.
      it->delta += e.position - it->position;
      it->position = e.position;
      // A finger that landed this frame stays Began, so readers do not miss its start.
      if (it->phase != Touch::Began) it->phase = Touch::Moved;
      primary = primaryTouch_ == e.touch;
      break;
    case InputEvent::TouchUp:
      if (it == touches_.end() || it->phase == Touch::Ended) return;
      it->delta += e.position - it->position;
      it->position = e.position;
      it->phase = Touch::Ended;
      primary = primaryTouch_ == e.touch;
      if (primary) {
        pointerReleased_ = pointerHeld_;
        pointerHeld_ = false;
        primaryTouch_ = -1;
      }
      break;
    default:
      return;
  }
  if (primary) pointerPosition_ = e.position;
}

void Input::BeginFrame(bool gameTimeRuns) {
  pressed_.clear();
  released_.clear();
  pointerPressed_ = pointerReleased_ = false;
  // Fingers that lifted last frame leave; the others stand still unless an event moves them.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == Touch::Ended; });
  for (auto& t : touches_) {
    t.phase = Touch::Stationary;
    t.delta = Vec2(0);
  }
  // While game time stands still in this mode, queued_ is left alone and its events wait for the
  // first frame in which time runs.
  if (mode_ == InputUpdateMode::PhysicsStep && !gameTimeRuns) {
    frame_.clear();
    return;
  }
  frame_ = std::move(queued_);
  queued_.clear();
  for (auto& e : frame_) {
    switch (e.kind) {
      case InputEvent::KeyDown:
        // A repeated KeyDown for a held key inserts nothing and is no new press.
        if (held_.insert(e.key).second) pressed_.insert(e.key);
        break;
      case InputEvent::KeyUp:
        // A key that goes down and up within one frame reads as both pressed and released.
        if (held_.erase(e.key) > 0 || pressed_.count(e.key)) released_.insert(e.key);
        break;
      case InputEvent::GamepadStick:
        gamepadStick_ = e.position;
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
      case InputEvent::TouchDown:
      case InputEvent::TouchMove:
      case InputEvent::TouchUp:
        ApplyTouch(e);
        break;
    }
  }
}

}  // namespace platform
