/*
 * Fills textures with RGBA bytes, either computed pixel by pixel from a few authored fields or
 * handed in by code, and converts the pattern and size fields to and from JSON. A loaded asset
 * passes through the codecs and then Generate, while MakeTexture goes through SetPixels and uses
 * Generate only as a fallback. Both routes replace width_, height_ and pixels_ together and finish
 * by taking a new version, so whoever compares version() sees every change.
 */
#include "platform/render/texture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace platform {

namespace {

// The order must match TexturePattern, because Read turns a position into the enum value and Write
// indexes by it: "bricks" at index 3 is Bricks.
constexpr std::array<std::string_view, 6> kPatterns = {"solid", "checker", "stripes", "bricks", "noise", "gradient"};

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// A repeatable hash of a cell, 0..1.
float CellNoise(int x, int y, int seed) {
  // The casts to unsigned make overflow wrap, where signed overflow would be undefined, so
  // negative seeds work too.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xffffu) / 65535.0f;
}

// The counter is shared by all textures and starts at 1, so no two fills get the same number and 0
// means a texture that has no pixels yet.
uint64_t NextVersion() {
  static uint64_t counter = 0;
  return ++counter;
}

}  // namespace

void Codec<TexturePattern>::Read(TexturePattern& p, const Json& j, LoadContext& ctx) {
  if (j.is_string()) {
    auto it = std::find(kPatterns.begin(), kPatterns.end(), j.get<std::string>());
    if (it != kPatterns.end()) {
      p = static_cast<TexturePattern>(it - kPatterns.begin());
      return;
    }
  }
  ctx.Error("expected a texture pattern: solid, checker, stripes, bricks, noise or gradient");
}

Json Codec<TexturePattern>::Write(const TexturePattern& p) {
  return Json(std::string(kPatterns[static_cast<size_t>(p)]));
}

void Codec<TextureSize>::Read(TextureSize& s, const Json& j, LoadContext& ctx) {
  // The type is tested before get, so a string or 64.5 is refused rather than converted; on an
  // error s keeps its earlier value.
  auto good = [](const Json& v) { return v.is_number_integer() && v.get<int64_t>() >= 1 && v.get<int64_t>() <= 2048; };
  if (!j.is_array() || j.size() != 2 || !good(j[0]) || !good(j[1]))
    return ctx.Error("expected a size [width, height] of whole numbers from 1 to 2048");
  s = {j[0].get<int>(), j[1].get<int>()};
}

void Texture::Describe(TypeBuilder<Texture>& t) {
  t.Field("pattern", &Texture::pattern);
  t.Field("size", &Texture::size);
  t.Field("color", &Texture::color);
  t.Field("color2", &Texture::color2);
  t.Field("cells", &Texture::cells);
  t.Field("seed", &Texture::seed);
  t.Field("smooth", &Texture::smooth);
}

void Texture::Generate() {
  // Sizes set in code are held to the authored range, so that a bad value never allocates wildly.
  int w = std::clamp(size.width, 1, 2048), h = std::clamp(size.height, 1, 2048);
  int n = std::max(cells, 1);
  std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // u, v across the image with v up, so that "bottom" means the bottom of the image.
      float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
      float v = 1.0f - (static_cast<float>(y) + 0.5f) / static_cast<float>(h);
      int cu = static_cast<int>(u * static_cast<float>(n)), cv = static_cast<int>(v * static_cast<float>(n));
      Color c = color;
      switch (pattern) {
        case TexturePattern::Solid: break;
        case TexturePattern::Checker: c = (cu + cv) % 2 ? color2 : color; break;
        case TexturePattern::Stripes: c = cv % 2 ? color2 : color; break;
        case TexturePattern::Bricks: {
          // A brick is two cells wide and one high, and odd rows shift by half a brick: 8 cells
          // give 4 bricks across and 8 rows.
          float bu = u * static_cast<float>(n) * 0.5f + (cv % 2 ? 0.5f : 0.0f);
          float fu = bu - std::floor(bu), fv = v * static_cast<float>(n) - static_cast<float>(cv);
          // Mortar is the left 6% of a brick and the bottom 12% of a row; as a brick spans two
          // cells, both come to 0.12 of a cell.
          bool mortar = fu < 0.06f || fv < 0.12f;
          c = mortar ? color2 : color;
          break;
        }
        case TexturePattern::Noise: c = Mix(color, color2, CellNoise(cu, cv, seed)); break;
        case TexturePattern::Gradient: c = Mix(color, color2, v); break;
      }
      uint8_t* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
      p[0] = Byte(c.r);
      p[1] = Byte(c.g);
      p[2] = Byte(c.b);
      p[3] = Byte(c.a);
    }
  }
  width_ = w;
  height_ = h;
  pixels_ = std::move(px);
  version_ = NextVersion();
}

bool Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
  // The signs are checked before the casts, as a negative size would become a huge one. A refused
  // call leaves the texture untouched.
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
    return false;
  width_ = width;
  height_ = height;
  // Keeps the authored field in step with the pixels. A later Generate still overwrites them with
  // the pattern.
  size = {width, height};
  pixels_ = std::move(rgba);
  version_ = NextVersion();
  return true;
}

Color Texture::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

std::shared_ptr<Texture> MakeTexture(int width, int height, std::vector<uint8_t> rgba) {
  auto t = std::make_shared<Texture>();
  t->type = &TypeOf<Texture>();
  // On a mismatch the caller gets a default 64 by 64 solid texture instead of null.
  if (!t->SetPixels(width, height, std::move(rgba))) t->Generate();
  return t;
}

}  // namespace platform
