#pragma once
// Screenshots of the current frame, drawn offscreen at the engine's screen size, so they work in
// a hidden window and under Xvfb. A run without a window (headless) has no renderer and takes
// none.
#include <string>

#include "platform/core/engine.h"
#include "platform/render/pixel_image.h"

namespace platform {

// The frame as the player would see it now, top row first.
bool CaptureFrame(Engine& engine, PixelImage& out, std::string& error);
// Writes the frame as a PNG; false with `error` (headless run, bad path, GL failure).
bool TakeScreenshot(Engine& engine, const std::string& file, std::string& error);

}  // namespace platform
