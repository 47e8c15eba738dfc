// Trigger and collision events: their sequences, which pairs report, removal rules, the impulse of
// a known crash, and the layer matrix switched for one step.
#include <cmath>

#include "physics/physics_fixture.h"

using namespace platform;
using phys::ContactLog;
using phys::Runs;
using Seq = std::vector<std::pair<std::string, int>>;

namespace {

class ContactTest : public phys::World {
 public:
  // A kinematic sphere that slides along x through a static trigger box at the origin.
  Object* zone = nullptr;
  Object* mover = nullptr;
  ContactLog* zoneLog = nullptr;
  ContactLog* moverLog = nullptr;
  void MakeCrossing() {
    zone = Make("Zone", {0, 0, 0});
    AddBox(zone, {2, 2, 2}, true);
    zoneLog = zone->AddComponent<ContactLog>();
    mover = Make("Mover", {-3, 0, 0});
    mover->AddComponent<SphereCollider>()->radius = 0.5f;
    AddBody(mover, true);
    moverLog = mover->AddComponent<ContactLog>();
  }
  // Moves the mover by dx per frame for n frames.
  void Slide(float dx, int n) {
    for (int i = 0; i < n; ++i) {
      mover->Translate({dx, 0, 0});
      Step();
    }
  }
};

TEST_F(ContactTest, TriggerReportsEnterThenStayEachStepThenExitToBothSides) {
  MakeCrossing();
  // From x = -3 to x = 3 in 0.1 steps: overlapping while |x| < 1.5.
  Slide(0.1f, 60);
  Seq zoneRuns = Runs(zoneLog->Take());
  ASSERT_EQ(zoneRuns.size(), 3u);
  EXPECT_EQ(zoneRuns[0], (std::pair<std::string, int>{"enter Mover", 1}));
  EXPECT_EQ(zoneRuns[1].first, "stay Mover");
  EXPECT_NEAR(zoneRuns[1].second, 29, 2);  // about 3 units of overlap at 0.1 per step
  EXPECT_EQ(zoneRuns[2], (std::pair<std::string, int>{"exit Mover", 1}));
  Seq moverRuns = Runs(moverLog->Take());
  ASSERT_EQ(moverRuns.size(), 3u);
  EXPECT_EQ(moverRuns[0].first, "enter Zone");
  EXPECT_EQ(moverRuns[1].second, zoneRuns[1].second);
  EXPECT_EQ(moverRuns[2].first, "exit Zone");
  Step(5);
  EXPECT_TRUE(zoneLog->Take().empty());
}

TEST_F(ContactTest, DisabledComponentsHearContactsAndDestructionEndsPairsSilently) {
  MakeCrossing();
  zoneLog->SetEnabled(false);
  Slide(0.1f, 20);  // now inside
  EXPECT_EQ(Runs(zoneLog->Take()).front().first, "enter Mover");
  moverLog->Take();
  // Destruction happens at the end of the frame: that frame's step still reports the pair.
  engine.Destroy(zone);
  Step();
  EXPECT_EQ(moverLog->Take(), (std::vector<std::string>{"stay Zone"}));
  Step(3);
  EXPECT_TRUE(moverLog->Take().empty());
}

// Leaving the world ends a pair silently, on both sides; coming back while inside starts it again.
TEST_F(ContactTest, RemovalEndsPairsWithoutExitAndReturningEntersAgain) {
  struct Case {
    const char* what;
    std::function<void(ContactTest&)> leave, back;
  };
  std::vector<Case> cases = {
      {"trigger collider disabled", [](ContactTest& t) { t.zone->GetComponent<Collider>()->SetEnabled(false); },
       [](ContactTest& t) { t.zone->GetComponent<Collider>()->SetEnabled(true); }},
      {"mover deactivated", [](ContactTest& t) { t.mover->SetActive(false); },
       [](ContactTest& t) { t.mover->SetActive(true); }},
      {"mover body disabled (its sphere turns static: no pair)",
       [](ContactTest& t) { t.mover->GetComponent<Rigidbody>()->SetEnabled(false); },
       [](ContactTest& t) { t.mover->GetComponent<Rigidbody>()->SetEnabled(true); }},
      {"trigger switched to solid", [](ContactTest& t) { t.zone->GetComponent<Collider>()->SetTrigger(false); },
       [](ContactTest& t) { t.zone->GetComponent<Collider>()->SetTrigger(true); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto& o : engine.objects()) engine.Destroy(o.get());
    Step();
    MakeCrossing();
    Slide(0.1f, 20);
    ASSERT_EQ(Runs(zoneLog->Take()).front().first, "enter Mover");
    moverLog->Take();
    c.leave(*this);
    Step(3);
    EXPECT_TRUE(zoneLog->Take().empty());
    EXPECT_TRUE(moverLog->Take().empty());
    c.back(*this);
    Step(2);
    EXPECT_EQ(Runs(zoneLog->Take()), (Seq{{"enter Mover", 1}, {"stay Mover", 1}}));
  }
}

TEST_F(ContactTest, WhichPairsReport) {
  enum Kind { Static, Kinematic, Dynamic };
  struct Case {
    Kind a;
    bool aTrigger;
    Kind b;
    bool bTrigger;
    bool reports;
  };
  const Case cases[] = {
      {Static, true, Static, false, false},    // two static colliders never meet
      {Static, true, Kinematic, false, true},  // a trigger needs a body on one side
      {Kinematic, true, Static, false, true},
      {Kinematic, true, Kinematic, true, true},
      {Kinematic, false, Static, false, false},  // solid pairs need a dynamic body
      {Kinematic, false, Kinematic, false, false},
      {Dynamic, false, Static, false, true},
      {Dynamic, false, Kinematic, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << (c.aTrigger ? "T" : "") << "-" << c.b << (c.bTrigger ? "T" : ""));
    for (auto& o : engine.objects()) engine.Destroy(o.get());
    Step();
    auto make = [&](const char* name, Kind k, bool trigger, Vec3 at) {
      Object* o = Make(name, at);
      AddBox(o, {1, 1, 1}, trigger);
      if (k != Static) AddBody(o, k == Kinematic, 1, false);
      return o->AddComponent<ContactLog>();
    };
    ContactLog* a = make("A", c.a, c.aTrigger, {0, 0, 0});
    make("B", c.b, c.bTrigger, {0.5f, 0.2f, 0});
    Step(2);
    EXPECT_EQ(!a->Take().empty(), c.reports);
  }
}

TEST_F(ContactTest, CrashIntoAWallReportsTheImpulseNormalAndRelativeVelocity) {
  Object* wall = Make("Wall", {5, 0, 0});
  AddBox(wall, {1, 4, 4});
  auto* wallLog = wall->AddComponent<ContactLog>();
  Object* car = Make("Car", {0, 0, 0});
  AddBox(car, {1, 1, 1});
  Rigidbody* rb = AddBody(car, false, 2, false);
  auto* carLog = car->AddComponent<ContactLog>();
  Step();
  rb->SetVelocity({8, 0, 0});
  Step(60);
  ASSERT_EQ(carLog->hits.size(), 1u);
  const Collision& hit = carLog->hits[0];
  EXPECT_EQ(hit.other.get(), wall);
  EXPECT_EQ(hit.collider, wall->GetComponent<Collider>());
  // Momentum 2 kg x 8 m/s stopped by the wall (no bounce).
  EXPECT_NEAR(glm::length(hit.impulse), 16, 3);
  EXPECT_LT(hit.impulse.x, 0);
  ASSERT_FALSE(hit.contacts.empty());
  EXPECT_NEAR(hit.contacts[0].normal.x, -1, 1e-3);
  EXPECT_NEAR(hit.contacts[0].point.x, 4.5f, 0.1f);
  EXPECT_NEAR(hit.relativeVelocity.x, -8, 0.5);
  ASSERT_EQ(wallLog->hits.size(), 1u);
  EXPECT_EQ(wallLog->hits[0].other.get(), car);
  EXPECT_NEAR(wallLog->hits[0].impulse.x, -hit.impulse.x, 1e-4);
  EXPECT_NEAR(wallLog->hits[0].contacts[0].normal.x, 1, 1e-3);
  EXPECT_LT(std::fabs(rb->velocity().x), 0.5f);
  EXPECT_LT(car->position().x, 4.1f);
}

TEST_F(ContactTest, LayerMatrixSwitchedForOneStep) {
  Ground(20, 10);
  Object* box = Make("Box", {0, 0.5f, 0}, 11);
  AddBox(box, {1, 1, 1});
  Rigidbody* rb = AddBody(box, false);
  auto* log = box->AddComponent<ContactLog>();
  Step(30);  // settled
  EXPECT_EQ(log->Take(), (std::vector<std::string>{"hit Ground"}));
  float rest = box->position().y;

  physics.IgnoreLayerCollision(11, 10);
  EXPECT_TRUE(physics.GetIgnoreLayerCollision(10, 11));
  EXPECT_FALSE(physics.GetIgnoreLayerCollision(11, 6));
  EXPECT_TRUE(log->Take().empty());  // nothing until the next step
  Step();
  EXPECT_EQ(log->Take(), (std::vector<std::string>{"part Ground"}));
  EXPECT_LT(rb->velocity().y, -0.1f);  // unsupported for that step
  EXPECT_LT(box->position().y, rest);

  physics.IgnoreLayerCollision(11, 10, false);
  Step();
  EXPECT_EQ(log->Take(), (std::vector<std::string>{"hit Ground"}));
  Step(30);
  EXPECT_NEAR(box->position().y, rest, 0.05f);
}

// An object moved onto a layer that the matrix keeps apart from the ground falls through it, with
// an exit event on the next step; moved back, it lands again. A trigger follows the same rule
// (trigger events go out before contact events).
TEST_F(ContactTest, AnObjectChangingLayerMeetsWhatItsNewLayerMeets) {
  Ground(20, 10);
  physics.IgnoreLayerCollision(11, 10);
  Object* box = Make("Box", {0, 0.5f, 0}, 12);
  AddBox(box, {1, 1, 1});
  AddBody(box, false);
  auto* log = box->AddComponent<ContactLog>();
  Object* zone = Make("Zone", {0, 0.5f, 0}, 10);
  AddBox(zone, {4, 4, 4}, true);
  Step(30);
  EXPECT_EQ(Runs(log->Take()), (Seq{{"enter Zone", 1}, {"hit Ground", 1}, {"stay Zone", 29}}));
  float rest = box->position().y;

  box->SetLayer(11);
  Step();
  EXPECT_EQ(log->Take(), (std::vector<std::string>{"exit Zone", "part Ground"}));
  EXPECT_LT(box->position().y, rest);

  box->SetLayer(12);
  Step();
  EXPECT_EQ(log->Take(), (std::vector<std::string>{"enter Zone", "hit Ground"}));
}

TEST_F(ContactTest, TriggerOnAChildOfABodyTravelsWithItAndIgnoresItsOwnBody) {
  Ground(40);
  Object* player = Make("Player", {-5, 0.5f, 0});
  AddBox(player, {1, 1, 1});
  Rigidbody* rb = AddBody(player, false, 1, false);
  Object* reach = engine.CreateObject("Reach", player);
  reach->SetLocalPosition({0, 0, 0});
  AddBox(reach, {3, 1, 3}, true);
  auto* reachLog = reach->AddComponent<ContactLog>();
  auto* playerLog = player->AddComponent<ContactLog>();
  Object* pickup = Make("Pickup", {5, 0.5f, 0});
  AddBox(pickup, {0.5f, 0.5f, 0.5f}, true);
  Step(5);
  for (auto& e : reachLog->Take()) EXPECT_EQ(e.rfind("enter Player", 0), std::string::npos) << e;
  rb->SetVelocity({10, 0, 0});
  Step(50);
  auto runs = Runs(reachLog->Take());
  bool metPickup = false;
  for (auto& [e, n] : runs) metPickup |= e == "enter Pickup";
  EXPECT_TRUE(metPickup);
  // The body's own object also hears what its child trigger meets.
  bool playerHeard = false;
  for (auto& e : playerLog->Take()) playerHeard |= e == "enter Pickup";
  EXPECT_TRUE(playerHeard);
}

}  // namespace
