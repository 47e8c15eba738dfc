/*
 * Computes a model's part transforms and bounding box, and finds parts by name.
 */
#include "platform/render/model.h"

#include <glm/gtc/matrix_transform.hpp>

namespace platform {

void ModelPart::Describe(TypeBuilder<ModelPart>& t) {
  t.Field("name", &ModelPart::name);
  t.Field("mesh", &ModelPart::mesh);
  t.Field("position", &ModelPart::position);
  t.Field("rotation", &ModelPart::rotation);
  t.Field("scale", &ModelPart::scale);
  t.Field("color", &ModelPart::color);
  t.Field("emission", &ModelPart::emission);
  t.Field("texture", &ModelPart::texture);
  t.Field("castShadows", &ModelPart::castShadows);
}

Mat4 ModelPart::LocalMatrix() const {
  // Applied right to left: scale along the part's own axes, then rotate, then move.
  return glm::translate(Mat4(1), position) * glm::mat4_cast(rotation) * glm::scale(Mat4(1), scale);
}

void Model::Describe(TypeBuilder<Model>& t) { t.Field("parts", &Model::parts); }

void Model::UpdateBounds() {
  bool first = true;
  for (auto& p : parts) {
    const MeshData& m = MeshOf(p.mesh);
    Mat4 local = p.LocalMatrix();
    for (int i = 0; i < 8; ++i) {
      // The bits of i pick the corner: i = 5 takes max x, min y, max z. All eight are needed
      // because rotation can make any of them the extreme.
      Vec3 corner{i & 1 ? m.boundsMax.x : m.boundsMin.x, i & 2 ? m.boundsMax.y : m.boundsMin.y,
                  i & 4 ? m.boundsMax.z : m.boundsMin.z};
      Vec3 w = Vec3(local * Vec4(corner, 1));
      if (first) boundsMin_ = boundsMax_ = w;
      boundsMin_ = glm::min(boundsMin_, w);
      boundsMax_ = glm::max(boundsMax_, w);
      first = false;
    }
  }
  // A model without parts gets a zero-size box at the origin.
  if (first) boundsMin_ = boundsMax_ = Vec3(0);
}

// Returns the first match, or null; the pointer goes stale if `parts` reallocates.
const ModelPart* Model::FindPart(std::string_view name) const {
  for (auto& p : parts)
    if (p.name == name) return &p;
  return nullptr;
}

}  // namespace platform
