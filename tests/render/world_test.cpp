// The render world, headless: what a frame would draw, in which batches, with which colours and
// lights, from which view.
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "fixture.h"

#if __has_include("platform/camera/camera.h")
#include "platform/camera/camera.h"
#define HAS_CAMERA_MODULE 1
#endif

using namespace platform;
using rendertest::RenderTest;

namespace {

Vec3 Position(const Instance& i) { return Vec3(i.model[3]); }

TEST_F(RenderTest, HundredsOfPrimitivesShareAFewBatches) {
  CameraAt({0, 30, -30}, {0, 0, 0});
  for (int i = 0; i < 500; ++i)
    Box("B", {static_cast<float>(i % 25) - 12, 0, static_cast<float>(i / 25) - 10}, {1, 0, 0, 1},
        i % 2 ? PrimitiveMesh::Box : PrimitiveMesh::Sphere);
  FrameData f = Collect();
  EXPECT_EQ(f.instances, 500u);
  ASSERT_EQ(f.batches.size(), 2u);
  EXPECT_EQ(f.batches[0].instances.size() + f.batches[1].instances.size(), 500u);
  // A second frame reuses the batches and gives the same result.
  FrameData again = f;
  world().Collect(f.view, again);
  EXPECT_EQ(again.batches.size(), 2u);
  EXPECT_EQ(again.instances, 500u);
}

TEST_F(RenderTest, OnlyActiveEnabledRenderersInViewAreDrawn) {
  CameraAt({0, 0, -10}, {0, 0, 0});
  MeshRenderer* shown = Box("Shown", {0, 0, 0}, {});
  MeshRenderer* disabled = Box("Disabled", {1, 0, 0}, {});
  MeshRenderer* hidden = Box("Hidden", {-1, 0, 0}, {});
  MeshRenderer* behind = Box("Behind", {0, 0, -20}, {});
  MeshRenderer* destroyed = Box("Destroyed", {0, 1, 0}, {});
  MeshRenderer* flat = Box("Flat", {0, -1, 0}, {});
  disabled->SetEnabled(false);
  hidden->object().SetActive(false);
  flat->object().SetLocalScale({1, 0, 1});
  engine->Destroy(&destroyed->object());
  engine->Frame(rendertest::kDt);
  FrameData f = Collect();
  ASSERT_EQ(f.instances, 1u);
  EXPECT_EQ(Position(f.batches[0].instances[0]), shown->object().position());
  EXPECT_GE(f.culled, 1u);  // the one behind the camera
  disabled->SetEnabled(true);
  EXPECT_EQ(Collect().instances, 2u);
  (void)behind;
}

// A shrink-out ends on the smallest positive scale (1.4e-45 per axis), not zero: below a millionth
// on any axis an object draws nothing, on the world pass and, for texts, on the effects pass.
TEST_F(RenderTest, AScaleBelowAMillionthIsHidden) {
  CameraAt({0, 0, -10}, {0, 0, 0});
  struct Case {
    Vec3 scale;
    unsigned drawn;
  };
  for (Case c : {Case{Vec3(1), 1}, Case{{2e-6f, 1, 1}, 1}, Case{Vec3(1.4e-45f), 0}, Case{{5e-7f, 1, 1}, 0},
                 Case{{1, 1, 9e-7f}, 0}}) {
    MeshRenderer* box = Box("Shrunk", {0, 0, 0}, {});
    box->object().SetLocalScale(c.scale);
    engine->Frame(rendertest::kDt);
    EXPECT_EQ(Collect().instances, c.drawn) << c.scale.x << " " << c.scale.z;
    engine->Destroy(&box->object());
    engine->Frame(rendertest::kDt);
  }
}

TEST_F(RenderTest, ColoursMultiplyAndOverBrightFlashIsKept) {
  CameraAt({0, 0, -10}, {0, 0, 0});
  MeshRenderer* r = Box("Zombie", {0, 0, 0}, {0.5f, 1, 1, 1});
  r->sharedMaterial = engine->assets().Load<Material>("Materials/Zombie");
  FrameData f = Collect();
  ASSERT_EQ(f.batches.size(), 1u);
  Material& m = *r->sharedMaterial;
  EXPECT_NEAR(f.batches[0].instances[0].color.r, m.color.r * 0.5f, 1e-5f);
  EXPECT_EQ(f.batches[0].texture, m.mainTexture);
  EXPECT_EQ(f.batches[0].instances[0].uv, Vec4(2, 2, 0, 0));
  r->material()->SetColor("_Color", {100, 100, 100, 100});
  f = Collect();
  EXPECT_FLOAT_EQ(f.batches[0].instances[0].color.g, 100);
  EXPECT_FALSE(f.batches[0].transparent);
}

TEST_F(RenderTest, ModelPartsBecomeInstancesAtTheObject) {
  CameraAt({0, 5, -10}, {0, 0, 0});
  auto chest = engine->assets().Load<Model>("Models/Chest");
  Object* o = Make("Chest", {3, 0, 0});
  o->SetEulerAngles({0, 90, 0});
  auto* r = o->AddComponent<ModelRenderer>();
  r->model = chest;
  r->color = {1, 1, 1, 1};
  FrameData f = Collect();
  EXPECT_EQ(f.instances, 3u);
  EXPECT_EQ(f.batches.size(), 2u);  // boxes and a cylinder
  const Instance* lock = nullptr;
  for (auto& b : f.batches)
    for (auto& i : b.instances)
      if (i.color.r > 0.99f && i.color.g > 0.8f) lock = &i;
  ASSERT_NE(lock, nullptr);
  // The lock sits 0.31 in front of the chest; the chest faces +x after its turn.
  EXPECT_NEAR(Position(*lock).x, 3.31f, 1e-4f);
  EXPECT_NEAR(Position(*lock).z, 0, 1e-4f);
  // Swapping the model swaps what is drawn; none draws nothing.
  r->SetModel(nullptr);
  EXPECT_EQ(Collect().instances, 0u);
}

TEST_F(RenderTest, BlendedSurfacesComeLastFarthestFirst) {
  CameraAt({0, 0, -10}, {0, 0, 0});
  Box("Near", {0, 0, -2}, {1, 0, 0, 0.5f});
  Box("Solid", {0, 0, 0}, {1, 1, 1, 1});
  Box("Far", {0, 0, 4}, {0, 1, 0, 0.5f});
  Box("Invisible", {0, 0, 1}, {0, 0, 1, 0});
  FrameData f = Collect();
  ASSERT_EQ(f.batches.size(), 2u);
  EXPECT_FALSE(f.batches[0].transparent);
  ASSERT_TRUE(f.batches[1].transparent);
  ASSERT_EQ(f.batches[1].instances.size(), 2u);
  EXPECT_EQ(Position(f.batches[1].instances[0]).z, 4);
  EXPECT_EQ(Position(f.batches[1].instances[1]).z, -2);
}

TEST_F(RenderTest, LightingFollowsTheLightComponents) {
  Lighting none = world().CurrentLighting();
  EXPECT_FALSE(none.hasLight);
  EXPECT_FALSE(none.fog);

  Object* sun = Make("Moon");
  sun->SetEulerAngles({90, 0, 0});  // shining straight down
  auto* light = sun->AddComponent<DirectionalLight>();
  light->color = {0.5f, 0.5f, 1, 1};
  light->intensity = 2;
  auto* ambient = Make("Sky")->AddComponent<AmbientLight>();
  auto* fog = Make("Mist")->AddComponent<Fog>();
  fog->start = 10;
  fog->end = 5;  // an end before the start is held just past it

  Lighting l = world().CurrentLighting();
  ASSERT_TRUE(l.hasLight);
  EXPECT_NEAR(l.lightDirection.y, -1, 1e-5f);
  EXPECT_EQ(l.lightColor, Vec3(1, 1, 2));
  EXPECT_TRUE(l.shadows);
  EXPECT_TRUE(l.fog);
  EXPECT_GT(l.fogEnd, l.fogStart);

  // The day-night cycle turns the ambient light.
  ambient->color = {1, 0.5f, 0.25f, 1};
  ambient->intensity = 0.5f;
  EXPECT_EQ(world().CurrentLighting().ambient, Vec3(0.5f, 0.25f, 0.125f));
  light->SetEnabled(false);
  fog->object().SetActive(false);
  l = world().CurrentLighting();
  EXPECT_FALSE(l.hasLight);
  EXPECT_FALSE(l.fog);
}

TEST_F(RenderTest, ShadowCastersAreTheOpaqueOnesNearTheFocus) {
  CameraAt({0, 10, -10}, {0, 0, 0});
  Make("Moon")->AddComponent<DirectionalLight>()->object().SetEulerAngles({60, 30, 0});
  Box("Caster", {0, 0.5f, 0}, {});
  Box("Glass", {1, 0.5f, 0}, {1, 1, 1, 0.5f});
  Box("NoShadow", {-1, 0.5f, 0}, {})->castShadows = false;
  Box("FarAway", {500, 0.5f, 500}, {});
  FrameData f = Collect();
  size_t casters = 0;
  for (auto& b : f.shadowBatches) casters += b.instances.size();
  EXPECT_EQ(casters, 1u);
  // The focus (where the camera looks at the ground) lands in the middle of the shadow map.
  Vec4 clip = f.shadowViewProjection * Vec4(0, 0, 0, 1);
  EXPECT_NEAR(clip.x, 0, 0.01f);
  EXPECT_NEAR(clip.y, 0, 0.01f);
  EXPECT_GT(clip.z, -1);
  EXPECT_LT(clip.z, 1);
}

TEST_F(RenderTest, TheFallbackViewIsTheMainCameraTagWithSixtyDegrees) {
  EXPECT_FALSE(FindView(*engine, {320, 180}).has_value());
  Object* cam = CameraAt({0, 0, -10}, {0, 0, 0});
  auto v = FindView(*engine, {320, 180});
  ASSERT_TRUE(v.has_value());
  EXPECT_TRUE(v->mirrored);
  // A point straight ahead lands in the middle; one at the top edge of a 60 degree view lands
  // at the top of the clip box.
  Vec4 mid = v->viewProjection * Vec4(0, 0, 0, 1);
  EXPECT_NEAR(mid.x / mid.w, 0, 1e-5f);
  EXPECT_NEAR(mid.y / mid.w, 0, 1e-5f);
  Vec4 top = v->viewProjection * Vec4(0, 10 * std::tan(glm::radians(30.0f)), 0, 1);
  EXPECT_NEAR(top.y / top.w, 1, 1e-4f);
  // +x in the world is right on screen (content is authored for that).
  Vec4 right = v->viewProjection * Vec4(1, 0, 0, 1);
  EXPECT_GT(right.x / right.w, 0);
  cam->SetTag("Untagged");
  EXPECT_FALSE(FindView(*engine, {320, 180}).has_value());
}

#ifdef HAS_CAMERA_MODULE
TEST_F(RenderTest, TheCameraComponentDrivesTheView) {
  CameraAt({0, 0, -10}, {0, 0, 0});  // tagged, but a real camera wins
  Object* o = Make("Real Camera", {0, 20, 0});
  o->LookAt({0, 0, 0}, {0, 0, 1});
  auto* cam = o->AddComponent<Camera>();
  cam->followVirtualCameras = false;
  cam->fieldOfView = 40;
  cam->backgroundColor = {1, 0, 1, 1};
  auto v = FindView(*engine, engine->screenSize());
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->eye, Vec3(0, 20, 0));
  EXPECT_EQ(v->background, (Color{1, 0, 1, 1}));
  Vec4 ground = v->viewProjection * Vec4(0, 0, 0, 1);
  EXPECT_NEAR(ground.x / ground.w, 0, 1e-4f);
  // The same point as the camera's own world-to-screen conversion.
  Vec3 s = cam->WorldToScreenPoint({2, 0, 1});
  Vec4 c = v->viewProjection * Vec4(2, 0, 1, 1);
  Vec2 size = engine->screenSize();
  EXPECT_NEAR((c.x / c.w * 0.5f + 0.5f) * size.x, s.x, 0.01f);
  EXPECT_NEAR((c.y / c.w * 0.5f + 0.5f) * size.y, s.y, 0.01f);
}
#endif

}  // namespace
