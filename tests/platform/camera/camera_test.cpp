#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/camera/camera.h"
#include "platform/camera/register.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/engine.h"
#include "platform/tween/register.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui.h"
#include "temp_folder.h"

namespace {
using namespace platform;

EngineConfig Config() {
  EngineConfig c;
  c.contentRoot = std::filesystem::path(HOLDOUT_SOURCE_DIR) / "tests/fixtures/content";
  c.dataFolder = testfs::Path("camera");
  return c;
}

class Cameras : public ::testing::Test {
 protected:
  Cameras() : engine(Config()) {
    Object* o = engine.CreateObject("Main Camera");
    o->SetTag("MainCamera");
    cam = o->AddComponent<Camera>();
  }
  VirtualCamera* Vcam(const std::string& name, Vec3 at, int priority) {
    Object* o = engine.CreateObject(name);
    o->SetPosition(at);
    auto* v = o->AddComponent<VirtualCamera>();
    v->priority = priority;
    return v;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0f / 60);
  }
  Engine engine;
  Camera* cam = nullptr;
};

TEST_F(Cameras, WorldToScreenAndBack) {
  cam->object().SetPosition({0, 0, -10});
  EXPECT_EQ(Camera::Main(engine), cam);
  Vec3 centre = cam->WorldToScreenPoint({0, 0, 0});
  EXPECT_NEAR(centre.x, 960, 1e-3f);
  EXPECT_NEAR(centre.y, 540, 1e-3f);
  EXPECT_NEAR(centre.z, 10, 1e-4f);
  // Right and up in the world are right and up on the screen.
  Vec3 p = cam->WorldToScreenPoint({1, 2, 0});
  EXPECT_GT(p.x, 960);
  EXPECT_GT(p.y, 540);
  // A point at the top edge of a 60 degree view.
  Vec3 top = cam->WorldToScreenPoint({0, 10 * std::tan(glm::radians(30.0f)), 0});
  EXPECT_NEAR(top.y, 1080, 1e-2f);
  for (Vec3 w : {Vec3(3, -1, 4), Vec3(-7, 2, 20), Vec3(0.5f, 0.5f, 1)}) {
    Vec3 s = cam->WorldToScreenPoint(w);
    Vec3 back = cam->ScreenToWorldPoint(s);
    EXPECT_NEAR(glm::distance(back, w), 0, 1e-3f);
  }
  // The ray through the centre runs along the view; the projection matrices agree.
  Ray r = cam->ScreenPointToRay({960, 540});
  EXPECT_NEAR(glm::distance(r.direction, Vec3(0, 0, 1)), 0, 1e-5f);
  Vec4 clip = cam->ProjectionMatrix() * cam->ViewMatrix() * Vec4(3, -1, 4, 1);
  Vec3 s = cam->WorldToScreenPoint({3, -1, 4});
  EXPECT_NEAR((clip.x / clip.w * 0.5f + 0.5f) * 1920, s.x, 1e-2f);
  EXPECT_NEAR((clip.y / clip.w * 0.5f + 0.5f) * 1080, s.y, 1e-2f);

  cam->orthographic = true;
  cam->orthographicSize = 5;
  EXPECT_NEAR(cam->WorldToScreenPoint({0, 5, 30}).y, 1080, 1e-3f);
  Vec3 w = cam->ScreenToWorldPoint({100, 200, 7});
  EXPECT_NEAR(glm::distance(cam->WorldToScreenPoint(w), Vec3(100, 200, 7)), 0, 1e-3f);
}

TEST_F(Cameras, IsometricFollowKeepsThePlayerInTheMiddle) {
  Object* player = engine.CreateObject("Player");
  player->SetPosition({5, 0, 3});
  VirtualCamera* v = Vcam("vcam", {0, 0, 0}, 10);
  v->SetIsometric(20, 45, 45);
  v->follow = player;
  Frames(1);
  Vec3 s = cam->WorldToScreenPoint(player->position());
  EXPECT_NEAR(s.x, 960, 1e-2f);
  EXPECT_NEAR(s.y, 540, 1e-2f);
  EXPECT_NEAR(s.z, 20, 1e-3f);
  EXPECT_GT(cam->object().position().y, player->position().y) << "looking down";
  // The camera turned 45 degrees: its right is along (1, 0, -1), so world +x goes right and up.
  Vec3 east = cam->WorldToScreenPoint(player->position() + Vec3(1, 0, 0));
  EXPECT_GT(east.x, 960);
  player->Translate({0, 0, 10});
  Frames(1);
  EXPECT_NEAR(cam->WorldToScreenPoint(player->position()).x, 960, 1e-2f);
}

