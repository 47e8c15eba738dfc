// Cars on the run map "Main", played as a player would: walking up to a car, climbing in through
// the enter button, driving with the keys, running zombies over, crashing into walls and other
// cars, a wreck with the player inside, and climbing out again. The summoner is a recording fake
// (the zombies' attention goes through it); the zombies are practice targets the tests place,
// objects tagged "Enemy" with a health component.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "temp_folder.h"
#include "combat/health_system.h"
#include "combat/horde.h"
#include "combat/res.h"
#include "control/mover.h"
#include "engine_fixture.h"
#include "platform/camera/virtual_camera.h"
#include "platform/core/engine.h"
#include "platform/fx/feedback.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"
#include "progress/sound.h"
#include "combat/enemy_agent.h"
#include "run/controller_extention.h"
#include "run/gun_manager.h"
#include "run/driving.h"
#include "run/interaction_zone.h"
#include "run/register.h"
#include "run/target_system.h"
#include "runner.h"
#include "types.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

using Kavrel::ControllerExtention;
using Kavrel::Driving;
using Kavrel::HealthSystem;

// One fixed step for all frames driven by the fixture, so that a given number of seconds is the
// same number of frames on every machine.
constexpr float kDt = 1.0f / 60.0f;

struct Summoner : Component, Kavrel::ISummoner {
  static constexpr const char* kTypeName = "Test.CarSummoner";
  void OnWake() override { engine().directory().Register<Kavrel::ISummoner>(*this); }
  Handle<Object> player;
  int vehiclesAsked = 0;
  void SpawnVehicle() override { ++vehiclesAsked; }
  void SetPlayer(Object* target) override { player = target; }
  void FreezeZombies() override {}
};

// Public: the table's cases drive the fixture.
class Cars : public testkit::SceneTest {
 public:
  Cars() {
    holdout::RegisterAllTypes();
    Register<Summoner>();
    config = testkit::GameConfig("cars-" + testkit::TestName());
    Open("Main");
    holdout::RegisterTraceFields(*engine);
    // Main's own summoner leaves with the zombies it has called, so that the recording fake is
    // the scene's one summoner.
    if (Object* real = engine->Find("ZombieManager")) {
      real->SetActive(false);
      engine->Destroy(real);
    }
    summoner = engine->CreateObject("Summoner")->AddComponent<Summoner>();
    Frame();
    player = engine->FindWithTag("Player");
    // The horde knows the player from the run's first frame, as the run's own zombies make it do;
    // a zombie placed later finds the player it chases there, in a car or not.
    Kavrel::HordeServer::Of(*engine).Player();
    driving = player->Find("Driving")->GetComponent<Driving>();
    sheet = Kavrel::RES::PlayerData();
    RunFor(1.0);  // the cars settle on their wheels
    enter = driving->buttonEnter.get();  // hidden, so the scene's finds pass them by
    exit = driving->buttonExit.get();
  }
  void Frame() { engine->Frame(kDt); }
  Object* Car(const char* name) { return engine->Find(name); }
  ControllerExtention* Ext(Object* car) { return car->GetComponent<ControllerExtention>(); }
  HealthSystem* Health(Object* o) { return o->GetComponent<HealthSystem>(); }
  Rigidbody* Body(Object* o) { return o->GetComponent<Rigidbody>(); }
  VirtualCamera* CarCam() { return engine->Find("Misc/VCamDream")->GetComponent<VirtualCamera>(); }

  // The player stands `gap` units from the car's centre along -x and waits for the trigger.
  void WalkUpTo(Object* car, float gap = 2.6f) {
    Vec3 at = car->position();
    // The body is moved rather than walked there, and a little above the ground. The wait
    // afterwards gives physics the steps it needs to report the trigger. The side matters too,
    // since leaving a car tries the -x side first.
    Body(player)->SetPosition({at.x - gap, 0.05f, at.z});
    RunFor(0.2);
  }
  // Refuses a button that is not shown, as a player could not tap it either. A failed assertion
  // returns only from this helper, not from the test that called it, so the calling test runs on
  // after the failure is recorded.
  void Press(Object* button) {
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->activeInHierarchy()) << button->name << " is not shown";
    button->GetComponent<Button>()->Press();
  }
  // Walks up, taps the enter button and is in.
  void GetIn(Object* car) {
    WalkUpTo(car);
    // Reach is checked before the tap, and so is which car is in reach, so a neighbouring car
    // cannot be entered by mistake.
    ASSERT_TRUE(driving->carNearBy);
    ASSERT_EQ(driving->car.get(), car);
    Press(enter);
    ASSERT_TRUE(driving->IsDriving());
  }
  // Sets the car going along its forward axis at `speed`, as if it had been driven so.
  void Launch(Object* car, float speed) { Body(car)->SetVelocity(car->forward() * speed); }
  // A practice target (a zombie for this purpose) standing on the ground.
  Object* Zombie(Vec3 at, const char* name = "Zombie") {
    Object* z = engine->Instantiate("Props/PracticeTarget");
    // The name is more than a label: the crash rules spare targets called Boss or MiniBoss, so one
    // prefab can stand for each kind.
    z->name = name;
    z->SetPosition({at.x, 0, at.z});
    return z;
  }
  bool CrashSoundPlays() {
    // Looks through the shared effect sources for one that is playing the first clip of the crash
    // asset. Empty sources are skipped, and other sounds playing at the same time do not count.
    auto sfx = engine->assets().Load<SoundEffect>("SFX/CarCrash");
    for (auto& s : SFXManager::s->audioSources)
      if (s && s->isPlaying() && !sfx->clips.empty() && s->clip == sfx->clips.front()) return true;
    return false;
  }

  Summoner* summoner = nullptr;
  Object* player = nullptr;
  Driving* driving = nullptr;
  std::shared_ptr<Kavrel::PlayerSO> sheet;
  Object* enter = nullptr;
  Object* exit = nullptr;
};

