// Bodies and transforms, time, ray casts and overlaps, the vehicle, and content loading.
#include <cmath>

#include "physics/physics_fixture.h"
#include <fstream>

using namespace platform;

namespace {

// Drives a small physics world through whole engine steps and checks what objects, bodies,
// queries, vehicles and loaded content show afterwards. Each fixture builds on phys::World, which
// supplies the engine, the physics server and helpers for making objects. A test sets up objects,
// calls Step to let the simulation run, then reads transforms, velocities or hits. One step is
// 0.02 s unless a test changes the clock, so the expected values are plain arithmetic on step
// counts. Fixtures with their own SetUp call World::SetUp first, since their helpers need that
// world.
class BodyTest : public phys::World {};

TEST_F(BodyTest, DynamicBodyFallsAndWritesItsTransformKinematicFollowsItsTransform) {
  Ground();
  Object* crate = Make("Crate", {0, 5, 0});
  AddBox(crate, {1, 1, 1});
  AddBody(crate, false);
  Object* door = Make("Door", {3, 1, 0});
  AddBox(door, {1, 2, 0.2f});
  Rigidbody* doorBody = AddBody(door, true);
  // 100 steps are 2 s. The crate falls 4.5 units, from 5 to its resting height of 0.5, in about
  // 0.96 s, which leaves a second to settle.
  Step(100);
  EXPECT_NEAR(crate->position().y, 0.5f, 0.05f);
  door->SetPosition({3, 1, 2});
  Step();
  // A kinematic body takes its place from the object, so one step after SetPosition the body has
  // arrived at z = 2.
  EXPECT_NEAR(doorBody->position().z, 2, 1e-4);
  EXPECT_EQ(door->position(), Vec3(3, 1, 2));  // the world does not move it back
  // Moving a dynamic body's object by hand teleports it.
  crate->SetPosition({-4, 3, 0});
  Step();
  EXPECT_NEAR(crate->position().x, -4, 1e-3);
  // Below 3 after a single step: the crate was not only put at the new place, it went on falling
  // from there.
  EXPECT_LT(crate->position().y, 3);
}

TEST_F(BodyTest, NoStepsWhileTimeScaleIsZero) {
  Object* ball = Make("Ball", {0, 10, 0});
  ball->AddComponent<SphereCollider>();
  Rigidbody* rb = AddBody(ball, false);
  Step();
  rb->SetVelocity({3, 0, 0});
  Vec3 before = ball->position();
  int64_t steps = physics.stats().steps;
  engine.time().timeScale = 0;
  Step(50);
  EXPECT_EQ(ball->position(), before);
  EXPECT_EQ(physics.stats().steps, steps);
  // Gravity is on for this ball, so even one step would have added about -0.196 to y. Exact
  // equality therefore shows that no step ran, and that the velocity is kept for when time
  // resumes.
  EXPECT_EQ(rb->velocity(), Vec3(3, 0, 0));
  engine.time().timeScale = 1;
  Step();
  EXPECT_GT(ball->position().x, before.x);
}

// With the time scale and the fixed step cut by the same factor, a frame still holds exactly one
// step. Ten frames then give ten steps of 0.005 s, and at 1 unit/s the ball covers 0.05. Scaling
// time alone would leave too little game time per frame for a step in each.
TEST_F(BodyTest, StepFollowsTheClocksFixedStep) {
  Object* ball = Make("Ball", {0, 0, 0});
  ball->AddComponent<SphereCollider>();
  Rigidbody* rb = AddBody(ball, false, 1, false);
  rb->SetVelocity({1, 0, 0});
  int64_t steps = physics.stats().steps;
  Step(10);
  EXPECT_EQ(physics.stats().steps - steps, 10);
  // A dash being aimed: quarter time, quarter step. Game time and distance stay consistent.
  engine.time().timeScale = 0.25f;
  engine.time().fixedDeltaTime = 0.25f * 0.02f;
  float x = ball->position().x;
  steps = physics.stats().steps;
  Step(10);
  EXPECT_EQ(physics.stats().steps - steps, 10);
  EXPECT_NEAR(ball->position().x - x, 10 * 0.005f, 1e-4);
}

TEST_F(BodyTest, ForcesImpulsesConstraintsAndGravitySwitch) {
  struct Case {
    const char* what;
    std::function<void(Rigidbody&)> act;
    // Worked out for the 2 kg body made in the loop: an impulse of 4 gives 4 / 2 = 2, while a
    // force of 100 over one step gives 100 * 0.02 / 2 = 1.
    Vec3 velocityAfterOneStep;
  };
  const std::vector<Case> cases = {
      {"impulse", [](Rigidbody& rb) { rb.AddForce({4, 0, 0}, ForceMode::Impulse); }, {2, 0, 0}},
      {"velocity change ignores mass", [](Rigidbody& rb) { rb.AddForce({4, 0, 0}, ForceMode::VelocityChange); }, {4, 0, 0}},
      {"force over one step", [](Rigidbody& rb) { rb.AddForce({100, 0, 0}); }, {100 * 0.02f / 2, 0, 0}},
      {"gravity on", [](Rigidbody& rb) { rb.SetUseGravity(true); }, {0, -9.81f * 0.02f, 0}},
      {"frozen x", [](Rigidbody& rb) {
         rb.SetConstraints(kFreezePositionX | kFreezeRotation);
         rb.AddForce({4, 0, 4}, ForceMode::Impulse);
       }, {0, 0, 2}},
      {"kinematic ignores forces", [](Rigidbody& rb) {
         rb.SetKinematic(true);
         rb.AddForce({4, 0, 0}, ForceMode::Impulse);
       }, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Object* o = Make(c.what, {0, 50, 0});
    o->AddComponent<SphereCollider>();
    // Dynamic, mass 2, gravity off, so the velocity read later comes from the case's action alone.
    Rigidbody* rb = AddBody(o, false, 2, false);
    Step();
    c.act(*rb);
    Step();
    Vec3 v = rb->velocity();
    EXPECT_NEAR(v.x, c.velocityAfterOneStep.x, 1e-3);
    EXPECT_NEAR(v.y, c.velocityAfterOneStep.y, 1e-3);
    EXPECT_NEAR(v.z, c.velocityAfterOneStep.z, 1e-3);
    engine.Destroy(o);
    // Destroy takes effect at the end of a frame. Without this step the next sphere, made at the
    // same point, would overlap the old one and be pushed away.
    Step();
  }
}

// Colliders on child objects belong to the body above them. A hit names the child whose collider
// was struck, but its rigidbody is the parent's.
TEST_F(BodyTest, CollidersBelowABodyFormOneCompound) {
  Object* car = Make("Car", {0, 0, 0}, 8);
  Rigidbody* rb = AddBody(car, false, 1, false);
  Object* front = engine.CreateObject("Front", car);
  front->SetLocalPosition({0, 0, 2});
  AddBox(front, {1, 1, 1});
  Object* back = engine.CreateObject("Back", car);
  back->SetLocalPosition({0, 0, -2});
  AddBox(back, {1, 1, 1});
  Step();
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({0, 0, 10}, {0, 0, -1}, &hit));
  EXPECT_EQ(hit.object(), front);
  EXPECT_EQ(hit.rigidbody, rb);
  // The front box is centred at z = 2 and reaches 2.5, so a ray from z = 10 travels 7.5.
  EXPECT_NEAR(hit.distance, 7.5f, 1e-3);
  ASSERT_TRUE(physics.Raycast({0, 0, -10}, {0, 0, 1}, &hit));
  EXPECT_EQ(hit.object(), back);
  // Switching a part off rebuilds the body without it.
  front->GetComponent<Collider>()->SetEnabled(false);
  // No Step comes between the switch and this ray, so the query itself has to see the rebuilt
  // body.
  ASSERT_TRUE(physics.Raycast({0, 0, 10}, {0, 0, -1}, &hit));
  EXPECT_EQ(hit.object(), back);
  // The body moves as one.
  rb->SetVelocity({0, 0, 5});
  Step(10);
  // 10 steps of 0.02 s at 5 units/s move the car by 1, taking the back part from -2 to -1.
  EXPECT_NEAR(back->position().z, -2 + 1, 1e-3);
}

// Three unit boxes in a row along z: Ghost spans 1.5 to 2.5, Zone 3 to 4, Crate 4.5 to 5.5, and
// all reach from y = 0 to 1. Each filter uncovers the next box: the default mask skips Ghost's
// layer, and ignoring triggers skips Zone.
class QueryTest : public phys::World {
 protected:
  Object* obstacle = nullptr;
  void SetUp() override {
    World::SetUp();
    obstacle = Make("Crate", {0, 0.5f, 5});
    obstacle->SetTag("Obstacle");
    AddBox(obstacle, {1, 1, 1});
    Object* ghost = Make("Ghost", {0, 0.5f, 2}, kIgnoreRaycastLayer);
    AddBox(ghost, {1, 1, 1});
    Object* zone = Make("Zone", {0, 0.5f, 3.5f});
    AddBox(zone, {1, 1, 1}, true);
  }
};

TEST_F(QueryTest, RayBlockedByAnObstacleAndRaysThatMiss) {
  struct Case {
    const char* what;
    Vec3 origin, direction;
    float maxDistance;
    uint32_t mask;
    QueryTriggers triggers;
    const char* hit;  // object name, or "" for a miss
    float distance;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // Distances are to the near face, in world units whatever the direction's length, so {0, 0, 7}
  // still gives 4.5. A reach of 4.4 stops just short of that face, and y = 1.2 clears the tops at
  // 1. A zero direction is a miss, not an error.
  const Case cases[] = {
      {"line of sight blocked", {0, 0.5f, 0}, {0, 0, 1}, inf, kDefaultRaycastLayers, QueryTriggers::Ignore, "Crate", 4.5f},
      {"unnormalised direction", {0, 0.5f, 0}, {0, 0, 7}, inf, kDefaultRaycastLayers, QueryTriggers::Ignore, "Crate", 4.5f},
      {"too short", {0, 0.5f, 0}, {0, 0, 1}, 4.4f, kDefaultRaycastLayers, QueryTriggers::Ignore, "", 0},
      {"away from it", {0, 0.5f, 0}, {0, 0, -1}, inf, kDefaultRaycastLayers, QueryTriggers::Collide, "", 0},
      {"passes above", {0, 1.2f, 0}, {0, 0, 1}, inf, kEveryLayer, QueryTriggers::Collide, "", 0},
      {"triggers hit by default", {0, 0.5f, 0}, {0, 0, 1}, inf, kDefaultRaycastLayers, QueryTriggers::Collide, "Zone", 3},
      {"ignore-rays layer hit when asked", {0, 0.5f, 0}, {0, 0, 1}, inf, kEveryLayer, QueryTriggers::Collide, "Ghost", 1.5f},
      {"layer mask without layer 0", {0, 0.5f, 0}, {0, 0, 1}, inf, kDefaultRaycastLayers & ~LayerBit(0), QueryTriggers::Collide, "", 0},
      {"zero direction", {0, 0.5f, 0}, {0, 0, 0}, inf, kEveryLayer, QueryTriggers::Collide, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RaycastHit hit;
    bool got = physics.Raycast(c.origin, c.direction, &hit, c.maxDistance, c.mask, c.triggers);
    ASSERT_EQ(got, std::string(c.hit) != "");
    if (!got) continue;
    EXPECT_EQ(hit.object()->name, c.hit);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3);
    // Holds because every ray that hits starts at z = 0 and runs along +z, which makes the hit's z
    // equal to its distance.
    EXPECT_NEAR(hit.point.z, c.distance, 1e-3);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3);
  }
  // Triggers count by default here too, so all three boxes are found, with the nearest first and
  // the farthest last.
  auto all = physics.RaycastAll({0, 0.5f, 0}, {0, 0, 1}, 100, kEveryLayer);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].object()->name, "Ghost");
  EXPECT_EQ(all[2].object()->name, "Crate");
}

