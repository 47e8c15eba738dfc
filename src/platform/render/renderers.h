#pragma once
// The components that put shapes on screen: MeshRenderer draws one primitive, ModelRenderer draws
// a model (a list of primitives). Both are thin: they register with the render world while they
// are active and enabled, and the renderer reads their fields each frame.
//
//   auto* r = obj->AddComponent<MeshRenderer>();
//   r->mesh = PrimitiveMesh::Box;
//   r->color = {0.9f, 0.1f, 0.1f, 1};
//   r->material()->SetColor("_Color", {100, 100, 100, 100});   // this renderer only
//
//   zombie->GetComponent<ModelRenderer>()->SetModel(assets.Load<Model>("Models/ZombieDead"));
#include <memory>

#include "platform/core/engine.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/model.h"

namespace platform {

class RenderWorld;

class Renderer : public Component {
 public:
  // The authored material, shared with every renderer that names it; none draws plain white.
  std::shared_ptr<Material> sharedMaterial;
  Color color;  // multiplies the material's colour
  bool castShadows = true;

  void OnEnable() override;
  void OnDisable() override;

  // The renderer's own material: made on first use as a copy of the shared one, and drawn from
  // then on. Changing it changes this renderer only.
  Material* material();
  // Replaces the material (shared, as authored) and drops the renderer's own copy.
  void SetMaterial(std::shared_ptr<Material> m);
  // What this renderer draws with now.
  const Material& drawMaterial() const;
  bool hasOwnMaterial() const { return own_ != nullptr; }

 protected:
  template <class T>
  static void DescribeRenderer(TypeBuilder<T>& t) {
    t.Field("material", &T::sharedMaterial);
    t.Field("color", &T::color);
    t.Field("castShadows", &T::castShadows);
  }
  virtual void Join(RenderWorld& w) = 0;
  virtual void Leave(RenderWorld& w) = 0;

 private:
  friend class RenderWorld;
  std::shared_ptr<Material> own_;
  int slot_ = -1;  // index in the render world's list
};

class MeshRenderer : public Renderer {
 public:
  static constexpr const char* kTypeName = "MeshRenderer";
  PrimitiveMesh mesh = PrimitiveMesh::Box;

  static void Describe(TypeBuilder<MeshRenderer>& t);
  void SetMesh(PrimitiveMesh m) { mesh = m; }

 protected:
  void Join(RenderWorld& w) override;
  void Leave(RenderWorld& w) override;
};

class ModelRenderer : public Renderer {
 public:
  static constexpr const char* kTypeName = "ModelRenderer";
  std::shared_ptr<Model> model;  // none draws nothing

  static void Describe(TypeBuilder<ModelRenderer>& t);
  void SetModel(std::shared_ptr<Model> m) { model = std::move(m); }
  // The model's parts in the model's space as they are drawn now: posed by the animator on this
  // object or above it when the model has a pose set, else as authored. Valid until the next call.
  const std::vector<Mat4>& DrawnParts() const;

 protected:
  void Join(RenderWorld& w) override;
  void Leave(RenderWorld& w) override;
};

}  // namespace platform
