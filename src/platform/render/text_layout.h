#pragma once
// Text layout for drawing: rich-text runs (each with its colour, size, bold and italic) placed
// as glyphs in a box, wrapped at spaces and aligned. The UI's texts and the world's 3D texts use
// it; it needs no GPU.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/render/font.h"
#include "platform/ui/rich_text.h"

namespace platform {

struct TextLayoutOptions {
  float pixelSize = 32;   // the text's own size in pixels
  float tagScale = 1;     // pixels per unit of a <size=N> tag (the canvas scale)
  int horizontal = 0;     // 0 left, 1 centre, 2 right
  int vertical = 0;       // 0 top, 1 middle, 2 bottom
  float lineSpacing = 1;
  bool bold = false;
  float wrapWidth = 0;    // wraps lines longer than this at spaces; 0: only at "\n"
  friend bool operator==(const TextLayoutOptions&, const TextLayoutOptions&) = default;
};

struct PlacedGlyph {
  std::array<Vec2, 4> corners{};  // bottom-left, top-left, top-right, bottom-right
  Vec2 uvTopLeft{0}, uvBottomRight{0};
  Color color;
  const Font* font = nullptr;
  uint32_t codepoint = 0;
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  int lines = 0;
  Vec2 size{0};  // the widest line and the height of all lines
};

// Lays the runs out in a box of `box` pixels whose bottom-left corner is the origin (y up);
// alignment places the block in it, and text may run outside it. False when the default font is
// not installed (nothing is placed).
bool LayoutText(const std::vector<TextRun>& runs, Vec2 box, const TextLayoutOptions& options, TextLayout& out);

}  // namespace platform
