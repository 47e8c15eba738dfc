/*
 * Captures a frame through the engine's render device and optionally saves it as a PNG; each step
 * reports failure by returning false, and a failed capture writes no file.
 */
#include "platform/render/screenshot.h"

#include "platform/render/render_device.h"

namespace platform {

bool CaptureFrame(Engine& engine, PixelImage& out, std::string& error) {
  RenderDevice* device = RenderDeviceOf(engine);
  if (!device) {
    error = "this run has no window to draw with (headless)";
    return false;
  }
  return device->Capture(engine.screenSize(), out, error);
}

bool TakeScreenshot(Engine& engine, const std::string& file, std::string& error) {
  PixelImage frame;
  if (!CaptureFrame(engine, frame, error)) return false;
  return WritePng(file, frame, error);
}

}  // namespace platform
