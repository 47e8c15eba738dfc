/*
 * Turns the authored part list into matrices and a bounding box. Loading comes first: it resolves
 * each parent name to an index and binds the pose set to the parts, then measures the box at rest.
 * Drawing then asks for the part matrices, which chain the joints from the whole body down to each
 * part. That chain relies on a parent standing earlier in the list than its children, which
 * loading enforces.
 */
#include "platform/render/model.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"

namespace platform {

namespace {

std::string PartAt(size_t i) { return "parts[" + std::to_string(i) + "]"; }

// A joint's turn and move about its pivot, in the model's space.
Mat4 JointMatrix(Vec3 pivot, const PartPose& pose) {
  // Read right to left: the pivot goes to the origin, the turn happens there, and the pivot goes
  // back with the offset added. With pivot (0, 1, 0) and a quarter turn about z, the point (1, 1,
  // 0) becomes (1, 0, 0), then (0, 1, 0), then (0, 2, 0).
  return glm::translate(Mat4(1), pivot + pose.offset) * glm::mat4_cast(EulerDegrees(pose.angles)) *
         glm::translate(Mat4(1), -pivot);
}

}  // namespace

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
  t.Field("parent", &ModelPart::parent);
  t.Field("pivot", &ModelPart::pivot);
}

Mat4 ModelPart::LocalMatrix() const {
  // Scale acts first, along the part's own axes, then turn, then place. A capsule top at y = 1
  // with scale 0.45 and position 0.9 ends at 1.35.
  return glm::translate(Mat4(1), position) * glm::mat4_cast(rotation) * glm::scale(Mat4(1), scale);
}

void Model::Describe(TypeBuilder<Model>& t) {
  t.Field("parts", &Model::parts);
  t.Field("poses", &Model::poses);
}

void Model::OnLoaded() {
  for (size_t i = 0; i < parts.size(); ++i) {
    ModelPart& p = parts[i];
    p.parentIndex = -1;
    if (p.parent.empty()) continue;
    // Only parts before this one are searched, so a part cannot be its own ancestor; of equal
    // names the first wins.
    for (size_t k = 0; k < i && p.parentIndex < 0; ++k)
      if (parts[k].name == p.parent) p.parentIndex = int(k);
    if (p.parentIndex < 0)
      FailAsset(*this, PartAt(i) + ".parent", "no part before this one is named \"" + p.parent + "\"");
  }
  binding_ = {};
  if (poses) {
    std::vector<std::string_view> names;
    for (const ModelPart& p : parts) names.push_back(p.name);
    binding_ = poses->Bind(names);
    for (size_t s = 0; s < poses->poses.size(); ++s)
      for (size_t c = 0; c < binding_.parts[s].size(); ++c) {
        int index = binding_.parts[s][c];
        const std::string& name = poses->poses[s].channels[c].part;
        if (index == PoseBinding::kMissing)
          FailAsset(*this, "poses", poses->path + " poses a part \"" + name + "\" that the model lacks");
        // Negative indices other than kMissing name no part and so need no pivot.
        if (index >= 0 && !parts[size_t(index)].pivot)
          FailAsset(*this, PartAt(size_t(index)) + ".pivot",
                    poses->path + " turns \"" + name + "\", which needs a pivot");
      }
  }
  UpdateBounds();
}

void Model::PartMatrices(const BodyPose* pose, std::vector<Mat4>& out) const {
  out.resize(parts.size());
  // The loops below index the pose by part, so a pose of another length falls back to rest.
  if (!pose || pose->parts.size() != parts.size()) {
    for (size_t i = 0; i < parts.size(); ++i) out[i] = parts[i].LocalMatrix();
    return;
  }
  // First each part's joint (what moves it from its rest), then its own place on top of it.
  const Mat4 whole = JointMatrix(Vec3(0), pose->whole);
  for (size_t i = 0; i < parts.size(); ++i) {
    const ModelPart& p = parts[i];
    // `out` holds bare joint matrices here, and the parent's is already final because it comes
    // earlier.
    Mat4 j = p.parentIndex >= 0 ? out[size_t(p.parentIndex)] : whole;
    if (p.pivot) j = j * JointMatrix(*p.pivot, pose->parts[i]);
    out[i] = j;
  }
  // This waits until all joints are done: applied sooner, a parent's scale and position would pass
  // on to its children.
  for (size_t i = 0; i < parts.size(); ++i) out[i] = out[i] * parts[i].LocalMatrix();
}

void Model::UpdateBounds() {
  bool first = true;
  for (auto& p : parts) {
    const MeshData& m = MeshOf(p.mesh);
    Mat4 local = p.LocalMatrix();
    for (int i = 0; i < 8; ++i) {
      // The bits of i pick the corner: i = 5 takes max x, min y, max z. All eight are needed
      // because a turned part can reach furthest at any of them.
      Vec3 corner{i & 1 ? m.boundsMax.x : m.boundsMin.x, i & 2 ? m.boundsMax.y : m.boundsMin.y,
                  i & 4 ? m.boundsMax.z : m.boundsMin.z};
      Vec3 w = Vec3(local * Vec4(corner, 1));
      if (first) boundsMin_ = boundsMax_ = w;
      boundsMin_ = glm::min(boundsMin_, w);
      boundsMax_ = glm::max(boundsMax_, w);
      first = false;
    }
  }
  // A model without parts gets a zero box at the origin.
  if (first) boundsMin_ = boundsMax_ = Vec3(0);
}

const ModelPart* Model::FindPart(std::string_view name) const {
  int i = PartIndex(name);
  return i >= 0 ? &parts[size_t(i)] : nullptr;
}

int Model::PartIndex(std::string_view name) const {
  for (size_t i = 0; i < parts.size(); ++i)
    if (parts[i].name == name) return int(i);
  return -1;
}

}  // namespace platform