TEST_F(QueryTest, QueriesSeeObjectsMovedThisFrameOnTheNextFrame) {
  Step();
  obstacle->SetPosition({0, 0.5f, 8});
  Step();
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({0, 0.5f, 0}, {0, 0, 1}, &hit, 100, kDefaultRaycastLayers, QueryTriggers::Ignore));
  EXPECT_NEAR(hit.distance, 7.5f, 1e-3);
  obstacle->GetComponent<Collider>()->SetEnabled(false);
  // Unlike the move above, switching a collider off is checked without a step in between.
  EXPECT_FALSE(physics.Raycast({0, 0.5f, 0}, {0, 0, 1}, &hit, 100, kDefaultRaycastLayers, QueryTriggers::Ignore));
}

TEST_F(QueryTest, OverlapSphere) {
  // Sorts the names, so the checks do not depend on the order in which the colliders are found.
  auto names = [](std::vector<Collider*> found) {
    std::vector<std::string> out;
    for (Collider* c : found) out.push_back(c->object().name);
    std::sort(out.begin(), out.end());
    return out;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(names(physics.OverlapSphere({0, 0.5f, 5}, 0.2f)), (Names{"Crate"}));
  // The sphere covers z from 3.25 to 5.25, reaching into both Zone and Crate but not to Ghost,
  // which ends at 2.5.
  EXPECT_EQ(names(physics.OverlapSphere({0, 0.5f, 4.25f}, 1.0f)), (Names{"Crate", "Zone"}));
  EXPECT_EQ(names(physics.OverlapSphere({0, 0.5f, 4.25f}, 1.0f, kDefaultRaycastLayers, QueryTriggers::Ignore)),
            (Names{"Crate"}));
  EXPECT_EQ(names(physics.OverlapSphere({0, 0.5f, 2}, 0.3f)), (Names{}));  // layer 2 left out by default
  EXPECT_EQ(names(physics.OverlapSphere({0, 0.5f, 2}, 0.3f, kEveryLayer)), (Names{"Ghost"}));
  EXPECT_EQ(names(physics.OverlapSphere({10, 0, 0}, 2)), (Names{}));
}

// A 1000 kg car on flat ground with four driven wheels, handed to each test already at rest on its
// suspension. Tests that read speed or grounded wheels rely on that settling.
class VehicleTest : public phys::World {
 protected:
  Object* car = nullptr;
  Rigidbody* body = nullptr;
  VehicleController* vc = nullptr;
  void SetUp() override {
    World::SetUp();
    Ground(400);
    car = Make("Car", {0, 0.9f, 0});
    car->SetTag("Car");
    AddBox(car, {1.8f, 0.6f, 4});
    body = AddBody(car, false, 1000);
    vc = car->AddComponent<VehicleController>();
    for (float x : {-0.8f, 0.8f})
      for (float z : {-1.4f, 1.4f}) {
        WheelSpec w;
        w.position = {x, -0.2f, z};
        w.radius = 0.35f;
        // Only the wheels with positive z, the front pair, steer.
        w.steer = z > 0;
        w.drive = true;
        vc->wheels.push_back(w);
      }
    Step(60);  // settle on the suspension
  }
};

TEST_F(VehicleTest, ThrottleDrivesForwardSteeringTurnsAndSoundValuesFollow) {
  ASSERT_TRUE(vc->ready());
  EXPECT_EQ(vc->groundedWheels(), 4);
  EXPECT_NEAR(vc->forwardSpeed(), 0, 0.2f);
  float idlePitch = vc->enginePitch;
  vc->SetInput(0, 1);
  Step(100);  // 2 s at 8 m/s²
  // Constant acceleration would give 16 m/s and 16 m after 2 s. The looser bounds leave room for
  // losses.
  EXPECT_GT(vc->forwardSpeed(), 10);
  EXPECT_GT(car->position().z, 8);
  EXPECT_NEAR(car->position().x, 0, 0.5f);
  EXPECT_GT(vc->enginePitch, idlePitch);
  EXPECT_GT(body->speed(), 10);

  vc->SetInput(1, 1);
  Step(10);
  // The wheels turn towards the wanted angle at steeringRate degrees per second, so ten steps give
  // 0.2 s worth of turning, capped at the maximum angle.
  EXPECT_NEAR(vc->steerAngle(), std::min(vc->maxSteerAngle, 10 * 0.02f * vc->steeringRate), 0.5f);
  Step(50);
  EXPECT_GT(car->position().x, 1);  // turned right
  vc->steeringRate = 1000;  // raised by the handling stat
  vc->SetInput(-1, 1);
  // The 70 degrees run from full right to full left, and 1000 degrees/s is 20 a step: 3.5 steps,
  // rounded up to 4.
  Step(4);  // 70 degrees to turn at 20 per step
  EXPECT_NEAR(vc->steerAngle(), -vc->maxSteerAngle, 0.5f);

  vc->SetInput(0, -1);
  Step(150);
  EXPECT_LT(vc->forwardSpeed(), 0.5f);  // braked, then reversing
  // Clamping happens inside SetInput, so the values can be read back without a step.
  vc->SetInput(3, 7);  // out of range input is clamped
  EXPECT_EQ(vc->steeringInput(), 1);
  EXPECT_EQ(vc->throttleInput(), 1);
}

TEST_F(VehicleTest, HardCorneringSkids) {
  vc->acceleration = 20;
  vc->maxSpeed = 40;
  vc->SetInput(0, 1);
  Step(150);
  float straight = vc->skidVolume;
  // At 2000 degrees/s, or 40 a step, the wheels reach full lock almost at once while the car is
  // still fast.
  vc->steeringRate = 2000;
  vc->SetInput(1, 1);
  float most = 0;
  // The skid can come and go during the turn, so the loudest of 40 steps is kept, not the last
  // one.
  for (int i = 0; i < 40; ++i) {
    Step();
    most = std::max(most, vc->skidVolume);
  }
  EXPECT_LT(straight, 0.05f);
  EXPECT_GT(most, 0.2f);
}

TEST_F(VehicleTest, WheelModelsFollowTheWheelsAndLeaveTheContactsAsTheyWere) {
  std::vector<Object*> models;
  // By reference, so that the visual is set on the vehicle's own wheel; a copy would be thrown
  // away.
  for (auto& w : vc->wheels) {
    models.push_back(Make("WheelModel", {0, 0, 0}));
    w.visual = models.back();
  }
  Step(5);
  EXPECT_EQ(vc->groundedWheels(), 4) << "placing the models does not lift the wheels";
  for (size_t i = 0; i < models.size(); ++i) {
    // Compared in the car's own space, so the check holds wherever the car stands.
    Vec3 local = car->InverseTransformPoint(models[i]->position());
    EXPECT_NEAR(local.x, vc->wheels[i].position.x, 0.01f);
    EXPECT_LT(local.y, vc->wheels[i].position.y) << "hanging below the suspension's top";
  }
  // The same hard corner as in the skid test, now with models attached: placing them must not
  // disturb the contact data that the skid volume comes from.
  vc->acceleration = 20;
  vc->maxSpeed = 40;
  vc->steeringRate = 2000;
  vc->SetInput(0, 1);
  Step(150);
  vc->SetInput(1, 1);
  float most = 0;
  for (int i = 0; i < 40; ++i) {
    Step();
    most = std::max(most, vc->skidVolume);
  }
  EXPECT_GT(most, 0.2f) << "the skid still sounds";
}

// A car left standing stops stepping its wheels; driving it, or a crate landing on it, wakes it.
TEST_F(VehicleTest, AParkedCarSleepsUntilDrivenOrTouched) {
  // Reads the count afresh at each call, since it changes from step to step.
  auto parked = [&] { return physics.stats().parkedVehicles; };
  Step(60);
  ASSERT_EQ(parked(), 1) << "at rest on its four wheels with no input";
  const Vec3 at = car->position();
  Step(60);
  // Compared exactly: a suspension still being stepped could shift the car by a hair.
  EXPECT_EQ(car->position(), at) << "a parked car does not move";
  EXPECT_EQ(vc->groundedWheels(), 4);

  vc->SetInput(0, 1);
  Step(60);
  EXPECT_EQ(parked(), 0);
  EXPECT_GT(car->position().z, at.z + 2) << "driven away";
  vc->SetInput(0, 0);
  Step(400);  // rolls to a stop, settles, parks again
  // The car has to be parked again here, or the wake-up below would prove nothing.
  ASSERT_EQ(parked(), 1);

  Object* crate = Make("Crate", car->position() + Vec3(0, 3, 0));
  AddBox(crate, {1, 1, 1});
  AddBody(crate, false, 200);
  // Taken before the crate lands, as the height to compare the loaded suspension with.
  const float y = car->position().y;
  bool woke = false;
  // The crate's underside starts 2.2 above the car's roof and falls for about 0.67 s, or 34 steps,
  // so 60 are enough. The loop ends at the first step that finds the car awake.
  for (int i = 0; i < 60 && !woke; ++i) {
    Step();
    woke = parked() == 0;
  }
  EXPECT_TRUE(woke) << "the crate's landing wakes the car";
  Step(30);
  EXPECT_LT(car->position().y, y) << "and its suspension takes the weight";
}

class ContentTest : public phys::World {};

TEST_F(ContentTest, ComponentsLoadFromSceneJson) {
  engine.LoadSceneNow("PhysicsYard");
  Object* crate = engine.Find("Crate");
  ASSERT_NE(crate, nullptr);
  auto* rb = crate->GetComponent<Rigidbody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_FLOAT_EQ(rb->mass, 3);
  EXPECT_EQ(rb->constraintBits(), kFreezeRotation | kFreezePositionZ);
  auto* capsule = engine.Find("Pillar")->GetComponent<CapsuleCollider>();
  EXPECT_EQ(capsule->direction, Axis::Z);
  EXPECT_TRUE(engine.Find("Zone")->GetComponent<SphereCollider>()->isTrigger);
  auto* ramp = engine.Find("Ramp")->GetComponent<MeshCollider>();
  // Six indices, three to a triangle, make two triangles.
  EXPECT_EQ(ramp->mesh.triangles.size(), 6u);
  EXPECT_EQ(engine.Find("Car")->GetComponent<VehicleController>()->wheels.size(), 2u);
  Step(80);
  EXPECT_NEAR(crate->position().y, 0.5f, 0.05f);  // fell onto the mesh ground
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({3, 5, 0}, {0, -1, 0}, &hit));
  EXPECT_EQ(hit.object()->name, "Ramp");
}