TEST_F(Cars, TheMapHasFourCarsThatDriveDifferentlyEachWithWheelsAColourAndSomeATurret) {
  std::set<float> accelerations, masses;
  int turrets = 0;
  for (const char* name : {"Hatchback", "Pickup", "Van", "Truck"}) {
    SCOPED_TRACE(name);
    Object* car = Car(name);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->tag(), "Car");
    auto* vc = car->GetComponent<VehicleController>();
    ASSERT_TRUE(vc && vc->ready());
    EXPECT_GE(vc->wheels.size(), 4u);
    EXPECT_EQ(vc->groundedWheels(), static_cast<int>(vc->wheels.size())) << "resting on its suspension, at " << car->position().y;
    for (auto& w : vc->wheels) EXPECT_TRUE(w.visual) << "every wheel is drawn";
    accelerations.insert(vc->acceleration);
    masses.insert(Body(car)->mass);
    ASSERT_NE(Ext(car), nullptr);
    EXPECT_TRUE(Ext(car)->goodCar && Ext(car)->explodedCar && Ext(car)->engineSound && Ext(car)->skidSound);
    EXPECT_TRUE(Health(car)->alive());
    EXPECT_EQ(car->children().at(1)->name, "Body");
    EXPECT_EQ(car->children().at(9)->name, "Wreck");
    turrets += car->Find("Body/Turret/FirePoint") != nullptr;
  }
  EXPECT_EQ(accelerations.size(), 4u);
  EXPECT_EQ(masses.size(), 4u);
  EXPECT_GE(turrets, 1);
  EXPECT_FALSE(engine->FindAllWithTag("Wall").empty());
}

