/*
 * Turns the scene's registered lights, fog and renderers into the data for one frame: lighting, a
 * shadow matrix and lists of instances batched by mesh, texture and blending. Collect computes the
 * lighting first, since the shadow box depends on it, then tests each drawable's bounding sphere
 * against the camera and the shadow box. The batch lists are reused between frames and come out
 * with opaque batches ahead of blended ones, an order the drawing code depends on. The
 * registration helpers keep the lists free of duplicates and make removing a renderer cheap.
 */
#include "platform/render/render_world.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/quality.h"

namespace platform {

namespace {

// The six planes (a, b, c, d with the normal inward) of the box a view-projection matrix maps to
// clip space.
std::array<Vec4, 6> PlanesOf(const Mat4& m) {
  // After the transpose, t[i] is row i of the matrix. A point is inside when -w <= x <= w, and
  // likewise for y and z, so each plane is the w row plus or minus another row.
  glm::mat4 t = glm::transpose(m);
  std::array<Vec4, 6> p = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  // Unit normals make the plane test a distance in world units that can be compared with a radius.
  // The lower limit avoids dividing by zero.
  for (auto& q : p) q /= std::max(glm::length(Vec3(q)), 1e-12f);
  return p;
}

// Rejects a sphere only when it lies wholly behind one plane, so one near a corner may pass though
// it is outside. For the plane (1, 0, 0, 5) and a centre at x = -7 the distance is -2: radius 1 is
// rejected, radius 3 is kept.
bool SphereInside(const std::array<Vec4, 6>& planes, Vec3 c, float r) {
  for (auto& p : planes)
    if (glm::dot(Vec3(p), c) + p.w < -r) return false;
  return true;
}

Vec3 Rgb(Color c) { return {c.r, c.g, c.b}; }
Vec4 Rgba(Color c) { return {c.r, c.g, c.b, c.a}; }

struct MeshSphere {
  Vec3 centre;
  float radius;
};
const MeshSphere& SphereOf(PrimitiveMesh m) {
  // Built once on first use. The sphere goes round the bounding box: a box from -0.5 to 0.5 gives
  // centre 0 and radius 0.866.
  static const std::array<MeshSphere, kPrimitiveMeshCount> spheres = [] {
    std::array<MeshSphere, kPrimitiveMeshCount> s{};
    for (int i = 0; i < kPrimitiveMeshCount; ++i) {
      const MeshData& d = MeshOf(static_cast<PrimitiveMesh>(i));
      s[static_cast<size_t>(i)] = {(d.boundsMin + d.boundsMax) * 0.5f, glm::length(d.boundsMax - d.boundsMin) * 0.5f};
    }
    return s;
  }();
  return spheres[static_cast<size_t>(m)];
}

// Adds instances to batches keyed by mesh, texture and blending, keeping the batches' storage
// from frame to frame.
class Batcher {
 public:
  explicit Batcher(std::vector<DrawBatch>& batches) : batches_(batches) {
    for (auto& b : batches_) b.instances.clear();
  }
  void Add(PrimitiveMesh mesh, const std::shared_ptr<Texture>& texture, bool transparent, const Instance& inst) {
    // Tries the batch used last before searching the list, as neighbouring renderers often match.
    // The initial last_ is the largest size_t, so the first call fails the range check and
    // searches.
    if (!(last_ < batches_.size() && Matches(batches_[last_], mesh, texture, transparent))) {
      last_ = batches_.size();
      for (size_t i = 0; i < batches_.size(); ++i)
        if (Matches(batches_[i], mesh, texture, transparent)) last_ = i;
      if (last_ == batches_.size()) batches_.push_back({mesh, texture, transparent, {}});
    }
    batches_[last_].instances.push_back(inst);
  }
  // Drops empty batches and puts the opaque ones first.
  void Finish() {
    // Batches that got nothing this frame go away together with their reference to the texture.
    std::erase_if(batches_, [](const DrawBatch& b) { return b.instances.empty(); });
    std::stable_partition(batches_.begin(), batches_.end(), [](const DrawBatch& b) { return !b.transparent; });
  }

