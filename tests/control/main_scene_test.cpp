// The first "Main" scene played like a player would: the stick walks the player, the dash button
// aims and dashes, and the headless runner does the same from a script.
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "fixture.h"
#include "platform/camera/camera.h"
#include "platform/fx/outline.h"
#include "runner.h"

namespace control_test {
namespace {

// Plays the scene through queued pointer events, then checks the player's position, facing, camera
// and the time scale. The fixture registers the types, opens the scene and runs one frame before
// it looks up the player, so a test starts in a live scene. CentreOf turns an object's path into a
// screen point, Pointer queues an event, and the frames run next let the game react to it. The two
// runner tests do without the fixture: they write an input script, call the runner's entry point
// in process and read the player back from its trace.
class MainScene : public testkit::SceneTest {
 protected:
  MainScene() {
    holdout::RegisterAllTypes();
    config = testkit::GameConfig("control/" + TestName());
    Open("Main");
    Frame();
    player = engine->FindWithTag("Player");
  }
  void Frame() { engine->Frame(kDt); }
  // A missing object records a failure but does not stop the test, which carries on with (0, 0) as
  // the centre.
  Vec2 CentreOf(const char* path) {
    Object* o = engine->Find(path);
    EXPECT_NE(o, nullptr) << path;
    auto c = o ? ScreenCenterOf(*o) : std::nullopt;
    return c ? *c : Vec2(0);
  }
  // The event waits in the queue until a frame runs, so the tests follow each call with Frame or
  // RunFor before they check anything.
  void Pointer(InputEvent::Kind kind, Vec2 p) { engine->input().Queue({kind, {}, p}); }

