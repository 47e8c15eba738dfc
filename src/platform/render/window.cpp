/*
 * Opens an SDL window with an OpenGL context and carries its events, sizes and timing to the
 * engine. Each Pump drains SDL's queue through WindowEvents::Handle, which converts positions to
 * screen pixels with y up and gathers input in pending_ until Flush hands it to the engine. Swap
 * shows the frame and paces it, and FrameTime measures the step between calls. OpenWindow builds
 * the parts in the order they depend on each other, and the destructor takes them down with the
 * context current.
 */
#include "platform/render/window.h"

#include <thread>

#include <algorithm>
#include <cstdlib>

#include <epoxy/gl.h>

namespace platform {

// Letters, digits and F1 to F12 each have consecutive SDL codes, so an offset gives the name:
// SDLK_F1 + 4 is "F5". An empty result makes Handle drop the key.
std::string KeyName(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return std::string(1, static_cast<char>('A' + (key - SDLK_a)));
  if (key >= SDLK_0 && key <= SDLK_9) return std::string(1, static_cast<char>('0' + (key - SDLK_0)));
  if (key >= SDLK_F1 && key <= SDLK_F12) return "F" + std::to_string(1 + (key - SDLK_F1));
  switch (key) {
    case SDLK_SPACE: return "Space";
    case SDLK_RETURN: return "Return";
    case SDLK_KP_ENTER: return "Return";
    case SDLK_ESCAPE: return "Escape";
    case SDLK_AC_BACK: return "Escape";  // a phone's back button
    case SDLK_TAB: return "Tab";
    case SDLK_BACKSPACE: return "Backspace";
    case SDLK_UP: return "Up";
    case SDLK_DOWN: return "Down";
    case SDLK_LEFT: return "Left";
    case SDLK_RIGHT: return "Right";
    case SDLK_LSHIFT: return "LeftShift";
    case SDLK_RSHIFT: return "RightShift";
    case SDLK_LCTRL: return "LeftControl";
    case SDLK_RCTRL: return "RightControl";
    default: return "";
  }
}

void WindowEvents::SetSizes(Vec2 windowPoints, Vec2 drawablePixels) {
  // At least 1 each way, since ToScreen and the resize case divide by points_.
  points_ = glm::max(windowPoints, Vec2(1));
  pixels_ = glm::max(drawablePixels, Vec2(1));
}

// Window points run down from the top left, while the screen runs up in pixels. With 800x600
// points on 1600x1200 pixels, (100, 50) becomes (200, 1100).
Vec2 WindowEvents::ToScreen(float x, float y) const {
  Vec2 scale = pixels_ / points_;
  return {x * scale.x, (points_.y - y) * scale.y};
}

// SDL reports fingers as fractions of the window, so they scale by pixels directly and need no
// points.
Vec2 WindowEvents::FingerToScreen(float x, float y) const { return {x * pixels_.x, (1 - y) * pixels_.y}; }

// The index in fingers_ is the touch id, and an empty slot matches no finger. With fingers 0 and 1
// down, lifting 0 lets the next finger take id 0 while the other keeps 1.
int WindowEvents::FingerId(SDL_FingerID finger, bool allocate) {
  for (size_t i = 0; i < fingers_.size(); ++i)
    if (fingers_[i] == finger) return static_cast<int>(i);
  if (!allocate) return -1;
  // The lowest free id, as a phone numbers its fingers.
  for (size_t i = 0; i < fingers_.size(); ++i)
    if (!fingers_[i]) {
      fingers_[i] = finger;
      return static_cast<int>(i);
    }
  fingers_.push_back(finger);
  return static_cast<int>(fingers_.size() - 1);
}

void WindowEvents::Push(InputEvent e) {
  // Successive moves of one pointer collapse into the latest position. Only the last pending event
  // is compared, so a press between two moves keeps both of them and the order holds.
  if (e.isMove() && !pending_.empty()) {
    InputEvent& last = pending_.back();
    if (last.kind == e.kind && last.pointerId() == e.pointerId()) return void(last.position = e.position);
  }
  pending_.push_back(std::move(e));
}

void WindowEvents::Flush() {
  for (auto& e : pending_) engine_.input().Queue(std::move(e));
  pending_.clear();
}

void WindowEvents::SetPaused(bool paused) {
  // Minimizing can bring both a focus loss and a minimize event; only a real change reaches the
  // engine.
  if (paused == paused_) return;
  paused_ = paused;
  engine_.NotifyPause(paused);
}

bool WindowEvents::TakeResized() {
  bool r = resized_;
  resized_ = false;
  return r;
}

// Returns false only when the window should close; ignored events return true as well.
bool WindowEvents::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      engine_.Quit();
      return false;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          engine_.Quit();
          return false;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          SetPaused(true);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
          SetPaused(false);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          // Keep the pixels-per-point of the screen; the window reads the exact drawable size
          // after the events.
          Vec2 scale = pixels_ / points_;
          Vec2 points{static_cast<float>(e.window.data1), static_cast<float>(e.window.data2)};
          // The scale was taken above because SetSizes overwrites both values it comes from. Going
          // from 800x600 points on 1600x1200 pixels to 1000x500 points gives 2000x1000 pixels.
          SetSizes(points, points * scale);
          engine_.SetScreenSize(glm::max(points * scale, Vec2(1)));
          resized_ = true;
          break;
        }
        default: break;
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND: SetPaused(true); break;
    case SDL_APP_DIDENTERFOREGROUND: SetPaused(false); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // A held key counts as a single press, so the system's repeats are dropped.
      if (e.key.repeat) break;
      std::string name = KeyName(e.key.keysym.sym);
      if (!name.empty()) Push({e.type == SDL_KEYDOWN ? InputEvent::KeyDown : InputEvent::KeyUp, std::move(name)});
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Touches arrive as touches; SDL's mouse copies of them are dropped.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      Push({e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::PointerDown : InputEvent::PointerUp, {},
            ToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      Push({InputEvent::PointerMove, {}, ToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))});
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Only a finger going down may claim an id; moves and lifts must find the one it already
      // has.
      int id = FingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) break;  // a finger that went down before the window saw it
      InputEvent::Kind kind = e.type == SDL_FINGERDOWN ? InputEvent::TouchDown
                              : e.type == SDL_FINGERUP ? InputEvent::TouchUp
                                                       : InputEvent::TouchMove;
      InputEvent ev{kind, {}, FingerToScreen(e.tfinger.x, e.tfinger.y)};
      ev.touch = id;
      Push(std::move(ev));
      // Frees the id once the lift is queued. Without this, lifted fingers would hold their slots
      // and the ids would keep growing.
      if (e.type == SDL_FINGERUP) fingers_[static_cast<size_t>(id)].reset();
      break;
    }
    default: break;
  }
  return true;
}

