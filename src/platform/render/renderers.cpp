/*
 * Enabling a renderer lists it in the render world under its own kind, and disabling takes it out
 * again. What it draws with is settled on each request: its own material copy first, then the
 * shared one, then the default. Model part matrices are likewise worked out afresh on each call.
 */
#include "platform/render/renderers.h"

#include "platform/anim/animation.h"
#include "platform/render/render_world.h"

namespace platform {

void Renderer::OnEnable() { Join(engine().ServerOf<RenderWorld>()); }
void Renderer::OnDisable() {
  if (auto* w = engine().server<RenderWorld>()) Leave(*w);
}

Material* Renderer::material() {
  // The copy is taken once, so assigning sharedMaterial directly afterwards changes nothing drawn;
  // SetMaterial does.
  if (!own_) own_ = (sharedMaterial ? *sharedMaterial : *DefaultMaterial()).Copy();
  return own_.get();
}

void Renderer::SetMaterial(std::shared_ptr<Material> m) {
  sharedMaterial = std::move(m);
  // A kept copy would still win in drawMaterial. Pointers from material() dangle after this.
  own_.reset();
}

const Material& Renderer::drawMaterial() const {
  if (own_) return *own_;
  if (sharedMaterial) return *sharedMaterial;
  return *DefaultMaterial();
}

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
  t.Field("mesh", &MeshRenderer::mesh);
  DescribeRenderer(t);
}
void MeshRenderer::Join(RenderWorld& w) { RenderWorld::AddRenderer(w.meshes_, this); }
void MeshRenderer::Leave(RenderWorld& w) { RenderWorld::RemoveRenderer(w.meshes_, this); }

void ModelRenderer::Describe(TypeBuilder<ModelRenderer>& t) {
  t.Field("model", &ModelRenderer::model);
  DescribeRenderer(t);
}
const std::vector<Mat4>& ModelRenderer::DrawnParts() const {
  // Drawing is single-threaded and every caller uses the matrices at once: one scratch serves all.
  static thread_local std::vector<Mat4> matrices;
  static thread_local BodyPose pose;
  // Callers must check that model is set.
  const Model& m = *model;
  const Animator* animator = m.poses ? object().GetComponentInParent<Animator>() : nullptr;
  // A disabled animator leaves the parts as authored.
  if (animator && animator->isActiveAndEnabled()) {
    m.poses->Sample(*animator, m.poseBinding(), pose);
    m.PartMatrices(&pose, matrices);
  } else {
    m.PartMatrices(nullptr, matrices);
  }
  return matrices;
}

void ModelRenderer::Join(RenderWorld& w) { RenderWorld::AddRenderer(w.models_, this); }
void ModelRenderer::Leave(RenderWorld& w) { RenderWorld::RemoveRenderer(w.models_, this); }

}  // namespace platform