  Object* player = nullptr;
};

TEST_F(MainScene, HoldsThePlayerTheStickTheDashButtonAndTheCamera) {
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->layer(), kPlayerLayer);
  auto* mover = player->GetComponent<TamblewickMover>();
  ASSERT_NE(mover, nullptr);
  EXPECT_TRUE(mover->isometric);
  EXPECT_TRUE(mover->_rbd && mover->_humanoidAnimationManager && mover->dashIndicator);
  EXPECT_EQ(mover->dashIndicator->name, "DashIndicator");
  for (const char* child : {"FirePoint", "FireSpreads", "DamageFeedback", "SystemTree"})
    EXPECT_NE(player->Find(child), nullptr) << child;
  EXPECT_NE(engine->Find("Canvas/Joystick")->GetComponent<UIJoystick>(), nullptr);
  EXPECT_NE(engine->Find("Canvas/DashButton"), nullptr);
  EXPECT_FALSE(engine->FindAllWithTag("Building").empty());
  EXPECT_FALSE(engine->FindAllWithTag("Obstacle").empty());
  // The run's first zombies come on its first frame.
  for (Object* zombie : engine->FindAllWithTag("Enemy")) EXPECT_EQ(zombie->layer(), kEnemyLayer);
  // The loop above passes on an empty list, so this count is what proves there were enemies to
  // look at.
  EXPECT_GE(engine->FindAllWithTag("Enemy").size(), 3u);
  auto* animator = player->GetComponentInChildren<Animator>();
  ASSERT_NE(animator, nullptr);
  EXPECT_TRUE(animator->IsInState("Locomotive"));
  EXPECT_TRUE(animator->HasParameter("Move"));
  // Never lost behind a building: the body shows through what stands in front of it (the
  // see-through pass itself is drawn in tests/render/screenshot_test.cpp).
  auto* seeThrough = animator->object().GetComponent<Outline>();
  ASSERT_NE(seeThrough, nullptr);
  EXPECT_GT(seeThrough->hiddenColor.a, 0.5f);
}

TEST_F(MainScene, AStickHeldRightForTwoSecondsWalksTwentyUnitsAlongTheIsometricRight) {
  ASSERT_NE(player, nullptr);
  RunFor(0.5);  // the player settles on the ground
  Vec3 start = player->position();
  Vec2 stick = CentreOf("Canvas/Joystick");
  Pointer(InputEvent::PointerDown, stick);
  Frame();
  Pointer(InputEvent::PointerMove, stick + Vec2(150, 0));
  RunFor(2.0);
  Pointer(InputEvent::PointerUp, stick + Vec2(150, 0));
  // The release is still only queued at this point; these frames deliver it before the position is
  // read.
  RunFor(0.2);
  Vec3 moved = player->position() - start;
  const Vec3 isoRight = glm::normalize(Vec3(1, 0, -1));
  // The dot product is the distance covered along that direction: a move of (14.1, 0, -14.1) gives
  // 20, which is two seconds at 10 units a second.
  EXPECT_NEAR(glm::dot(moved, isoRight), 20, 1.0f);
  // Subtracting the part along the direction leaves the sideways and vertical movement together.
  EXPECT_NEAR(glm::length(moved - glm::dot(moved, isoRight) * isoRight), 0, 0.3f) << "no drift sideways";
  EXPECT_NEAR(player->forward().x, isoRight.x, 1e-3f);
  EXPECT_NEAR(player->forward().z, isoRight.z, 1e-3f);

  // The camera follows the player.
  Camera* camera = Camera::Main(*engine);
  ASSERT_NE(camera, nullptr);
  Vec3 onScreen = camera->WorldToScreenPoint(player->position());
  EXPECT_NEAR(onScreen.x, engine->screenSize().x / 2, 80);
  EXPECT_NEAR(onScreen.y, engine->screenSize().y / 2, 120);
}

TEST_F(MainScene, TheDashButtonAimsInSlowMotionAndDashesForward) {
  ASSERT_NE(player, nullptr);
  RunFor(0.5);
  // Off the enemy list, the horde draws no attack: a zombie in range after the dash would turn the
  // player to strike it.
  Kavrel::RES::EnemyList()->Clear();
  Vec3 start = player->position();
  Vec2 button = CentreOf("Canvas/DashButton");
  Pointer(InputEvent::PointerDown, button);
  Frame();
  Pointer(InputEvent::PointerMove, button + Vec2(0, 100));  // aim up the screen
  // RunFor counts unscaled time, so at a quarter of the speed these 0.3 s are about 0.075 s of
  // game time.
  RunFor(0.3);
  EXPECT_FLOAT_EQ(engine->time().timeScale, 0.25f);
  auto* mover = player->GetComponent<TamblewickMover>();
  EXPECT_TRUE(mover->dashIndicator->activeSelf());
  Pointer(InputEvent::PointerUp, button + Vec2(0, 100));
  // Long enough for the 300 ms dash to end, yet well inside the 2 s cooldown, so DashReady is
  // still false below.
  RunFor(0.6);
  EXPECT_FLOAT_EQ(engine->time().timeScale, 1);
  Vec3 moved = player->position() - start;
  const Vec3 isoUp = glm::normalize(Vec3(1, 0, 1));
  EXPECT_GT(glm::dot(moved, isoUp), 6) << "the dash carries the player along the aim";
  EXPECT_NEAR(glm::length(moved - glm::dot(moved, isoUp) * isoUp), 0, 0.3f);
  EXPECT_NEAR(glm::dot(player->forward(), isoUp), 1, 1e-3f);
  EXPECT_FALSE(mover->dashIndicator->activeSelf());
  EXPECT_FALSE(Pellacore::Tamblewick::Actors::InputChannel::Shared()->DashReady);
}

// Parses one JSON value per line. A malformed line throws out of the test, while a file that
// cannot be opened gives an empty list.
std::vector<nlohmann::json> ReadTrace(const std::filesystem::path& file) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  for (std::string l; std::getline(in, l);) out.push_back(nlohmann::json::parse(l));
  return out;
}

