// The effects as triangles, headless: billboards face the camera, ribbons follow their points,
// bars fill, texts stand where their objects are, outlines find their primitives.
#include "fixture.h"

using namespace platform;
using rendertest::RenderTest;

namespace {

// Builds the triangles of particles, lines, trails, health bars and world texts, and measures them
// in pixels or world units. Tests place objects before a fixed camera; Build runs one frame and
// refills the single shared mesh, and Screen and ScreenBounds project its vertices to where a
// viewer would see them. Since Build returns that same mesh, measurements must be taken before the
// next call replaces them. The counts rest on quads of four vertices and two triangles. The
// outline test needs no mesh and inspects draw batches instead.
class EffectsMeshTest : public RenderTest {
 protected:
  void SetUp() override {
    CameraAt({0, 10, -10}, {0, 0, 0});  // the isometric game view, looking down at 45 degrees
  }
  // Dereferences the result unchecked, so a camera must exist; SetUp provides it.
  View TheView() { return *FindView(*engine, engine->screenSize()); }
  const ColorMesh& Build() {
    // The frame comes first so that components take in the latest changes, such as a trail
    // recording its object's new position, before the triangles are built.
    engine->Frame(rendertest::kDt);
    BuildEffectsMesh(*engine, TheView(), engine->screenSize(), mesh);
    return mesh;
  }
  // Dividing by w gives -1 to 1 across the view, which is then mapped to pixels: the middle, (0,
  // 0), lands on (160, 90) of the 320x180 screen. Y grows upwards here. The point must not lie in
  // the camera's own plane, where w is zero.
  Vec2 Screen(Vec3 p) {
    Vec4 c = TheView().viewProjection * Vec4(p, 1);
    return (Vec2(c) / c.w * 0.5f + 0.5f) * engine->screenSize();
  }
  Rect ScreenBounds(size_t first, size_t count) {
    // Starts inside out so that the first vertex sets both corners; a count of zero would return
    // this inverted box.
    Rect r{Vec2(1e9f), Vec2(-1e9f)};
    for (size_t i = first; i < first + count; ++i) {
      Vec2 s = Screen(mesh.vertices[i].position);
      r.min = glm::min(r.min, s), r.max = glm::max(r.max, s);
    }
    return r;
  }
  ColorMesh mesh;
};

TEST_F(EffectsMeshTest, TheViewAxesAreTheScreensRightAndUp) {
  Vec3 right, up;
  ViewAxes(TheView(), right, up);
  // Measured at the point the camera looks at, where a step along one axis must not shift the
  // other screen coordinate.
  Vec2 o = Screen({0, 0, 0}), r = Screen(right), u = Screen(up);
  EXPECT_GT(r.x - o.x, 10);
  EXPECT_NEAR(r.y, o.y, 1e-2f);
  EXPECT_GT(u.y - o.y, 10);
  EXPECT_NEAR(u.x, o.x, 1e-2f);
}

TEST_F(EffectsMeshTest, ParticlesAreSquaresFacingTheCameraBehindTheWorld) {
  auto* ps = Make("Sparks", {1, 1, 0})->AddComponent<ParticleSystem>();
  // With no emission of its own and no speed, the system holds just the five particles emitted
  // below, all at the object's position. Equal start and end colours take their age out of the
  // colour check.
  ps->emissionRate = 0;
  ps->speed = {0, 0};
  ps->size = {0.5f, 0.5f};
  ps->startColor = ps->endColor = {1, 0.5f, 0, 1};
  ps->Emit(5);
  Build();
  ASSERT_EQ(mesh.ranges.size(), 1u);
  EXPECT_TRUE(mesh.ranges[0].depthTest);
  EXPECT_EQ(mesh.ranges[0].texture.kind, MeshTexture::Kind::Dot);
  // Five particles of four vertices each make 20.
  ASSERT_EQ(mesh.vertices.size(), 5u * 4);
  for (size_t p = 0; p < 5; ++p) {
    Rect r = ScreenBounds(p * 4, 4);
    EXPECT_NEAR(r.size().x, r.size().y, 0.01f * r.size().x) << "square on the screen";
    EXPECT_NEAR(glm::distance(r.center(), Screen({1, 1, 0})), 0, 0.5f);
    EXPECT_EQ(mesh.vertices[p * 4].color, Vec4(1, 0.5f, 0, 1));
  }
  ps->Clear();
  EXPECT_EQ(Build().vertices.size(), 0u);
}

TEST_F(EffectsMeshTest, LinesAreRibbonsAndARingCloses) {
  auto* ring = Make("Range")->AddComponent<LineRenderer>();
  ring->width = 0.2f;
  ring->color = {1, 1, 0, 0.6f};
  for (int i = 0; i < 16; ++i) {
    float a = static_cast<float>(i) / 16 * 6.2831853f;
    ring->points.push_back({3 * std::cos(a), 0.05f, 3 * std::sin(a)});
  }
  ring->loop = true;
  // Sixteen points joined in a circle have 16 segments, the last one running back to the first
  // point, which is not repeated in the list. Open, the same points have 15 segments and so 30
  // triangles.
  EXPECT_EQ(Build().triangleCount(), 16u * 2);
  ring->loop = false;
  EXPECT_EQ(Build().triangleCount(), 15u * 2);
  // Each quad is `width` across at its points.
  for (size_t q = 0; q < 15; ++q)
    EXPECT_NEAR(glm::distance(mesh.vertices[q * 4].position, mesh.vertices[q * 4 + 1].position), 0.2f, 1e-4f);
  EXPECT_TRUE(mesh.ranges[0].depthTest);
  EXPECT_EQ(mesh.vertices[0].color, Vec4(1, 1, 0, 0.6f));
}

TEST_F(EffectsMeshTest, TrailsThinAndFadeTowardsTheirTail) {
  Object* runner = Make("Runner");
  auto* trail = runner->AddComponent<TrailRenderer>();
  trail->time = 1;
  trail->width = 0.4f;
  trail->startColor = {1, 1, 1, 1};
  trail->endColor = {1, 1, 1, 0};
  // Twenty frames last a third of a second, less than the trail's one-second life, so no point has
  // expired and the tail is only partly faded. That is why the tail is compared with the head and
  // not with zero.
  for (int i = 0; i < 20; ++i) {
    runner->SetPosition({static_cast<float>(i) * 0.2f, 0.5f, 0});
    Build();
  }
  ASSERT_GE(mesh.vertices.size(), 8u);
  // Oldest first: the tail is narrow and faint, the head at full width and colour.
  const auto& v = mesh.vertices;
  // The first two vertices lie across the ribbon at its oldest point and the last two across its
  // newest.
  float tail = glm::distance(v[0].position, v[1].position), head = glm::distance(v[v.size() - 2].position, v[v.size() - 1].position);
  EXPECT_LT(tail, head);
  EXPECT_NEAR(head, 0.4f, 0.02f);
  EXPECT_LT(v[0].color.a, v[v.size() - 2].color.a);
  // The last loop step puts the runner at 19 * 0.2 = 3.8.
  EXPECT_NEAR(v[v.size() - 2].position.x, 3.8f, 1e-4f) << "the head is where the runner is";
}

TEST_F(EffectsMeshTest, HealthBarsFillFromTheLeftAndTextsStandAtTheirObject) {
  Object* zombie = Make("Zombie", {-2, 0, 0});
  auto* bar = zombie->AddComponent<HealthBar>();
  bar->Show(25, 100);
  Build();
  ASSERT_EQ(mesh.vertices.size(), 8u) << "the back and the fill";
  EXPECT_FALSE(mesh.ranges.back().depthTest) << "bars stay readable over the world";
  Rect back = ScreenBounds(0, 4), fill = ScreenBounds(4, 4);
  EXPECT_NEAR(back.center().x, Screen({-2, 2, 0}).x, 0.5f);
  // The fill is inset by the same margin on both sides, so the space it can cover is the back's
  // width less two margins. With a back 42 pixels wide and a margin of 1, that leaves 40, and a
  // quarter of health fills 10.
  float inner = back.size().x - 2 * (fill.min.x - back.min.x);
  EXPECT_NEAR(fill.size().x, 0.25f * inner, 0.5f);
  bar->SetValue(0);
  // At zero the fill quad is left out entirely and only the back remains.
  EXPECT_EQ(Build().vertices.size(), 4u);
  bar->hideWhenFull = true;
  bar->SetValue(100);
  EXPECT_EQ(Build().vertices.size(), 0u);

  // The bar checks come first so that they still run on a machine without the font.
  if (!Font::Default(32)) GTEST_SKIP() << "the DejaVu Sans font is not installed";
  auto* label = Make("Damage", {2, 1, 0})->AddComponent<Text3D>();
  label->text = "54";
  label->size = 1;
  label->color = {1, 0.2f, 0.2f, 1};
  Build();
  // The bar is still hidden at full health, so these eight vertices are the two digits alone.
  ASSERT_EQ(mesh.vertices.size(), 8u);
  EXPECT_EQ(mesh.ranges.back().texture.kind, MeshTexture::Kind::Font);
  Rect text = ScreenBounds(0, 8);
  EXPECT_NEAR(text.center().x, Screen({2, 1, 0}).x, 2);
  EXPECT_NEAR(text.center().y, Screen({2, 1, 0}).y, 4);
  // A text shrunk away (a pooled floating number's end) is hidden, not drawn at full size.
  label->object().SetLocalScale(Vec3(1.4e-45f));
  // The scale just set is the smallest positive float, not zero, so comparing the scale with zero
  // would not be enough to hide the text.
  EXPECT_EQ(Build().vertices.size(), 0u);
  Vec3 right, up;
  ViewAxes(TheView(), right, up);
  // One world unit along the screen's up axis is one line of this size 1 text, measured in pixels.
  // The text's own bounds were taken before it was shrunk.
  float line = glm::distance(Screen(Vec3{2, 1, 0} + up), Screen({2, 1, 0}));
  EXPECT_NEAR(text.size().y, 0.72f * line, 0.2f * line) << "digits are about three quarters of a line";
}

TEST_F(EffectsMeshTest, OutlinesGoAroundEveryActivePrimitiveOfTheirObject) {
  Object* chest = Make("Chest", {1, 0, 1});
  chest->AddComponent<MeshRenderer>()->mesh = PrimitiveMesh::Box;
  auto model = std::make_shared<Model>();
  model->parts.resize(2);
  model->parts[0].mesh = PrimitiveMesh::Sphere;
  model->parts[1].mesh = PrimitiveMesh::Box;
  model->parts[1].position = {0, 1, 0};
  Object* lid = Make("Lid");
  lid->SetParent(chest, false);
  lid->AddComponent<ModelRenderer>()->model = model;
  Object* hidden = Make("Hidden");
  hidden->SetParent(chest, false);
  hidden->AddComponent<MeshRenderer>()->mesh = PrimitiveMesh::Box;
  // Switched off, this third box must be missing from the counts, which would otherwise give three
  // boxes.
  hidden->SetActive(false);
  auto* outline = chest->AddComponent<Outline>();
  std::vector<DrawBatch> batches;
  OutlineBatches(*outline, batches);
  size_t boxes = 0, spheres = 0;
  // Primitives of the same kind may share a batch, so instances are added up, not batches.
  for (auto& b : batches) (b.mesh == PrimitiveMesh::Box ? boxes : spheres) += b.instances.size();
  EXPECT_EQ(boxes, 2u);
  EXPECT_EQ(spheres, 1u);
  // Column 3 of the matrix holds the translation, here the chest's position.
  EXPECT_EQ(Vec3(batches[0].instances[0].model[3]), Vec3(1, 0, 1));
}

}  // namespace
