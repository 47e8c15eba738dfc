/*
 * Turns live particles, trails, lines, health bars and 3D texts into camera-facing quads in a
 * ColorMesh, and gathers the primitives that outlines are drawn from. BuildEffectsMesh derives the
 * camera axes once and passes them to the Add functions, which all end in ColorMesh::Quad. Texture
 * and depth test are sticky state on the mesh, so they must be set before the geometry they apply
 * to. The order of the Add calls is the draw order, which puts texts over bars. OutlineBatches is
 * a separate path that yields instances of whole meshes instead of triangles.
 */
#include "platform/render/effects_mesh.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_inverse.hpp>

#include "platform/render/render_world.h"
#include "platform/render/text_layout.h"

namespace platform {

namespace {

Vec4 Rgba(Color c) { return {c.r, c.g, c.b, c.a}; }

// The camera in world space. Billboards need only the two unit axes; ribbons also need the eye to
// turn toward it.
struct Axes {
  Vec3 right{1, 0, 0}, up{0, 1, 0}, eye{0};
};

// Where a world point shows on the screen, in pixels; false behind the camera.
bool Project(const View& v, Vec2 screen, Vec3 p, Vec2& out) {
  Vec4 c = v.viewProjection * Vec4(p, 1);
  // Under a perspective view w shrinks to zero at the camera plane and is negative behind it, so
  // this also keeps the division below away from zero.
  if (c.w <= 1e-6f) return false;
  // Maps -1..1 to pixels: an x of 0 on a screen 800 wide gives 400.
  out = (Vec2(c) / c.w * 0.5f + 0.5f) * screen;
  return true;
}

// A camera-facing square (or rectangle) around a centre.
void Billboard(ColorMesh& out, const Axes& a, Vec3 centre, Vec2 half, Vec4 color) {
  Vec3 r = a.right * half.x, u = a.up * half.y;
  // Corners run bottom-left, top-left, top-right, bottom-right; v is 1 at the bottom because it
  // grows down the texture.
  out.Quad({centre - r - u, {0, 1}, color}, {centre - r + u, {0, 0}, color}, {centre + r + u, {1, 0}, color},
           {centre + r - u, {1, 1}, color});
}

// A ribbon through points (round to the first again when closed), turned to face the camera
// along its length.
void Ribbon(ColorMesh& out, const Axes& a, const std::vector<Vec3>& p, const std::vector<float>& width,
            const std::vector<Vec4>& color, bool closed = false) {
  const size_t n = p.size();
  if (n < 2) return;
  std::vector<Vec3> side(n);
  for (size_t i = 0; i < n; ++i) {
    Vec3 before = closed ? p[(i + n - 1) % n] : p[i > 0 ? i - 1 : 0];
    Vec3 after = closed ? p[(i + 1) % n] : p[std::min(i + 1, n - 1)];
    // The side is perpendicular to both the path and the direction to the eye, which lays the
    // ribbon flat toward the camera. The path direction spans both neighbours, so two segments
    // meeting at a point share the same edge there and leave no gap. Open ends use themselves as
    // the absent neighbour.
    Vec3 s = glm::cross(after - before, a.eye - p[i]);
    float len = glm::length(s);
    // The cross product vanishes when the neighbours coincide or the path runs straight at the
    // eye; screen right stands in, since dividing would give NaN.
    side[i] = len > 1e-6f ? s / len : a.right;
  }
  // A closed ribbon of 4 points has 4 segments, the last wrapping to point 0; an open one has 3.
  for (size_t i = 0; i < (closed ? n : n - 1); ++i) {
    size_t j = (i + 1) % n;
    if (glm::length(p[j] - p[i]) < 1e-6f) continue;
    Vec3 s0 = side[i] * (width[i] * 0.5f), s1 = side[j] * (width[j] * 0.5f);
    out.Quad({p[i] - s0, {0, 0}, color[i]}, {p[i] + s0, {0, 1}, color[i]}, {p[j] + s1, {1, 1}, color[j]},
             {p[j] - s1, {1, 0}, color[j]});
  }
}

void AddParticles(Engine& engine, const Axes& a, ColorMesh& out) {
  auto* server = engine.server<ParticleServer>();
  if (!server) return;
  MeshTexture dot;
  dot.kind = MeshTexture::Kind::Dot;
  out.SetTexture(dot);
  for (const ParticleServer::Emitter& e : server->emitters()) {
    if (!e.owner) continue;
    const ParticleData& d = e.particles;
    for (size_t i = 0; i < d.count(); ++i) {
      // Written as a negated comparison so that a NaN size is skipped too.
      if (d.color[i].a <= 0 || !(d.size[i] > 0)) continue;
      float h = d.size[i] * 0.5f;
      Billboard(out, a, d.position[i], {h, h}, Rgba(d.color[i]));
    }
  }
}

void AddTrailsAndLines(FxServer& fx, double now, const Axes& a, ColorMesh& out) {
  out.SetTexture({});
  std::vector<Vec3> p;
  std::vector<float> w;
  std::vector<Vec4> c;
  for (const TrailRenderer* t : fx.All<TrailRenderer>()) {
    p.clear();
    w.clear();
    c.clear();
    // The floor keeps the division by life valid for a trail whose time is 0.
    float life = std::max(t->time, 1e-3f);
    // Adds one point, fading by age: with a life of 2 seconds, an age of 0.5 gives k = 0.25, so
    // three quarters of the width and a quarter of the way to the end colour.
    auto add = [&](Vec3 at, double age) {
      // Oldest first: the tail is thin and takes the end colour, the head the start colour.
      float k = std::clamp(static_cast<float>(age) / life, 0.0f, 1.0f);
      p.push_back(at);
      w.push_back(t->width * (1 - k));
      c.push_back(glm::mix(Rgba(t->startColor), Rgba(t->endColor), k));
    };
    for (const TrailRenderer::Point& q : t->points())
      if (now - q.time < life) add(q.position, now - q.time);
    Vec3 head = t->object().position();
    // Extends the ribbon from the last recorded point to where the object is now. A head that has
    // barely moved is left out, as it would only add a segment of no length.
    if (!p.empty() && glm::length(head - p.back()) > 1e-4f) add(head, 0);
    Ribbon(out, a, p, w, c);
  }
  for (const LineRenderer* l : fx.All<LineRenderer>()) {
    if (l->positionCount() < 2 || l->color.a <= 0 || !(l->width > 0)) continue;
    p.clear();
    for (int i = 0; i < l->positionCount(); ++i) p.push_back(l->WorldPoint(i));
    w.assign(p.size(), l->width);
    c.assign(p.size(), Rgba(l->color));
    Ribbon(out, a, p, w, c, l->loop);
  }
}

void AddTexts(FxServer& fx, const View& v, Vec2 screen, const Axes& a, ColorMesh& out) {
  MeshTexture tex;
  tex.kind = MeshTexture::Kind::Font;
  for (const Text3D* t : fx.All<Text3D>()) {
    if (t->text.empty() || t->color.a <= 0 || !(t->size > 0)) continue;
    // The glyphs below use only the object's position and the camera axes, so its scale would
    // otherwise have no effect on them.
    if (ScaledToNothing(glm::mat3(t->object().localToWorld()))) continue;
    Vec3 at = t->object().position();
    Vec2 s0, s1;
    // Projecting the anchor and a point one text size above it measures how many pixels high a
    // line appears.
    if (!Project(v, screen, at, s0) || !Project(v, screen, at + a.up * t->size, s1)) continue;
    // From a few baked sizes, so that a text rising through the perspective bakes no new atlas
    // every frame; the glyphs are scaled to the exact size.
    float shown = glm::length(s1 - s0), px = 128;
    // Takes the first size not smaller than what is shown: 40 pixels picks 48, and anything above
    // 96 keeps 128.
    for (float size : {12.0f, 16.0f, 24.0f, 32.0f, 48.0f, 64.0f, 96.0f})
      if (size >= shown) {
        px = size;
        break;
      }
    TextLayoutOptions o;
    o.pixelSize = px;
    o.tagScale = px;  // <size=N> in lines
    o.horizontal = 1;
    o.vertical = 1;
    TextLayout layout;
    if (!LayoutText(ParseRichText(t->text, t->color), Vec2(0), o, layout) || layout.glyphs.empty()) continue;
    float k = t->size / px;  // world units per pixel: one line is `size` high
    for (const PlacedGlyph& g : layout.glyphs) {
      // Set per glyph because one layout can mix fonts; a new range starts only when the texture
      // really changes.
      tex.font = g.font;
      out.SetTexture(tex);
      Vec4 c = Rgba(g.color);
      const Vec2 uvs[4] = {{g.uvTopLeft.x, g.uvBottomRight.y}, g.uvTopLeft, {g.uvBottomRight.x, g.uvTopLeft.y}, g.uvBottomRight};
      ColorVertex q[4];
      for (int i = 0; i < 4; ++i) {
        Vec2 p = g.corners[static_cast<size_t>(i)] * k;
        q[i] = {at + a.right * p.x + a.up * p.y, uvs[i], c};
      }
      out.Quad(q[0], q[1], q[2], q[3]);
    }
  }
}

void AddHealthBars(FxServer& fx, const Axes& a, ColorMesh& out) {
  out.SetTexture({});
  for (const HealthBar* b : fx.All<HealthBar>()) {
    if (!b->visible()) continue;
    Vec3 centre = b->object().position() + b->offset;
    Vec2 half = b->size * 0.5f;
    Billboard(out, a, centre, half, Rgba(b->backColor));
    float f = b->fill();
    if (f <= 0) continue;
    // The fill grows from the left edge, a little inside the back so that the frame shows.
    Vec2 inset = glm::min(half * 0.15f, Vec2(half.y * 0.3f));
    // For half = (1, 0.1) the inset is (0.03, 0.015). At f = 0.5 the fill's half width is 0.485
    // and its centre lies 0.485 left of the middle, so it covers -0.97 to 0.
    Vec2 fillHalf{(half.x - inset.x) * f, half.y - inset.y};
    Vec3 left = centre - a.right * (half.x - inset.x);
    Billboard(out, a, left + a.right * fillHalf.x, fillHalf, Rgba(b->fillColor));
  }
}

Instance InstanceOf(const Mat4& world) {
  Instance inst;
  inst.model = world;
  // The inverse transpose keeps normals perpendicular to surfaces under uneven scale. It needs an
  // invertible matrix, which AddInstance checks first.
  glm::mat3 n = glm::inverseTranspose(glm::mat3(world));
  inst.normal0 = Vec4(n[0], 0);
  inst.normal1 = Vec4(n[1], 0);
  inst.normal2 = Vec4(n[2], 0);
  return inst;
}

void AddInstance(std::vector<DrawBatch>& out, PrimitiveMesh mesh, const Mat4& world) {
  // A flattened object has no inverse for its normals, so it is dropped here.
  if (std::fabs(glm::determinant(glm::mat3(world))) < 1e-12f) return;
  auto it = std::find_if(out.begin(), out.end(), [&](const DrawBatch& b) { return b.mesh == mesh; });
  if (it == out.end()) {
    out.push_back({mesh, nullptr, false, {}});
    it = out.end() - 1;
  }
  it->instances.push_back(InstanceOf(world));
}

}  // namespace

void ViewAxes(const View& view, Vec3& right, Vec3& up) {
  // The rows of the view's rotation are the eye's axes in the world; eye x and y are the screen's
  // right and up whether or not the view mirrors depth.
  const Mat4& m = view.view;
  // glm indexes columns first, so fixing the second index walks along a row.
  right = glm::normalize(Vec3(m[0][0], m[1][0], m[2][0]));
  up = glm::normalize(Vec3(m[0][1], m[1][1], m[2][1]));
}

void BuildEffectsMesh(Engine& engine, const View& view, Vec2 screen, ColorMesh& out) {
  out.Clear();
  Axes a;
  ViewAxes(view, a.right, a.up);
  a.eye = view.eye;
  out.SetDepthTest(true);
  AddParticles(engine, a, out);
  if (FxServer* fx = engine.server<FxServer>()) {
    AddTrailsAndLines(*fx, engine.time().time, a, out);
    // Has to come after the ribbons and before the bars, because the state applies to whatever is
    // added next.
    out.SetDepthTest(false);
    AddHealthBars(*fx, a, out);
    AddTexts(*fx, view, screen, a, out);
  }
}

void OutlineBatches(const Outline& outline, std::vector<DrawBatch>& out) {
  out.clear();
  for (const MeshRenderer* r : outline.object().GetComponentsInChildren<MeshRenderer>())
    if (r->isActiveAndEnabled()) AddInstance(out, r->mesh, r->object().localToWorld());
  for (const ModelRenderer* r : outline.object().GetComponentsInChildren<ModelRenderer>()) {
    if (!r->isActiveAndEnabled() || !r->model) continue;
    Mat4 root = r->object().localToWorld();
    // Indexed in step with model->parts, so it must not hold more entries than the model has
    // parts. Its matrices are relative to the renderer's object, hence the product with root.
    const std::vector<Mat4>& parts = r->DrawnParts();
    for (size_t i = 0; i < parts.size(); ++i) AddInstance(out, r->model->parts[i].mesh, root * parts[i]);
  }
}

}  // namespace platform
