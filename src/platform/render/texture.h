#pragma once
// Textures: small authored definitions made into RGBA images when they load, so that the
// repository carries no image files. A texture asset is a file such as
// content/resources/Textures/Asphalt.json:
//
//   {"type": "Texture", "pattern": "noise", "size": [64, 64], "color": "#2b2d33",
//    "color2": "#34373e", "cells": 8, "seed": 3}
//
// Patterns: "solid" (color), "checker" (cells x cells squares of color and color2), "stripes"
// (cells horizontal bands), "bricks" (rows of offset bricks in color with color2 mortar),
// "noise" (blocky value noise between the two colours), "gradient" (color at the bottom to color2
// at the top). Code can also make a texture from its own pixels (a UI sprite, a baked text).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/reflect.h"

namespace platform {

enum class TexturePattern : uint8_t { Solid, Checker, Stripes, Bricks, Noise, Gradient };

template <>
struct Codec<TexturePattern> {
  static void Read(TexturePattern& p, const Json& j, LoadContext& ctx);
  static Json Write(const TexturePattern& p);
  static void Remap(TexturePattern&, const std::function<Object*(Object*)>&) {}
};

// A texture's size in pixels: two whole numbers from 1 to 2048.
struct TextureSize {
  int width = 64, height = 64;
  friend bool operator==(const TextureSize&, const TextureSize&) = default;
};
template <>
struct Codec<TextureSize> {
  static void Read(TextureSize& s, const Json& j, LoadContext& ctx);
  static Json Write(const TextureSize& s) { return Json::array({s.width, s.height}); }
  static void Remap(TextureSize&, const std::function<Object*(Object*)>&) {}
};

class Texture : public Asset {
 public:
  static constexpr const char* kTypeName = "Texture";

  TexturePattern pattern = TexturePattern::Solid;
  TextureSize size;
  Color color;
  Color color2{0, 0, 0, 1};
  int cells = 8;  // pattern repeats across the image (at least 1)
  int seed = 1;
  bool smooth = false;  // linear filtering; blocky (nearest) by default

  static void Describe(TypeBuilder<Texture>& t);
  void OnLoaded() override { Generate(); }

  // Remakes the pixels from the fields.
  void Generate();
  // Replaces the pixels (RGBA, top row first); false when the sizes do not match.
  bool SetPixels(int width, int height, std::vector<uint8_t> rgba);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  Color PixelAt(int x, int y) const;  // x from the left, y from the top
  // Changes with every new set of pixels, so the renderer knows to upload them again.
  uint64_t version() const { return version_; }

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 0;
};

std::shared_ptr<Texture> MakeTexture(int width, int height, std::vector<uint8_t> rgba);

}  // namespace platform
