/*
 * Turns an authored sprite definition into an RGBA pixel buffer. When a sprite is loaded, the
 * codecs parse its shape and size, Check decodes a named PNG into imagePixels_, and OnLoaded calls
 * Rasterize, which fills pixels_. Rasterize copies the decoded picture if there is one; otherwise
 * it samples a signed distance function for the shape and blends the glyph on top with
 * stb_truetype. Check has to run before Rasterize for a picture to appear. Sprites built in code
 * go through MakeSprite, which calls Rasterize directly.
 */
#include "platform/ui/sprite.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/core/assets.h"
#include "platform/core/services.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_truetype.h>
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace platform {

namespace {

// Read, Write and Read's error message share this table. A new shape needs a row here and a larger
// count, or Write falls back to "rect".
constexpr std::array<std::pair<SpriteShape, const char*>, 6> kShapeNames = {{
    {SpriteShape::Rect, "rect"},
    {SpriteShape::RoundedRect, "roundedRect"},
    {SpriteShape::Circle, "circle"},
    {SpriteShape::Ring, "ring"},
    {SpriteShape::Triangle, "triangle"},
    {SpriteShape::Diamond, "diamond"},
}};

// Signed distance to the edge of a convex polygon (negative inside); close enough near the edge
// for antialiasing.
float PolygonDistance(Vec2 p, const Vec2* v, int n) {
  // The result is the largest distance to the edge lines, so a point is inside when it lies behind
  // all of them. The very low start lets the first edge win. The centre of a 64x64 diamond is
  // about 22.6 behind each edge and gives -22.6.
  float d = -1e9f;
  for (int i = 0; i < n; ++i) {
    Vec2 a = v[i], b = v[(i + 1) % n];
    Vec2 e = glm::normalize(b - a);
    // With y up, an edge running right (1, 0) gets the normal (0, -1), pointing down and out.
    // Clockwise vertices would flip the sign and swap inside with outside.
    Vec2 outward(e.y, -e.x);  // counter-clockwise vertices
    d = std::max(d, glm::dot(p - a, outward));
  }
  return d;
}

// The font for glyphs, read once; empty when the machine has none.
const std::vector<unsigned char>& GlyphFont() {
  static std::vector<unsigned char> data;
  static std::once_flag once;
  // The lambda runs once per process, so finding no font is remembered too. The buffer stays
  // unchanged afterwards, which matters because stbtt_fontinfo points into it.
  std::call_once(once, [] {
    for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
      std::ifstream in(path, std::ios::binary);
      if (!in) continue;
      data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      if (!data.empty()) break;
    }
  });
  return data;
}

// Decodes UTF-8 into code points for stb_truetype, which looks glyphs up by number.
std::vector<int> Codepoints(const std::string& s) {
  std::vector<int> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the sequence length. A stray continuation byte (10xxxxxx)
    // matches no case and yields 0.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
      ++i;  // a broken byte is skipped
      continue;
    }
    // The mask strips the length bits from the lead byte: 0x1f for two bytes, 0x0f for three, 0x07
    // for four. For the bytes C3 A9 this gives 3, and the loop then makes (3 << 6) | 0x29 = 233.
    int cp = len == 1 ? c : c & (0x7f >> len);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3f);
    out.push_back(cp);
    i += static_cast<size_t>(len);
  }
  return out;
}

}  // namespace

void Codec<SpriteShape>::Read(SpriteShape& s, const Json& j, LoadContext& ctx) {
  if (j.is_string())
    for (auto& [shape, name] : kShapeNames)
      if (j.get<std::string>() == name) return void(s = shape);
  // Reached for an unknown name and for a value that is not a string; `s` keeps its earlier value
  // in both cases.
  std::string names;
  for (auto& [shape, name] : kShapeNames) names += std::string(names.empty() ? "" : ", ") + name;
  ctx.Error("expected a sprite shape (" + names + ")");
}

