#include "platform/render/ui_mesh.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/render/text_layout.h"

namespace platform {

namespace {

Vec4 Rgba(Color c) { return {c.r, c.g, c.b, c.a}; }

// The rect on the screen as a frame of its own: pixels along its bottom edge (x) and its left
// edge (y) from the bottom-left corner, so rotated and mirrored rects need nothing special.
struct RectFrame {
  Vec2 origin{0}, ex{1, 0}, ey{0, 1};
  float width = 0, height = 0;
  float scale = 1;  // screen pixels per canvas unit

  Vec2 At(Vec2 local) const { return origin + ex * local.x + ey * local.y; }
  // A vertex at a local point; `uv` runs 0..1 from the rect's bottom-left.
  ColorVertex Vertex(Vec2 local, Vec2 uv, Vec4 color) const { return {Vec3(At(local), 0), {uv.x, 1 - uv.y}, color}; }
};

bool FrameOf(const DrawItem& item, RectFrame& f) {
  const auto& c = item.corners;
  Vec2 x = c[3] - c[0], y = c[1] - c[0];
  f.width = glm::length(x);
  f.height = glm::length(y);
  if (!(f.width > 1e-4f) || !(f.height > 1e-4f)) return false;  // also catches NaN
  f.origin = c[0];
  f.ex = x / f.width;
  f.ey = y / f.height;
  f.scale = 1;
  if (RectTransform* rt = item.graphic->rectTransform()) {
    Vec2 units = rt->rect().size();
    if (std::fabs(units.y) > 1e-6f) f.scale = f.height / std::fabs(units.y);
    else if (std::fabs(units.x) > 1e-6f) f.scale = f.width / std::fabs(units.x);
  }
  return true;
}

// A quad over local [a, b] showing the texture's [uvA, uvB] (both from the bottom-left).
void Quad(ColorMesh& out, const RectFrame& f, Vec2 a, Vec2 b, Vec2 uvA, Vec2 uvB, Vec4 color) {
  if (b.x - a.x <= 1e-4f || b.y - a.y <= 1e-4f) return;
  out.Quad(f.Vertex(a, uvA, color), f.Vertex({a.x, b.y}, {uvA.x, uvB.y}, color), f.Vertex(b, uvB, color),
           f.Vertex({b.x, a.y}, {uvB.x, uvA.y}, color));
}

// The nine parts of a sliced sprite: corners keep their size, edges stretch one way, the middle
// both; borders wider than the rect shrink in proportion.
void Sliced(ColorMesh& out, const RectFrame& f, const Sprite& s, Vec4 color) {
  Vec4 b = s.sliceBorder();  // left, bottom, right, top in sprite pixels
  float sw = static_cast<float>(std::max(s.width(), 1)), sh = static_cast<float>(std::max(s.height(), 1));
  Vec4 px = b * f.scale;
  float kx = px.x + px.z > f.width ? f.width / (px.x + px.z) : 1.0f;
  float ky = px.y + px.w > f.height ? f.height / (px.y + px.w) : 1.0f;
  float xs[4] = {0, px.x * kx, f.width - px.z * kx, f.width};
  float ys[4] = {0, px.y * ky, f.height - px.w * ky, f.height};
  float us[4] = {0, b.x / sw, 1 - b.z / sw, 1};
  float vs[4] = {0, b.y / sh, 1 - b.w / sh, 1};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      Quad(out, f, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, color);
}

// A radial fill: a fan from the centre through the rect's corners that the sweep passes, so every
// triangle has both outer points on one edge and the shape is exact.
void Radial(ColorMesh& out, const RectFrame& f, const Image& img, float amount, Vec4 color) {
  static const Vec2 starts[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  const Vec2 s = starts[std::clamp(img.fillOrigin, 0, 3)];
  const float sign = img.fillClockwise ? -1.0f : 1.0f;
  const float sweep = amount * 2 * 3.14159265f;
  auto angleOf = [&](Vec2 v) {
    float a = std::atan2(sign * (s.x * v.y - s.y * v.x), s.x * v.x + s.y * v.y);
    return a < 0 ? a + 2 * 3.14159265f : a;
  };
  auto edgePoint = [&](float a) {
    // The start direction turned by `a` (clockwise when the fill is), out to the square's edge.
    float c = std::cos(a), sn = std::sin(a) * sign;
    Vec2 d{s.x * c - s.y * sn, s.x * sn + s.y * c};
    return Vec2(0.5f) + d * (0.5f / std::max(std::fabs(d.x), std::fabs(d.y)));
  };
  std::vector<std::pair<float, Vec2>> points{{0.0f, edgePoint(0)}};
  for (Vec2 corner : {Vec2{1, 1}, Vec2{1, 0}, Vec2{0, 0}, Vec2{0, 1}}) {
    float a = angleOf(corner - Vec2(0.5f));
    if (a > 1e-5f && a < sweep) points.push_back({a, corner});
  }
  std::sort(points.begin(), points.end(), [](auto& a, auto& b) { return a.first < b.first; });
  points.push_back({sweep, edgePoint(sweep)});
  Vec2 size{f.width, f.height};
  ColorVertex centre = f.Vertex(size * 0.5f, Vec2(0.5f), color);
  for (size_t i = 0; i + 1 < points.size(); ++i)
    out.Triangle(centre, f.Vertex(points[i].second * size, points[i].second, color),
                 f.Vertex(points[i + 1].second * size, points[i + 1].second, color));
}

void AddImage(const Image& img, const RectFrame& f, Vec4 color, ColorMesh& out) {
  const Sprite* sprite = img.sprite && img.sprite->width() > 0 ? img.sprite.get() : nullptr;
  MeshTexture tex;
  if (sprite) {
    tex.kind = MeshTexture::Kind::Sprite;
    tex.sprite = img.sprite;
  }
  out.SetTexture(tex);
  Vec2 size{f.width, f.height};
  switch (img.type) {
    case Image::Type::Sliced:
      if (sprite && sprite->sliceBorder() != Vec4(0)) {
        Sliced(out, f, *sprite, color);
        return;
      }
      break;
    case Image::Type::Filled: {
      float amount = std::clamp(img.fillAmount, 0.0f, 1.0f);
      if (!(amount > 0)) return;
      if (amount >= 1) break;
      if (img.fillMethod == Image::FillMethod::Radial) {
        Radial(out, f, img, amount, color);
      } else {
        int axis = img.fillMethod == Image::FillMethod::Horizontal ? 0 : 1;
        Vec2 a{0}, b{1};
        if (img.fillOrigin == 1) a[axis] = 1 - amount;
        else b[axis] = amount;
        Quad(out, f, a * size, b * size, a, b, color);
      }
      return;
    }
    case Image::Type::Simple:
      if (sprite && img.preserveAspect) {
        // The sprite's shape, as large as fits, in the middle of the rect.
        float aspect = static_cast<float>(sprite->width()) / static_cast<float>(std::max(sprite->height(), 1));
        Vec2 fit = size.x / size.y > aspect ? Vec2{size.y * aspect, size.y} : Vec2{size.x, size.x / aspect};
        Vec2 at = (size - fit) * 0.5f;
        Quad(out, f, at, at + fit, Vec2(0), Vec2(1), color);
        return;
      }
      break;
  }
  Quad(out, f, Vec2(0), size, Vec2(0), Vec2(1), color);
}

void AddText(const Text& text, const RectFrame& f, Color itemColor, ColorMesh& out, TextLayouts* layouts) {
  // The item's colour is the text's own colour with its control's tint and the groups' alpha; the
  // runs carry their own colours, so they take the same factor.
  Vec4 own = Rgba(text.color), drawn = Rgba(itemColor), factor{1};
  for (int i = 0; i < 4; ++i)
    if (std::fabs(own[i]) > 1e-4f) factor[i] = drawn[i] / own[i];
  auto index = static_cast<int>(text.alignment);
  TextLayoutOptions o;
  o.pixelSize = text.fontSize * f.scale;
  o.tagScale = f.scale;
  o.horizontal = index % 3;
  o.vertical = index / 3;
  o.lineSpacing = text.lineSpacing;
  o.bold = text.bold;
  o.wrapWidth = f.width;
  if (!(o.pixelSize >= 1)) return;
  TextLayout fresh;
  const TextLayout* layout = &fresh;
  if (layouts) {
    if (!(layout = layouts->Of(text, {f.width, f.height}, o))) return;
  } else if (!LayoutText(text.runs(), {f.width, f.height}, o, fresh)) {
    return;
  }
  MeshTexture tex;
  tex.kind = MeshTexture::Kind::Font;
  for (const PlacedGlyph& g : layout->glyphs) {
    tex.font = g.font;
    out.SetTexture(tex);
    Vec4 c = Rgba(g.color) * factor;
    if (c.a <= 0) continue;
    const Vec2 uvs[4] = {{g.uvTopLeft.x, g.uvBottomRight.y}, g.uvTopLeft, {g.uvBottomRight.x, g.uvTopLeft.y}, g.uvBottomRight};
    ColorVertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = {Vec3(f.At(g.corners[static_cast<size_t>(i)]), 0), uvs[i], c};
    out.Quad(v[0], v[1], v[2], v[3]);
  }
}

}  // namespace

const TextLayout* TextLayouts::Of(const Text& text, Vec2 box, const TextLayoutOptions& options) {
  Entry& e = entries_[&text];
  const std::vector<TextRun>& runs = text.runs();
  if (!e.laidOut || e.box != box || !(e.options == options) || e.runs != runs) {
    e.layout = {};
    if (!LayoutText(runs, box, options, e.layout)) {
      entries_.erase(&text);
      return nullptr;
    }
    e.runs = runs;
    e.box = box;
    e.options = options;
    e.laidOut = true;
  }
  e.used = true;
  return &e.layout;
}

void TextLayouts::EndFrame() {
  std::erase_if(entries_, [](auto& entry) { return !entry.second.used; });
  for (auto& [text, e] : entries_) e.used = false;
}

void AddUiItem(const DrawItem& item, ColorMesh& out, TextLayouts* layouts) {
  if (!item.graphic || item.color.a <= 0) return;
  RectFrame f;
  if (!FrameOf(item, f)) return;
  if (item.clipped) {
    // Rows scrolled out of their viewport cost nothing.
    Rect bounds{item.corners[0], item.corners[0]};
    for (Vec2 c : item.corners) bounds.min = glm::min(bounds.min, c), bounds.max = glm::max(bounds.max, c);
    if (item.clip.width() <= 0 || item.clip.height() <= 0 || !bounds.Overlaps(item.clip)) return;
    out.SetClip(true, item.clip.min, item.clip.max);
  } else {
    out.SetClip(false);
  }
  if (auto* img = dynamic_cast<const Image*>(item.graphic)) {
    AddImage(*img, f, Rgba(item.color), out);
  } else if (auto* text = dynamic_cast<const Text*>(item.graphic)) {
    AddText(*text, f, item.color, out, layouts);
  }
}

void AddUiParticles(const UiParticleEmitter& e, float size, ColorMesh& out) {
  if (e.count() == 0 || !(size > 0) || e.color.a <= 0) return;
  MeshTexture tex;
  if (e.sprite && e.sprite->width() > 0) {
    tex.kind = MeshTexture::Kind::Sprite;
    tex.sprite = e.sprite;
  } else {
    tex.kind = MeshTexture::Kind::Dot;
  }
  out.SetTexture(tex);
  out.SetClip(false);
  Vec4 c = Rgba(e.color);
  float h = size * 0.5f;
  for (int i = 0; i < e.count(); ++i) {
    Vec2 p = e.position(i);
    out.Quad({Vec3(p.x - h, p.y - h, 0), {0, 1}, c}, {Vec3(p.x - h, p.y + h, 0), {0, 0}, c},
             {Vec3(p.x + h, p.y + h, 0), {1, 0}, c}, {Vec3(p.x + h, p.y - h, 0), {1, 1}, c});
  }
}

void BuildUiMesh(Engine& engine, ColorMesh& out, TextLayouts* layouts) {
  out.Clear();
  UiServer* ui = engine.server<UiServer>();
  std::vector<UiParticleEmitter*> emitters;
  for (UiParticleEmitter* e : engine.directory().All<UiParticleEmitter>(Reach::Active))
    if (e->isActiveAndEnabled() && e->count() > 0) emitters.push_back(e);
  if (!ui && emitters.empty()) {
    if (layouts) layouts->EndFrame();
    return;
  }

  // Particles fly over the canvas they belong to and under the canvases drawn after it.
  std::vector<Canvas*> rootOf;
  for (UiParticleEmitter* e : emitters) {
    Canvas* c = e->object().GetComponentInParent<Canvas>();
    rootOf.push_back(c ? c->rootCanvas() : nullptr);
  }
  std::vector<bool> drawn(emitters.size(), false);
  auto flush = [&](Canvas* root, bool all) {
    for (size_t i = 0; i < emitters.size(); ++i) {
      if (drawn[i] || (!all && rootOf[i] != root)) continue;
      drawn[i] = true;
      float scale = rootOf[i] ? rootOf[i]->scaleFactor() : 1.0f;
      AddUiParticles(*emitters[i], emitters[i]->startSize * scale, out);
    }
  };
  Canvas* current = nullptr;
  if (ui) {
    for (const DrawItem& item : ui->DrawList()) {
      Canvas* root = item.canvas ? item.canvas->rootCanvas() : nullptr;
      if (root != current && current) flush(current, false);
      current = root;
      AddUiItem(item, out, layouts);
    }
  }
  flush(current, true);
  if (layouts) layouts->EndFrame();
}

}  // namespace platform
