#pragma once
// The window, seen from the runner: kept apart so the runner's loop reads the same in both modes.
#include <memory>
#include <string>

#include "platform/core/math.h"

namespace platform {
class Engine;
}

namespace holdout {

class GameWindow {
 public:
  virtual ~GameWindow() = default;
  // Handles the window's events; false once it was closed.
  virtual bool Pump() = 0;
  virtual void Swap() = 0;
  // Wall-clock seconds since the last frame, clamped.
  virtual float FrameTime() = 0;
};

// None, with `error`, when there is no display or no OpenGL 3.3.
std::unique_ptr<GameWindow> OpenGameWindow(platform::Engine& engine, platform::Vec2 size, std::string& error);
bool WriteScreenshot(platform::Engine& engine, const std::string& file, std::string& error);
// Whether a window could be opened at all (a display is named in the environment).
bool DisplayAvailable();

}  // namespace holdout
