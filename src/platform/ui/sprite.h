#pragma once
// Sprites: small authored definitions (a shape, its colours, an optional glyph) made into RGBA
// images when they load, so the repository carries no image files. A sprite asset is a file such
// as content/resources/Sprites/Coin.json:
//
//   {"type": "Sprite", "shape": "circle", "size": [64, 64], "color": "#f2c230",
//    "outlineColor": "#8a5a00", "outlineWidth": 4, "glyph": "$", "glyphColor": "#8a5a00"}
//
// Shapes: "rect", "roundedRect" (cornerRadius), "circle", "ring" (thickness), "triangle" (pointing
// up), "diamond". The pixels are kept for the renderer, top row first; edges are antialiased.
//
// An icon drawn by tools/make_icons.py names its picture instead: {"type": "Sprite", "image":
// "Pistol.png", "size": [96, 96]}, a PNG in the sprite file's own folder whose size must be the
// sprite's; the shape and glyph fields are then not drawn.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/reflect.h"

namespace platform {

enum class SpriteShape : uint8_t { Rect, RoundedRect, Circle, Ring, Triangle, Diamond };

// Authored by name; an unknown name is a content error.
template <>
struct Codec<SpriteShape> {
  static void Read(SpriteShape& s, const Json& j, LoadContext& ctx);
  static Json Write(const SpriteShape& s);
  static void Remap(SpriteShape&, const std::function<Object*(Object*)>&) {}
};

// A sprite's size in pixels: two whole numbers from 1 to 1024.
struct PixelSize {
  int width = 64, height = 64;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};
template <>
struct Codec<PixelSize> {
  static void Read(PixelSize& s, const Json& j, LoadContext& ctx);
  static Json Write(const PixelSize& s) { return Json::array({s.width, s.height}); }
  static void Remap(PixelSize&, const std::function<Object*(Object*)>&) {}
};

class Sprite : public Asset {
 public:
  static constexpr const char* kTypeName = "Sprite";

  SpriteShape shape = SpriteShape::Rect;
  PixelSize size;
  Color color;
  Color outlineColor{0, 0, 0, 0};
  float outlineWidth = 0;
  float cornerRadius = 12;  // roundedRect
  float thickness = 8;      // ring
  std::string glyph;        // UTF-8 text drawn in the middle (usually one character)
  Color glyphColor{0, 0, 0, 1};
  float glyphScale = 0.6f;  // glyph height as a fraction of the sprite's height
  // Edges (left, bottom, right, top) in pixels that a sliced image keeps unstretched; all 0
  // means the corner radius for a rounded rect.
  Vec4 border{0};
  std::string image;  // a PNG beside the sprite file (a plain file name, no folders)

  static void Describe(TypeBuilder<Sprite>& t);
  void Check(LoadContext& ctx) override;
  void OnLoaded() override;

  // The image, made at load (or by Rasterize after changing the fields in code).
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }  // RGBA, top row first
  Color PixelAt(int x, int y) const;  // x from the left, y from the top
  Vec4 sliceBorder() const;
  // False when the glyph could not be drawn (no font on this machine); the shape is still made.
  bool glyphDrawn() const { return glyphDrawn_; }
  void Rasterize();

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;
  bool glyphDrawn_ = false;
  std::vector<uint8_t> imagePixels_;  // the decoded PNG, kept so Rasterize can start again from it
};

// A sprite made in code, with its pixels.
std::shared_ptr<Sprite> MakeSprite(SpriteShape shape, PixelSize size, Color color);

}  // namespace platform
