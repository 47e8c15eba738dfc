#pragma once
// Game controllers through SDL's game-controller interface, fed into the engine's input: the left
// stick as Input::gamepadStick (a dead zone of 0.15, y up), the south button and the right trigger
// as the keys "GamepadSouth" and "GamepadRightTrigger", Start as "Escape". Controllers may come and
// go while playing: each Poll opens the new ones and lets go of the ones unplugged (their stick
// returns to rest and their held buttons are released). The first controller plugged in that is
// still there drives the input.
#include <vector>

#include <SDL.h>

#include "platform/core/math.h"

namespace platform {

class Engine;

class Gamepads {
 public:
  static constexpr float kDeadZone = 0.15f;
  // Starts SDL's game-controller subsystem (works without a window, as tests use it).
  explicit Gamepads(Engine& engine);
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  bool ok() const { return ok_; }
  // Reads the controllers and queues what changed since the last call as input events.
  void Poll();
  int connected() const { return static_cast<int>(pads_.size()); }

  // The stick value of raw SDL axes (-32768..32767, y down): y turned up, length at most 1, and
  // 0 inside the dead zone.
  static Vec2 StickValue(int rawX, int rawY);

 private:
  struct Pad {
    SDL_GameController* controller;
    SDL_JoystickID id;
  };
  void Release();  // the state of a controller that went away
  void Key(const char* name, bool down, bool& was);

  Engine& engine_;
  bool ok_ = false;
  std::vector<Pad> pads_;
  Vec2 stick_{0};
  bool south_ = false, trigger_ = false, start_ = false;
};

}  // namespace platform
