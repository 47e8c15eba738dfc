// The day and night with its lamps; the pose and combo circles; the marker over the player; the
// development room that starts over after a death.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "combat/links.h"
#include "engine_fixture.h"
#include "platform/anim/animation.h"
#include "platform/core/directory.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "run/extras.h"

namespace {

using namespace platform;
using Kavrel::LightManager;

// Runs small hand-built scenes frame by frame and reads the public state of the day-night manager,
// the pose and combo zones and the marker. Extras registers the light types, and its tests build
// the engine afterwards; PoseZones builds engine, player and animator up front, so its tests add a
// zone and move the player into it. A move is a plain SetPosition, and the zones react once frames
// run. FakeSummoner feeds the marker its target through the engine's directory.
class Extras : public testkit::SceneTest {
 protected:
  Extras() {
    platform::Register<Kavrel::LightObject>();
    platform::Register<LightManager>();
    config = testkit::Config("tests/fixtures/content", "extras-" + testkit::TestName());
  }
  // A bare scene with one lamp and the day and night over its own ambient light.
  LightManager* DayNight(float minute) {
    MakeEngine();
    lamp = engine->CreateObject("Lamp");
    lamp->AddComponent<Kavrel::LightObject>();
    // The lamp starts switched off and the manager is given no pointer to it, so a later
    // activeSelf() of true shows that the manager found an inactive lamp and switched it on.
    lamp->SetActive(false);
    auto* ambient = engine->CreateObject("Ambient")->AddComponent<AmbientLight>();
    auto* day = engine->CreateObject("DayNight")->AddComponent<LightManager>();
    day->minute = minute;
    day->ambient = ambient;
    return day;
  }
  Object* lamp = nullptr;
};

TEST_F(Extras, AMinuteDarkensToHalfInThirtySecondsThenTheAmHalfBrightens) {
  LightManager* day = DayNight(1);
  // With minute = 1 the light falls by 1/60 a second: 1 - 29.9/60 is about 0.502, and 0.2 s later
  // about 0.498, on the other side of the half where the lamps switch.
  testkit::RunForGameTime(*engine, 29.9);
  EXPECT_NEAR(day->light, 0.5f, 0.01f);
  EXPECT_FALSE(lamp->activeSelf()) << "still half light or more";
  testkit::RunForGameTime(*engine, 0.2);
  EXPECT_LT(day->light, 0.5f);
  EXPECT_TRUE(lamp->activeSelf()) << "the lamps come on the frame the light drops below half";
  EXPECT_NEAR(day->ambient->color.r, day->light, 1e-5f);
  // At 60.1 s in all the light has passed its lowest point and climbs again, about 0.002 by now;
  // 30.1 s more bring it to about 0.503.
  testkit::RunForGameTime(*engine, 30);
  EXPECT_EQ(day->ampm, "am");
  EXPECT_LT(day->light, 0.02f) << "the morning starts dark";
  testkit::RunForGameTime(*engine, 30.1);
  EXPECT_GE(day->light, 0.5f);
  EXPECT_FALSE(lamp->activeSelf());
}

TEST_F(Extras, AnAuthoredDayWithNoLengthIsAContentError) {
  struct Case {
    const char* json;
    bool error;
  };
  for (const Case& c :
       {Case{R"({"minute": 0})", true}, Case{R"({"minute": -2})", true}, Case{R"({"minute": 0.5})", false}}) {
    LightManager day;
    // A new context for each case keeps one case's error from failing the next.
    LoadContext ctx("DayNight");
    ReadFields(TypeOf<LightManager>(), &day, Json::parse(c.json), ctx);
    EXPECT_EQ(!ctx.ok(), c.error) << c.json;
  }
}

TEST_F(Extras, ADayWithNoLengthIsRefused) {
  // DayNight writes the field directly, so the content check of the test above never sees this
  // zero. The component has to catch it at run time, where it switches itself off and leaves the
  // light at 1.
  LightManager* day = DayNight(0);
  testkit::RunForGameTime(*engine, 1);
  EXPECT_FALSE(day->enabled());
  EXPECT_EQ(day->light, 1) << "no division by the empty day";
}

// A player body with its animator on a child, as the game's player has it: an idle state and
// three poses, whose clips are named longer than the states ("Hero_Stretch" plays as "Stretch").
class PoseZones : public testkit::SceneTest {
 protected:
  PoseZones() {
    // Tests here search the log, so it is switched on and emptied first; a line left by an earlier
    // test could otherwise match.
    Log::SetEnabled(true);
    Log::Clear();
    platform::Register<Kavrel::InteractionZone>();
    platform::Register<Kavrel::AnimationZone>();
    platform::Register<Kavrel::ComboZone>();
    config = testkit::Config("tests/fixtures/content", "poses-" + testkit::TestName());
    MakeEngine();
    player = engine->CreateObject("Player");
    player->SetTag("Player");
    player->SetPosition({10, 0, 0});
    player->AddComponent<Rigidbody>()->isKinematic = true;
    player->AddComponent<SphereCollider>()->center = {0, 0.5f, 0};
    Object* model = engine->CreateObject("Model");
    model->SetParent(player, false);
    animator = model->AddComponent<Animator>();
    auto c = std::make_shared<AnimatorController>();
    for (auto [clip, state, length] :
         {std::tuple{"Hero_Idle", "Idle", 1.0f}, std::tuple{"Hero_Stretch", "Stretch", 1.2f},
          std::tuple{"Hero_Squat", "Squat", 0.5f}, std::tuple{"Hero_Punch", "Punch", 0.8f}}) {
      AnimClip k;
      k.name = clip;
      k.length = length;
      // A looping clip does not run out and the states are given no transitions, so a change of
      // state during a test comes from a zone.
      k.loop = true;
      c->clipList.push_back(k);
      AnimState s;
      s.name = state;
      s.clip = clip;
      c->states.push_back(s);
    }
    c->defaultState = "Idle";
    // The controller is built in code rather than loaded, so OnLoaded is called by hand, after the
    // clips, states and default state are filled in and before the animator receives it.
    c->OnLoaded();
    animator->SetController(c);
  }
  // A trigger circle at the origin carrying `Zone`, with a 1 s wait.
  template <class Zone>
  Zone* Circle() {
    Object* area = engine->CreateObject("Circle");
    auto* box = area->AddComponent<BoxCollider>();
    box->size = {3, 2, 3};
    // Centre 1 with height 2 puts the volume between 0 and 2 above the origin, so the player's
    // sphere, centred 0.5 up, is inside when the player stands there.
    box->center = {0, 1, 0};
    box->isTrigger = true;
    auto* zone = area->AddComponent<Zone>();
    zone->timeToWait = 1;
    return zone;
  }
  // Runs frame by frame and notes each state the animator enters, with the time it entered it.
  std::vector<std::pair<std::string, double>> Watch(double seconds) {
    std::vector<std::pair<std::string, double>> seen;
    const double end = engine->time().unscaledTime + seconds;
    while (engine->time().unscaledTime < end) {
      engine->Frame(testkit::kFrame);
      const std::string& now = animator->currentStateName();
      // A state is noted when its name differs from the last one, so a pose replayed straight
      // after itself counts once. The time is read after the frame, which makes a stamp up to a
      // frame late; hence the two-frame tolerance where stamps are compared.
      if (seen.empty() || seen.back().first != now) seen.emplace_back(now, engine->time().unscaledTime);
    }
    return seen;
  }
  Object* player = nullptr;
  Animator* animator = nullptr;
};

TEST_F(PoseZones, TheCirclePlaysItsPoseOnThePlayerOnceTheWaitIsOver) {
  auto* zone = Circle<Kavrel::AnimationZone>();
  zone->animationName = "Stretch";
  int actions = 0;
  zone->action.AddListener([&] { ++actions; });
  RunFor(0.5);
  EXPECT_EQ(animator->currentStateName(), "Idle");
  player->SetPosition({0, 0, 0});
  RunFor(0.8);
  EXPECT_EQ(animator->currentStateName(), "Idle") << "not before the wait is over";
  RunFor(0.5);
  EXPECT_EQ(animator->currentStateName(), "Stretch");
  // About 0.3 s after the wait the fade may be running or finished, so either sign of it is
  // accepted.
  EXPECT_TRUE(animator->isInTransition() || animator->previousStateName() == "Idle")
      << "a cross-fade from the idle pose";
  EXPECT_EQ(actions, 1) << "the circle's own action runs too";
  EXPECT_TRUE(Log::Contains("Player waited for 1 seconds"));
}

TEST_F(PoseZones, TheComboPlaysItsEntriesInOrderEachForItsClipAndTheOffset) {
  auto* zone = Circle<Kavrel::ComboZone>();
  zone->offsetTime = 0.3f;
  for (const char* name : {"Stretch", "Squat", "Cartwheel", "Punch"}) zone->comboList.push_back({name, 0});
  RunFor(0.5);
  player->SetPosition({0, 0, 0});
  const auto seen = Watch(6);
  // Idle is seen first because the watch starts during the 1 s wait. Four entries also mean that
  // nothing follows Punch, whose turn runs from about 3.3 s to 4.4 s of the 6 s watched.
  ASSERT_EQ(seen.size(), 4u) << "idle, then the three entries that have a clip";
  EXPECT_EQ(seen[1].first, "Stretch");
  EXPECT_EQ(seen[2].first, "Squat");
  EXPECT_EQ(seen[3].first, "Punch");
  // Each entry holds for its clip's length and the offset: 1.2 + 0.3, then 0.5 + 0.3.
  EXPECT_NEAR(seen[2].second - seen[1].second, 1.5, 2 * testkit::kFrame);
  // Cartwheel stands between these two in the list and takes no time of its own.
  EXPECT_NEAR(seen[3].second - seen[2].second, 0.8, 2 * testkit::kFrame);
  EXPECT_TRUE(Log::Contains("no clip \"Cartwheel\"")) << "the entry without a clip is reported";
  // The entry without a clip is skipped but stays in the list, so Punch is still at index 3, with
  // 0.8 + 0.3 = 1.1.
  ASSERT_EQ(zone->comboList.size(), 4u);
  EXPECT_NEAR(zone->comboList[0].waitTime, 1.5f, 1e-5f);
  EXPECT_NEAR(zone->comboList[3].waitTime, 1.1f, 1e-5f);
}

TEST_F(PoseZones, AComboWhosePlayerIsGoneStops) {
  auto* zone = Circle<Kavrel::ComboZone>();
  for (const char* name : {"Stretch", "Squat"}) zone->comboList.push_back({name, 0});
  player->SetPosition({0, 0, 0});
  RunFor(1.3);
  EXPECT_EQ(animator->currentStateName(), "Stretch");
  // Stretch has played for about 0.3 s of its 1.2 s, so the player goes while Squat is still to
  // come. No value is left to check: the test passes if the frames run through.
  engine->Destroy(player);
  RunFor(2);  // the next pose would fall here: nothing is left to play it on
  SUCCEED();
}

// What the marker reads: the summoner's chase target, which the driving hands to the car and back.
class FakeSummoner : public Component, public Kavrel::ISummoner {
 public:
  static constexpr const char* kTypeName = "Test.FakeSummoner";
  static void Describe(TypeBuilder<FakeSummoner>&) {}
  // The marker is handed no pointer to the summoner, so the summoner has to be listed under its
  // interface. OnDestroy takes the entry out again, or the directory would keep a component that
  // is gone.
  void OnWake() override { engine().directory().Register<Kavrel::ISummoner>(*this); }
  void OnDestroy() override { engine().directory().Leave<Kavrel::ISummoner>(*this); }
  void SpawnVehicle() override {}
  void SetPlayer(Object* target) override { player = target; }
  Object* Target() const override { return player.get(); }
  void FreezeZombies() override {}
  Handle<Object> player;
};

TEST_F(Extras, TheMarkerHoversOverThePlayerThenTheCarAndTurnsFiftyDegreesASecond) {
  platform::Register<FakeSummoner>();
  platform::Register<Kavrel::ContinousRotate>();
  MakeEngine();
  Object* walker = engine->CreateObject("Player");
  walker->SetPosition({2, 0, 3});
  Object* car = engine->CreateObject("Car");
  car->SetPosition({-5, 0.4f, 8});
  auto* summoner = engine->CreateObject("Summoner")->AddComponent<FakeSummoner>();
  summoner->SetPlayer(walker);
  Object* marker = engine->CreateObject("Marker");
  marker->AddComponent<Kavrel::ContinousRotate>();
  testkit::RunForGameTime(*engine, 0.5);
  // The marker floats 1.7 above its target's own height: 0 + 1.7 over the walker, 0.4 + 1.7 = 2.1
  // over the car.
  EXPECT_NEAR(glm::distance(marker->position(), Vec3(2, 1.7f, 3)), 0, 1e-4f);
  walker->SetPosition({4, 0, 3});
  testkit::RunForGameTime(*engine, 0.1);
  EXPECT_NEAR(glm::distance(marker->position(), Vec3(4, 1.7f, 3)), 0, 1e-4f) << "it follows the walk";
  summoner->SetPlayer(car);
  testkit::RunForGameTime(*engine, 0.1);
  EXPECT_NEAR(glm::distance(marker->position(), Vec3(-5, 2.1f, 8)), 0, 1e-4f) << "over the car while driving";

  // The turn: one second of frames is 50 degrees about the up axis and nothing about the others.
  const Quat before = marker->rotation();
  testkit::RunForGameTime(*engine, 1);
  // Multiplying by the inverse of the earlier rotation leaves just this second's turn, whatever
  // angle the marker had already reached. The absolute value below accepts a turn in either
  // direction.
  const Quat turn = glm::inverse(before) * marker->rotation();
  EXPECT_NEAR(glm::degrees(glm::angle(turn)), 50, 1.0f);
  EXPECT_NEAR(std::abs(glm::axis(turn).y), 1, 1e-3f);
}

}  // namespace
