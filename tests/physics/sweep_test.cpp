// Sphere sweeps through the world (the path of a shot between two steps), and two objects set to
// ignore each other.
#include <cmath>

#include "physics/physics_fixture.h"

using namespace platform;
using phys::ContactLog;

namespace {

class SweepTest : public phys::World {
 protected:
  // Along +z at the height of 1: a box, a standing capsule (its caps centred at heights 0.4 and
  // 1.6), a sphere, a trigger box.
  void SetUp() override {
    World::SetUp();
    Object* crate = Make("Crate", {0, 1, 5});
    AddBox(crate, {1, 1, 1});
    Object* zombie = Make("Zombie", {0, 0, 10});
    auto* capsule = zombie->AddComponent<CapsuleCollider>();
    capsule->center = {0, 1, 0};
    capsule->radius = 0.4f;
    capsule->height = 2;
    capsule->Refresh();
    AddBody(zombie, true);
    Object* ball = Make("Ball", {0, 1, 15});
    ball->AddComponent<SphereCollider>()->radius = 0.5f;
    Object* zone = Make("Zone", {0, 1, 20});
    AddBox(zone, {1, 1, 1}, true);
    Step();
  }
  struct Met {
    std::string name;
    float distance;
  };
  std::vector<Met> Sweep(Vec3 from, float radius, float length = 30, QueryTriggers triggers = QueryTriggers::Collide,
                         const Object* caster = nullptr) {
    std::vector<Met> out;
    for (const RaycastHit& h :
         physics.SphereCastAll(from, radius, {0, 0, 1}, length, kDefaultRaycastLayers, triggers, caster))
      out.push_back({h.object()->name, h.distance});
    return out;
  }
};

TEST_F(SweepTest, ASweptSphereMeetsWhatItsPathOverlapsNearestFirst) {
  const float capsuleTouch = 10 - std::sqrt(0.65f * 0.65f - 0.5f * 0.5f);  // 0.5 off a 0.4 capsule, radius 0.25
  const float edgeTouch = 4.5f - std::sqrt(0.25f * 0.25f - 0.2f * 0.2f);  // past the crate's side, on its edge
  const float capTouch = 2 - std::sqrt(0.65f * 0.65f - 0.5f * 0.5f);  // 0.5 above the top cap's centre
  struct Case {
    Vec3 from;
    float radius, length;
    bool triggers;
    std::vector<Met> met;
    const char* what;
  };
  const std::vector<Met> line = {{"Crate", 4.25f}, {"Zombie", 9.35f}, {"Ball", 14.25f}};
  const Case cases[] = {
      {{0, 1, 0}, 0.25f, 30, true, {line[0], line[1], line[2], {"Zone", 19.25f}}, "along the middle"},
      {{0, 1, 0}, 0.25f, 30, false, line, "without triggers"},
      {{0, 1, 0}, 0, 30, false, {{"Crate", 4.5f}, {"Zombie", 9.6f}, {"Ball", 14.5f}}, "a ray's worth of radius"},
      {{0.5f, 1, 0}, 0.25f, 12, false, {{"Crate", 4.25f}, {"Zombie", capsuleTouch}}, "0.5 off: the crate's face"},
      {{0.7f, 1, 0}, 0.25f, 12, false, {{"Crate", edgeTouch}}, "0.7 off: only the crate's rounded edge"},
      {{0.8f, 1, 0}, 0.25f, 30, false, {}, "0.8 off: clear of everything"},
      {{0, 1, 0}, 0.25f, 4.2f, false, {}, "too short to reach"},
      {{0, 1, 4.4f}, 0.25f, 1, false, {{"Crate", 0}}, "touching at the start"},
      {{0, 1, 5}, 0.25f, 2, false, {{"Crate", 0}}, "starting inside, leaving"},
      {{0, 2.1f, 8}, 0.25f, 4, false, {{"Zombie", capTouch}}, "over the capsule's top cap"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Met> met =
        Sweep(c.from, c.radius, c.length, c.triggers ? QueryTriggers::Collide : QueryTriggers::Ignore);
    ASSERT_EQ(met.size(), c.met.size());
    for (size_t i = 0; i < met.size(); ++i) {
      EXPECT_EQ(met[i].name, c.met[i].name) << i;
      EXPECT_NEAR(met[i].distance, c.met[i].distance, 1e-4f) << i;
    }
  }
  auto hits = physics.SphereCastAll({0, 1, 0}, 0.25f, {0, 0, 3}, 6, kEveryLayer, QueryTriggers::Ignore);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_NEAR(hits[0].point.z, 4.5f, 1e-4f) << "where the sphere touches the crate's face";
  EXPECT_NEAR(hits[0].normal.z, -1, 1e-4f);
}

TEST_F(SweepTest, EqualDistancesComeInTheOrderTheCollidersJoinedTheWorld) {
  // Two balls mirrored across the path, the right one made first.
  for (const char* name : {"Right", "Left"}) {
    Object* o = Make(name, {name[0] == 'R' ? 0.6f : -0.6f, 1, 25});
    o->AddComponent<SphereCollider>()->radius = 0.5f;
  }
  Step();
  auto met = Sweep({0, 1, 21}, 0.25f, 8);
  ASSERT_EQ(met.size(), 2u);
  EXPECT_FLOAT_EQ(met[0].distance, met[1].distance);
  EXPECT_EQ(met[0].name, "Right");
  EXPECT_EQ(met[1].name, "Left");
}

TEST_F(SweepTest, ACasterMeetsNeitherItselfNorWhatItIgnores) {
  Object* shot = Make("Shot", {0, 1, 3});
  shot->AddComponent<SphereCollider>()->radius = 0.25f;
  AddBody(shot, false, 0.1f, false);
  Object* crate = nullptr;
  for (auto& o : engine.objects())
    if (o->name == "Crate") crate = o.get();
  ASSERT_TRUE(crate);
  Step();
  auto names = [](const std::vector<Met>& met) {
    std::vector<std::string> out;
    for (auto& m : met) out.push_back(m.name);
    return out;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(names(Sweep({0, 1, 3}, 0.25f, 8, QueryTriggers::Ignore)), (Names{"Shot", "Crate", "Zombie"}));
  EXPECT_EQ(names(Sweep({0, 1, 3}, 0.25f, 8, QueryTriggers::Ignore, shot)), (Names{"Crate", "Zombie"}));
  physics.IgnoreCollision(*shot, *crate);
  EXPECT_TRUE(physics.GetIgnoreCollision(*crate, *shot));
  EXPECT_EQ(names(Sweep({0, 1, 3}, 0.25f, 8, QueryTriggers::Ignore, shot)), (Names{"Zombie"}));
  physics.IgnoreCollision(*crate, *shot, false);
  EXPECT_FALSE(physics.GetIgnoreCollision(*shot, *crate));
  EXPECT_EQ(names(Sweep({0, 1, 3}, 0.25f, 8, QueryTriggers::Ignore, shot)), (Names{"Crate", "Zombie"}));
}

TEST_F(SweepTest, ObjectsThatIgnoreEachOtherNeitherPushNorReportUntilSwitchedBack) {
  // A kinematic wall and a dynamic ball inside it: ignored, the ball falls through untouched.
  Object* wall = Make("Wall", {0, 1, 40});
  AddBox(wall, {4, 0.5f, 4});
  AddBody(wall, true);
  Object* ball = Make("Ball2", {0, 3, 40});
  ball->AddComponent<SphereCollider>()->radius = 0.25f;
  Rigidbody* body = AddBody(ball, false, 1, false);
  auto* log = ball->AddComponent<ContactLog>();
  physics.IgnoreCollision(*ball, *wall);
  body->SetVelocity({0, -5, 0});
  Step(30);  // 3 units down: through the wall and out below it
  EXPECT_TRUE(log->Take().empty());
  EXPECT_NEAR(ball->position().y, 0, 0.05f);
  EXPECT_NEAR(body->velocity().y, -5, 1e-3f) << "nothing pushed it";

  // Switched back while they overlap, the pair starts with an enter event; ignored again while
  // touching, it ends with an exit on the next step.
  body->SetVelocity({0, 0, 0});
  ball->SetPosition({0, 1, 40});
  Step();
  EXPECT_TRUE(log->Take().empty());
  physics.IgnoreCollision(*ball, *wall, false);
  Step();
  EXPECT_EQ(log->Take(), std::vector<std::string>{"hit Wall"});
  body->SetVelocity({0, 0, 0});
  physics.IgnoreCollision(*wall, *ball);
  Step();
  EXPECT_EQ(log->Take(), std::vector<std::string>{"part Wall"});
  EXPECT_NEAR(glm::length(body->velocity()), 0, 1e-4f) << "nothing pushes it any more";
}

}  // namespace
