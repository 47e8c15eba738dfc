#pragma once
// RGBA images in memory (a captured frame, a baked text) and PNG files.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace platform {

struct PixelImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // top row first

  PixelImage() = default;
  PixelImage(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0) {}
  bool empty() const { return width <= 0 || height <= 0; }
  // x from the left, y from the top; transparent black outside the image.
  Color At(int x, int y) const;
  uint8_t* Row(int y) { return rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4; }
  // Turns the image upside down (OpenGL reads the bottom row first).
  void FlipRows();
};

// Writes the image as a PNG, replacing the file atomically; false with `error` on failure.
bool WritePng(const std::filesystem::path& file, const PixelImage& image, std::string& error);

}  // namespace platform