Json Codec<SpriteShape>::Write(const SpriteShape& s) {
  for (auto& [shape, name] : kShapeNames)
    if (shape == s) return Json(name);
  return Json("rect");
}

void Codec<PixelSize>::Read(PixelSize& s, const Json& j, LoadContext& ctx) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number_integer() || !j[1].is_number_integer())
    return ctx.Error("expected a size of two whole numbers [width, height]");
  int w = j[0].get<int>(), h = j[1].get<int>();
  if (w < 1 || h < 1 || w > 1024 || h > 1024) return ctx.Error("a sprite's width and height must be 1 to 1024 pixels");
  s = {w, h};
}

void Sprite::Describe(TypeBuilder<Sprite>& t) {
  t.Field("shape", &Sprite::shape);
  t.Field("size", &Sprite::size);
  t.Field("color", &Sprite::color);
  t.Field("outlineColor", &Sprite::outlineColor);
  t.Field("outlineWidth", &Sprite::outlineWidth);
  t.Field("cornerRadius", &Sprite::cornerRadius);
  t.Field("thickness", &Sprite::thickness);
  t.Field("glyph", &Sprite::glyph);
  t.Field("glyphColor", &Sprite::glyphColor);
  t.Field("glyphScale", &Sprite::glyphScale);
  t.Field("border", &Sprite::border);
  t.Field("image", &Sprite::image);
}

// Clears the old picture first, so a sprite whose image was removed or fails a test here is drawn
// from its shape instead.
void Sprite::Check(LoadContext& ctx) {
  imagePixels_.clear();
  if (image.empty()) return;
  // Only a file beside the sprite: the name never reaches another folder.
  if (image.find('/') != std::string::npos || !IsSafeResourcePath(image) || !image.ends_with(".png"))
    return ctx.Error("image: expected the file name of a PNG beside the sprite (\"Name.png\"), got \"" + image + "\"");
  fs::path file = fs::path(ctx.file()).parent_path() / image;
  auto bytes = ReadTextFile(file);
  if (!bytes) return ctx.Error("image: cannot read " + file.string());
  int w = 0, h = 0, channels = 0;
  // The final 4 asks stb for four channels, so grey or RGB pictures arrive as RGBA too. The
  // returned buffer belongs to stb and has to be freed on both paths below.
  stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                        static_cast<int>(bytes->size()), &w, &h, &channels, 4);
  if (!data) return ctx.Error("image: " + file.string() + " is not a PNG the game can read");
  if (w != size.width || h != size.height) {
    stbi_image_free(data);
    return ctx.Error("image: " + image + " is " + std::to_string(w) + "x" + std::to_string(h) +
                     " pixels, the sprite's size " + std::to_string(size.width) + "x" + std::to_string(size.height));
  }
  imagePixels_.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(data);
}

void Sprite::OnLoaded() { Rasterize(); }

// An authored border wins over the derived one. A rounded rect with radius 12.5 and outline 4 gets
// 13 on all four sides, so that neither corner nor outline is stretched.
Vec4 Sprite::sliceBorder() const {
  if (border != Vec4(0)) return border;
  if (shape == SpriteShape::RoundedRect) return Vec4(std::ceil(std::max(cornerRadius, outlineWidth)));
  return Vec4(0);
}

