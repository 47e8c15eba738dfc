#include "platform/render/text_layout.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

struct Char {
  uint32_t codepoint;
  const Font* font;
  Color color;
  bool italic;
};

struct Line {
  std::vector<Char> chars;
  float width = 0;  // without trailing spaces
  float ascent = 0, descent = 0, height = 0;
};

// The pen's advance along a line, kerning between neighbours of the same font.
float Advance(const std::vector<Char>& chars, size_t i) {
  const Char& c = chars[i];
  uint32_t previous = i > 0 && chars[i - 1].font == c.font ? chars[i - 1].codepoint : 0;
  return c.font->Advance(c.codepoint, previous);
}

void Measure(Line& line, const Font& base) {
  size_t end = line.chars.size();
  while (end > 0 && line.chars[end - 1].codepoint == ' ') --end;
  line.width = 0;
  float pen = 0;
  for (size_t i = 0; i < line.chars.size(); ++i) {
    pen += Advance(line.chars, i);
    if (i < end) line.width = pen;
  }
  line.ascent = base.ascent();
  line.descent = base.descent();
  line.height = base.lineHeight();
  for (const Char& c : line.chars) {
    line.ascent = std::max(line.ascent, c.font->ascent());
    line.descent = std::max(line.descent, c.font->descent());
    line.height = std::max(line.height, c.font->lineHeight());
  }
}

}  // namespace

bool LayoutText(const std::vector<TextRun>& runs, Vec2 box, const TextLayoutOptions& o, TextLayout& out) {
  out.glyphs.clear();
  out.lines = 0;
  out.size = Vec2(0);
  auto base = Font::Default(o.pixelSize, o.bold);
  if (!base) return false;

  // Break the runs into lines: at "\n", and at the last space before a line grows too wide.
  std::vector<Line> lines(1);
  float pen = 0;
  for (const TextRun& run : runs) {
    float px = run.size > 0 ? run.size * o.tagScale : o.pixelSize;
    auto font = Font::Default(px, o.bold || run.bold);
    if (!font) return false;
    for (uint32_t cp : DecodeUtf8(run.text)) {
      if (cp == '\r') continue;
      if (cp == '\n') {
        lines.emplace_back();
        pen = 0;
        continue;
      }
      if (cp == '\t') cp = ' ';
      std::vector<Char>& chars = lines.back().chars;
      chars.push_back({cp, font.get(), run.color, run.italic});
      pen += Advance(chars, chars.size() - 1);
      if (o.wrapWidth > 0 && cp != ' ' && pen > o.wrapWidth) {
        // The last space with a word before it is where the line breaks; a single word longer
        // than the line stays whole.
        size_t space = chars.size();
        for (size_t i = chars.size() - 1; i-- > 0;)
          if (chars[i].codepoint == ' ' && i > 0 && chars[i - 1].codepoint != ' ') {
            space = i;
            break;
          }
        if (space < chars.size()) {
          size_t next = space;
          while (next < chars.size() && chars[next].codepoint == ' ') ++next;
          Line moved;
          moved.chars.assign(chars.begin() + static_cast<std::ptrdiff_t>(next), chars.end());
          chars.resize(space);
          lines.push_back(std::move(moved));
          pen = 0;
          for (size_t i = 0; i < lines.back().chars.size(); ++i) pen += Advance(lines.back().chars, i);
        }
      }
    }
  }
  for (Line& l : lines) Measure(l, *base);

  // Baselines from the top of the block down; the block is then placed in the box.
  std::vector<float> baselines(lines.size());
  float y = -lines[0].ascent;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) y -= lines[i].height * o.lineSpacing;
    baselines[i] = y;
  }
  float height = -y + lines.back().descent;
  float width = 0;
  for (const Line& l : lines) width = std::max(width, l.width);
  out.lines = static_cast<int>(lines.size());
  out.size = {width, height};

  float top = o.vertical == 0 ? box.y : o.vertical == 1 ? (box.y + height) * 0.5f : height;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    float align = o.horizontal == 0 ? 0.0f : o.horizontal == 1 ? 0.5f : 1.0f;
    // Whole pixels keep the glyphs sharp.
    Vec2 penAt{std::round((box.x - l.width) * align), std::round(top + baselines[i])};
    for (size_t k = 0; k < l.chars.size(); ++k) {
      const Char& c = l.chars[k];
      penAt.x += k > 0 && l.chars[k - 1].font == c.font
                     ? c.font->Advance(c.codepoint, l.chars[k - 1].codepoint) - c.font->Advance(c.codepoint)
                     : 0.0f;  // the kerning before this glyph
      GlyphQuad q;
      if (c.font->Place(c.codepoint, penAt, q)) {
        PlacedGlyph g;
        // Italics lean the glyph by a fifth of its height above (or below) the baseline.
        float lean = c.italic ? 0.2f : 0.0f;
        float below = (q.min.y - penAt.y) * lean, above = (q.max.y - penAt.y) * lean;
        g.corners = {Vec2{q.min.x + below, q.min.y}, Vec2{q.min.x + above, q.max.y}, Vec2{q.max.x + above, q.max.y},
                     Vec2{q.max.x + below, q.min.y}};
        g.uvTopLeft = q.uvTopLeft;
        g.uvBottomRight = q.uvBottomRight;
        g.color = c.color;
        g.font = c.font;
        g.codepoint = c.codepoint;
        out.glyphs.push_back(g);
      }
      penAt.x += c.font->Advance(c.codepoint);
    }
  }
  return true;
}

}  // namespace platform
