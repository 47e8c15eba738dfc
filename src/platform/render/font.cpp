/*
 * Bakes a TrueType file into a one-channel glyph atlas with stb_truetype, then measures, lays out
 * and draws text from the baked metrics. Load does all the filling; the const methods afterwards
 * only read, and they look glyphs up through Find. LineWidth and Layout move the pen by the same
 * rule, kerning first and then the advance, so a measured size matches the laid-out quads, and
 * Render relies on that to size its image. Positions have y up while atlas and image rows run
 * down, so vertical offsets change sign between them.
 */
#include "platform/render/font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include <stb_rect_pack.h>
#include <stb_truetype.h>

namespace platform {

// The packed part holds the atlas rectangle, the offsets from the pen and the advance, in pixels
// at the baked height.
struct Font::Glyph {
  stbtt_packedchar packed;
  int index;  // the font's glyph index, for kerning
};

// stbtt_fontinfo points into the file's bytes instead of copying them, and kerning reads them long
// after loading. The bytes must therefore stay unchanged for as long as info is used. The scale
// turns font units into pixels.
struct Font::Data {
  std::string bytes;
  stbtt_fontinfo info;
  float scale = 1;
  std::map<uint32_t, Glyph> glyphs;
};

namespace {

// What the game writes: Latin text, common punctuation and a few symbols.
std::vector<int> BakedCodepoints() {
  std::vector<int> cps;
  // Both ends are included: 0x20 to 0x7e adds 95 code points.
  auto range = [&](int a, int b) {
    for (int c = a; c <= b; ++c) cps.push_back(c);
  };
  range(0x20, 0x7e);
  range(0xa0, 0x17f);  // Latin-1 and Latin Extended-A
  range(0x2010, 0x2027);
  range(0x2190, 0x2193);
  for (int c : {0x20ac, 0x2122, 0x2605, 0x2606, 0x2665, 0x2699, 0x2713, 0x2717, 0x25b2, 0x25bc, 0x25cf, 0xfffd})
    cps.push_back(c);
  return cps;
}

}  // namespace

// Defined here, where Data is complete, because destroying the unique_ptr to it needs the full
// type.
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::filesystem::path& file, float pixelHeight, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot read the font file";
    return nullptr;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  // The constructor is private, so std::make_shared could not call it.
  std::shared_ptr<Font> f(new Font());
  f->data_ = std::make_unique<Data>();
  Data& d = *f->data_;
  d.bytes = ss.str();
  auto* bytes = reinterpret_cast<const unsigned char*>(d.bytes.data());
  // stb is given no length to check against, so a file under 12 bytes is refused before it looks
  // at the header.
  int offset = d.bytes.size() >= 12 ? stbtt_GetFontOffsetForIndex(bytes, 0) : -1;
  if (offset < 0 || !stbtt_InitFont(&d.info, bytes, offset)) {
    error = file.string() + ": not a TrueType font";
    return nullptr;
  }
  f->pixelHeight_ = std::clamp(pixelHeight, 4.0f, 256.0f);
  // The scale makes ascent plus descent equal the pixel height. With 1900 and -500 font units at
  // height 24 it is 0.01, giving an ascent of 19 and a descent of 5 once the sign is flipped.
  d.scale = stbtt_ScaleForPixelHeight(&d.info, f->pixelHeight_);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&d.info, &ascent, &descent, &gap);
  f->ascent_ = static_cast<float>(ascent) * d.scale;
  f->descent_ = -static_cast<float>(descent) * d.scale;
  f->lineGap_ = static_cast<float>(gap) * d.scale;

  std::vector<int> cps = BakedCodepoints();
  // Runs parallel to cps: packed[i] describes cps[i], which the glyph loop below depends on.
  std::vector<stbtt_packedchar> packed(cps.size());
  // Grow the atlas until every glyph fits.
  for (int side = 256; side <= 4096; side *= 2) {
    std::vector<uint8_t> pixels(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
    stbtt_pack_context pc;
    // Stride 0 means tightly packed rows; the padding of 1 keeps neighbouring glyphs apart in the
    // atlas.
    if (!stbtt_PackBegin(&pc, pixels.data(), side, side, 0, 1, nullptr)) break;
    stbtt_pack_range range{};
    range.font_size = f->pixelHeight_;
    range.array_of_unicode_codepoints = cps.data();
    range.num_chars = static_cast<int>(cps.size());
    range.chardata_for_range = packed.data();
    // Returns 0 if any glyph found no room; the next try then starts over with blank pixels at
    // twice the side and overwrites the metrics.
    int ok = stbtt_PackFontRanges(&pc, bytes, 0, &range, 1);
    stbtt_PackEnd(&pc);
    if (ok) {
      f->atlasWidth_ = f->atlasHeight_ = side;
      f->atlas_ = std::move(pixels);
      break;
    }
  }
  if (f->atlas_.empty()) {
    error = file.string() + ": the glyphs do not fit an atlas";
    return nullptr;
  }
  for (size_t i = 0; i < cps.size(); ++i) {
    int index = stbtt_FindGlyphIndex(&d.info, cps[i]);
    // Skipping it leaves the code point out of the map, so Find answers with "?" instead. A space
    // is kept regardless, for its advance.
    if (index == 0 && cps[i] != ' ') continue;  // the font has no such glyph
    d.glyphs[static_cast<uint32_t>(cps[i])] = {packed[i], index};
  }
  return f;
}

