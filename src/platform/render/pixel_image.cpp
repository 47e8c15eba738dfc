/*
 * Reads single pixels, flips rows and writes PNG files from RGBA images in memory. WritePng
 * encodes the whole image into a string before it touches the disk, so a failed encode leaves an
 * existing file as it was.
 */
#include "platform/render/pixel_image.h"

#include <algorithm>
#include <cstring>

#include <stb_image_write.h>

#include "platform/core/services.h"

namespace platform {

Color PixelImage::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  // Four bytes per pixel, row after row: in an image 10 wide, (3, 2) starts at byte (2 * 10 + 3) *
  // 4 = 92.
  const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void PixelImage::FlipRows() {
  std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
  // Stops at half the height; with 5 rows, 0 swaps with 4 and 1 with 3, and the middle row stays.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = Row(y);
    uint8_t* b = Row(height - 1 - y);
    std::memcpy(row.data(), a, row.size());
    std::memcpy(a, b, row.size());
    std::memcpy(b, row.data(), row.size());
  }
}

bool WritePng(const std::filesystem::path& file, const PixelImage& image, std::string& error) {
  // The fields are public and can disagree; the encoder trusts the dimensions and would read past
  // a shorter buffer.
  if (image.empty() || image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
    error = "the image is empty";
    return false;
  }
  std::string bytes;
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
  };
  if (!stbi_write_png_to_func(append, &bytes, image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
    error = "the PNG could not be encoded";
    return false;
  }
  std::string why;
  if (!WriteFileAtomic(file, bytes, &why)) {
    error = file.string() + ": " + why;
    return false;
  }
  return true;
}

}  // namespace platform
