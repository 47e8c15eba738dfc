// The interaction zone with real trigger events: a kinematic player body walks in and out of a
// trigger volume while the frames run.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "run/interaction_zone.h"

namespace {

using namespace platform;
using Kavrel::InteractionZone;

// Moves a tagged kinematic body in and out of a trigger box and checks how the zone answers: the
// wait, the action, the reset and the log lines. ZoneTest builds the scene and counts both events
// through listeners, and the table's lambdas move the player and run the frames. The cases share
// one zone, so the loop brings it back to a fresh state before each.
const Vec3 kInside{0, 0, 0}, kOutside{10, 0, 0};

// Public: the table's cases drive the fixture.
class ZoneTest : public testkit::SceneTest {
 public:
  ZoneTest() {
    Log::SetEnabled(true);
    Log::Clear();
    config = testkit::Config("tests/fixtures/content", "zone-" + testkit::TestName());
    MakeEngine();
    Object* area = engine->CreateObject("Zone");
    auto* box = area->AddComponent<BoxCollider>();
    box->size = {3, 2, 3};
    box->center = {0, 1, 0};
    box->isTrigger = true;
    zone = area->AddComponent<InteractionZone>();
    zone->action.AddListener([this] { ++actions; });
    zone->reset.AddListener([this] { ++resets; });

    player = engine->CreateObject("Player");
    player->SetTag("Player");
    player->SetPosition(kOutside);
    player->AddComponent<Rigidbody>()->isKinematic = true;
    player->AddComponent<SphereCollider>()->center = {0, 0.5f, 0};
    // The scene settles with the player outside, so a test's first move inside is a real enter.
    RunFor(0.5);
  }

  InteractionZone* zone = nullptr;
  Object* player = nullptr;
  int actions = 0, resets = 0;
};

TEST_F(ZoneTest, FiresOnceAfterTheWaitAndResetsOnceOnLeaving) {
  struct Case {
    const char* name;
    std::function<void(ZoneTest&)> play;
    int actions, resets;
  };
  const std::vector<Case> cases = {
      {"out again after 1.9 s",
       [](ZoneTest& t) {
         t.player->SetPosition(kInside);
         // The default wait applies here: 1.9 s falls short of it, while the 2.5 s of the last
         // case are enough. The 3 s outside show that the count does not go on after leaving, and
         // no reset comes because no action had fired.
         t.RunFor(1.9);
         t.player->SetPosition(kOutside);
         t.RunFor(3);
       },
       0, 0},
      {"stays 10 s, then leaves",
       [](ZoneTest& t) {
         t.player->SetPosition(kInside);
         t.RunFor(10);
         EXPECT_EQ(t.actions, 1) << "once while inside";
         EXPECT_EQ(t.resets, 0);
         EXPECT_TRUE(t.zone->actionDone);
         t.player->SetPosition(kOutside);
         t.RunFor(1);
       },
       1, 1},
      {"switched off and on while inside",
       [](ZoneTest& t) {
         t.player->SetPosition(kInside);
         t.RunFor(1);
         t.zone->SetEnabled(false);
         t.RunFor(0.5);
         t.zone->SetEnabled(true);
         t.RunFor(10);
         EXPECT_EQ(t.actions, 0) << "the stay is forgotten and no enter event comes again";
         EXPECT_FALSE(t.zone->isPlayerInside);
         // Only a real exit and a new enter start the wait again. The case ends inside, hence one
         // action and no reset.
         t.player->SetPosition(kOutside);
         t.RunFor(0.5);
         t.player->SetPosition(kInside);
         t.RunFor(2.5);
       },
       1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player->SetPosition(kOutside);
    // The order matters: the exit needs frames to arrive, switching off and on then forgets the
    // stay, and the counters are cleared last because leaving after a completed action fires
    // reset.
    RunFor(0.5);
    zone->SetEnabled(false);
    zone->SetEnabled(true);
    actions = resets = 0;
    c.play(*this);
    EXPECT_EQ(actions, c.actions);
    EXPECT_EQ(resets, c.resets);
  }
}

TEST_F(ZoneTest, LogsTheStayWithTheWaitInItsShortestFormAndIgnoresOtherColliders) {
  Object* crate = engine->CreateObject("Crate");
  crate->SetPosition(kOutside);
  crate->AddComponent<Rigidbody>()->isKinematic = true;
  crate->AddComponent<SphereCollider>();
  crate->SetPosition(kInside);
  // This is longer than the default wait, so a crate that counted would have fired the action.
  RunFor(3);
  EXPECT_FALSE(zone->isPlayerInside) << "only a collider tagged Player counts";
  EXPECT_EQ(actions, 0);

  zone->timeToWait = 1.5f;
  player->SetPosition(kInside);
  RunFor(2);
  EXPECT_TRUE(Log::Contains("Player entered the sensor area"));
  EXPECT_TRUE(Log::Contains("Player waited for 1.5 seconds"));
  // A fixed number of decimals would print 1.50 or 1.500000, and both contain this text.
  EXPECT_FALSE(Log::Contains("1.50"));
  player->SetPosition(kOutside);
  RunFor(0.5);
  EXPECT_TRUE(Log::Contains("Player exited the sensor area"));
  // Leaving logs this line even though the action has already fired.
  EXPECT_TRUE(Log::Contains("Player cancel the action"));
  EXPECT_EQ(zone->timeElapsed, 0);
}

}  // namespace
