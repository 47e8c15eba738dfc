/*
 * Generates the primitive shapes as indexed triangles and maps them to and from their content
 * names. Make picks a recipe for a kind and feeds a Builder, which collects vertices, fixes each
 * triangle's winding and finally computes the bounds. MeshOf runs Make for all kinds on first use
 * and afterwards hands out references to the same static array. The enum order ties names, meshes
 * and casts together.
 */
#include "platform/render/mesh.h"

#include <array>
#include <cctype>
#include <cmath>
#include <mutex>

#include <glm/gtc/constants.hpp>

namespace platform {

namespace {

// Entries follow the enum's order, since both lookups cast between index and kind. They must be
// lower case, because FindPrimitive lowers only the name it is given.
constexpr std::array<std::string_view, kPrimitiveMeshCount> kNames = {
    "box", "sphere", "capsule", "cylinder", "cone", "plane", "quad"};

// Builds meshes with outward, counter-clockwise triangles.
class Builder {
 public:
  MeshData data;

  uint32_t Add(Vec3 p, Vec3 n, Vec2 uv) {
    data.vertices.push_back({p, n, uv});
    return static_cast<uint32_t>(data.vertices.size() - 1);
  }
  // A triangle, turned if needed so that it winds counter-clockwise around `outward`.
  void Triangle(uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
    const Vec3& pa = data.vertices[a].position;
    // The cross product points to the side from which a, b, c run counter-clockwise; if that is
    // against `outward`, swapping two corners reverses it. Callers therefore need not care about
    // corner order.
    Vec3 n = glm::cross(data.vertices[b].position - pa, data.vertices[c].position - pa);
    if (glm::dot(n, outward) < 0) std::swap(b, c);
    data.indices.insert(data.indices.end(), {a, b, c});
  }
  // A flat face from four corners given in order around its edge.
  void Face(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 normal) {
    // Each face gets its own four vertices, so adjoining faces keep separate normals and hard
    // edges.
    uint32_t a = Add(p0, normal, {0, 0}), b = Add(p1, normal, {1, 0});
    uint32_t c = Add(p2, normal, {1, 1}), d = Add(p3, normal, {0, 1});
    Triangle(a, b, c, normal);
    Triangle(a, c, d, normal);
  }
  // A surface of revolution around y from rings of (radius, y, normal in the rz plane).
  struct Ring {
    float radius, y;
    Vec2 normal;  // (outward, up)
  };
  void Revolve(const std::vector<Ring>& rings, int segments) {
    uint32_t first = static_cast<uint32_t>(data.vertices.size());
    for (size_t r = 0; r < rings.size(); ++r) {
      // One vertex more than there are segments: the last shares the first's position but has u =
      // 1 instead of 0, so a texture does not run backwards across the seam.
      for (int s = 0; s <= segments; ++s) {
        float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
        Vec3 dir{std::sin(a), 0, std::cos(a)};
        Vec3 p = dir * rings[r].radius + Vec3{0, rings[r].y, 0};
        Vec3 n = glm::normalize(dir * rings[r].normal.x + Vec3{0, rings[r].normal.y, 0});
        Add(p, n, {static_cast<float>(s) / static_cast<float>(segments),
                   static_cast<float>(r) / static_cast<float>(rings.size() - 1)});
      }
    }
    uint32_t row = static_cast<uint32_t>(segments + 1);
    for (size_t r = 0; r + 1 < rings.size(); ++r) {
      for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
        // a and b lie on ring r, with c and d above them on ring r + 1. With 16 segments a row is
        // 17 vertices, so r = 1, s = 2 gives a = 19, b = 20, c = 36, d = 37, plus `first`.
        uint32_t a = first + static_cast<uint32_t>(r) * row + s, b = a + 1, c = a + row, d = c + 1;
        // Outward is the average normal of the quad; skip triangles that collapse at a pole.
        Vec3 out = data.vertices[a].normal + data.vertices[b].normal + data.vertices[c].normal + data.vertices[d].normal;
        // This triangle has its edge a-b on the lower ring and the next has c-d on the upper one,
        // so each vanishes when that ring's radius is 0.
        if (rings[r].radius > 1e-6f) Triangle(a, b, d, out);
        if (rings[r + 1].radius > 1e-6f) Triangle(a, d, c, out);
      }
    }
  }
  // A flat disc at height y facing up (+1) or down (-1).
  void Cap(float radius, float y, float facing, int segments) {
    Vec3 n{0, facing, 0};
    // The disc has its own rim vertices, apart from the side's, because its normal is vertical.
    uint32_t centre = Add({0, y, 0}, n, {0.5f, 0.5f});
    uint32_t first = static_cast<uint32_t>(data.vertices.size());
    for (int s = 0; s <= segments; ++s) {
      float a = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
      Add({std::sin(a) * radius, y, std::cos(a) * radius}, n, {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) Triangle(centre, first + s, first + s + 1, n);
  }

  MeshData Finish() {
    if (!data.vertices.empty()) {
      // Bounds start from a real vertex, so the origin is not pulled into the box by default.
      data.boundsMin = data.boundsMax = data.vertices[0].position;
      for (auto& v : data.vertices) {
        data.boundsMin = glm::min(data.boundsMin, v.position);
        data.boundsMax = glm::max(data.boundsMax, v.position);
      }
    }
    // Moves the data out, so the builder is not to be used after this.
    return std::move(data);
  }
};

// Rings of a hemisphere-capped shape: a sphere is a capsule with no straight part.
std::vector<Builder::Ring> CapsuleRings(float radius, float halfStraight, int stacksPerCap) {
  std::vector<Builder::Ring> rings;
  for (int i = 0; i <= stacksPerCap; ++i) {  // bottom pole up to the equator
    float t = -glm::half_pi<float>() + glm::half_pi<float>() * static_cast<float>(i) / static_cast<float>(stacksPerCap);
    rings.push_back({std::cos(t) * radius, std::sin(t) * radius - halfStraight, {std::cos(t), std::sin(t)}});
  }
  // Without a straight part the second equator ring would repeat the first, so it is skipped: a
  // sphere with 6 stacks has 7 + 6 = 13 rings. A capsule keeps both, and the quads between them
  // form its straight wall.
  for (int i = halfStraight > 0 ? 0 : 1; i <= stacksPerCap; ++i) {  // equator up to the top pole
    float t = glm::half_pi<float>() * static_cast<float>(i) / static_cast<float>(stacksPerCap);
    rings.push_back({std::cos(t) * radius, std::sin(t) * radius + halfStraight, {std::cos(t), std::sin(t)}});
  }
  // The float cosine at a quarter turn is not exactly 0, so pole radii are snapped to it.
  for (auto& r : rings)
    if (std::fabs(r.radius) < 1e-6f) r.radius = 0;
  return rings;
}

MeshData Make(PrimitiveMesh kind) {
  Builder b;
  constexpr int kSegments = 16;  // low-poly, as the game's look asks
  switch (kind) {
    case PrimitiveMesh::Box: {
      const float h = 0.5f;
      for (int axis = 0; axis < 3; ++axis) {
        for (float side : {-1.0f, 1.0f}) {
          Vec3 n{0};
          n[axis] = side;
          // u and v are half edges along the other two axes. For axis 1 and side 1, n is +y, u
          // lies along z, v along x, and the corners sit at y = 0.5.
          Vec3 u{0}, v{0};
          u[(axis + 1) % 3] = h;
          v[(axis + 2) % 3] = h;
          Vec3 c = n * h;
          b.Face(c - u - v, c + u - v, c + u + v, c - u + v, n);
        }
      }
      break;
    }
    case PrimitiveMesh::Sphere: b.Revolve(CapsuleRings(0.5f, 0, 6), kSegments); break;
    case PrimitiveMesh::Capsule: b.Revolve(CapsuleRings(0.5f, 0.5f, 4), kSegments); break;
    case PrimitiveMesh::Cylinder:
      b.Revolve({{0.5f, -1, {1, 0}}, {0.5f, 1, {1, 0}}}, kSegments);
      b.Cap(0.5f, 1, 1, kSegments);
      b.Cap(0.5f, -1, -1, kSegments);
      break;
    case PrimitiveMesh::Cone: {
      // The side's normal leans up by the slope: radius 0.5 over height 1.
      Vec2 n = glm::normalize(Vec2{1, 0.5f});
      // The tip is a ring of radius 0 rather than one vertex, so each segment keeps its own side
      // normal there.
      b.Revolve({{0.5f, -0.5f, n}, {0, 0.5f, n}}, kSegments);
      b.Cap(0.5f, -0.5f, -1, kSegments);
      break;
    }
    case PrimitiveMesh::Plane: {
      // A grid, so that fog and lights vary across it.
      const int cells = 10;
      uint32_t first = 0;
      for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
          b.Add({-5.0f + static_cast<float>(x), 0, -5.0f + static_cast<float>(z)}, {0, 1, 0},
                {static_cast<float>(x) / cells, static_cast<float>(z) / cells});
      for (uint32_t z = 0; z < cells; ++z)
        for (uint32_t x = 0; x < cells; ++x) {
          // c is one row of 11 vertices after a. The cell x = 2, z = 1 has a = 13 and c = 24; the
          // whole grid has 121 vertices and 200 triangles.
          uint32_t a = first + z * (cells + 1) + x, c = a + cells + 1;
          b.Triangle(a, a + 1, c + 1, {0, 1, 0});
          b.Triangle(a, c + 1, c, {0, 1, 0});
        }
      break;
    }
    case PrimitiveMesh::Quad:
      // These corners run counter-clockwise seen from +z, so Triangle flips both halves to face
      // -z.
      b.Face({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
      break;
  }
  return b.Finish();
}

}  // namespace

std::string_view PrimitiveName(PrimitiveMesh mesh) { return kNames[static_cast<size_t>(mesh)]; }

// Ignores case, so "Box" matches "box"; `out` is left untouched when nothing matches.
bool FindPrimitive(std::string_view name, PrimitiveMesh& out) {
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (name.size() != kNames[i].size()) continue;
    bool same = true;
    for (size_t k = 0; k < name.size(); ++k)
      if (std::tolower(static_cast<unsigned char>(name[k])) != kNames[i][k]) same = false;
    if (same) {
      out = static_cast<PrimitiveMesh>(i);
      return true;
    }
  }
  return false;
}

void Codec<PrimitiveMesh>::Read(PrimitiveMesh& m, const Json& j, LoadContext& ctx) {
  if (!j.is_string() || !FindPrimitive(j.get<std::string>(), m))
    ctx.Error("expected a primitive mesh: box, sphere, capsule, cylinder, cone, plane or quad");
}

const MeshData& MeshOf(PrimitiveMesh mesh) {
  static std::array<MeshData, kPrimitiveMeshCount> meshes;
  static std::once_flag once;
  // Concurrent first callers wait until all the meshes are built. The array is not changed after
  // that, so the returned references stay valid.
  std::call_once(once, [] {
    for (int i = 0; i < kPrimitiveMeshCount; ++i) meshes[static_cast<size_t>(i)] = Make(static_cast<PrimitiveMesh>(i));
  });
  return meshes[static_cast<size_t>(mesh)];
}

}  // namespace platform