TEST_F(Cars, EnteringAndLeavingHandTheWalkerTheStickTheZombiesAndTheCameraOverAndBack) {
  Object* car = Car("Hatchback");
  ControllerExtention* ext = Ext(car);
  EXPECT_FALSE(enter->activeSelf()) << "no car in reach yet";
  // The resting view is kept now because it is the base for the widening at speed and the value
  // that must come back on leaving.
  float restFov = ext->temptFOV;
  EXPECT_FLOAT_EQ(restFov, CarCam()->fieldOfView);

  WalkUpTo(car);
  ASSERT_TRUE(driving->carNearBy);
  EXPECT_TRUE(enter->activeSelf());
  // The button belongs 100 pixels above the car's projected centre. The five pixels of tolerance
  // cover the camera's movement since it was placed.
  Vec3 screen = Camera::Main(*engine)->WorldToScreenPoint(car->position());
  EXPECT_NEAR(enter->position().x, screen.x, 5) << "the camera moves on after the button is placed";
  EXPECT_NEAR(enter->position().y, screen.y + 100, 5);

  // Taken before the ride, to show that the player's own health is the same after it.
  int health = Health(player)->health;
  Press(enter);
  EXPECT_TRUE(driving->IsDriving());
  EXPECT_TRUE(sheet->isDriving);
  EXPECT_EQ(summoner->player.get(), car) << "the zombies chase the car";
  EXPECT_FALSE(player->activeSelf());
  EXPECT_EQ(player->parent(), car);
  // As a child at the car's origin, the hidden player is carried along without moving by itself.
  // Its mover, collider and gravity are off so that they do not work against the car.
  EXPECT_EQ(player->localPosition(), Vec3(0));
  EXPECT_FALSE(player->GetComponent<Pellacore::Tamblewick::Actors::TamblewickMover>()->enabled());
  EXPECT_TRUE(Body(player)->isKinematic);
  EXPECT_FALSE(Body(player)->useGravity);
  EXPECT_FALSE(player->GetComponent<CapsuleCollider>()->enabled());
  EXPECT_FALSE(Health(player)->enabled());
  EXPECT_FALSE(player->children().front()->activeSelf()) << "the model is hidden";
  EXPECT_EQ(ext->getPlayer(), player);
  // A priority of 20 puts the car's camera ahead of the walking camera, and the 5 it gets back on
  // leaving lets the walking camera take over again.
  EXPECT_EQ(CarCam()->priority, 20);
  EXPECT_EQ(CarCam()->follow.get(), car);
  EXPECT_TRUE(ext->engineSound->isPlaying());
  EXPECT_FALSE(enter->activeSelf());
  RunFor(0.5);
  EXPECT_FALSE(exit->activeSelf()) << "the exit button waits a second";
  EXPECT_EQ(engine->server<CameraServer>()->live(), CarCam());
  // Adds up to 1.1 s since the tap, just past the one second delay, while the check before it came
  // at 0.5 s.
  RunFor(0.6);
  EXPECT_TRUE(exit->activeSelf());

  // The keys drive the car through the stick's path; the view widens with speed.
  engine->input().Queue({InputEvent::KeyDown, "W"});
  RunFor(1.0);
  float speed = Body(car)->speed();
  EXPECT_GT(speed, 8);
  EXPECT_GT(ext->controller->throttleInput(), 0.9f);
  // The view gains 10 degrees for every 25 units of speed. At a speed of 12.5 that is 5 degrees
  // over the resting view; the tolerance allows for the view trailing the speed slightly.
  EXPECT_NEAR(CarCam()->fieldOfView, restFov + speed / 25 * 10, 0.5f);
  // The snapshot starts from an empty object, so the vehicle field found in it was put there by
  // the registered trace fields.
  Json line = engine->trace().Snapshot(Json::object());
  ASSERT_TRUE(line.contains("vehicle"));
  EXPECT_EQ(line["vehicle"]["name"], "Hatchback");
  EXPECT_NEAR(line["vehicle"]["speed"].get<double>(), speed, 0.5);
  EXPECT_EQ(line["vehicle"]["health"], Health(car)->health);
  engine->input().Queue({InputEvent::KeyUp, "W"});
  engine->input().Queue({InputEvent::KeyDown, "S"});  // brakes
  RunFor(0.8);
  engine->input().Queue({InputEvent::KeyUp, "S"});
  RunFor(0.5);

  // The car's place is read before the tap, because the player's new place is worked out from it:
  // two units less in x and the same z.
  Vec3 carAt = car->position();
  Press(exit);
  EXPECT_FALSE(driving->IsDriving());
  EXPECT_FALSE(sheet->isDriving);
  EXPECT_EQ(summoner->player.get(), player);
  EXPECT_TRUE(player->activeSelf());
  EXPECT_EQ(player->parent(), nullptr);
  EXPECT_NEAR(player->position().x, carAt.x - 2, 1e-3f) << "out along -x, beside the car";
  EXPECT_NEAR(player->position().z, carAt.z, 1e-3f);
  EXPECT_EQ(player->position().y, 0);
  EXPECT_NEAR(player->up().y, 1, 1e-4f) << "upright";
  EXPECT_TRUE(player->GetComponent<Pellacore::Tamblewick::Actors::TamblewickMover>()->enabled());
  EXPECT_FALSE(Body(player)->isKinematic);
  EXPECT_TRUE(Body(player)->useGravity);
  EXPECT_TRUE(Health(player)->enabled());
  EXPECT_EQ(Health(player)->health, health);
  EXPECT_TRUE(player->children().front()->activeSelf());
  EXPECT_EQ(ext->getPlayer(), nullptr);
  EXPECT_EQ(ext->controller->throttleInput(), 0) << "a car left alone rolls to a stop";
  EXPECT_FALSE(ext->engineSound->isPlaying());
  EXPECT_EQ(CarCam()->priority, 5);
  EXPECT_FLOAT_EQ(CarCam()->fieldOfView, restFov);
  EXPECT_FALSE(exit->activeSelf());
  // The camera is asked again after a second, so the change back to the walking camera has had
  // time to happen.
  RunFor(1.0);
  EXPECT_EQ(engine->server<CameraServer>()->live()->object().name, "PlayerCamera");
  EXPECT_FALSE(engine->trace().Snapshot(Json::object()).contains("vehicle"));
  EXPECT_TRUE(driving->carNearBy) << "still standing at the car";
}

