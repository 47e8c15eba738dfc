#pragma once
// Models: characters, zombies, cars, weapons, chests and buildings as authored lists of
// primitives, each with its own place, turn, size and colours. A model asset is a file such as
// content/resources/Models/Zombie.json:
//
//   {"type": "Model", "parts": [
//     {"name": "body", "mesh": "capsule", "position": [0, 0.9, 0], "scale": [0.6, 0.45, 0.4],
//      "color": "#5d7a48"},
//     {"name": "head", "mesh": "sphere", "position": [0, 1.65, 0.05], "scale": [0.45, 0.45, 0.45],
//      "color": "#7c9466"},
//     {"name": "eye", "mesh": "box", "position": [0.1, 1.7, 0.24], "scale": [0.06, 0.06, 0.02],
//      "color": "#e8f060", "emission": "#605800"}]}
//
// A ModelRenderer draws a model at its object; swapping the renderer's model swaps the body (a
// zombie's dead body, the selected character).
#include <string>
#include <vector>

#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace platform {

struct ModelPart {
  static constexpr const char* kTypeName = "ModelPart";
  std::string name;
  PrimitiveMesh mesh = PrimitiveMesh::Box;
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
  Vec3 scale{1, 1, 1};
  Color color;
  Color emission{0, 0, 0, 1};
  std::shared_ptr<Texture> texture;  // or none
  bool castShadows = true;

  static void Describe(TypeBuilder<ModelPart>& t);
  // The part's place in its model.
  Mat4 LocalMatrix() const;
};

class Model : public Asset {
 public:
  static constexpr const char* kTypeName = "Model";
  std::vector<ModelPart> parts;

  static void Describe(TypeBuilder<Model>& t);
  void OnLoaded() override { UpdateBounds(); }

  // The box around every part, in the model's own space; call after changing parts in code.
  void UpdateBounds();
  Vec3 boundsMin() const { return boundsMin_; }
  Vec3 boundsMax() const { return boundsMax_; }
  const ModelPart* FindPart(std::string_view name) const;

 private:
  Vec3 boundsMin_{0}, boundsMax_{0};
};

}  // namespace platform