TEST(MainSceneRunner, AScriptedStickMovesThePlayerAndTheTraceShowsTheDashCycle) {
  // Just the folder is taken from this configuration; the runner is told about it through
  // --data-dir.
  auto folder = testkit::GameConfig("control/runner").dataFolder;
  std::filesystem::create_directories(folder);
  auto script = folder / "stick.txt";
  // The unnamed stream is destroyed at the end of the statement, which closes the file before the
  // runner reads it. The stick is pushed from 0.55 to 2.55, two seconds.
  std::ofstream(script) << "0.5 down @Canvas/Joystick 0 0\n"
                           "0.55 move @Canvas/Joystick 150 0\n"
                           "2.55 up @Canvas/Joystick 150 0\n"
                           "3.2 down @Canvas/DashButton 0 0\n"
                           "3.3 up @Canvas/DashButton 0 0\n";
  auto trace = folder / "trace.jsonl";
  std::ostringstream out, err;
  int code = holdout::Main({"--headless", "--scene", "Main", "--seconds", "4", "--data-dir", folder.string(),
                            "--script", script.string(), "--trace", trace.string()},
                           out, err);
  ASSERT_EQ(code, 0) << err.str();
  auto lines = ReadTrace(trace);
  ASSERT_EQ(lines.size(), 5u);  // one a second, and one at the end
  // The second component holds the world z, so walked.y below is a distance along z.
  auto at = [&](size_t i) { return Vec2(lines[i]["player"]["x"].get<float>(), lines[i]["player"]["z"].get<float>()); };
  EXPECT_TRUE(lines[2]["dashReady"].get<bool>());
  // To show a dash made at 3.3 s this has to be the record at 4 s, which puts lines[0] at 1 s and
  // lines[2] at 3 s.
  EXPECT_FALSE(lines[3]["dashReady"].get<bool>()) << "cooling down after the dash at 3.3 s";
  // The walk is already under way at the first record: from 1 s to 2.55 s at 10 units a second it
  // covers about 15.5 units, or 11 on each axis, so the bound of 9 leaves a margin.
  Vec2 walked = at(2) - at(0);
  EXPECT_GT(walked.x, 9);
  EXPECT_LT(walked.y, -9) << "along the isometric right: +x and -z";
}

TEST(MainSceneRunner, AScriptedKeyWalksThePlayerAsTheStickDoes) {
  // The same walk to the isometric right, by the stick and by D: the same path.
  auto walk = [](const std::string& name, const std::string& script) {
    auto folder = testkit::GameConfig("control/" + name).dataFolder;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "walk.txt") << script;
    std::ostringstream out, err;
    int code = holdout::Main({"--headless", "--scene", "Main", "--seconds", "3", "--data-dir", folder.string(),
                              "--script", (folder / "walk.txt").string(), "--trace", (folder / "t.jsonl").string()},
                             out, err);
    EXPECT_EQ(code, 0) << err.str();
    auto lines = ReadTrace(folder / "t.jsonl");
    // The last record comes after the stop at 2.5 s, so it holds the place where the walk ended.
    return Vec2(lines.back()["player"]["x"].get<float>(), lines.back()["player"]["z"].get<float>());
  };
  Vec2 byKey = walk("keys", "0.51 keydown D\n2.5 keyup D\n");
  // The press at 0.5 has no offset; the push starts at 0.51, the moment D goes down in the other
  // script, and both end at 2.5.
  Vec2 byStick = walk("stick", "0.5 down @Canvas/Joystick 0 0\n0.51 move @Canvas/Joystick 150 0\n2.5 up @Canvas/Joystick 150 0\n");
  EXPECT_GT(byKey.x, 9);
  EXPECT_LT(byKey.y, -9) << "along the isometric right: +x and -z";
  // These are end positions, not distances, and can be compared because both runs start from the
  // same scene.
  EXPECT_NEAR(byKey.x, byStick.x, 0.5f);
  EXPECT_NEAR(byKey.y, byStick.y, 0.5f);
}

}  // namespace
}  // namespace control_test