// Each case is a scene with one broken component. Loading must throw a ContentError whose text
// holds the file, the object and the offending value or key, so that a content author can find the
// place.
TEST_F(ContentTest, BadValuesNameTheFileAndPlace) {
  struct Case {
    const char* component;
    const char* expect;
  };
  // Three vertices allow indices 0 to 2, so 3 is refused. A misspelt key such as "sise" is an
  // error as well, not silently skipped.
  const Case cases[] = {
      {R"({"type": "Rigidbody", "constraints": ["freezeEverything"]})", "unknown constraint \"freezeEverything\""},
      {R"({"type": "Rigidbody", "mass": "heavy"})", "mass"},
      {R"({"type": "CapsuleCollider", "direction": 3})", "expected an axis"},
      {R"({"type": "MeshCollider", "mesh": {"vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [0, 1, 3]}})",
       "triangle index 3"},
      {R"({"type": "MeshCollider", "mesh": {"vertices": [], "triangles": [0, 1]}})", "not a multiple of 3"},
      {R"({"type": "BoxCollider", "sise": [1, 1, 1]})", "sise"},
  };
  auto dir = fixture::TempFolder("phys-content");
  std::filesystem::create_directories(dir / "scenes");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    std::string scene = std::string(R"({"objects": [{"name": "Thing", "components": [)") + c.component + "]}]}";
    // The stream is a temporary, closed at the end of this statement, so the file is fully written
    // before the load. Opening it again replaces the previous case's scene.
    std::ofstream(dir / "scenes" / "Bad.json") << scene;
    EngineConfig config = phys::Config();
    config.contentRoot = dir;
    // A new engine for each case, so nothing from a failed load carries over to the next.
    Engine e(config);
    try {
      e.LoadSceneNow("Bad");
      // Reached only when the bad scene loads without throwing.
      ADD_FAILURE() << "loaded";
    } catch (const ContentError& err) {
      std::string what = err.what();
      EXPECT_NE(what.find("Bad.json"), std::string::npos) << what;
      EXPECT_NE(what.find("Thing"), std::string::npos) << what;
      EXPECT_NE(what.find(c.expect), std::string::npos) << what;
    }
  }
}

}  // namespace