TEST_F(Cars, OnlyALiveCarInReachCanBeEntered) {
  // Each case names its own car, since a spoiled one cannot serve again. The function gets the
  // fixture as well, to reach its helpers and the engine.
  struct Case {
    const char* car;
    const char* name;
    std::function<void(Cars&, Object*)> spoil;
  };
  // The player stands in reach of a car, which is then spoiled.
  const std::vector<Case> cases = {
      {"Pickup", "health at 0",
       [](Cars& t, Object* car) {
         // Both health fields are written because the test bypasses the normal hit; leaving one at
         // its old value would make the two disagree.
         t.Health(car)->health = 0;
         t.Health(car)->rawHealth = 0;
       }},
      {"Van", "wrecked", [](Cars& t, Object* car) { t.Health(car)->Die(); }},
      {"Truck", "removed", [](Cars& t, Object* car) { t.engine->Destroy(car); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Object* car = Car(c.car);
    WalkUpTo(car);
    ASSERT_TRUE(driving->carNearBy);
    ASSERT_TRUE(enter->activeSelf());
    // From here on the pointer is not used again, because in the last case the car it points to is
    // gone after the next frames.
    c.spoil(*this, car);
    Frame();
    Frame();  // a removal is done at the end of a frame
    EXPECT_FALSE(driving->carNearBy) << "it leaves reach";
    EXPECT_FALSE(enter->activeSelf());
    // Called directly, since the button is hidden and the press helper would refuse it. Driving
    // must turn the request down by itself.
    driving->Drive();
    EXPECT_FALSE(driving->IsDriving());
    EXPECT_TRUE(player->activeSelf());
    // The player has not moved and would still be in reach of an intact car, so further physics
    // steps must not bring the button back.
    RunFor(0.3);
    EXPECT_FALSE(driving->carNearBy) << "it does not come back into reach";
    EXPECT_FALSE(enter->activeSelf());
  }
}

TEST_F(Cars, AChestIsNoCarAndLeavingWhenOnFootChangesNothing) {
  Object* chest = engine->CreateObject("Chest");
  chest->SetTag("LootBox");
  chest->SetPosition(player->position() + Vec3(1, 0.5f, 0));
  chest->AddComponent<BoxCollider>();
  RunFor(0.3);
  EXPECT_EQ(driving->targettag, "LootBox");
  EXPECT_FALSE(driving->carNearBy);
  EXPECT_FALSE(enter->activeSelf());

  Vec3 at = player->position();
  driving->ExitDrive();
  EXPECT_EQ(player->position(), at);
  EXPECT_EQ(summoner->player.get(), nullptr) << "nobody was told anything";
  EXPECT_EQ(CarCam()->priority, 5);
}

TEST_F(Cars, TheDelayedExitButtonBelongsToTheRideThatAskedForIt) {
  Object* car = Car("Hatchback");
  GetIn(car);
  RunFor(0.3);
  // Called directly because the exit button is not shown yet. The wait that follows ends 1.5 s
  // after entering, past the moment the first ride's button was due.
  driving->ExitDrive();
  RunFor(1.2);
  EXPECT_FALSE(exit->activeSelf()) << "left before the second was up";

  GetIn(car);  // in again
  RunFor(0.3);
  driving->ExitDrive();
  GetIn(car);  // and a third time, quickly
  // Walking up takes 0.2 s of every entry, so this ends 1.3 s after the second entry but only 0.8
  // s after the third. A button left over from the second ride would be showing by now.
  RunFor(0.8);
  EXPECT_FALSE(exit->activeSelf()) << "the second ride's button does not show early in the third";
  // Now 1.1 s into the third ride, so its own delay has run out.
  RunFor(0.3);
  EXPECT_TRUE(exit->activeSelf());
}

TEST_F(Cars, ACarAtSpeedRunsOverFiveZombiesInALineLosingFiveForEach) {
  Object* car = Car("Hatchback");
  GetIn(car);
  std::vector<Object*> line;
  // The targets stand 4, 6, 8, 10 and 12 units ahead of the car's centre. At 16 units a second the
  // car covers about 14 in the 0.9 s below, enough to meet them all.
  for (int i = 0; i < 5; ++i) line.push_back(Zombie(car->position() + car->forward() * (4.0f + 2.0f * i)));
  Frame();
  int before = Health(car)->health;
  engine->input().Queue({InputEvent::KeyDown, "W"});
  Launch(car, 16);
  RunFor(0.9);  // past the line, short of the wall further on
  for (Object* z : line) {
    ASSERT_NE(z, nullptr);
    EXPECT_TRUE(Health(z)->isDie) << z->name;
  }
  // Each target costs five once, 25 in total. A target charged twice, through repeated contacts,
  // would make the loss larger.
  EXPECT_EQ(Health(car)->health, before - 5 * 5);
  EXPECT_GT(Body(car)->speed(), 10) << "ploughed through, not stopped by the bodies";
}

TEST_F(Cars, ZombiesBelowTheHitSpeedAndBossesSurvive) {
  Object* car = Car("Hatchback");
  GetIn(car);
  ControllerExtention* ext = Ext(car);
  struct Case {
    const char* name;
    float speed;
    bool dies;
    int cost;
  };
  // The limit itself counts as a hit: half the speed does nothing, exactly the speed kills. Bosses
  // survive even at twice the limit, but the car still pays five for striking them.
  const Case cases[] = {
      {"Zombie", 0.5f * ext->hitVelocity, false, 0},
      {"Zombie", ext->hitVelocity, true, 5},
      {"Boss", 2 * ext->hitVelocity, false, 5},
      {"MiniBoss", 2 * ext->hitVelocity, false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.speed));
    // Placed far from the car because the crash is reported by hand. A real contact would add a
    // second hit and spoil the count.
    Object* z = Zombie(car->position() + Vec3(30, 0, 30), c.name);
    Frame();
    Launch(car, c.speed);
    ext->PhysicsStep();  // the speed it meets the zombie with
    int before = Health(car)->health;
    // The impulse is the same in every case, so only the speed and the name can explain a
    // different outcome.
    ext->ResolveCrash(*z, 100);
    EXPECT_EQ(Health(z)->isDie, c.dies);
    EXPECT_EQ(before - Health(car)->health, c.cost);
    engine->Destroy(z);
    Launch(car, 0);
  }
}

TEST_F(Cars, WallsCostTwoAndShakeFromAnImpulseOfTenAndAlwaysPushBack) {
  Object* car = Car("Hatchback");
  GetIn(car);
  ControllerExtention* ext = Ext(car);
  Object* wall = engine->Find("ConcreteWall1");
  Object* house = engine->Find("House1");
  auto* shake = CarCam()->object().GetComponent<FeedbackPlayer>();
  RunFor(1.0);  // the camera has come over to the car
  struct Case {
    Object* what;
    float impulse;
    int cost;
    bool shakes;
  };
  // The limit of ten is included: 9.9 costs nothing and 10 costs two. An impulse of 250 still
  // costs two, so the loss does not grow with the force.
  const Case cases[] = {{wall, 9.9f, 0, false}, {wall, 10, 2, true}, {house, 9.9f, 0, false}, {house, 250, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what->name + " at " + std::to_string(c.impulse));
    // Ends any shake left from the previous case, which would otherwise count as one started by
    // this hit.
    shake->Stop();
    Launch(car, 0);
    RunFor(0.5);
    int before = Health(car)->health;
    ext->ResolveCrash(*c.what, c.impulse);
    EXPECT_EQ(before - Health(car)->health, c.cost);
    Frame();
    // A negative product with the forward axis means the car moves backwards. This holds for the
    // weak hits as well, although they cost nothing.
    EXPECT_LT(glm::dot(Body(car)->velocity(), car->forward()), 0) << "pushed back";
    EXPECT_EQ(shake->isShaking(), c.shakes);
    // The shake shows: the drawn camera stands off the place the virtual cameras give it.
    float off = 0;
    // A shake swings about and may pass through its resting place in a single frame, so the
    // largest distance over ten frames is kept.
    for (int i = 0; i < 10; ++i) {
      Frame();
      off = std::max(off, glm::distance(Camera::Main(*engine)->object().position(), CarCam()->statePosition()));
    }
    if (c.shakes) EXPECT_GT(off, 0.1f);
    else EXPECT_LT(off, 0.05f);
    EXPECT_TRUE(CrashSoundPlays());
  }

  // A real crash into the wall ahead: it costs two, shakes the camera and the car stays whole.
  Launch(car, 0);
  RunFor(1.0);
  // Silences what the direct calls above left playing, before the real drive into the wall begins.
  for (auto& s : SFXManager::s->audioSources) s->Stop();
  int before = Health(car)->health;
  engine->input().Queue({InputEvent::KeyDown, "W"});
  bool shook = false;
  // Stops at the first loss of health, so a second contact cannot add to the count. The limit of
  // 240 frames, four seconds, ends the loop if the car never hits.
  for (int i = 0; i < 240 && Health(car)->health == before; ++i) {
    Frame();
    shook = shook || shake->isShaking();
  }
  shook = shook || shake->isShaking();
  EXPECT_EQ(Health(car)->health, before - 2);
  EXPECT_TRUE(shook);
  EXPECT_LT(glm::distance(car->position(), wall->position()), 6) << "it was the wall it hit";
}

TEST_F(Cars, TwoCarsCollidingCostEachTwo) {
  Object* car = Car("Hatchback");
  Object* other = Car("Pickup");
  GetIn(car);
  ControllerExtention* ext = Ext(car);
  // Just under the limit, a touch between cars costs neither of them anything, the same rule as
  // for walls.
  ext->ResolveCrash(*other, 9.9f);
  EXPECT_EQ(Health(car)->health, Health(car)->maxHealth);
  EXPECT_EQ(Health(other)->health, Health(other)->maxHealth);

  // The pickup parked across the road ahead; the hatchback drives into it.
  Body(other)->SetPosition(car->position() + car->forward() * 12.0f + Vec3(0, 0.3f, 0));
  // The turn of 90 degrees sets the pickup across the road. It was placed slightly raised, and the
  // half second that follows lets it come down onto its wheels.
  Body(other)->SetRotation(car->rotation() * EulerDegrees({0, 90, 0}));
  RunFor(0.5);
  engine->input().Queue({InputEvent::KeyDown, "W"});
  for (int i = 0; i < 240 && Health(car)->health == Health(car)->maxHealth; ++i) Frame();
  // A loss of exactly two on each side matters because both cars can notice the same contact; if
  // each charged both, the loss would be four.
  EXPECT_EQ(Health(car)->health, Health(car)->maxHealth - 2);
  EXPECT_EQ(Health(other)->health, Health(other)->maxHealth - 2);
  // The parked car does not charge the driven one again.
  EXPECT_EQ(Ext(other)->getPlayer(), nullptr);
}

TEST_F(Cars, AWreckWithThePlayerInsidePutsThePlayerOutBesideItAliveWithItsOwnHealth) {
  Object* car = Car("Hatchback");
  GetIn(car);
  int health = Health(player)->health;
  HealthSystem* carHealth = Health(car);
  // A wall hit costs two, so two points left bring the car to exactly zero, the boundary at which
  // it must already count as wrecked.
  carHealth->health = 2;
  carHealth->rawHealth = 2;
  // No frame runs between this call and the checks below, so the wreck and the player's exit both
  // have to be finished when it returns.
  Ext(car)->ResolveCrash(*engine->Find("ConcreteWall1"), 50);
  EXPECT_TRUE(carHealth->isDie);
  EXPECT_FALSE(driving->IsDriving());
  EXPECT_FALSE(sheet->isDriving);
  EXPECT_TRUE(player->activeSelf());
  EXPECT_EQ(player->parent(), nullptr);
  Vec3 beside = player->position() - car->position();
  // Only the distance on the ground is measured, in any direction, since a blocked side may send
  // the player out another way. The small allowance is for rounding.
  EXPECT_GE(std::hypot(beside.x, beside.z), 2 - 1e-3f);
  EXPECT_EQ(player->position().y, 0);
  EXPECT_TRUE(Health(player)->enabled());
  EXPECT_EQ(Health(player)->health, health) << "the car's hits are the car's";
  EXPECT_FALSE(Health(player)->isDie);
  EXPECT_EQ(summoner->vehiclesAsked, 1);
  EXPECT_EQ(summoner->player.get(), player);
  EXPECT_FALSE(car->Find("Body")->activeSelf());
  EXPECT_TRUE(car->Find("Wreck")->GetComponent<ModelRenderer>()->enabled());
  Frame();
  EXPECT_TRUE(car->Find("Fire")->activeSelf()) << "it burns";
  // By then the burning wreck has been removed. The player was detached from the car beforehand,
  // so it does not go with it.
  RunFor(10.5);
  EXPECT_EQ(engine->Find("Hatchback"), nullptr) << "the wreck is removed";
  ASSERT_EQ(engine->FindWithTag("Player"), player);
  EXPECT_TRUE(player->activeInHierarchy());
  EXPECT_FALSE(Health(player)->isDie);
  EXPECT_FALSE(driving->carNearBy);
}

TEST_F(Cars, LeavingATruckTurnedSidewaysStepsClearOfItsBody) {
  Object* truck = Car("Truck");  // parked along x, longer than two units each way
  GetIn(truck);
  RunFor(1.2);
  Press(exit);
  // The collider's length is along the car's own z axis, and with the truck parked along x that
  // length lies in the way of the exit. Half of it is more than two, so the usual two unit step
  // would end inside the body.
  float halfLength = truck->GetComponent<BoxCollider>()->size.z / 2;
  EXPECT_LT(player->position().x, truck->position().x - halfLength) << "not inside the truck";
  EXPECT_NEAR(player->position().z, truck->position().z, 1e-3f);
  RunFor(0.5);
  EXPECT_NEAR(player->position().y, 0, 0.1f) << "standing on the ground, not thrown about";
}

// A car stopped against the town's west wall: two units along -x is inside the wall and beyond it
// there is no ground. The driver steps out on the town's side instead.
TEST_F(Cars, LeavingACarAgainstTheTownsEdgeStepsOutInsideTheWalls) {
  Object* car = Car("Hatchback");
  GetIn(car);
  Object* wall = engine->Find("WallWest");
  ASSERT_NE(wall, nullptr);
  // The inner face is the wall's centre plus half its thickness, 0.5.
  const float inner = wall->position().x + 0.5f;  // the wall is a unit thick
  // With the car 1.6 units from the inner face, two units along -x would end 0.4 units behind it,
  // so the usual exit is blocked and another side must be chosen.
  Body(car)->SetPosition({inner + 1.6f, car->position().y, 0});
  Body(car)->SetVelocity({0, 0, 0});
  RunFor(1.2);
  Press(exit);
  EXPECT_GT(player->position().x, inner) << "not in or beyond the wall";
  RunFor(0.5);
  EXPECT_NEAR(player->position().y, 0, 0.1f) << "on the ground";
}

TEST_F(Cars, EnteringACarInsideAZoneCountsAsLeavingIt) {
  Object* car = Car("Van");
  Object* area = engine->CreateObject("Zone");
  // Centred where the walking helper puts the player, 2.6 units from the car along -x, so walking
  // up to the car also enters the zone.
  area->SetPosition(car->position() + Vec3(-2.6f, 0, 0));
  auto* box = area->AddComponent<BoxCollider>();
  box->isTrigger = true;
  box->size = {2, 2, 2};
  box->center = {0, 1, 0};
  auto* zone = area->AddComponent<Kavrel::InteractionZone>();
  // The player spends about 0.7 s in the zone before the tap, so the fill has started but is well
  // short of 1.5 s when the ride begins.
  zone->timeToWait = 1.5f;
  int actions = 0;
  zone->action.AddListener([&] { ++actions; });
  WalkUpTo(car);
  RunFor(0.5);
  ASSERT_TRUE(zone->isPlayerInside);
  ASSERT_GT(zone->timeElapsed, 0);
  Press(enter);
  Frame();
  EXPECT_FALSE(zone->isPlayerInside);
  EXPECT_EQ(zone->timeElapsed, 0) << "the fill resets";
  // Longer than the whole fill time, so a zone that went on counting during the ride would have
  // fired its action by now.
  RunFor(2.0);
  EXPECT_EQ(actions, 0);
}

TEST_F(Cars, KeyEEntersAndLeaves) {
  Object* car = Car("Van");
  WalkUpTo(car);
  // Down and up are queued for the same frame, and the press must still register. The same key
  // serves both ways, depending on whether the player is driving.
  engine->input().Queue({InputEvent::KeyDown, "E"});
  engine->input().Queue({InputEvent::KeyUp, "E"});
  Frame();
  EXPECT_TRUE(driving->IsDriving());
  engine->input().Queue({InputEvent::KeyDown, "E"});
  engine->input().Queue({InputEvent::KeyUp, "E"});
  Frame();
  EXPECT_TRUE(driving->IsDriving()) << "the exit button has not shown yet";
  // Passes the one second delay. Until then the key is held to the same rule as the button and
  // leaves the player in the car.
  RunFor(1.1);
  engine->input().Queue({InputEvent::KeyDown, "E"});
  engine->input().Queue({InputEvent::KeyUp, "E"});
  Frame();
  EXPECT_FALSE(driving->IsDriving());
}

TEST(CarRun, AScriptedRunWalksToACarTapsEnterAndDrivesWithW) {
  holdout::RegisterAllTypes();
  fs::path dir = testfs::Fresh("cars-script");
  fs::path script = dir / "drive.txt";
  std::ofstream(script) << "0.5 keydown D\n0.5 keydown S\n1.05 keyup D\n1.05 keyup S\n1.2 click Canvas/Vehicle/BtnEnter\n1.5 keydown W\n"
                           "3.5 keyup W\n4 quit\n";
  auto run = [&](const char* name) {
    fs::path trace = dir / name;
    fs::remove_all(dir / "data");  // the quit at 4 s keeps the run's snapshot, which a second run would resume
    std::ostringstream out, err;
    int code = holdout::Main({"--headless", "--scene", "Main", "--seed", "5", "--data-dir", (dir / "data").string(),
                              "--script", script.string(), "--trace", trace.string()},
                             out, err);
    EXPECT_EQ(code, 0) << err.str();
    std::ifstream in(trace);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  };
  std::string first = run("a.jsonl");
  EXPECT_EQ(first, run("b.jsonl")) << "the same every time";
  std::vector<nlohmann::json> lines;
  std::istringstream in(first);
  for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
  ASSERT_GE(lines.size(), 4u);
  EXPECT_FALSE(lines[0].contains("vehicle")) << "on foot at 1 s";
  ASSERT_TRUE(lines[2].contains("vehicle"));
  EXPECT_EQ(lines[2]["vehicle"]["name"], "Hatchback");
  EXPECT_GT(lines[2]["vehicle"]["speed"].get<double>(), 10);
  EXPECT_EQ(lines[2]["vehicle"]["health"], 80);
}

// A corpse stays tagged "Enemy" while it waits for its removal; neither the player's target choice
// nor a car's turret takes it.
TEST_F(Cars, NeitherTheTargetChoiceNorTheTurretTakesACorpse) {
  for (Object* o : engine->FindAllWithTag("Enemy")) engine->Destroy(o);  // the practice yard
  Frame();
  auto* targets = player->GetComponent<Kavrel::TargetSystem>();
  ASSERT_NE(targets, nullptr);
  auto fallen = [&](Vec3 at, const char* name) {
    Object* z = Zombie(at, name);
    Health(z)->destroyDelay = 5;
    return z;
  };

  // On foot: a target struck down is passed by at once, before it has left the enemy list.
  Object* near = fallen(player->position() + Vec3(2, 0, 0), "Near");
  Object* far = Zombie(player->position() + Vec3(-5, 0, 0), "Far");
  RunFor(0.2);
  targets->EvaluateAllEnemies();
  ASSERT_EQ(targets->currentTarget.get(), near);
  Health(near)->TakeDamage(1 << 20);
  targets->EvaluateAllEnemies();
  EXPECT_EQ(targets->currentTarget.get(), far);
  engine->Destroy(far);

  // In the pickup, with a turret on its mount: the corpse comes first in the tag order, the turret
  // aims past it at the live one.
  Object* car = Car("Pickup");
  Object* point = car->Find("Body/Turret/FirePoint");
  ASSERT_NE(point, nullptr);
  auto* gun = point->parent()->AddComponent<Kavrel::Gun>();
  gun->firepoint = point;
  gun->fireRate = 0.1f;
  Object* corpse = fallen(car->position() + Vec3(-7, 0, 0), "Corpse");
  Object* live = Zombie(car->position() + Vec3(7, 0, 0), "Live");
  Frame();
  Health(corpse)->TakeDamage(1 << 20);
  ASSERT_TRUE(Health(corpse)->isDie);
  GetIn(car);
  RunFor(0.5);
  ASSERT_FALSE(corpse->destroyed());
  Vec3 toLive = glm::normalize(live->position() - point->position());
  EXPECT_GT(glm::dot(point->forward(), toLive), 0.95f) << "aimed at the live zombie";
}

// Zombies that reach the car the player sits in strike it as they would strike the player on foot:
// a walker that comes up to a parked car's side or its bumper stops in reach of it and its claw
// lands, big car or small, without pushing its way into the body.
TEST_F(Cars, ZombiesThatReachTheCarThePlayerSitsInStrikeIt) {
  struct Case {
    const char* car;
    Vec3 from;  // where the walker starts, in the car's own frame
  };
  const Case cases[] = {{"Truck", {-4, 0, 0}}, {"Truck", {0, 0, 6}}, {"Van", {3.5f, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.car) + " from " + std::to_string(c.from.x) + "," + std::to_string(c.from.z));
    Object* car = Car(c.car);
    GetIn(car);
    RunFor(1.2);
    HealthSystem* carHealth = Health(car);
    const int before = carHealth->health;
    const Vec3 parked = car->position();
    Vec3 at = car->TransformPoint(c.from);
    Object* z = engine->Instantiate("Enemy/Walker");
    z->SetPosition({at.x, 0, at.z});
    auto* agent = z->GetComponent<Kavrel::EnemyAgent>();
    Frame();
    bool struck = false;
    for (int i = 0; i < 300 && !struck; ++i) {
      Frame();
      struck = carHealth->health < before;
    }
    EXPECT_TRUE(struck) << "in state " << Kavrel::EnemyAgent::StateName(agent->state) << " at "
                        << glm::length(
                               Vec3(z->position().x - car->position().x, 0, z->position().z - car->position().z))
                        << " from the car's centre";
    EXPECT_EQ(before - carHealth->health, static_cast<int>(agent->AtkDamage)) << "one claw";
    EXPECT_TRUE(agent->isAlive) << "not run over by a car that stood still";
    Vec3 moved = car->position() - parked;
    EXPECT_LT(std::hypot(moved.x, moved.z), 0.2f) << "the parked car is not shoved about";
    engine->Destroy(z);
    RunFor(1.2);
    Press(exit);
    RunFor(0.5);
  }
}

}  // namespace

