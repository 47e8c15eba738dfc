/*
 * Gives each collider two forms: a Bullet shape for the simulation and world-space triangles for
 * navigation. MakeShape works the scale into the shape's dimensions and leaves position and
 * rotation to ShapeToWorld, while AppendTriangles applies the whole transform itself and offsets
 * its indices by the vertices already in the shared list. Enabling adds the collider to the
 * physics server; the setters store their value and call Refresh, which has a registered collider
 * rebuilt. The codecs check an authored axis or mesh before assigning it.
 */
#include "platform/physics/collider.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/physics/physics_server.h"
#include "platform/physics/rigidbody.h"

namespace platform {

namespace {

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// A low-poly sphere as a latitude-longitude grid: enough for navigation geometry.
void AppendSphere(const Mat4& m, Vec3 centre, float r, float stretch, int axis, std::vector<Vec3>& v,
                  std::vector<int>& idx) {
  // Six bands need seven rows of eight points, 56 vertices in all; the first and last rows gather
  // at the poles, where one triangle of each quad has practically no area.
  constexpr int kRings = 6, kSegments = 8;
  const int base = static_cast<int>(v.size());
  for (int i = 0; i <= kRings; ++i) {
    float phi = glm::pi<float>() * static_cast<float>(i) / kRings;
    // Ring 3 is the equator and takes no shift. With r 0.5 and stretch 0.5, ring 2 lies at y 0.75
    // and ring 0 at y 1, the tip of a capsule of height 2.
    float y = std::cos(phi) * r, rr = std::sin(phi) * r;
    // A capsule is a sphere whose halves are pushed apart along its axis.
    float shift = i < kRings / 2 ? stretch : (i > kRings / 2 ? -stretch : 0);
    for (int j = 0; j < kSegments; ++j) {
      float th = 2 * glm::pi<float>() * static_cast<float>(j) / kSegments;
      Vec3 p{std::cos(th) * rr, y + shift, std::sin(th) * rr};
      if (axis == 0) p = {p.y, p.x, p.z};
      if (axis == 2) p = {p.x, p.z, p.y};
      v.push_back(Vec3(m * Vec4(centre + p, 1)));
    }
  }
  for (int i = 0; i < kRings; ++i)
    for (int j = 0; j < kSegments; ++j) {
      // The remainder joins the last segment to the first, so the seam needs no second column of
      // vertices.
      int a = base + i * kSegments + j, b = base + i * kSegments + (j + 1) % kSegments;
      int c = a + kSegments, d = b + kSegments;
      idx.insert(idx.end(), {a, b, c, b, d, c});
    }
}

// Callers check for null, so a collider can be disabled or destroyed when the engine has no
// physics server.
PhysicsServer* ServerIfAny(const Component& c) { return c.engine().server<PhysicsServer>(); }

}  // namespace

// ---- Codecs ----

void Codec<Axis>::Read(Axis& v, const Json& j, LoadContext& ctx) {
  // The integer test must come first, so that the conversions after it run on nothing else.
  if (!j.is_number_integer() || j.get<int>() < 0 || j.get<int>() > 2)
    return ctx.Error("expected an axis: 0 (x), 1 (y) or 2 (z)");
  v = static_cast<Axis>(j.get<int>());
}

void Codec<TriangleMesh>::Read(TriangleMesh& v, const Json& j, LoadContext& ctx) {
  if (!j.is_object()) return ctx.Error("expected an object with \"vertices\" and \"triangles\"");
  // Filled apart from v, so a bad index count or index leaves the old mesh in place.
  TriangleMesh m;
  for (auto& [k, val] : j.items()) {
    ScopedWhere w(ctx, k);
    if (k == "vertices") Codec<std::vector<Vec3>>::Read(m.vertices, val, ctx);
    else if (k == "triangles") Codec<std::vector<int>>::Read(m.triangles, val, ctx);
    else ctx.Error("unknown key \"" + k + "\"");
  }
  // Checked after the loop because "triangles" may be read before "vertices". With 4 vertices,
  // index 3 passes and 4 is an error.
  if (m.triangles.size() % 3 != 0)
    return ctx.Error("\"triangles\" holds " + std::to_string(m.triangles.size()) + " indices, not a multiple of 3");
  for (size_t i = 0; i < m.triangles.size(); ++i)
    if (m.triangles[i] < 0 || m.triangles[i] >= static_cast<int>(m.vertices.size()))
      return ctx.Error("triangle index " + std::to_string(m.triangles[i]) + " at [" + std::to_string(i) +
                       "] names no vertex (there are " + std::to_string(m.vertices.size()) + ")");
  v = std::move(m);
}

Json Codec<TriangleMesh>::Write(const TriangleMesh& v) {
  return Json{{"vertices", Codec<std::vector<Vec3>>::Write(v.vertices)},
              {"triangles", Codec<std::vector<int>>::Write(v.triangles)}};
}

// ---- Collider ----

void Collider::OnEnable() { engine().ServerOf<PhysicsServer>().Add(*this); }
void Collider::OnDisable() {
  if (auto* s = ServerIfAny(*this)) s->Remove(*this);
}
// Repeats the removal done on disabling, so Remove must accept a collider it has already taken out
// if both run.
void Collider::OnDestroy() {
  if (auto* s = ServerIfAny(*this)) s->Remove(*this);
}

void Collider::Refresh() {
  if (registered_)
    if (auto* s = ServerIfAny(*this)) s->Rebuild(*this);
}
// An unchanged value returns early and spares the rebuild.
void Collider::SetTrigger(bool trigger) {
  if (trigger == isTrigger) return;
  isTrigger = trigger;
  Refresh();
}

// Starts at the collider's own object. A body that is not in the world is passed over and the
// search goes on above it.
Rigidbody* Collider::attachedRigidbody() const {
  for (const Object* o = &object(); o; o = o->parent())
    if (auto* rb = o->GetComponent<Rigidbody>(); rb && rb->inWorld()) return rb;
  return nullptr;
}

// The scale moves the centre but stays out of the matrix, because MakeShape has already applied it
// to the dimensions. A centre of (0, 1, 0) under scale (2, 3, 2) lies 3 units along the object's
// own y axis.
Mat4 Collider::ShapeToWorld() const {
  const Object& o = object();
  Mat4 m = glm::translate(Mat4(1), o.position()) * glm::mat4_cast(o.rotation());
  return glm::translate(m, center * o.lossyScale());
}

// ---- Box ----

void BoxCollider::SetSize(Vec3 s) {
  size = s;
  Refresh();
}

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(Vec3 scale, std::unique_ptr<btTriangleMesh>&) const {
  // The absolute value keeps the extents positive under a mirroring scale: size (1, 2, 1) with
  // scale (-2, 1, 1) gives (1, 1, 0.5).
  Vec3 half = glm::abs(size * scale) * 0.5f;
  return std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
}

void BoxCollider::AppendTriangles(std::vector<Vec3>& v, std::vector<int>& idx) const {
  const Object& o = object();
  // Here the matrix does carry the scale, so size and centre go in unscaled.
  Mat4 m = glm::translate(Mat4(1), o.position()) * glm::mat4_cast(o.rotation()) * glm::scale(Mat4(1), o.lossyScale());
  Vec3 h = size * 0.5f;
  const int base = static_cast<int>(v.size());
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i choose the x, y and z sides, so corner 6 is (-x, +y, +z). The face
    // table relies on this numbering.
    Vec3 c{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
    v.push_back(Vec3(m * Vec4(center + c, 1)));
  }
  // Counter-clockwise seen from outside, so the top faces up for the walkable test.
  static const int kFaces[12][3] = {{2, 6, 7}, {2, 7, 3}, {0, 1, 5}, {0, 5, 4}, {0, 2, 3}, {0, 3, 1},
                                    {4, 5, 7}, {4, 7, 6}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
  for (auto& f : kFaces) idx.insert(idx.end(), {base + f[0], base + f[1], base + f[2]});
}

// ---- Sphere ----

void SphereCollider::SetRadius(float r) {
  radius = r;
  Refresh();
}

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(Vec3 scale, std::unique_ptr<btTriangleMesh>&) const {
  // The largest axis scale wins, so the shape stays a sphere: radius 0.5 under (1, 3, 2) becomes
  // 1.5.
  float s = std::max(MaxAbs(scale.x, scale.y), std::fabs(scale.z));
  return std::make_unique<btSphereShape>(std::fabs(radius) * s);
}

void SphereCollider::AppendTriangles(std::vector<Vec3>& v, std::vector<int>& idx) const {
  const Object& o = object();
  Vec3 sc = o.lossyScale();
  float s = std::max(MaxAbs(sc.x, sc.y), std::fabs(sc.z));
  // No scale in the matrix: the radius and centre passed on are already scaled, and it would count
  // twice.
  Mat4 m = glm::translate(Mat4(1), o.position()) * glm::mat4_cast(o.rotation());
  AppendSphere(m, center * sc, std::fabs(radius) * s, 0, 1, v, idx);
}

// ---- Capsule ----

void CapsuleCollider::SetRadius(float r) {
  radius = r;
  Refresh();
}

namespace {
// The capsule's radius and cylinder half length under a scale.
std::pair<float, float> CapsuleSize(const CapsuleCollider& c, Vec3 scale) {
  int a = static_cast<int>(c.direction);
  float along = std::fabs(scale[a]);
  float across = a == 0 ? MaxAbs(scale.y, scale.z) : a == 1 ? MaxAbs(scale.x, scale.z) : MaxAbs(scale.x, scale.y);
  float r = std::fabs(c.radius) * across;
  // Radius 0.5 and height 2 along y under scale (1, 2, 3) give r 1.5 and half 2 - 1.5 = 0.5. When
  // the caps alone exceed the height, half stops at 0 and a sphere remains.
  float half = std::max(0.0f, std::fabs(c.height) * along * 0.5f - r);
  return {r, half};
}
}  // namespace

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(Vec3 scale, std::unique_ptr<btTriangleMesh>&) const {
  auto [r, half] = CapsuleSize(*this, scale);
  switch (direction) {
    case Axis::X: return std::make_unique<btCapsuleShapeX>(r, 2 * half);
    case Axis::Z: return std::make_unique<btCapsuleShapeZ>(r, 2 * half);
    case Axis::Y: break;
  }
  // Bullet takes the full distance between the cap centres, hence twice the half length.
  return std::make_unique<btCapsuleShape>(r, 2 * half);
}

void CapsuleCollider::AppendTriangles(std::vector<Vec3>& v, std::vector<int>& idx) const {
  const Object& o = object();
  Vec3 sc = o.lossyScale();
  auto [r, half] = CapsuleSize(*this, sc);
  Mat4 m = glm::translate(Mat4(1), o.position()) * glm::mat4_cast(o.rotation());
  // Takes half undoubled, since AppendSphere shifts each hemisphere by it.
  AppendSphere(m, center * sc, r, half, static_cast<int>(direction), v, idx);
}

// ---- Mesh ----

void MeshCollider::SetMesh(TriangleMesh m) {
  // Stores the mesh without the codec's index checks; MakeShape and AppendTriangles skip triples
  // that name no vertex.
  mesh = std::move(m);
  Refresh();
}

std::unique_ptr<btCollisionShape> MeshCollider::MakeShape(Vec3 scale, std::unique_ptr<btTriangleMesh>& meshData) const {
  const int n = static_cast<int>(mesh.vertices.size());
  auto data = std::make_unique<btTriangleMesh>();
  // The bound drops an incomplete last triple: 7 indices give two triangles.
  for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
    int a = mesh.triangles[i], b = mesh.triangles[i + 1], c = mesh.triangles[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
    auto at = [&](int k) {
      Vec3 p = mesh.vertices[static_cast<size_t>(k)] * scale;
      return btVector3(p.x, p.y, p.z);
    };
    data->addTriangle(at(a), at(b), at(c));
  }
  if (data->getNumTriangles() == 0) return nullptr;
  // The shape keeps a pointer to the triangle data. Moving the unique_ptr afterwards changes the
  // owner but not the address, so that pointer stays valid.
  auto shape = std::make_unique<btBvhTriangleMeshShape>(data.get(), true);
  meshData = std::move(data);
  return shape;
}

void MeshCollider::AppendTriangles(std::vector<Vec3>& v, std::vector<int>& idx) const {
  const Object& o = object();
  Mat4 m = o.localToWorld();
  const int base = static_cast<int>(v.size());
  // The centre is added in local units, before the matrix. Unused vertices are appended too, so
  // base plus a mesh index stays correct when triangles are skipped.
  for (Vec3 p : mesh.vertices) v.push_back(Vec3(m * Vec4(p + center, 1)));
  const int n = static_cast<int>(mesh.vertices.size());
  for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
    int a = mesh.triangles[i], b = mesh.triangles[i + 1], c = mesh.triangles[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
    idx.insert(idx.end(), {base + a, base + b, base + c});
  }
}

}  // namespace platform
