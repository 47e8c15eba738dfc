#pragma once
// Primitive meshes: the shapes every model in the game is built from. Each is generated once per
// process and shared; renderers refer to them by kind.
//
// Sizes: box 1 x 1 x 1, sphere 1 across, capsule and cylinder 2 high and 1 across, cone 1 high
// and 1 across (base at y = -0.5), all centred on the origin; plane 10 x 10 on the ground (facing
// +y); quad 1 x 1 upright, facing -z (towards a camera that looks along +z).
//
// Triangles wind counter-clockwise around their outward normal (right-hand rule in world
// coordinates).
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/reflect.h"

namespace platform {

enum class PrimitiveMesh : uint8_t { Box, Sphere, Capsule, Cylinder, Cone, Plane, Quad };
constexpr int kPrimitiveMeshCount = 7;

// Content names: "box", "sphere", "capsule", "cylinder", "cone", "plane", "quad".
std::string_view PrimitiveName(PrimitiveMesh mesh);
bool FindPrimitive(std::string_view name, PrimitiveMesh& out);

template <>
struct Codec<PrimitiveMesh> {
  static void Read(PrimitiveMesh& m, const Json& j, LoadContext& ctx);
  static Json Write(const PrimitiveMesh& m) { return Json(std::string(PrimitiveName(m))); }
  static void Remap(PrimitiveMesh&, const std::function<Object*(Object*)>&) {}
};

struct Vertex {
  Vec3 position{0};
  Vec3 normal{0, 1, 0};
  Vec2 uv{0};
};

struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;  // triangles
  Vec3 boundsMin{0}, boundsMax{0};
};

// The shared geometry of a primitive.
const MeshData& MeshOf(PrimitiveMesh mesh);

}  // namespace platform