TEST_F(Cameras, HighestPriorityWinsAndSwitchesBlend) {
  VirtualCamera* normal = Vcam("vcam", {0, 10, 0}, 11);
  VirtualCamera* bot = Vcam("botcam", {10, 10, 0}, 10);
  cam->blendTime = 0.5f;
  Frames(1);
  EXPECT_EQ(cam->object().position(), Vec3(0, 10, 0)) << "the first choice cuts";
  EXPECT_TRUE(normal->isLive());

  bot->priority = 11;  // a tie: the one enabled last wins
  Frames(1);
  EXPECT_TRUE(bot->isLive());
  auto& server = engine.ServerOf<CameraServer>();
  EXPECT_TRUE(server.blending());
  float x = cam->object().position().x;
  EXPECT_GT(x, 0);
  EXPECT_LT(x, 1);
  Frames(14);  // 15 frames, a quarter second: half way, as the blend eases in and out
  EXPECT_NEAR(cam->object().position().x, 5, 0.05f);
  Frames(20);
  EXPECT_NEAR(cam->object().position().x, 10, 1e-4f);
  EXPECT_FALSE(server.blending());

  // The live camera going away hands over to the next.
  engine.Destroy(&bot->object());
  Frames(2);  // gone at the end of the first
  EXPECT_TRUE(normal->isLive());
  Frames(40);
  EXPECT_NEAR(cam->object().position().x, 0, 1e-4f);
  engine.Destroy(&normal->object());
  Frames(2);
  EXPECT_EQ(server.live(), nullptr);
  EXPECT_EQ(cam->object().position(), Vec3(0, 10, 0)) << "with no virtual camera it stays where it was";
}

TEST_F(Cameras, BlendCanRunOnRealTimeWhileTimeIsStopped) {
  Vcam("a", {0, 0, 0}, 10);
  VirtualCamera* b = Vcam("b", {4, 0, 0}, 5);
  cam->blendTime = 0.2f;
  Frames(1);
  engine.time().timeScale = 0;
  b->priority = 20;
  Frames(30);
  EXPECT_LT(cam->object().position().x, 1) << "game-time blend waits";
  cam->blendIgnoresTimeScale = true;
  Frames(30);
  EXPECT_NEAR(cam->object().position().x, 4, 1e-4f);
}

TEST_F(Cameras, ScreenPositionOfAWorldPointForAUiLabel) {
  cam->object().SetPosition({0, 0, -10});
  Object* canvasObj = engine.CreateObject("Canvas");
  canvasObj->AddComponent<Canvas>();
  Object* label = engine.CreateObject("txtDistance", canvasObj);
  label->AddComponent<RectTransform>();
  engine.Frame(1.0f / 60);
  Vec3 s = *WorldToScreenPoint(engine, {2, 1, 0});
  label->SetPosition({s.x + 47, s.y - 85, 0});  // world positions under a root canvas are pixels
  EXPECT_NEAR(glm::distance(*ScreenCenterOf(*label), Vec2(s.x + 47, s.y - 85)), 0, 1e-3f);
}

// A virtual camera rigidly following an object that a tween moves shows the object where the tween
// put it in the same frame, whichever of the two servers was reached first.
TEST(CameraStages, AFollowingCameraKeepsStepWithATweenedObject) {
  for (bool registered : {false, true})
    for (bool cameraFirst : {true, false}) {
      SCOPED_TRACE(std::string(registered ? "servers made at start" : "servers made on first use") +
                   (cameraFirst ? ", camera first" : ", tween first"));
      if (registered) {
        RegisterCameraTypes();
        RegisterTweenTypes();
      }
      Engine engine(Config());
      Object* target = engine.CreateObject("Target");
      auto rig = [&] {
        Object* c = engine.CreateObject("Main Camera");
        c->SetTag("MainCamera");
        c->AddComponent<Camera>();
        Object* v = engine.CreateObject("vcam");
        auto* vcam = v->AddComponent<VirtualCamera>();
        vcam->priority = 10;
        vcam->follow = target;
        vcam->followOffset = {0, 5, -5};
        return c;
      };
      Object* camera = cameraFirst ? rig() : nullptr;
      tween::Move(*target, {6, 0, 0}, 1).SetEase(Ease::Linear);
      if (!cameraFirst) camera = rig();
      for (int frame = 0; frame < 30; ++frame) {
        engine.Frame(1.0f / 60);
        ASSERT_GT(target->position().x, 0) << "the tween runs";
        EXPECT_NEAR(glm::distance(camera->position(), target->position() + Vec3(0, 5, -5)), 0, 1e-4f)
            << "frame " << frame;
      }
      // Stepping follows the stages, not the order of first use.
      const auto& servers = engine.servers();
      for (size_t i = 1; i < servers.size(); ++i) EXPECT_LE(servers[i - 1]->stage(), servers[i]->stage());
      EXPECT_NE(engine.server<TweenServer>(), nullptr);
      EXPECT_NE(engine.server<CameraServer>(), nullptr);
    }
}

}  // namespace