 private:
  static bool Matches(const DrawBatch& b, PrimitiveMesh mesh, const std::shared_ptr<Texture>& texture, bool transparent) {
    return b.mesh == mesh && b.texture == texture && b.transparent == transparent;
  }
  std::vector<DrawBatch>& batches_;
  size_t last_ = static_cast<size_t>(-1);
};

// The shadow map's box: centred where the camera looks at the ground (or a little ahead of it),
// `distance` units each way, seen along the light.
Mat4 ShadowBox(const View& view, const Lighting& l) {
  float r = std::max(l.shadowDistance, 1.0f);
  Vec3 focus = view.eye + view.forward * (r * 0.5f);
  if (view.forward.y < -0.05f) {
    // Follows the view ray down to height 0: an eye at height 10 with forward.y = -0.5 gives t =
    // 20. Nearly level views and hits beyond three times the distance keep the default focus, so
    // the box stays near the camera.
    float t = -view.eye.y / view.forward.y;
    if (t > 0 && t < r * 3) focus = view.eye + view.forward * t;
  }
  Vec3 dir = l.lightDirection;
  // lookAt needs an up vector that is not parallel to the view direction, so a nearly vertical
  // light uses the z axis.
  Vec3 up = std::fabs(dir.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
  float depth = r * 4 + 100;  // tall buildings behind the box still cast into it
  Mat4 lightView = glm::lookAt(focus - dir * (depth * 0.5f), focus, up);
  // Snap the box to whole texels so that shadows do not crawl while the camera moves.
  float texel = 2 * r / static_cast<float>(l.shadowMapSize);
  Vec4 origin = lightView * Vec4(focus, 1);
  Vec2 snapped = glm::floor(Vec2(origin) / texel) * texel;
  lightView = glm::translate(Mat4(1), Vec3(snapped - Vec2(origin), 0)) * lightView;
  return glm::ortho(-r, r, -r, r, 0.0f, depth) * lightView;
}

}  // namespace

template <class T>
void RenderWorld::Add(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
template <class T>
void RenderWorld::Remove(std::vector<T*>& list, T* item) {
  std::erase(list, item);
}
template <class R>
void RenderWorld::AddRenderer(std::vector<R*>& list, R* r) {
  // A slot_ below 0 means not listed, which makes a repeated add or remove harmless.
  if (r->slot_ >= 0) return;
  r->slot_ = static_cast<int>(list.size());
  list.push_back(r);
}
template <class R>
void RenderWorld::RemoveRenderer(std::vector<R*>& list, R* r) {
  if (r->slot_ < 0) return;
  size_t i = static_cast<size_t>(r->slot_);
  // Fills the gap with the last entry instead of shifting: removing A from [A, B, C] leaves [C,
  // B], with C's slot now 0. When r is itself the last entry, the line after this writes to r, so
  // its slot must be set to -1 at the very end.
  list[i] = list.back();
  list[i]->slot_ = static_cast<int>(i);
  list.pop_back();
  r->slot_ = -1;
}
// The template bodies live in this source file, so each type used from elsewhere needs its
// instantiation here to link.
template void RenderWorld::Add(std::vector<DirectionalLight*>&, DirectionalLight*);
template void RenderWorld::Remove(std::vector<DirectionalLight*>&, DirectionalLight*);
template void RenderWorld::Add(std::vector<AmbientLight*>&, AmbientLight*);
template void RenderWorld::Remove(std::vector<AmbientLight*>&, AmbientLight*);
template void RenderWorld::Add(std::vector<Fog*>&, Fog*);
template void RenderWorld::Remove(std::vector<Fog*>&, Fog*);
template void RenderWorld::AddRenderer(std::vector<MeshRenderer*>&, MeshRenderer*);
template void RenderWorld::RemoveRenderer(std::vector<MeshRenderer*>&, MeshRenderer*);
template void RenderWorld::AddRenderer(std::vector<ModelRenderer*>&, ModelRenderer*);
template void RenderWorld::RemoveRenderer(std::vector<ModelRenderer*>&, ModelRenderer*);

Lighting RenderWorld::CurrentLighting() const {
  Lighting l;
  if (DirectionalLight* d = directionalLight()) {
    Vec3 dir = d->direction();
    // A direction of zero length cannot be normalised, so such a light counts as absent.
    if (glm::length(dir) > 1e-6f) {
      l.hasLight = true;
      l.lightDirection = glm::normalize(dir);
      l.lightColor = Rgb(d->color) * d->intensity;
      l.shadows = d->shadows && d->shadowStrength > 0;
      l.shadowStrength = std::clamp(d->shadowStrength, 0.0f, 1.0f);
      l.shadowDistance = std::max(d->shadowDistance, 1.0f);
      if (const Quality* q = engine().server<Quality>()) {
        l.shadowMapSize = q->params().shadowMapSize;
        if (l.shadowMapSize <= 0) l.shadows = false;
      }
    }
  }
  if (AmbientLight* a = ambientLight()) l.ambient = Rgb(a->color) * a->intensity;
  if (Fog* f = fog()) {
    l.fog = true;
    l.fogColor = Rgb(f->color);
    l.fogStart = f->start;
    // Keeps the end above the start, as the lit shader divides by the difference: 50 and 50 become
    // 50 and 50.001.
    l.fogEnd = std::max(f->end, f->start + 1e-3f);
  }
  return l;
}

void RenderWorld::Collect(const View& view, FrameData& out) const {
  out.view = view;
  out.lighting = CurrentLighting();
  out.instances = out.culled = 0;
  const bool shadows = out.lighting.shadows;
  out.shadowViewProjection = shadows ? ShadowBox(view, out.lighting) : Mat4(1);
  const auto viewPlanes = PlanesOf(view.viewProjection);
  const auto shadowPlanes = PlanesOf(out.shadowViewProjection);

  // Constructing the batchers empties both lists, so the shadow list ends up empty when shadows
  // are off.
  Batcher main(out.batches), caster(out.shadowBatches);
  auto add = [&](PrimitiveMesh mesh, const Mat4& world, Vec4 color, Vec4 emission,
                 const std::shared_ptr<Texture>& texture, Vec4 uv, bool castShadows) {
    glm::mat3 basis(world);
    float det = glm::determinant(basis);
    // Must come before the inverse below, which does not exist for a flattened basis. These
    // instances are not counted as culled.
    if (std::fabs(det) < 1e-12f || ScaledToNothing(basis) || color.a <= 0)
      return;  // flattened to nothing, or invisible
    const MeshSphere& s = SphereOf(mesh);
    Vec3 centre = Vec3(world * Vec4(s.centre, 1));
    // The longest axis sets the radius, so a scale of (1, 3, 1) triples it.
    float scale = std::max({glm::length(basis[0]), glm::length(basis[1]), glm::length(basis[2])});
    float radius = s.radius * scale;
    bool transparent = color.a < 0.999f;
    bool seen = SphereInside(viewPlanes, centre, radius);
    // Casting is judged apart from being seen: an object outside the camera can still throw its
    // shadow into view. It then counts as culled but still joins the caster list.
    bool casts = shadows && castShadows && !transparent && SphereInside(shadowPlanes, centre, radius);
    if (!seen && !casts) {
      ++out.culled;
      return;
    }
    Instance inst;
    inst.model = world;
    // The inverse transpose keeps normals perpendicular to surfaces under uneven scale; the shader
    // normalises their length.
    glm::mat3 n = glm::inverseTranspose(basis);
    inst.normal0 = Vec4(n[0], 0);
    inst.normal1 = Vec4(n[1], 0);
    inst.normal2 = Vec4(n[2], 0);
    inst.color = color;
    inst.emission = emission;
    inst.uv = uv;
    if (seen) {
      main.Add(mesh, texture, transparent, inst);
      ++out.instances;
    } else {
      ++out.culled;
    }
    // Depth drawing uses no texture, so casters are grouped by mesh alone, which makes for fewer
    // draw calls.
    if (casts) caster.Add(mesh, nullptr, false, inst);
  };

  for (const MeshRenderer* r : meshes_) {
    const Material& m = r->drawMaterial();
    Vec4 color = Rgba(m.color) * Rgba(r->color);
    add(r->mesh, r->object().localToWorld(), color, Rgba(m.emission), m.mainTexture,
        {m.tiling.x, m.tiling.y, m.offset.x, m.offset.y}, r->castShadows);
  }
  for (const ModelRenderer* r : models_) {
    if (!r->model) continue;
    const Material& m = r->drawMaterial();
    Vec4 tint = Rgba(m.color) * Rgba(r->color);
    Mat4 root = r->object().localToWorld();
    Vec4 uv{m.tiling.x, m.tiling.y, m.offset.x, m.offset.y};
    const std::vector<Mat4>& local = r->DrawnParts();
    for (size_t i = 0; i < local.size(); ++i) {
      const ModelPart& p = r->model->parts[i];
      // A part's own texture wins over the material's. Colours multiply while emissions add, so a
      // black material emission leaves the part's glow unchanged.
      const auto& texture = p.texture ? p.texture : m.mainTexture;
      add(p.mesh, root * local[i], Rgba(p.color) * tint, Rgba(p.emission) + Rgba(m.emission), texture, uv,
          r->castShadows && p.castShadows);
    }
  }
  main.Finish();
  caster.Finish();

  // Blended surfaces are drawn far to near.
  for (auto& b : out.batches) {
    if (!b.transparent) continue;
    // model[3] is the translation column, so the key is how far an instance's origin lies along
    // the view direction.
    std::sort(b.instances.begin(), b.instances.end(), [&](const Instance& a, const Instance& c) {
      return glm::dot(Vec3(a.model[3]) - view.eye, view.forward) > glm::dot(Vec3(c.model[3]) - view.eye, view.forward);
    });
  }
}

}  // namespace platform
