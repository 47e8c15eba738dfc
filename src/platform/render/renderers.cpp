/*
 * Connects renderers to the render world's lists and picks the material each one draws with: its
 * own copy, else the shared one, else the default.
 */
#include "platform/render/renderers.h"

#include "platform/render/render_world.h"

namespace platform {

void Renderer::OnEnable() { Join(engine().ServerOf<RenderWorld>()); }
void Renderer::OnDisable() {
  if (auto* w = engine().server<RenderWorld>()) Leave(*w);
}

// The copy is taken once, so later edits to the shared material do not reach it.
Material* Renderer::material() {
  if (!own_) own_ = (sharedMaterial ? *sharedMaterial : *DefaultMaterial()).Copy();
  return own_.get();
}

// Dropping the copy matters because drawMaterial prefers it and would otherwise hide the new
// material.
void Renderer::SetMaterial(std::shared_ptr<Material> m) {
  sharedMaterial = std::move(m);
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
// Join and Leave must name the same list, since slot_ indexes into it.
void MeshRenderer::Join(RenderWorld& w) { RenderWorld::AddRenderer(w.meshes_, this); }
void MeshRenderer::Leave(RenderWorld& w) { RenderWorld::RemoveRenderer(w.meshes_, this); }

void ModelRenderer::Describe(TypeBuilder<ModelRenderer>& t) {
  t.Field("model", &ModelRenderer::model);
  DescribeRenderer(t);
}
void ModelRenderer::Join(RenderWorld& w) { RenderWorld::AddRenderer(w.models_, this); }
void ModelRenderer::Leave(RenderWorld& w) { RenderWorld::RemoveRenderer(w.models_, this); }

}  // namespace platform