namespace {

// While the player drives, the run's HUD makes way for the car: the exit button sits clear of the
// pause button, the dash button and the weapon slots fade out and take no touches, and the
// distance to the goal goes on counting from the car. Back on foot, they return.
TEST_F(Cars, WhileDrivingTheHudMakesWayForTheCarAndTheDistanceCounts) {
  auto shown = [&](const char* path) {
    auto* group = engine->Find(path)->GetComponent<CanvasGroup>();
    return !group || (group->alpha > 0.5f && group->blocksRaycasts);
  };
  Object* car = Car("Hatchback");
  Text* distance = engine->FindWithTag("txtDistance")->GetComponent<Text>();
  GetIn(car);
  RunFor(1.1);
  ASSERT_TRUE(exit->activeSelf());
  Rect exitRect = exit->GetComponent<RectTransform>()->ScreenRect();
  Rect pauseRect = engine->Find("Canvas/RunUI/BtnPause")->GetComponent<RectTransform>()->ScreenRect();
  EXPECT_FALSE(exitRect.Overlaps(pauseRect)) << "EXIT covers the pause button";
  for (const char* path : {"Canvas/DashButton", "Canvas/WeaponSlots"}) EXPECT_FALSE(shown(path)) << path;

  std::string before = distance->text;
  engine->input().Queue({InputEvent::KeyDown, "W"});
  RunFor(1.0);
  engine->input().Queue({InputEvent::KeyUp, "W"});
  EXPECT_FALSE(before.empty());
  EXPECT_NE(distance->text, before) << "the distance counts on from the moving car";

  Press(exit);
  for (const char* path : {"Canvas/DashButton", "Canvas/WeaponSlots"}) EXPECT_TRUE(shown(path)) << path;
}

// A player who falls beside a car: the end screen shows, and the car's DRIVE button no longer
// stands over it.
TEST_F(Cars, TheEnterButtonLeavesWhenTheRunIsOver) {
  WalkUpTo(Car("Hatchback"));
  ASSERT_TRUE(enter->activeSelf());
  engine->directory().Find<Kavrel::IRunEnd>()->Gameover(false);
  RunFor(0.2);
  EXPECT_FALSE(enter->activeSelf());
}

}  // namespace
