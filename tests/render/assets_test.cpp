// Primitive meshes, textures, materials and models: their geometry, their content form and the
// errors bad content gets.
#include <cmath>

#include "fixture.h"
#include "platform/core/content_error.h"

using namespace platform;
using rendertest::RenderTest;

namespace {

struct MeshCase {
  PrimitiveMesh mesh;
  const char* name;
  // Expected corners of the bounding box in the mesh's own space, compared to within 1e-4.
  Vec3 min, max;
  bool closed;  // a solid whose every face points away from its centre
};

// Empty, because the whole input is the MeshCase parameter. TEST_P needs a fixture type derived
// from TestWithParam.
class PrimitiveMeshTest : public ::testing::TestWithParam<MeshCase> {};

TEST_P(PrimitiveMeshTest, HasItsSizeAndOutwardCounterClockwiseTriangles) {
  const MeshCase& c = GetParam();
  const MeshData& m = MeshOf(c.mesh);
  ASSERT_FALSE(m.indices.empty());
  ASSERT_EQ(m.indices.size() % 3, 0u);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(m.boundsMin[axis], c.min[axis], 1e-4f) << c.name << " axis " << axis;
    EXPECT_NEAR(m.boundsMax[axis], c.max[axis], 1e-4f) << c.name << " axis " << axis;
  }
  for (auto& v : m.vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f) << c.name;
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    ASSERT_LT(m.indices[i + 2], m.vertices.size());
    const Vertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]], &d = m.vertices[m.indices[i + 2]];
    // The cross product points to the side from which a, b, d run counter-clockwise. Its length is
    // twice the triangle's area, so the next check rejects triangles collapsed to a line or a
    // point.
    Vec3 face = glm::cross(b.position - a.position, d.position - a.position);
    ASSERT_GT(glm::length(face), 1e-7f) << c.name << ": degenerate triangle " << i / 3;
    Vec3 centroid = (a.position + b.position + d.position) / 3.0f;
    // Winding agrees with the vertex normals, and on solids points away from the middle.
    EXPECT_GT(glm::dot(face, a.normal + b.normal + d.normal), 0) << c.name << " triangle " << i / 3;
    // The solids are convex and centred on the origin, so an outward face has a positive dot
    // product with its centroid. The plane and quad pass through the origin: their product is 0
    // and would fail, which is why they are marked as not closed.
    if (c.closed) {
      EXPECT_GT(glm::dot(face, centroid), 0) << c.name << " triangle " << i / 3;
    }
  }
  PrimitiveMesh found;
  // The name must lead to the mesh and the mesh back to the same name, so the two lookups cannot
  // drift apart.
  ASSERT_TRUE(FindPrimitive(c.name, found));
  EXPECT_EQ(found, c.mesh);
  EXPECT_EQ(PrimitiveName(c.mesh), c.name);
}