// Coordinates outside the image give transparent black. Before the first Rasterize the size is
// 0x0, so that covers all coordinates.
Color Sprite::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color{0, 0, 0, 0};
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
  return Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Sprite::Rasterize() {
  // The codec already enforces this range for loaded sprites; the clamp covers sizes set in code.
  width_ = std::clamp(size.width, 1, 1024);
  height_ = std::clamp(size.height, 1, 1024);
  glyphDrawn_ = false;
  // If `size` was changed in code so that the byte count no longer fits, the shape is drawn
  // instead of the picture.
  if (!imagePixels_.empty() && imagePixels_.size() == static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4) {
    pixels_ = imagePixels_;
    return;
  }
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
  float w = static_cast<float>(width_), h = static_cast<float>(height_);
  Vec2 half(w * 0.5f, h * 0.5f);
  // Limits the corner to half the shorter side: on a 200x20 sprite a radius of 12 becomes 10.
  float radius = std::clamp(cornerRadius, 0.0f, std::min(half.x, half.y));
  float ringWidth = std::clamp(thickness, 0.5f, std::min(half.x, half.y));
  Vec2 tri[3] = {{-half.x, -half.y}, {half.x, -half.y}, {0, half.y}};
  Vec2 dia[4] = {{0, -half.y}, {half.x, 0}, {0, half.y}, {-half.x, 0}};

  // Negative inside the shape, 0 on its edge, positive outside, in pixels. The sampling loop
  // relies on that sign for coverage and on the depth for the outline.
  auto distance = [&](Vec2 p) -> float {  // p from the centre, y up
    switch (shape) {
      case SpriteShape::Rect: {
        // `q` is how far the point lies beyond each side. Outside, the positive parts form the
        // distance: (35, 36) on a 64x64 sprite gives q = (3, 4) and 5. Inside, the nearer side
        // counts, so the centre gives -32.
        Vec2 q = glm::abs(p) - half;
        return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f);
      }
      case SpriteShape::RoundedRect: {
        // Measures to a box shrunk by the radius, then subtracts the radius, which rounds the
        // corners. With half size 32 and radius 12 the corner point (32, 32) gives about 17 - 12 =
        // 5, so it is outside.
        Vec2 q = glm::abs(p) - half + Vec2(radius);
        return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
      }
      case SpriteShape::Circle:
      case SpriteShape::Ring: {
        // An ellipse for non-square sprites, measured in the shorter axis' pixels.
        float r = std::min(half.x, half.y);
        float d = glm::length(p / half) * r - r;
        // Folds the disc's distance around the middle of the band, so the ring lies inside the
        // circle's edge. With thickness 8, d = -4 gives -4 (mid-band), d = 0 and d = -8 give 0,
        // and d = -10 gives 2, which is the hole.
        return shape == SpriteShape::Ring ? std::fabs(d + ringWidth * 0.5f) - ringWidth * 0.5f : d;
      }
      case SpriteShape::Triangle: return PolygonDistance(p, tri, 3);
      case SpriteShape::Diamond: return PolygonDistance(p, dia, 4);
    }
    return 1;
  };

  // Antialiasing comes from testing 4x4 points per pixel and averaging those inside.
  constexpr int kSamples = 4;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          // Samples sit at the centres of the sub-cells, and y is flipped because rows run from
          // the top down. The first sample of a 64x64 sprite is (-31.875, 31.875).
          Vec2 p(x + (sx + 0.5f) / kSamples - half.x, half.y - (y + (sy + 0.5f) / kSamples));
          float d = distance(p);
          if (d > 0) continue;
          // The outline takes the band just inside the edge, so it covers part of the fill and
          // does not enlarge the shape.
          const Color& c = (outlineWidth > 0 && d > -outlineWidth) ? outlineColor : color;
          // Colours are summed weighted by alpha, so a transparent sample does not tint the pixel.
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      uint8_t* px = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
      if (a > 0) {
        // Dividing by the summed alpha returns to straight colour, while alpha itself is averaged
        // over all 16 samples: 8 opaque hits give 0.5, stored as 128. Pixels with no hit keep the
        // zeros from assign.
        px[0] = static_cast<uint8_t>(std::lround(std::clamp(r / a, 0.0f, 1.0f) * 255));
        px[1] = static_cast<uint8_t>(std::lround(std::clamp(g / a, 0.0f, 1.0f) * 255));
        px[2] = static_cast<uint8_t>(std::lround(std::clamp(b / a, 0.0f, 1.0f) * 255));
        px[3] = static_cast<uint8_t>(std::lround(std::clamp(a / (kSamples * kSamples), 0.0f, 1.0f) * 255));
      }
    }

  glyphDrawn_ = false;
  if (glyph.empty()) return;
  const auto& font = GlyphFont();
  stbtt_fontinfo info;
  if (font.empty() || !stbtt_InitFont(&info, font.data(), stbtt_GetFontOffsetForIndex(font.data(), 0))) {
    Log::Warning("sprite " + path + ": no font for the glyph \"" + glyph + "\"; drawn without it");
    return;
  }
  // The height covers ascent to descent, not the visible ink: a 64 pixel sprite at scale 0.6 gets
  // 38.4.
  float px = std::max(1.0f, h * std::clamp(glyphScale, 0.05f, 1.0f));
  float scale = stbtt_ScaleForPixelHeight(&info, px);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  std::vector<int> cps = Codepoints(glyph);
  // A first pass adds up the advances, so the whole text can be centred before any glyph is drawn.
  float total = 0;
  for (int cp : cps) {
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&info, cp, &adv, &lsb);
    total += adv * scale;
  }
  // Text wider than the sprite makes this negative; it then overhangs equally on both sides and
  // the bounds test below cuts it.
  float penX = (w - total) * 0.5f;
  // Centre the line box (ascent to descent) vertically.
  float baseline = (h - (ascent - descent) * scale) * 0.5f + ascent * scale;
  for (int cp : cps) {
    int adv = 0, lsb = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointHMetrics(&info, cp, &adv, &lsb);
    // The box is relative to the pen on the baseline with y down, so y0 is negative for ink above
    // the baseline.
    stbtt_GetCodepointBitmapBox(&info, cp, scale, scale, &x0, &y0, &x1, &y1);
    int gw = x1 - x0, gh = y1 - y0;
    // A space has an empty box: nothing is drawn, yet the pen still advances.
    if (gw > 0 && gh > 0) {
      std::vector<unsigned char> bmp(static_cast<size_t>(gw) * static_cast<size_t>(gh));
      stbtt_MakeCodepointBitmap(&info, bmp.data(), gw, gh, gw, scale, scale, cp);
      // Only the drawing position is rounded. penX keeps its fraction, so rounding errors do not
      // add up along the text.
      int ox = static_cast<int>(std::lround(penX)) + x0, oy = static_cast<int>(std::lround(baseline)) + y0;
      for (int j = 0; j < gh; ++j)
        for (int i = 0; i < gw; ++i) {
          int X = ox + i, Y = oy + j;
          if (X < 0 || Y < 0 || X >= width_ || Y >= height_) continue;
          float cov = bmp[static_cast<size_t>(j) * static_cast<size_t>(gw) + static_cast<size_t>(i)] / 255.0f * glyphColor.a;
          if (cov <= 0) continue;
          uint8_t* d = &pixels_[(static_cast<size_t>(Y) * static_cast<size_t>(width_) + static_cast<size_t>(X)) * 4];
          // Blends the glyph over the shape with straight alpha. Coverage 0.5 of white over opaque
          // black gives oa = 1 and v = 0.5, stored as 128.
          float da = d[3] / 255.0f, oa = cov + da * (1 - cov);
          const float src[3] = {glyphColor.r, glyphColor.g, glyphColor.b};
          for (int k = 0; k < 3; ++k) {
            float v = (src[k] * cov + d[k] / 255.0f * da * (1 - cov)) / std::max(oa, 1e-6f);
            d[k] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
          }
          d[3] = static_cast<uint8_t>(std::lround(std::clamp(oa, 0.0f, 1.0f) * 255));
        }
    }
    penX += adv * scale;
  }
  glyphDrawn_ = true;
}

// Bypasses Check and OnLoaded, hence the explicit Rasterize. Fields changed on the result need
// another Rasterize to show.
std::shared_ptr<Sprite> MakeSprite(SpriteShape shape, PixelSize size, Color color) {
  auto s = std::make_shared<Sprite>();
  s->shape = shape;
  s->size = size;
  s->color = color;
  s->Rasterize();
  return s;
}

}  // namespace platform