std::shared_ptr<Font> Font::Default(float pixelHeight, bool bold) {
  static std::mutex lock;
  static std::map<std::pair<int, bool>, std::shared_ptr<Font>> cache;
  // Rounding before the lookup lets 31.6 and 32.3 share the font baked at 32.
  int size = std::clamp(static_cast<int>(std::lround(pixelHeight)), 4, 256);
  // Held through the load as well, so two threads asking for the same font do not bake it twice.
  std::lock_guard<std::mutex> guard(lock);
  auto it = cache.find({size, bold});
  if (it != cache.end()) return it->second;
  std::string error;
  auto f = Load(bold ? kDefaultBoldFontFile : kDefaultFontFile, static_cast<float>(size), error);
  if (!f && bold) f = Load(kDefaultFontFile, static_cast<float>(size), error);
  // A failed load is stored too, so later calls return null at once without trying the file again.
  cache[{size, bold}] = f;
  return f;
}

// Null only when both the code point and "?" are absent, in which case callers skip the character.
// The map does not change after Load, so the pointer lasts as long as the font.
const Font::Glyph* Font::Find(uint32_t cp) const {
  auto it = data_->glyphs.find(cp);
  if (it != data_->glyphs.end()) return &it->second;
  it = data_->glyphs.find('?');
  return it != data_->glyphs.end() ? &it->second : nullptr;
}

float Font::LineWidth(std::string_view line) const {
  float width = 0;
  float pen = 0;
  int previous = -1;
  for (uint32_t cp : DecodeUtf8(line)) {
    if (cp == '\n') break;
    const Glyph* g = Find(cp);
    if (!g) continue;
    if (previous >= 0)
      pen += static_cast<float>(stbtt_GetGlyphKernAdvance(&data_->info, previous, g->index)) * data_->scale;
    pen += g->packed.xadvance;
    // Kerning can pull the pen back, so the furthest position counts. Advances of 10 and 9 with a
    // kerning of -1 end at 18.
    width = std::max(width, pen);
    previous = g->index;
  }
  return width;
}

Vec2 Font::Measure(std::string_view text, float lineSpacing) const {
  float width = 0;
  int lines = 1;
  size_t start = 0;
  while (true) {
    size_t end = text.find('\n', start);
    width = std::max(width, LineWidth(text.substr(start, end == std::string_view::npos ? end : end - start)));
    if (end == std::string_view::npos) break;
    ++lines;
    start = end + 1;
  }
  // The first line counts ascent plus descent, further ones a spaced line height. An empty text
  // still has one line's height, and a trailing newline adds a line.
  return {width, ascent_ + descent_ + static_cast<float>(lines - 1) * lineHeight() * lineSpacing};
}

void Font::Layout(std::string_view text, Vec2 origin, std::vector<GlyphQuad>& out, float lineSpacing) const {
  float penX = origin.x, baseline = origin.y;
  int previous = -1;
  const float inverseW = 1.0f / static_cast<float>(atlasWidth_), inverseH = 1.0f / static_cast<float>(atlasHeight_);
  for (uint32_t cp : DecodeUtf8(text)) {
    if (cp == '\n') {
      penX = origin.x;
      baseline -= lineHeight() * lineSpacing;
      // No kerning across a line break.
      previous = -1;
      continue;
    }
    const Glyph* g = Find(cp);
    if (!g) continue;
    if (previous >= 0)
      penX += static_cast<float>(stbtt_GetGlyphKernAdvance(&data_->info, previous, g->index)) * data_->scale;
    const stbtt_packedchar& p = g->packed;
    // A glyph without pixels, such as a space, gets no quad but still moves the pen.
    if (p.x1 > p.x0 && p.y1 > p.y0) {
      GlyphQuad q;
      q.codepoint = cp;
      // stb measures offsets downward from the baseline, so they are subtracted: yoff -20 and
      // yoff2 4 on a baseline of 100 give a quad from 96 to 120.
      q.min = {penX + p.xoff, baseline - p.yoff2};
      q.max = {penX + p.xoff2, baseline - p.yoff};
      q.uvTopLeft = {static_cast<float>(p.x0) * inverseW, static_cast<float>(p.y0) * inverseH};
      q.uvBottomRight = {static_cast<float>(p.x1) * inverseW, static_cast<float>(p.y1) * inverseH};
      out.push_back(q);
    }
    penX += p.xadvance;
    previous = g->index;
  }
}