bool DisplayAvailable() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    // A variable that is set but empty counts as missing.
    return v && *v;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// On failure this fills `error` and returns null; the destructor of `w` then releases whatever was
// already made, which is why it checks each handle.
std::unique_ptr<Window> OpenWindow(Engine& engine, Vec2 size, std::string& error, const WindowOptions& options) {
  if (!DisplayAvailable()) {
    error = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return nullptr;
  }
  std::unique_ptr<Window> w(new Window(engine));
  // With both hints off, SDL makes no mouse events from touches and no touches from the mouse;
  // otherwise one press would arrive twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot start SDL video: ") + SDL_GetError();
    return nullptr;
  }
  // The attributes must be set before the window is created, as SDL reads them when it makes the
  // window and the context.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  int width = std::clamp(static_cast<int>(size.x), 64, 16384), height = std::clamp(static_cast<int>(size.y), 64, 16384);
  w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!w->window_) {
    error = std::string("cannot open the window: ") + SDL_GetError();
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);  // a driver without vsync still runs
  SDL_DisplayMode mode{};
  int display = SDL_GetWindowDisplayIndex(w->window_);
  w->paced_ = options.vsync;  // a window that asked for no vsync wants every frame it can get
  // Paces to the refresh rate of the window's display, or to 60 when that cannot be read.
  w->pacer_ = FramePacer(display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 60);
  w->device_ = std::make_shared<RenderDevice>(engine);
  if (!w->device_->ok()) {
    error = w->device_->error();
    return nullptr;
  }
  w->UpdateSizes();
  AttachRenderDevice(engine, w->device_);
  w->gamepads_ = std::make_unique<Gamepads>(engine);
  return w;
}

Window::~Window() {
  gamepads_.reset();
  if (device_) {
    if (context_) SDL_GL_MakeCurrent(window_, context_);
    device_.reset();  // its GL objects go while the context is current
  }
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  // SDL's video (and with it the GL driver) stays up for the rest of the process: unloading the
  // driver after each window is slow and leaves its allocations unreachable.
}

Vec2 Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1))};
}

// Reads the true point and pixel sizes from SDL, replacing the estimate made while handling a
// resize event, and gives the same pixels to the events and the engine.
void Window::UpdateSizes() {
  int pw = 0, ph = 0;
  SDL_GetWindowSize(window_, &pw, &ph);
  Vec2 pixels = drawableSize();
  events_.SetSizes({static_cast<float>(pw), static_cast<float>(ph)}, pixels);
  engine_.SetScreenSize(pixels);
}

bool Window::Pump() {
  SDL_Event e;
  // A close request ends the loop at once, but the input gathered before it is still flushed
  // below.
  while (open_ && SDL_PollEvent(&e))
    if (!events_.Handle(e)) open_ = false;
  if (events_.TakeResized()) UpdateSizes();
  events_.Flush();
  if (gamepads_) gamepads_->Poll();
  return open_;
}

void Window::Swap() {
  if (!window_) return;
  SDL_GL_SwapWindow(window_);
  // Taken after the swap, so time spent blocked on vsync counts towards the frame and is not
  // waited for again.
  auto now = std::chrono::steady_clock::now();
  if (paced_ && hasLastSwap_) {
    double wait = pacer_.WaitAfter(std::chrono::duration<double>(now - lastSwap_).count());
    if (wait > 0) {
      std::this_thread::sleep_for(std::chrono::duration<double>(wait));
      // The clock is read again so that the sleep belongs to this frame. If the swap returns after
      // 4 ms and the sleep takes 12, the next interval must start at 16, or it would look 12 ms
      // too long.
      now = std::chrono::steady_clock::now();
    }
  }
  hasLastSwap_ = true;
  lastSwap_ = now;
}

float Window::FrameTime() {
  auto now = std::chrono::steady_clock::now();
  // The first call has nothing to measure from and reports a sixtieth of a second.
  float dt = 1.0f / 60.0f;
  if (hasLastFrame_) dt = std::chrono::duration<float>(now - lastFrame_).count();
  hasLastFrame_ = true;
  lastFrame_ = now;
  // After a long stall the step is capped at maxFrameTime, so the caller never sees one huge jump.
  return std::clamp(dt, 0.0f, maxFrameTime);
}

}  // namespace platform
