#pragma once
// Text in a real font: a TrueType font baked at one pixel height into a glyph atlas, with line
// layout and measuring. The UI's texts and the world's 3D texts share it; it needs no GPU (the
// atlas is plain pixels that a draw pass uploads), so headless code can measure and lay out text.
//
//   auto font = Font::Default(32);           // DejaVu Sans at 32 pixels, shared per size
//   float w = font->Measure("Survive for 10 Minutes").x;
//   std::vector<GlyphQuad> quads;
//   font->Layout("Coins: 120", {x, baseline}, quads);
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/utf8.h"
#include "platform/render/pixel_image.h"

namespace platform {

// The fonts the game's texts use (the fonts-dejavu-core package).
constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDefaultBoldFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// One glyph placed on screen: pixels with y up, and the atlas area it shows (atlas v grows down).
struct GlyphQuad {
  Vec2 min{0}, max{0};           // bottom-left and top-right corners
  Vec2 uvTopLeft{0}, uvBottomRight{0};
  uint32_t codepoint = 0;
};

class Font {
 public:
  // Bakes the font file at a pixel height; none with `error` when the file is missing or not a font.
  static std::shared_ptr<Font> Load(const std::filesystem::path& file, float pixelHeight, std::string& error);
  // The default font (or its bold face) at a pixel height (rounded to whole pixels), baked once;
  // none if the font is not installed. A missing bold face falls back to the regular one.
  static std::shared_ptr<Font> Default(float pixelHeight = 32, bool bold = false);
  ~Font();

  float pixelHeight() const { return pixelHeight_; }
  float ascent() const { return ascent_; }    // above the baseline, positive
  float descent() const { return descent_; }  // below the baseline, positive
  float lineHeight() const { return ascent_ + descent_ + lineGap_; }

  // Width of the widest line and height of all lines, in pixels.
  Vec2 Measure(std::string_view text, float lineSpacing = 1) const;
  float LineWidth(std::string_view line) const;
  // Glyph quads with the first line's baseline starting at `origin` (y up); "\n" starts a new
  // line below. Glyphs the font lacks show as "?". Appends to `out`.
  void Layout(std::string_view text, Vec2 origin, std::vector<GlyphQuad>& out, float lineSpacing = 1) const;

  // One glyph at a time, for layouts that mix fonts: the pen's advance over `codepoint` (after
  // `previous`, for kerning; 0 for none), and its quad with the pen at `pen` on the baseline
  // (false for a glyph with no pixels, such as a space).
  float Advance(uint32_t codepoint, uint32_t previous = 0) const;
  bool Place(uint32_t codepoint, Vec2 pen, GlyphQuad& out) const;

  // The atlas: one coverage byte per pixel, top row first.
  int atlasWidth() const { return atlasWidth_; }
  int atlasHeight() const { return atlasHeight_; }
  const std::vector<uint8_t>& atlas() const { return atlas_; }

  // The text drawn into a new image just large enough for it, in one colour on transparent.
  PixelImage Render(std::string_view text, Color color, float lineSpacing = 1) const;

 private:
  Font() = default;
  struct Glyph;
  const Glyph* Find(uint32_t codepoint) const;
  struct Data;
  std::unique_ptr<Data> data_;
  float pixelHeight_ = 0, ascent_ = 0, descent_ = 0, lineGap_ = 0;
  int atlasWidth_ = 0, atlasHeight_ = 0;
  std::vector<uint8_t> atlas_;
};

}  // namespace platform