// One row for each primitive under test; a new one needs its bounds here. The plane is flat in y
// and the quad in z, so their boxes have no thickness there. The lambda puts the mesh name into
// the test's name, so a failure shows which shape broke.
INSTANTIATE_TEST_SUITE_P(
    All, PrimitiveMeshTest,
    ::testing::Values(MeshCase{PrimitiveMesh::Box, "box", Vec3(-0.5f), Vec3(0.5f), true},
                      MeshCase{PrimitiveMesh::Sphere, "sphere", Vec3(-0.5f), Vec3(0.5f), true},
                      MeshCase{PrimitiveMesh::Capsule, "capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
                      MeshCase{PrimitiveMesh::Cylinder, "cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
                      MeshCase{PrimitiveMesh::Cone, "cone", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
                      MeshCase{PrimitiveMesh::Plane, "plane", {-5, 0, -5}, {5, 0, 5}, false},
                      MeshCase{PrimitiveMesh::Quad, "quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// googletest lists the parameterised tests under "All/PrimitiveMeshTest", so these plain checks
// form a separate suite despite the shared name. The address comparison shows that MeshOf hands
// out one stored mesh and does not build a new one per call.
TEST(PrimitiveMeshTest, FacingOfThePlaneAndQuadAndSharedGeometry) {
  EXPECT_EQ(MeshOf(PrimitiveMesh::Plane).vertices[0].normal, Vec3(0, 1, 0));
  EXPECT_EQ(MeshOf(PrimitiveMesh::Quad).vertices[0].normal, Vec3(0, 0, -1));
  EXPECT_EQ(&MeshOf(PrimitiveMesh::Sphere), &MeshOf(PrimitiveMesh::Sphere));
  PrimitiveMesh m;
  // PrimitiveName gives "capsule" in lower case, so finding "Capsule" shows that the lookup
  // ignores case.
  EXPECT_TRUE(FindPrimitive("Capsule", m));
  EXPECT_FALSE(FindPrimitive("teapot", m));
}

// Row 0 is the top of the image. With 4 pixels and 2 cells each cell is 2 pixels wide, so (0, 3)
// and (3, 0) lie in diagonal cells and share a colour, while (3, 3) has the other.
TEST(TextureTest, PatternsPaintTheirColours) {
  Texture t;
  t.size = {4, 4};
  t.cells = 2;
  t.color = {1, 0, 0, 1};
  t.color2 = {0, 0, 1, 1};
  t.pattern = TexturePattern::Checker;
  t.Generate();
  EXPECT_EQ(t.PixelAt(0, 3), (Color{1, 0, 0, 1}));  // bottom-left cell
  EXPECT_EQ(t.PixelAt(3, 3), (Color{0, 0, 1, 1}));
  EXPECT_EQ(t.PixelAt(3, 0), (Color{1, 0, 0, 1}));
  t.pattern = TexturePattern::Gradient;
  t.size = {1, 8};
  t.Generate();
  // The end rows need not be the pure colour. One of eight rows is a step of 0.125, so a row
  // within one step of the end still has at least 0.875.
  EXPECT_GT(t.PixelAt(0, 7).r, 0.85f);  // color at the bottom
  EXPECT_GT(t.PixelAt(0, 0).b, 0.85f);  // color2 at the top
  uint64_t before = t.version();
  // A 2x2 image needs 2 x 2 x 4 = 16 bytes, so 3 are refused and the version stays as it was. The
  // version changes when pixels are accepted, which lets a holder of an older copy notice.
  EXPECT_FALSE(t.SetPixels(2, 2, std::vector<uint8_t>(3)));
  EXPECT_EQ(t.version(), before);
  EXPECT_TRUE(t.SetPixels(1, 1, {0, 255, 0, 255}));
  EXPECT_NE(t.version(), before);
  EXPECT_EQ(t.PixelAt(0, 0), (Color{0, 1, 0, 1}));
}

TEST_F(RenderTest, MaterialLoadsWithItsTextureAndNamedColours) {
  auto m = engine->assets().Load<Material>("Materials/Zombie");
  ASSERT_TRUE(m);
  ASSERT_TRUE(m->mainTexture);
  EXPECT_EQ(m->mainTexture->width(), 4);
  // Compares pointers: the material's texture and a direct load of the same path must be one
  // shared object.
  EXPECT_EQ(m->mainTexture, engine->assets().Load<Texture>("Textures/Checker"));
  EXPECT_EQ(m->tiling, Vec2(2, 2));
  EXPECT_EQ(m->GetColor("_RimColor"), (Color{1, 0, 0, 1}));
  EXPECT_EQ(m->GetColor("_Color"), m->color);
  // Some names reach ordinary fields, as "_Color" does color and "_EmissionColor" does emission. A
  // name without a field, such as "_Glow", is absent until it is set and is then stored under that
  // name.
  m->SetColor("_EmissionColor", {0.5f, 0.5f, 0, 1});
  EXPECT_EQ(m->emission, (Color{0.5f, 0.5f, 0, 1}));
  EXPECT_FALSE(m->HasColor("_Glow"));
  m->SetColor("_Glow", {0, 1, 0, 1});
  EXPECT_EQ(m->GetColor("_Glow"), (Color{0, 1, 0, 1}));
}

// Both renderers start from one shared material. Calling material() gives a renderer its own copy,
// drawMaterial() then uses that copy, and SetMaterial drops it. A change made through material()
// must not reach the shared object or the other renderer.
TEST_F(RenderTest, ARenderersOwnMaterialLeavesTheSharedOneAlone) {
  auto shared = engine->assets().Load<Material>("Materials/Zombie");
  MeshRenderer* a = Box("A", {0, 0, 0}, {});
  MeshRenderer* b = Box("B", {1, 0, 0}, {});
  a->sharedMaterial = shared;
  b->sharedMaterial = shared;
  Color original = shared->color;
  a->material()->SetColor("_Color", {100, 100, 100, 100});  // the wind-up flash
  EXPECT_EQ(shared->color, original);
  EXPECT_EQ(b->drawMaterial().color, original);
  EXPECT_EQ(a->drawMaterial().color, (Color{100, 100, 100, 100}));
  EXPECT_EQ(a->drawMaterial().mainTexture, shared->mainTexture);
  EXPECT_EQ(a->material(), a->material());  // one copy, kept
  // A renderer with no material gets its own copy of plain white, not the default itself.
  MeshRenderer* c = Box("C", {2, 0, 0}, {});
  c->material()->color = {0, 0, 0, 1};
  EXPECT_EQ(DefaultMaterial()->color, (Color{}));
  a->SetMaterial(shared);
  EXPECT_FALSE(a->hasOwnMaterial());
  EXPECT_EQ(a->drawMaterial().color, original);
}

TEST_F(RenderTest, ModelLoadsPartsAndBounds) {
  auto m = engine->assets().Load<Model>("Models/Chest");
  ASSERT_TRUE(m);
  ASSERT_EQ(m->parts.size(), 3u);
  const ModelPart* lid = m->FindPart("lid");
  ASSERT_NE(lid, nullptr);
  EXPECT_EQ(lid->mesh, PrimitiveMesh::Cylinder);
  EXPECT_FALSE(m->FindPart("lock")->castShadows);
  EXPECT_TRUE(m->FindPart("base")->castShadows);
  // The lid is a cylinder lying on its side: 2 x 0.5 = 1 unit wide, sitting 0.5 up.
  EXPECT_NEAR(m->boundsMin().y, 0, 1e-4f);
  // This height depends on the part's rotation. Left upright, the lid would reach half its 1 unit
  // length above its centre, to 0.5 + 0.5 = 1.0, so 0.8 shows that the bounds are taken after
  // turning it.
  EXPECT_NEAR(m->boundsMax().y, 0.8f, 1e-4f);
  EXPECT_NEAR(m->boundsMax().x, 0.5f, 1e-4f);
}

// A content error must let an author find the mistake from the message alone, so each case lists
// the file, the field and the accepted values or range that the text has to contain.
TEST_F(RenderTest, BadTextureAndModelContentNameTheFileAndField) {
  struct Case {
    const char* path;
    std::vector<std::string> mentions;
  };
  for (const Case& c : {Case{"Bad/Texture", {"Bad/Texture.json", "pattern", "checker"}},
                        Case{"Bad/TextureSize", {"Bad/TextureSize.json", "size", "1 to 2048"}},
                        Case{"Bad/Model", {"Bad/Model", "parts[0]", "mesh", "box, sphere"}}}) {
    try {
      engine->assets().Load(c.path);
      // Reached when the load did not throw; without this line, bad content that was accepted
      // would pass the test unnoticed.
      ADD_FAILURE() << c.path << " loaded";
    } catch (const ContentError& e) {
      std::string what = e.what();
      for (auto& m : c.mentions) EXPECT_NE(what.find(m), std::string::npos) << c.path << ": " << what << " lacks " << m;
    }
  }
}

}  // namespace