float Font::Advance(uint32_t codepoint, uint32_t previous) const {
  const Glyph* g = Find(codepoint);
  if (!g) return 0;
  float advance = g->packed.xadvance;
  if (previous != 0)
    if (const Glyph* p = Find(previous))
      advance += static_cast<float>(stbtt_GetGlyphKernAdvance(&data_->info, p->index, g->index)) * data_->scale;
  // Kerning and advance come back as one sum: -1 and 10 give 9.
  return advance;
}

bool Font::Place(uint32_t codepoint, Vec2 pen, GlyphQuad& q) const {
  const Glyph* g = Find(codepoint);
  if (!g) return false;
  const stbtt_packedchar& p = g->packed;
  // Leaves q untouched. The quad below follows the same arithmetic as Layout, so the two must
  // change together.
  if (p.x1 <= p.x0 || p.y1 <= p.y0) return false;
  const float inverseW = 1.0f / static_cast<float>(atlasWidth_), inverseH = 1.0f / static_cast<float>(atlasHeight_);
  q.codepoint = codepoint;
  q.min = {pen.x + p.xoff, pen.y - p.yoff2};
  q.max = {pen.x + p.xoff2, pen.y - p.yoff};
  q.uvTopLeft = {static_cast<float>(p.x0) * inverseW, static_cast<float>(p.y0) * inverseH};
  q.uvBottomRight = {static_cast<float>(p.x1) * inverseW, static_cast<float>(p.y1) * inverseH};
  return true;
}

PixelImage Font::Render(std::string_view text, Color color, float lineSpacing) const {
  Vec2 size = Measure(text, lineSpacing);
  // The two extra columns leave a pixel on either side, matching the pen's start at x = 1.
  PixelImage img(std::max(1, static_cast<int>(std::ceil(size.x)) + 2), std::max(1, static_cast<int>(std::ceil(size.y))));
  std::vector<GlyphQuad> quads;
  // Baseline of the first line, in image pixels measured from the bottom.
  Layout(text, {1, static_cast<float>(img.height) - ascent_}, quads, lineSpacing);
  for (auto& q : quads) {
    // Turns texture coordinates back into atlas pixels; rounding undoes the float error of the
    // earlier division.
    int ax = static_cast<int>(std::lround(q.uvTopLeft.x * static_cast<float>(atlasWidth_)));
    int ay = static_cast<int>(std::lround(q.uvTopLeft.y * static_cast<float>(atlasHeight_)));
    int w = static_cast<int>(std::lround((q.uvBottomRight.x - q.uvTopLeft.x) * static_cast<float>(atlasWidth_)));
    int h = static_cast<int>(std::lround((q.uvBottomRight.y - q.uvTopLeft.y) * static_cast<float>(atlasHeight_)));
    int left = static_cast<int>(std::lround(q.min.x));
    // In an image 40 high, a glyph top at y = 35 lands on row 5.
    int top = img.height - static_cast<int>(std::lround(q.max.y));  // image rows count from the top
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        int ix = left + x, iy = top + y;
        // Glyphs may reach beyond their advance or the line's height, so pixels outside the image
        // are dropped.
        if (ix < 0 || iy < 0 || ix >= img.width || iy >= img.height) continue;
        uint8_t cover = atlas_[static_cast<size_t>(ay + y) * static_cast<size_t>(atlasWidth_) + static_cast<size_t>(ax + x)];
        uint8_t* px = img.Row(iy) + static_cast<size_t>(ix) * 4;
        // Coverage scaled by the colour's opacity: 200 at 0.5 gives 100.
        uint8_t alpha = static_cast<uint8_t>(std::lround(cover * std::clamp(color.a, 0.0f, 1.0f)));
        if (alpha <= px[3]) continue;  // overlapping glyphs keep the stronger cover
        px[0] = static_cast<uint8_t>(std::lround(std::clamp(color.r, 0.0f, 1.0f) * 255));
        px[1] = static_cast<uint8_t>(std::lround(std::clamp(color.g, 0.0f, 1.0f) * 255));
        px[2] = static_cast<uint8_t>(std::lround(std::clamp(color.b, 0.0f, 1.0f) * 255));
        px[3] = alpha;
      }
    }
  }
  return img;
}

}  // namespace platform
