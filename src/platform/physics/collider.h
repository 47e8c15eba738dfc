#pragma once
// Colliders: the shapes of an object for the physics world.
//
// A collider belongs to the nearest Rigidbody on its object or above it; with none, it is static.
// A trigger reports overlaps (OnTriggerEnter/Stay/Exit) instead of pushing. Sizes are in the
// object's local units and follow its scale. Authored fields may be changed at run time through
// the setters, which rebuild the shape; writing a field directly takes effect on Refresh().
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/reflect.h"

class btCollisionShape;
class btTriangleMesh;

namespace platform {

class Rigidbody;
class PhysicsServer;
struct Participant;

class Collider : public Component {
 public:
  // Authored.
  Vec3 center{0, 0, 0};
  bool isTrigger = false;
  float friction = 0.5f;
  float bounciness = 0;

  void SetTrigger(bool trigger);
  // Rebuilds the shape from the authored fields (after writing them directly).
  void Refresh();

  // The body this collider moves with, or none for a static collider.
  Rigidbody* attachedRigidbody() const;
  // Registered with the physics world (enabled on an active object).
  bool inWorld() const { return registered_; }

  // The shape in world space as triangles (navigation geometry); appends to both lists.
  virtual void AppendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const = 0;
  // A new Bullet shape for the given world scale, centred on the collider's centre, owned by the
  // caller; a triangle mesh shape also hands over the triangles it refers to, which must outlive
  // it. None for an empty shape.
  virtual std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale, std::unique_ptr<btTriangleMesh>& meshData) const = 0;
  // Static triangle meshes cannot move with a dynamic body.
  virtual bool staticOnly() const { return false; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  template <class T>
  static void DescribeCommon(TypeBuilder<T>& t) {
    t.Field("center", &T::center);
    t.Field("isTrigger", &T::isTrigger);
    t.Field("friction", &T::friction);
    t.Field("bounciness", &T::bounciness);
  }

 public:
  // World transform of the shape: the object's position and rotation, moved by the scaled centre.
  Mat4 ShapeToWorld() const;

 private:
  friend class PhysicsServer;
  friend struct Participant;
  bool registered_ = false;
  uint32_t pairId_ = 0;              // identity of this registration in contact pairs
  Participant* owner_ = nullptr;     // the world object it is part of, once it has joined
};

class BoxCollider : public Collider {
 public:
  static constexpr const char* kTypeName = "BoxCollider";
  Vec3 size{1, 1, 1};
  static void Describe(TypeBuilder<BoxCollider>& t) {
    DescribeCommon(t);
    t.Field("size", &BoxCollider::size);
  }
  void SetSize(Vec3 s);
  void AppendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
  std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale, std::unique_ptr<btTriangleMesh>& meshData) const override;
};

class SphereCollider : public Collider {
 public:
  static constexpr const char* kTypeName = "SphereCollider";
  float radius = 0.5f;
  static void Describe(TypeBuilder<SphereCollider>& t) {
    DescribeCommon(t);
    t.Field("radius", &SphereCollider::radius);
  }
  void SetRadius(float r);
  void AppendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
  std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale, std::unique_ptr<btTriangleMesh>& meshData) const override;
};

// A local axis, authored as 0 (x), 1 (y) or 2 (z).
enum class Axis { X = 0, Y = 1, Z = 2 };
template <>
struct Codec<Axis> {
  static void Read(Axis& v, const Json& j, LoadContext& ctx);
  static Json Write(const Axis& v) { return Json(static_cast<int>(v)); }
  static void Remap(Axis&, const std::function<Object*(Object*)>&) {}
};

// Triangles as vertex positions and index triples, authored as
// { "vertices": [[x, y, z], ...], "triangles": [0, 1, 2, ...] }; every index must name a vertex.
struct TriangleMesh {
  std::vector<Vec3> vertices;
  std::vector<int> triangles;
};
template <>
struct Codec<TriangleMesh> {
  static void Read(TriangleMesh& v, const Json& j, LoadContext& ctx);
  static Json Write(const TriangleMesh& v);
  static void Remap(TriangleMesh&, const std::function<Object*(Object*)>&) {}
};

// A capsule along one local axis; the height includes both caps.
class CapsuleCollider : public Collider {
 public:
  static constexpr const char* kTypeName = "CapsuleCollider";
  float radius = 0.5f;
  float height = 2;
  Axis direction = Axis::Y;
  static void Describe(TypeBuilder<CapsuleCollider>& t) {
    DescribeCommon(t);
    t.Field("radius", &CapsuleCollider::radius);
    t.Field("height", &CapsuleCollider::height);
    t.Field("direction", &CapsuleCollider::direction);
  }
  void SetRadius(float r);
  void AppendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
  std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale, std::unique_ptr<btTriangleMesh>& meshData) const override;
};

// A static triangle mesh (ground, ramps, walls). It may sit on a kinematic body but not on a
// dynamic one, where it is left out with a log line.
class MeshCollider : public Collider {
 public:
  static constexpr const char* kTypeName = "MeshCollider";
  TriangleMesh mesh;
  static void Describe(TypeBuilder<MeshCollider>& t) {
    DescribeCommon(t);
    t.Field("mesh", &MeshCollider::mesh);
  }
  void SetMesh(TriangleMesh m);
  bool staticOnly() const override { return true; }
  void AppendTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const override;
  std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale, std::unique_ptr<btTriangleMesh>& meshData) const override;
};

}  // namespace platform
