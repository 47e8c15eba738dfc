/*
 * Polls SDL controllers and turns differences from the last known state into engine input events.
 * Poll drops detached pads, opens newly listed ones, then reads only the front of pads_; stick_,
 * south_, trigger_ and start_ hold what was last queued, so an unchanged state queues nothing.
 * When the front pad goes, Release brings that state to rest before the next pad is read.
 */
#include "platform/render/gamepad.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"

namespace platform {

namespace {
// The right trigger counts as pressed past half its travel.
constexpr int kTriggerPressed = 16384;

// Raw -32768 divided by 32767 falls just below -1, hence the clamp.
float Axis(int raw) { return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f); }
}  // namespace

Gamepads::Gamepads(Engine& engine) : engine_(engine) {
  ok_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

Gamepads::~Gamepads() {
  // Controllers are closed before the subsystem that owns them shuts down.
  for (auto& p : pads_) SDL_GameControllerClose(p.controller);
  if (ok_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

Vec2 Gamepads::StickValue(int rawX, int rawY) {
  Vec2 v{Axis(rawX), -Axis(rawY)};
  float length = std::sqrt(v.x * v.x + v.y * v.y);
  if (length < kDeadZone) return Vec2(0);
  // Only overlong vectors shrink: a raw corner of (32767, -32767) becomes (1, 1), then about
  // (0.71, 0.71).
  if (length > 1) v /= length;
  return v;
}

void Gamepads::Key(const char* name, bool down, bool& was) {
  if (down == was) return;
  was = down;
  engine_.input().Queue({down ? InputEvent::KeyDown : InputEvent::KeyUp, name});
}

void Gamepads::Release() {
  bool none = false;
  Key("GamepadSouth", none, south_);
  Key("GamepadRightTrigger", none, trigger_);
  Key("Escape", none, start_);
  if (stick_ != Vec2(0)) {
    stick_ = Vec2(0);
    engine_.input().Queue({InputEvent::GamepadStick, {}, stick_});
  }
}

void Gamepads::Poll() {
  if (!ok_) return;
  SDL_GameControllerUpdate();
  // Unplugged ones go; new ones are opened in the order SDL lists them.
  size_t before = pads_.size();
  // Must be read before the erase below, which changes which pad is at the front.
  bool firstLeft = !pads_.empty() && !SDL_GameControllerGetAttached(pads_.front().controller);
  std::erase_if(pads_, [](const Pad& p) {
    if (SDL_GameControllerGetAttached(p.controller)) return false;
    SDL_GameControllerClose(p.controller);
    return true;
  });
  if (firstLeft || (before > 0 && pads_.empty())) Release();
  for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i) {
    if (!SDL_IsGameController(i)) continue;
    // A device index can shift as controllers come and go, so open pads are recognised by instance
    // id instead.
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    if (std::any_of(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; })) continue;
    if (SDL_GameController* c = SDL_GameControllerOpen(i)) pads_.push_back({c, id});
  }
  if (pads_.empty()) return;

  SDL_GameController* c = pads_.front().controller;
  Vec2 stick = StickValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX),
                          SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
  if (stick != stick_) {
    stick_ = stick;
    engine_.input().Queue({InputEvent::GamepadStick, {}, stick_});
  }
  Key("GamepadSouth", SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_A) != 0, south_);
  Key("GamepadRightTrigger", SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) >= kTriggerPressed,
      trigger_);
  Key("Escape", SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_START) != 0, start_);
}

}  // namespace platform
