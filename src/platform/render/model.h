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
// A ModelRenderer draws a model at its object; swapping the renderer's model swaps the body (the
// selected character).
//
// Bodies: a model that names a pose set (`"poses": "Poses/Survivor"`) is posed by the animator
// on its object or the nearest one above it, sampled when it is drawn. A part with a `pivot` (a
// point of the model: a shoulder, a hip, the neck) is a joint that the set's channels for its
// name turn and move; a part with a `parent` (a part earlier in the list) follows that part's
// pose, as a hat follows the head and a hand its arm. A part without a pivot stays as its parent
// (or the whole body) puts it. Parts keep their authored places in the model's own space.
//
//     {"name": "armL", "mesh": "capsule", "position": [-0.36, 1.13, 0.04], "scale": [0.15, 0.31, 0.15],
//      "parent": "torso", "pivot": [-0.36, 1.44, 0], "color": "#2f80ed"}
#include <optional>
#include <string>
#include <vector>

#include "platform/anim/pose.h"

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
  std::string parent;  // a part earlier in the model, or empty
  std::optional<Vec3> pivot;  // where the part turns when posed; none: it never turns by itself
  int parentIndex = -1;  // resolved at load

  static void Describe(TypeBuilder<ModelPart>& t);
  // The part's place in its model.
  Mat4 LocalMatrix() const;
};

class Model : public Asset {
 public:
  static constexpr const char* kTypeName = "Model";
  std::vector<ModelPart> parts;
  std::shared_ptr<PoseSet> poses;  // or none: drawn as authored

  static void Describe(TypeBuilder<Model>& t);
  // Resolves parents and matches the pose set to the parts; a parent that is not an earlier
  // part, or a pose for a part the model lacks or cannot turn, is a ContentError.
  void OnLoaded() override;

  // The box around every part, in the model's own space; call after changing parts in code.
  void UpdateBounds();
  Vec3 boundsMin() const { return boundsMin_; }
  Vec3 boundsMax() const { return boundsMax_; }
  const ModelPart* FindPart(std::string_view name) const;
  int PartIndex(std::string_view name) const;
  const PoseBinding& poseBinding() const { return binding_; }

  // Each part's matrix in the model's space, posed (a pose from poses->Sample) or at rest
  // (none). `out` keeps its storage.
  void PartMatrices(const BodyPose* pose, std::vector<Mat4>& out) const;

 private:
  PoseBinding binding_;
  Vec3 boundsMin_{0}, boundsMax_{0};
};

template <>
struct Codec<std::optional<Vec3>> {
  static void Read(std::optional<Vec3>& v, const Json& j, LoadContext& ctx) {
    if (j.is_null()) return v.reset();
    Vec3 read{0};
    Codec<Vec3>::Read(read, j, ctx);
    v = read;
  }
  static Json Write(const std::optional<Vec3>& v) { return v ? Codec<Vec3>::Write(*v) : Json(nullptr); }
  static void Remap(std::optional<Vec3>&, const std::function<Object*(Object*)>&) {}
};

}  // namespace platform
