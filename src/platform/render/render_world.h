#pragma once
// The render world: what there is to draw. It keeps the enabled renderers and lights of an engine
// and, once a frame, turns them into batches of instances, one batch per primitive mesh and
// texture, so that hundreds of primitives cost a handful of draw calls. It holds no GPU state and
// exists in headless runs too (components register with it wherever they run); only the window's
// render device draws its batches.
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/lights.h"
#include "platform/render/renderers.h"
#include "platform/render/view.h"

namespace platform {

// The shadow map's side in texels: 50 world units across at the default shadow distance make
// 5 cm texels, fine for low-poly shapes, and cheap under a software renderer.
constexpr int kShadowMapSize = 1024;

// One primitive as drawn: its world matrix, the matrix for its normals, and its colours.
// A transform that shrinks any axis below a millionth draws nothing: shrink-out tweens end on the
// smallest positive scale rather than zero, and such a sliver would otherwise still be drawn (a 3D
// text, which ignores its object's scale, at full size).
inline bool ScaledToNothing(const glm::mat3& basis) {
  constexpr float kHidden = 1e-6f;
  return !(glm::length(basis[0]) >= kHidden && glm::length(basis[1]) >= kHidden && glm::length(basis[2]) >= kHidden);
}

struct Instance {
  Mat4 model{1};
  Vec4 normal0{1, 0, 0, 0}, normal1{0, 1, 0, 0}, normal2{0, 0, 1, 0};  // columns of the normal matrix
  Vec4 color{1};
  Vec4 emission{0};
  Vec4 uv{1, 1, 0, 0};  // tiling x, y, offset x, y
};
static_assert(sizeof(Instance) == 40 * sizeof(float), "instances are uploaded as flat floats");

struct DrawBatch {
  PrimitiveMesh mesh = PrimitiveMesh::Box;
  std::shared_ptr<Texture> texture;  // or none
  bool transparent = false;
  std::vector<Instance> instances;
};

struct Lighting {
  bool hasLight = false;
  Vec3 lightDirection{0, -1, 0};  // the way the light travels, unit length
  Vec3 lightColor{0};             // colour x intensity
  bool shadows = false;
  float shadowStrength = 0;
  float shadowDistance = 30;
  Vec3 ambient{0.45f, 0.5f, 0.65f};  // colour x intensity
  bool fog = false;
  Vec3 fogColor{0};
  float fogStart = 0, fogEnd = 1;
};

// Everything one frame draws.
struct FrameData {
  View view;
  Lighting lighting;
  std::vector<DrawBatch> batches;  // opaque batches first, then transparent ones
  // The shadow casters inside the shadow map's box (opaque only), and the box's matrix.
  std::vector<DrawBatch> shadowBatches;
  Mat4 shadowViewProjection{1};
  size_t instances = 0;  // in `batches`
  size_t culled = 0;     // left out as outside the view
};

class RenderWorld : public Server {
 public:
  static constexpr Stage kStage = Stage::Rendering;
  // Fills `out` for the view; reuses its storage from the previous frame.
  void Collect(const View& view, FrameData& out) const;
  Lighting CurrentLighting() const;

  const std::vector<MeshRenderer*>& meshRenderers() const { return meshes_; }
  const std::vector<ModelRenderer*>& modelRenderers() const { return models_; }
  DirectionalLight* directionalLight() const { return lights_.empty() ? nullptr : lights_.front(); }
  AmbientLight* ambientLight() const { return ambients_.empty() ? nullptr : ambients_.front(); }
  Fog* fog() const { return fogs_.empty() ? nullptr : fogs_.front(); }

 private:
  friend class MeshRenderer;
  friend class ModelRenderer;
  friend class DirectionalLight;
  friend class AmbientLight;
  friend class Fog;
  template <class T>
  static void Add(std::vector<T*>& list, T* item);
  template <class T>
  static void Remove(std::vector<T*>& list, T* item);
  template <class R>
  static void AddRenderer(std::vector<R*>& list, R* r);
  template <class R>
  static void RemoveRenderer(std::vector<R*>& list, R* r);

  std::vector<MeshRenderer*> meshes_;
  std::vector<ModelRenderer*> models_;
  std::vector<DirectionalLight*> lights_;
  std::vector<AmbientLight*> ambients_;
  std::vector<Fog*> fogs_;
};

}  // namespace platform
