#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context (through libepoxy), resizable and
// high-DPI aware, with vsync. It feeds SDL's events to the engine's input, tells the engine
// about closing, resizing and going to the background, and owns the render device that draws
// each frame in the engine's Present phase.
//
// The runner's loop in window mode:
//
//   std::string error;
//   auto window = platform::OpenWindow(engine, {1280, 720}, error);
//   if (!window) { ... run headless and say why ... }
//   while (window->Pump() && !engine.quitRequested()) {
//     engine.Frame(window->FrameTime());   // draws in Present
//     window->Swap();
//   }
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/core/engine.h"
#include "platform/render/gamepad.h"
#include "platform/render/render_device.h"

namespace platform {

// The engine's name for an SDL key ("A", "Space", "LeftShift", "F5"...), or "" for a key the
// game has no name for.
std::string KeyName(SDL_Keycode key);

// Turns SDL events into the engine's input events (screen pixels, origin bottom-left) and
// application notifications. Separate from the window so that it can be tested without one.
class WindowEvents {
 public:
  explicit WindowEvents(Engine& engine) : engine_(engine) {}
  // The window's size in points and its drawable size in pixels (larger on high-DPI screens).
  void SetSizes(Vec2 windowPoints, Vec2 drawablePixels);
  // False once the event closes the window (the engine is then asked to quit).
  bool Handle(const SDL_Event& e);
  // Hands the events gathered since the last call to the engine's input; consecutive moves of the
  // same pointer are merged into the last one.
  void Flush();
  bool paused() const { return paused_; }
  // A resize arrived since the last call (the window then reads its drawable size again).
  bool TakeResized();

 private:
  Vec2 ToScreen(float x, float y) const;  // window points, y down -> pixels, y up
  Vec2 FingerToScreen(float x, float y) const;  // 0..1 over the window, y down
  int FingerId(SDL_FingerID finger, bool allocate);
  void Push(InputEvent e);
  void SetPaused(bool paused);

  Engine& engine_;
  Vec2 points_{1, 1}, pixels_{1, 1};
  std::vector<InputEvent> pending_;
  std::vector<std::optional<SDL_FingerID>> fingers_;  // index: the finger's id in the engine
  bool paused_ = false;
  bool resized_ = false;
};

// Keeps a window at most at the display's rate when the driver does not honour the swap interval
// (a software display renders thousands of frames a second, burning a core for nothing). With
// vsync working, the swap itself waits and the pacer never sleeps.
class FramePacer {
 public:
  // `refreshRate` of the display in Hz; 0 or less (unknown) means 60.
  explicit FramePacer(int refreshRate = 60) : period_(1.0 / (refreshRate > 0 ? refreshRate : 60)) {}
  double period() const { return period_; }
  // Seconds to wait after a frame that took `elapsed` seconds since the previous swap.
  double WaitAfter(double elapsed) const {
    // A little slack, so that a vsynced swap that returns a hair early is not delayed a frame.
    double wait = period_ - elapsed - 0.0005;
    return wait > 0 ? wait : 0;
  }

 private:
  double period_;
};

struct WindowOptions {
  std::string title = "Holdout";
  bool hidden = false;  // for tests and benchmarks that only draw offscreen
  bool vsync = true;
};

class Window {
 public:
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Handles the pending events; false once the window has been closed.
  bool Pump();
  // Shows the frame drawn in the engine's Present phase.
  void Swap();
  // Wall-clock seconds since the previous call (1/60 on the first), at most maxFrameTime.
  float FrameTime();
  float maxFrameTime = 0.25f;

  Vec2 drawableSize() const;  // pixels
  RenderDevice& device() { return *device_; }
  SDL_Window* sdl() const { return window_; }

 private:
  friend std::unique_ptr<Window> OpenWindow(Engine&, Vec2, std::string&, const WindowOptions&);
  explicit Window(Engine& engine) : engine_(engine), events_(engine) {}
  void UpdateSizes();

  Engine& engine_;
  WindowEvents events_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::shared_ptr<RenderDevice> device_;
  std::unique_ptr<Gamepads> gamepads_;
  bool open_ = true;
  bool hasLastFrame_ = false;
  std::chrono::steady_clock::time_point lastFrame_;
  FramePacer pacer_;
  bool paced_ = false;
  bool hasLastSwap_ = false;
  std::chrono::steady_clock::time_point lastSwap_;
};

// Opens the window at `size` points and makes its render device the engine's; none with
// `error` when there is no display or no OpenGL 3.3. The engine's screen size becomes the
// window's drawable size.
std::unique_ptr<Window> OpenWindow(Engine& engine, Vec2 size, std::string& error, const WindowOptions& options = {});

// Whether this process could open a window (a display is named in the environment).
bool DisplayAvailable();

}  // namespace platform
