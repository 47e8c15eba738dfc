/*
 * Adapts the platform layer's window to the runner's GameWindow interface: OpenGameWindow returns
 * a wrapper that owns the platform window and forwards each call to it, while the screenshot and
 * the display check pass straight through.
 */
#include "window_mode.h"

#include "platform/render/screenshot.h"
#include "platform/render/window.h"

namespace holdout {
namespace {

class SdlGameWindow : public GameWindow {
 public:
  explicit SdlGameWindow(std::unique_ptr<platform::Window> w) : window_(std::move(w)) {}
  bool Pump() override { return window_->Pump(); }
  void Swap() override { window_->Swap(); }
  float FrameTime() override { return window_->FrameTime(); }

 private:
  std::unique_ptr<platform::Window> window_;
};

}  // namespace

std::unique_ptr<GameWindow> OpenGameWindow(platform::Engine& engine, platform::Vec2 size, std::string& error) {
  auto w = platform::OpenWindow(engine, size, error);
  // Returning before the wrapper is made means an SdlGameWindow from here holds a real window, so
  // its methods forward without a null check.
  if (!w) return nullptr;
  return std::make_unique<SdlGameWindow>(std::move(w));
}

bool WriteScreenshot(platform::Engine& engine, const std::string& file, std::string& error) {
  return platform::TakeScreenshot(engine, file, error);
}

bool DisplayAvailable() { return platform::DisplayAvailable(); }

}  // namespace holdout
