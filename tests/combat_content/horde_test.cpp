// The horde on the game's own zombies: they chase, wind up and strike, stop when the player is
// down, fire their bursts, whirl, drop meteors where the player stood and charge; the summoner
// fills the ring by the minutes survived and pulls stragglers back.
#include <cmath>
#include <vector>

#include "combat/fixture.h"
#include "combat/horde.h"
#include "engine_fixture.h"
#include "platform/camera/camera.h"
#include "platform/fx/text3d.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"
#include "progress/run_clock.h"
#include "run/zombie_manager.h"
#include "types.h"

using namespace platform;
using namespace Kavrel;

namespace {

// A fixed step, so the timings checked below fall on the same frames in each run.
constexpr float kDt = 1 / 60.0f;
constexpr int kEnemyLayer = 10;

// A run clock that only tells the time left.
class StubClock : public Component, public IRunClock {
 public:
  static constexpr const char* kTypeName = "HordeTest.Clock";
  void OnWake() override { engine().directory().Register<IRunClock>(*this); }
  // The time left, not the time gone: 600 is a run that has just begun, and the summoner tests
  // lower it to let minutes pass.
  float remain = 600;
  bool HitAndDeathEffects() const override { return false; }
  void AddCoinGain(int) override {}
  void AddEnemyCount(int) override {}
  Object* CarCamera() const override { return nullptr; }
  float GetTimeRemain() const override { return remain; }
  void SetRemainingTime(float s) override { remain = s; }
  void RefreshAllVehicle() override {}
};

// Lets a test switch between walking and driving without a car.
class StubDriver : public Component, public IDriver {
 public:
  static constexpr const char* kTypeName = "HordeTest.Driver";
  void OnWake() override { engine().directory().Register<IDriver>(*this); }
  bool driving = false;
  bool IsDriving() const override { return driving; }
  Object* Car() const override { return nullptr; }
  void ExitDrive() override { driving = false; }
};

class StubEnd : public Component, public IRunEnd {
 public:
  static constexpr const char* kTypeName = "HordeTest.End";
  void OnWake() override { engine().directory().Register<IRunEnd>(*this); }
  // Set by hand, so a test can begin with the run already over.
  bool over = false;
  void Gameover(bool) override { over = true; }
  bool IsGameover() const override { return over; }
};

class HordeTest : public combat_test::CombatTest {
 protected:
  void SetUp() override {
    holdout::RegisterAllTypes();
    Register<StubClock>();
    Register<StubDriver>();
    Register<StubEnd>();
    Start("content");
    Object* ground = engine->CreateObject("Ground");
    // The box is one unit thick with its middle at -0.5, so its top lies at height 0. It reaches
    // 120 units each way, well past the farthest zombie placed here, at 76.
    ground->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {240, 1, 240};
    ground->AddComponent<NavMeshSurface>()->cellSize = 0.3f;
    player = engine->Instantiate("Actors/Player");
    ASSERT_NE(player, nullptr);
    health = player->GetComponent<HealthSystem>();
    Frame();
    sheet = RES::PlayerData();
    // Done after the first frame, so that nothing the start writes to the sheet undoes it. With no
    // evasion, reduction or shield charges, a strike takes exactly its damage and the health
    // checks can be exact.
    sheet->evasion = 0;
    sheet->damageReduction = 0;
    sheet->currentShieldCount = sheet->maxShieldCount = 0;
  }
  void Frame() { engine->Frame(kDt); }
  void RunFor(double seconds) { testkit::RunForGameTime(*engine, seconds, kDt); }
  // Runs frames until the condition holds or the game time is up, and says which. The condition is
  // asked after a frame, never before the first, so something that lasts a single frame is still
  // noticed. Some tests rely on this and collect values inside the condition.
  template <class Done>
  bool RunUntil(double seconds, Done done) {
    double end = engine->time().time + seconds;
    while (engine->time().time < end) {
      Frame();
      if (done()) return true;
    }
    return false;
  }
  // The name is that of a template under Enemy and has to exist, since the loaded asset is used
  // unchecked. The zombie has no parent and no turn, and its components are ready only after the
  // next frame, which is why callers run one before using them.
  Object* Spawn(const char* name, Vec3 at) {
    Object* o = engine->Instantiate(*engine->assets().Load<Template>(std::string("Enemy/") + name)->root(), at,
                                    Quat{1, 0, 0, 0});
    return o;
  }
  // Leaves out objects already destroyed but still in the engine's list, and compares the whole
  // name, so parts and shots are counted under their own names.
  int Count(const std::string& name) {
    int n = 0;
    for (auto& o : engine->objects())
      if (o->live() && !o->destroyed() && o->name == name) ++n;
    return n;
  }

  Object* player = nullptr;
  HealthSystem* health = nullptr;
  std::shared_ptr<PlayerSO> sheet;
};

// ---- The agent ----

TEST_F(HordeTest, AWalkerEightUnitsAwayReachesThePlayerAndStrikesForItsScaledDamage) {
  struct Case {
    int map, difficulty;
    float reduction;
    int damage;  // round(4 x damageScale x (1 + 0.2 x difficulty))
    // At reduction 0.25 and damage 7 the product is 1.75, cut to 1, so the player loses 6;
    // rounding it would make it 5.
    int taken;   // less trunc(reduction x damage)
  } cases[] = {{0, 0, 0, 4, 4}, {1, 2, 0, 7, 7}, {1, 2, 0.25f, 7, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE("map " + std::to_string(c.map) + ", difficulty " + std::to_string(c.difficulty));
    // Map and difficulty are set before the zombie is made, because the damage is scaled as it
    // starts.
    record().playerMap = c.map;
    record().difficulty = c.difficulty;
    sheet->damageReduction = c.reduction;
    // The raw and the shown health are restored together, so each case counts from 50.
    health->rawHealth = health->health = health->maxHealth = 50;
    Object* z = Spawn("Walker", player->position() + Vec3(8, 0, 0));
    // Gives the agent the frame in which it starts; AtkDamage is the scaled value after it.
    Frame();
    auto* agent = z->GetComponent<EnemyAgent>();
    EXPECT_FLOAT_EQ(agent->AtkDamage, static_cast<float>(c.damage));
    EXPECT_TRUE(RunUntil(10, [&] { return health->health < 50; })) << "the walker never struck";
    EXPECT_EQ(health->health, 50 - c.taken);
    EXPECT_LT(agent->distanceToPlayer, 2.5f);
    EXPECT_TRUE(RES::EnemyList()->Contains(z));
    engine->Destroy(z);
    Frame();
    EXPECT_FALSE(RES::EnemyList()->Contains(z)) << "a removed enemy leaves the live list";
  }
}

// The crowd's rate by distance and view: a rate is taken beyond its distance and the gap, and
// kept until within its distance; in view, every frame at any distance.
TEST(EnemyStepRate, FarAndOutOfViewIsSteppedLessOften) {
  // The gap keeps an enemy near a border from changing its rate back and forth: at 15 units it
  // stays at 1 if it had 1 and at 2 if it had 2. A large change skips the middle rate: from 1
  // straight to 4 at 80 units, and from 4 straight to 1 at 13.
  struct Case {
    float distance;
    bool inView;
    // Both count frames per step, so a larger number means fewer steps.
    int now, rate;
  } cases[] = {
      {5, false, 1, 1},  {15, false, 1, 1},    {16.5f, false, 1, 2}, {15, false, 2, 2}, {13.9f, false, 2, 1},
      {25, false, 2, 2}, {26.5f, false, 2, 4}, {25, false, 4, 4},    {23, false, 4, 2}, {13, false, 4, 1},
      {80, false, 1, 4}, {80, true, 4, 1},     {16.5f, true, 1, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EnemyAgent::StepRate(c.distance, c.inView, c.now), c.rate)
        << c.distance << " units, " << (c.inView ? "in view" : "out of view") << ", now every " << c.now;
}

// A walker far out of the camera's view, stepped every 4th frame and then every 2nd as it comes
// in, reaches the player as soon as one the camera sees all the way.
TEST_F(HordeTest, AWalkerFarOutOfViewArrivesAsSoonAsOneInView) {
  Object* eye = engine->CreateObject("Camera");
  eye->AddComponent<Camera>();
  const Vec3 at = player->position();
  // High above the player and a little behind, looking down at them, so a walker 45 units to the
  // side starts outside the picture.
  eye->SetPosition(at + Vec3(0, 12, -6));
  eye->SetRotation(LookRotation(at - eye->position()));
  const auto arrive = [&](bool seen) {
    eye->SetActive(!seen);  // without a camera, everything counts as in view
    Object* z = Spawn("Walker", at + Vec3(45, 0, 0));
    Frame();
    auto* agent = z->GetComponent<EnemyAgent>();
    auto* nav = z->GetComponent<NavAgent>();
    // Keeps the largest step gap met on the way. Without it the test could pass with both walkers
    // stepped in each frame, proving nothing about the sparse ones.
    int slowest = 1;
    const double start = engine->time().time;
    const bool there = RunUntil(30, [&] {
      slowest = std::max(slowest, nav->stepEvery);
      // Arrival means leaving Idle and Move, that is, the first state in which the walker turns to
      // the player instead of walking.
      return agent->state != EnemyAgent::State::Move && agent->state != EnemyAgent::State::Idle;
    });
    EXPECT_TRUE(there) << (seen ? "in view" : "out of view");
    EXPECT_EQ(slowest, seen ? 1 : 4);
    const double took = engine->time().time - start;
    engine->Destroy(z);
    // Lets the first walker disappear before the second sets out, so that they do not get in each
    // other's way.
    Frame();
    return took;
  };
  const double seen = arrive(true), unseen = arrive(false);
  EXPECT_GT(seen, 5) << "a long walk";
  // A tenth of a second is six frames on a walk of more than five seconds. If a walker stepped
  // every fourth frame covered just one frame's distance each time, it would come in far later
  // than that.
  EXPECT_NEAR(unseen, seen, 0.1) << "out of view " << unseen << " s, in view " << seen << " s";
}

TEST_F(HordeTest, ZombiesStopAndCastNothingOnceThePlayerIsDown) {
  std::vector<Object*> horde;
  // Three walkers and, last, a caster, three units apart from x = 6 to x = 15.
  for (int i = 0; i < 4; ++i) horde.push_back(Spawn(i == 3 ? "MeteorCaster" : "Walker", Vec3(6 + i * 3, 0, 4)));
  RunFor(2.5);  // the caster's first meteor has come and gone
  // Health is written directly instead of through a hit, so the zombies have to notice the empty
  // health by themselves.
  health->rawHealth = 0;
  health->health = 0;
  RunFor(1);  // a strike already winding up still lands
  std::vector<Vec3> before;
  for (Object* z : horde) before.push_back(z->position());
  // Asked after each of the frames in nine seconds, because a marker that came and went would be
  // missed by a look at the end.
  EXPECT_FALSE(RunUntil(9, [&] { return Count("MeteorHint") > 0; })) << "no meteor is cast at a dead player";
  for (size_t i = 0; i < horde.size(); ++i) EXPECT_LT(glm::distance(horde[i]->position(), before[i]), 0.3f) << i;
}

TEST_F(HordeTest, AStumblingZombieStaysStoppedUntilItRecovers) {
  Object* z = Spawn("Walker", Vec3(20, 0, 0));
  RunFor(1);
  auto* agent = z->GetComponent<EnemyAgent>();
  ASSERT_EQ(agent->state, EnemyAgent::State::Move);
  // A hit of 1 makes it stumble without killing it. The two looks, 0.3 and 0.7 s after the hit,
  // lie on either side of the recovery.
  agent->TakeDamage(1, false);
  RunFor(0.3);
  EXPECT_TRUE(agent->GetNavMeshAgent()->isStopped) << "still stumbling";
  RunFor(0.4);
  EXPECT_FALSE(agent->isTakeDamage);
  EXPECT_FALSE(agent->GetNavMeshAgent()->isStopped);
}

TEST_F(HordeTest, AnAttackWhoseClipNeverFinishesIsGivenUpAfterTwoSeconds) {
  // Close enough to attack without walking first.
  Object* z = Spawn("Walker", Vec3(1.2f, 0, 0));
  Frame();
  auto* agent = z->GetComponent<EnemyAgent>();
  z->GetComponent<Animator>()->SetEnabled(false);  // no clip, so no DoAttack or Finish event
  ASSERT_TRUE(RunUntil(2, [&] { return agent->isAttacking; }));
  EXPECT_EQ(agent->state, EnemyAgent::State::Aim);
  const double started = engine->time().time;
  // Allows three seconds, so that giving up late fails on the time below and not on this wait.
  ASSERT_TRUE(RunUntil(3, [&] { return agent->state != EnemyAgent::State::Aim; }));
  EXPECT_NEAR(engine->time().time - started, 2, 0.05);
  EXPECT_FALSE(agent->isAttacking);
  EXPECT_EQ(agent->state, EnemyAgent::State::Waiting);
}

TEST_F(HordeTest, ADelayedStateIsDroppedForADeadEnemyAndDeathStopsEveryBehaviour) {
  Object* z = Spawn("Spinner", Vec3(15, 0, 0));
  Frame();
  auto* agent = z->GetComponent<EnemyAgent>();
  auto* spin = z->GetComponent<SpinAttack>();
  ASSERT_TRUE(spin->hitboxInstance);
  spin->Spinning();
  // The delayed state would fall due 0.2 s later, after the killing blow. The half second run
  // below passes that moment, and the state must still be Die.
  agent->SetState(EnemyAgent::State::Waiting, 0.2f);
  // About a million, far more than the zombie can take, so one hit kills.
  agent->TakeDamage(1 << 20, false);
  EXPECT_FALSE(agent->isAlive);
  // Checked with no frame in between: the whirl has to go within the hit itself.
  EXPECT_FALSE(spin->hitboxInstance->activeSelf()) << "the whirl disappears with its spinner";
  EXPECT_FALSE(spin->enabled());
  EXPECT_FALSE(z->GetComponent<NormalAttack>()->enabled());
  RunFor(0.5);
  EXPECT_EQ(agent->state, EnemyAgent::State::Die);
  // Clip events on a dead enemy, and on one with no behaviours at all, do nothing.
  agent->DoAttack(1);
  agent->ManualFinish();
  Object* bare = engine->CreateObject("Bare");
  bare->SetTag("Enemy");
  // An agent with no health, attack or animator beside it, to show that it copes with finding none
  // of them.
  auto* lone = bare->AddComponent<EnemyAgent>();
  Frame();
  lone->DoAttack(1);
  lone->ManualFinish();
  EXPECT_EQ(lone->state, EnemyAgent::State::Waiting);
}

TEST_F(HordeTest, AZombieKilledInItsWindUpDiesAtFullSpeedAndTheDeadIgnoreHits) {
  Object* z = Spawn("Walker", Vec3(30, 0, 0));
  // Without the delay, the corpse could be removed before the checks on it are done.
  z->GetComponent<HealthSystem>()->destroyDelay = 5;  // the corpse lies a while
  Frame();
  auto* agent = z->GetComponent<EnemyAgent>();
  auto* animator = z->GetComponent<Animator>();
  auto* body = z->Find("Zombie_1")->GetComponent<ModelRenderer>();
  // Hides the fixture's member of the same name: from here on, health is the zombie's and not the
  // player's.
  auto* health = z->GetComponent<HealthSystem>();
  z->GetComponent<NormalAttack>()->DoAttack(1);
  // Inside the wind-up of 0.5 s, so the animator is slowed and the body is still flashing when the
  // blow falls.
  RunFor(0.2);
  ASSERT_FLOAT_EQ(animator->speed, EnemyAgent::kFrozenAnimatorSpeed) << "winding up";
  agent->TakeDamage(1 << 20, false);
  ASSERT_TRUE(health->isDie);
  EXPECT_FLOAT_EQ(animator->speed, 1.0f) << "the death plays at full speed";
  EXPECT_FLOAT_EQ(body->material()->GetColor("_Color").r, 1.0f) << "the flash is over";
  RunFor(0.1);
  // The killing blow leaves a damage number of its own; it is cleared, so that any text found
  // below comes from the hits on the corpse.
  for (auto* t : engine->FindObjectsOfType<Text3D>()) engine->Destroy(&t->object());
  Frame();

  // Hits on the corpse, by the agent (the player's attacks) or straight on its health (blasts,
  // cars): nothing changes and nothing shows.
  const int left = health->health;
  agent->TakeDamage(5, false);
  EXPECT_FALSE(health->TakeDamage(5, true, false));
  EXPECT_EQ(health->health, left);
  EXPECT_TRUE(engine->FindObjectsOfType<Text3D>().empty()) << "no damage numbers";
  RunFor(0.5);
  EXPECT_EQ(animator->currentStateName(), "Death");
  EXPECT_FLOAT_EQ(animator->speed, 1.0f);
  EXPECT_FALSE(z->destroyed()) << "still lying there";
}

// ---- The behaviours ----

TEST_F(HordeTest, ABurstFiresThreeShotsTwoTenthsOfASecondApart) {
  Object* z = Spawn("Shooter", Vec3(30, 0, 0));
  Frame();
  auto* gun = z->GetComponent<FireProjectile>();
  ASSERT_EQ(Count("Spit"), 0);
  gun->DoAttack(1);
  EXPECT_EQ(Count("Spit"), 1);
  std::vector<std::pair<double, int>> seen;
  const double start = engine->time().time;
  // One second of frames, so the look at 0.95 s has a sample to go by.
  for (int i = 0; i < 60; ++i) {
    Frame();
    seen.push_back({engine->time().time - start, Count("Spit")});
  }
  // The count in the last frame at or before a moment. The small margin keeps a frame time that is
  // off by a rounding error from being skipped.
  auto countAt = [&](double t) {
    int n = 0;
    for (auto& [at, c] : seen)
      if (at <= t + 1e-6) n = c;
    return n;
  };
  // The shots leave at 0, 0.2 and 0.4 s. Looking 0.02 s before and after gives a little more than
  // one frame of 0.0167 s, so a shot one frame late still passes but two frames late does not.
  EXPECT_EQ(countAt(0.18), 1);
  EXPECT_EQ(countAt(0.22), 2);
  EXPECT_EQ(countAt(0.38), 2);
  EXPECT_EQ(countAt(0.42), 3);
  EXPECT_EQ(countAt(0.95), 3);
}

TEST_F(HordeTest, EnemyShotsHurtOnlyThePlayerWithTheDamageOfTheirSpawn) {
  Object* thrower = Spawn("Spreader", Vec3(30, 0, 0));
  Object* other = Spawn("Walker", Vec3(-30, 0, 0));
  Frame();
  auto* agent = thrower->GetComponent<EnemyAgent>();
  auto* spread = thrower->GetComponent<SpreadProjectiles>();
  spread->Fire();
  EXPECT_EQ(Count("Glob"), 4) << "one shot per muzzle";
  // A shot that asked its thrower for the damage on impact would take 50 from the player; the loss
  // of 3 below shows that the value was fixed when it was fired.
  agent->AtkDamage = 50;  // later changes do not reach shots already out
  std::vector<EnemyAttacker*> globs;
  for (auto& o : engine->objects())
    if (o->name == "Glob") globs.push_back(o->GetComponent<EnemyAttacker>());
  ASSERT_EQ(globs.size(), 4u);
  auto* otherHealth = other->GetComponent<HealthSystem>();
  const int otherBefore = otherHealth->health;
  // Uses up one shot on the zombie and keeps another for the player, so that this refused touch
  // cannot affect the strike below.
  EXPECT_FALSE(globs[0]->Strike(*other)) << "a zombie is not hurt by a shot";
  EXPECT_EQ(otherHealth->health, otherBefore);
  // Removed before the strike, so the shot has to carry all that it needs.
  engine->Destroy(thrower);
  Frame();
  EXPECT_TRUE(globs[1]->Strike(*player)) << "the shot outlives its thrower";
  EXPECT_EQ(health->health, health->maxHealth - 3);
  EXPECT_FALSE(globs[1]->Strike(*player)) << "one touch per shot";
}

TEST_F(HordeTest, EveryShotOfABurstReachesThePlayerAndNoneStrikesItsThrowerAtAnySize) {
  struct Case {
    const char* thrower;
    float size;  // 0: as authored
    int shots;
  } cases[] = {
      {"Shooter", 0, 3},
      {"ArmedGunner", 0, 5},
      {"Shooter", 3, 3},  // a shot wider than the muzzle is far from the thrower's middle
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.thrower) + " size " + std::to_string(c.size));
    // Eight units south of the player, facing it; it fires when told, and only then.
    Object* z = Spawn(c.thrower, Vec3(0, 0, -8));
    // A disabled agent neither walks nor attacks, so the shots counted are those of the one
    // DoAttack below.
    z->GetComponent<EnemyAgent>()->SetEnabled(false);
    auto* gun = z->GetComponent<FireProjectile>();
    if (c.size > 0) gun->size = c.size;
    Frame();
    health->rawHealth = health->health = health->maxHealth = 50;
    // What each shot strikes, heard from before its first physics step (the earlier cases' shots,
    // spent, are left out).
    std::vector<Handle<Object>> earlier;
    // Gathered before DoAttack, because the first shot of the burst is out as soon as that
    // returns. Handles are kept instead of plain pointers because these shots may be removed while
    // the loop runs.
    for (auto& o : engine->objects())
      if (o->name == "Spit") earlier.emplace_back(o.get());
    gun->DoAttack(1);
    std::vector<std::string> struck;
    std::vector<Handle<Object>> heard;
    const double end = engine->time().time + 2;
    // Looks for new shots before each frame and adds the listener there. A shot made during one
    // frame is heard from before the next, so a hit close to the muzzle is not lost.
    while (engine->time().time < end) {
      for (auto& o : engine->objects()) {
        if (o->name != "Spit" || o->destroyed()) continue;
        bool known = false;
        for (auto& h : heard) known |= h.get() == o.get();
        for (auto& h : earlier) known |= h.get() == o.get();
        if (known) continue;
        heard.emplace_back(o.get());
        o->GetComponent<Qel_ProjectileMover>()->onHit.AddListener(
            [&struck](Object* hit) { struck.push_back(hit ? hit->name : "?"); });
      }
      Frame();
    }
    EXPECT_EQ(heard.size(), static_cast<size_t>(c.shots));
    // The exact list is compared: a shot that struck its thrower would appear under that name, and
    // one that missed would leave the list short.
    EXPECT_EQ(struck, std::vector<std::string>(static_cast<size_t>(c.shots), "Player"));
    EXPECT_EQ(health->health, 50 - c.shots) << "each shot deals 1";
    engine->Destroy(z);
    RunFor(0.1);
  }
}

TEST_F(HordeTest, TheSpinnerWhirlsThreeSecondsAndRestsItsCooldown) {
  Object* z = Spawn("Spinner", Vec3(40, 0, 40));
  Frame();
  auto* spin = z->GetComponent<SpinAttack>();
  ASSERT_FLOAT_EQ(spin->cooldown, 5);
  const double start = engine->time().time;
  // Runs on to a moment counted from the start, not from the last look, so small overshoots do not
  // add up. The moments must be asked in rising order.
  auto at = [&](double t) {
    RunFor(start + t - engine->time().time);
    return spin->hitboxInstance->activeSelf();
  };
  // The first whirl begins after the 5 s cooldown and lasts until 8 s; the rest is counted from
  // its end, so the next begins at 13 s and not at 10.
  EXPECT_FALSE(at(4.9));
  EXPECT_TRUE(at(5.2));
  EXPECT_TRUE(at(7.9));
  EXPECT_FALSE(at(8.3));
  EXPECT_FALSE(at(12.9));
  EXPECT_TRUE(at(13.5));
  EXPECT_TRUE(spin->hitboxInstance->GetComponent<EnemyAttacker>()->armed) << "the whirl deals its spinner's damage";
}

TEST_F(HordeTest, AMeteorLandsWhereThePlayerStoodWhenTheMarkerAppeared) {
  Object* z = Spawn("MeteorCaster", Vec3(30, 0, 30));
  Frame();
  z->GetComponent<EnemyAgent>()->castRate = 1000;  // only the cast the test makes
  // A copy, so it keeps the old spot when the player is moved below.
  const Vec3 stood = player->position();
  z->GetComponent<MeteorAttack>()->Meteor();
  Frame();
  ASSERT_EQ(Count("MeteorHint"), 1);
  // Moved after the marker is out and before the meteor falls: a caster that took its aim late
  // would drop it eight units away.
  player->GetComponent<Rigidbody>()->SetPosition(stood + Vec3(8, 0, 0));
  Object* cube = nullptr;
  // The search runs in each frame and keeps the cube it finds, so the position is read in the
  // frame the cube appears.
  ASSERT_TRUE(RunUntil(2, [&] {
    for (auto& o : engine->objects())
      if (o->name == "MeteorCube" && !o->destroyed()) cube = o.get();
    return cube != nullptr;
  }));
  EXPECT_NEAR(cube->position().x, stood.x, 1e-3);
  EXPECT_NEAR(cube->position().z, stood.z, 1e-3);
  RunFor(0.5);
  EXPECT_EQ(health->health, health->maxHealth) << "the player ran out from under it";
  RunFor(1.2);
  // Marker, blast and cube all clean up after themselves, 1.7 s after the cube was found.
  EXPECT_EQ(Count("MeteorHint") + Count("MeteorBlast") + Count("MeteorCube"), 0);
}

TEST_F(HordeTest, OverlappingChargesAreCountedAndAChargerKilledMidDashLeavesNothingSwitchedOff) {
  auto& physics = engine->ServerOf<PhysicsServer>();
  // The switch is one for the whole enemy layer, not one for each pair of zombies, so two chargers
  // share it and the charges under way have to be counted.
  auto ignored = [&] { return physics.GetIgnoreLayerCollision(kEnemyLayer, kEnemyLayer); };
  ASSERT_FALSE(ignored());
  Object* a = Spawn("Charger", Vec3(30, 0, 0));
  Object* b = Spawn("Charger", Vec3(-30, 0, 0));
  Frame();
  auto* dashA = a->GetComponent<DashAttack>();
  auto* dashB = b->GetComponent<DashAttack>();
  dashA->DoAttack(1);
  EXPECT_TRUE(dashA->indicator->activeSelf()) << "the marker is the tell";
  RunFor(0.2);
  dashB->DoAttack(1);  // wind-ups of 0.9 s and charges of 0.5 s: B charges while A still does
  // A charges from 0.9 to 1.4 s and B, told 0.2 s later, from 1.1 to 1.6 s, so both are under way
  // for about 0.3 s.
  ASSERT_TRUE(RunUntil(2, [&] { return DashAttack::ChargesUnderWay(*engine) == 2; }));
  EXPECT_TRUE(ignored());
  ASSERT_TRUE(RunUntil(1, [&] { return !dashA->isDash; }));
  EXPECT_TRUE(dashB->isDash);
  EXPECT_TRUE(ignored()) << "one charge ending does not switch collisions back on under another";
  ASSERT_TRUE(RunUntil(1, [&] { return !dashB->isDash; }));
  EXPECT_FALSE(ignored());
  // Killed in the middle of its charge.
  dashA->DoAttack(1);
  ASSERT_TRUE(RunUntil(2, [&] { return DashAttack::ChargesUnderWay(*engine) == 1; }));
  EXPECT_TRUE(dashA->trailRenderer->enabled());
  a->GetComponent<EnemyAgent>()->TakeDamage(1 << 20, false);
  // No frame has passed since the hit: death itself gives back the count, because a charger that
  // is dead will not reach the end of its charge.
  EXPECT_EQ(DashAttack::ChargesUnderWay(*engine), 0);
  EXPECT_FALSE(ignored());
  EXPECT_FALSE(dashA->indicator->activeSelf());
  EXPECT_FALSE(dashA->trailRenderer->enabled());
  EXPECT_TRUE(a->GetComponent<Rigidbody>()->isKinematic);
  // Runs past the moment the charge would have ended, so that a leftover ending which changed the
  // switch once more would show.
  RunFor(1);
  EXPECT_FALSE(ignored());
}

TEST_F(HordeTest, SlowEnemyAttackSpeedLengthensTheWindUp) {
  // Set before the attack, whose wind-up is stretched by it from 0.5 to 1 s.
  sheet->slowEnemyAttackSpeed = 2;
  Object* z = Spawn("Walker", Vec3(30, 0, 0));
  Frame();
  auto* normal = z->GetComponent<NormalAttack>();
  auto* body = z->Find("Zombie_1")->GetComponent<ModelRenderer>();
  normal->DoAttack(1);
  // If this second call started over or queued another strike, the wind-up would not be finished
  // at 1.2 s.
  normal->DoAttack(1);  // ignored: one strike at a time
  RunFor(0.9);          // 0.5 s x 2: still washed out
  // The flash drives the colour far above 1, so anything over 10 can only be the flash and not the
  // body's own colour.
  EXPECT_GT(body->material()->GetColor("_Color").r, 10.0f);
  EXPECT_TRUE(normal->isAttacking);
  RunFor(0.3);
  EXPECT_FLOAT_EQ(body->material()->GetColor("_Color").r, 1.0f) << "the colour comes back";
  EXPECT_FLOAT_EQ(z->GetComponent<Animator>()->speed, 1.0f);
}

// ---- The summoner ----

class SummonerTest : public HordeTest {
 protected:
  void SetUp() override {
    HordeTest::SetUp();
    clock = engine->CreateObject("Clock")->AddComponent<StubClock>();
    // The player's own driving part gives way to the stand-in, which the test switches at will.
    if (Object* real = player->Find("Driving")) {
      engine->Destroy(real);
      // The removal takes a frame; without it, the player would have two children called Driving
      // for a while.
      Frame();
    }
    Object* drivingChild = engine->CreateObject("Driving", player);
    driver = drivingChild->AddComponent<StubDriver>();
    root = engine->CreateObject("Zombies");
    Object* o = engine->CreateObject("ZombieManager");
    // Kept inactive while its lists are filled, so it does not start with empty ones; Begin
    // switches it on.
    o->SetActive(false);
    summoner = o->AddComponent<ZombieManager>();
    // The order matters: the summoner draws from the front of this list, so with a collection of 3
    // the Spinner, fourth here, cannot come.
    for (const char* n : {"Walker", "Runner", "Charger", "Spinner"})
      summoner->zombieTemplates.push_back(engine->assets().Load<Template>(std::string("Enemy/") + n));
    summoner->bossZombies.push_back(engine->assets().Load<Template>("Enemy/Boss0"));
    summoner->player = player;
    summoner->zombieRoot = root;
  }
  // The frame makes the summoner start and do its first refill, of 6 zombies at minute 0. The
  // timers are cancelled only after that, so from here on nothing comes unless the test calls for
  // it. Map, clock and run end must be set before, if the first refill is to see them.
  void Begin() {
    summoner->object().SetActive(true);
    Frame();
    summoner->CancelInvoke();  // the test calls the timed work itself
  }
  StubClock* clock = nullptr;
  StubDriver* driver = nullptr;
  Object* root = nullptr;
  ZombieManager* summoner = nullptr;
};

TEST_F(SummonerTest, TheRefillTableByMinutesSurvived) {
  struct Row {
    // min is the number of live zombies above which no refill comes, max the number it fills up
    // to, and collection how many templates are drawn from.
    int minute, map, min, max, collection;
  } rows[] = {{0, 0, 3, 6, 1}, {1, 0, 6, 12, 2}, {3, 0, 12, 24, 2}, {3, 1, 12, 24, 3},
              {6, 1, 30, 40, 4}, {12, 1, 35, 50, 4}, {12, 0, 35, 50, 2}};
  for (const Row& r : rows) {
    int min = 0, max = 0, collection = 2;
    // Answers through its last three arguments. On map 0 the collection stays at 2 even after
    // twelve minutes, while on map 1 it has grown to 4 by the sixth.
    ZombieManager::RefillFor(r.minute, r.map, min, max, collection);
    EXPECT_EQ(min, r.min) << r.minute;
    EXPECT_EQ(max, r.max) << r.minute;
    EXPECT_EQ(collection, r.collection) << r.minute << " on map " << r.map;
  }
}

TEST_F(SummonerTest, ARefillAtMinuteThreeRingsThePlayerWithFedDraws) {
  record().playerMap = 1;
  Begin();
  const size_t before = root->children().size();  // the first refill at 0 s
  for (Object* z : root->children()) engine->Destroy(z);
  Frame();
  // 410 s left means 190 s survived: three whole minutes, with ten seconds to spare so that the
  // result does not hang on the edge of a minute.
  clock->remain = 600 - 3 * 60 - 10;  // three whole minutes survived
  const Vec3 p = player->position();
  // The first zombie: template 2, direction (3, 4), 35 units, turned 90 degrees, 0.5 faster.
  engine->random().Feed({2, 3, 4, 35, 90, 0.5});
  summoner->SummonZombie();
  EXPECT_EQ(before, 6u);
  EXPECT_EQ(summoner->minZombie, 12);
  EXPECT_EQ(summoner->maxZombie, 24);
  EXPECT_EQ(summoner->zombieCollection, 3);
  ASSERT_EQ(root->children().size(), 24u);
  Object* first = root->children().front();
  EXPECT_EQ(first->name, "Charger");
  // The drawn direction (3, 4) has length 5, so it is first brought to (0.6, 0.8) and then
  // stretched by 35 to (21, 28).
  EXPECT_NEAR(first->position().x, p.x + 21, 1e-3);
  EXPECT_NEAR(first->position().z, p.z + 28, 1e-3);
  EXPECT_NEAR(first->eulerAngles().y, 90, 1e-2);
  // The authored 2.6 with the drawn 0.5 added.
  EXPECT_NEAR(first->GetComponent<NavAgent>()->speed, 2.6f + 0.5f, 1e-4);
  for (Object* z : root->children()) {
    EXPECT_NE(z->name, "Spinner") << "the fourth template joins at minute 4";
    // Heights are left out, since the ring is measured on the ground.
    float d = glm::distance(Vec3(z->position().x, 0, z->position().z), Vec3(p.x, 0, p.z));
    EXPECT_TRUE(d > 34.9f && d < 39.1f) << d;
  }
  // With more live zombies than the threshold nothing comes.
  Frame();
  // 24 are alive and the threshold is 12, so the call ends without a draw.
  summoner->SummonZombie();
  EXPECT_EQ(root->children().size(), 24u);
}

TEST_F(SummonerTest, StragglersArePulledBackInFrontOfThePlayer) {
  Begin();
  for (Object* z : root->children()) engine->Destroy(z);
  Frame();
  // Without a turn the player faces along +z, so ahead in the checks below means a larger z.
  player->SetRotation(Quat{1, 0, 0, 0});
  const Vec3 p = player->position();
  // On foot the leash is 45: the walker at 44 stays and the one at 46 is moved, from 46 behind to
  // 30 in front.
  Object* near = Spawn("Walker", p + Vec3(44, 0, 0));
  Object* far = Spawn("Walker", p + Vec3(0, 0, -46));
  Object* distant = Spawn("Walker", p + Vec3(-76, 0, 0));
  Frame();
  summoner->CheckZombiesLocation();
  EXPECT_NEAR(near->position().x, p.x + 44, 0.5f);
  EXPECT_NEAR(far->position().z, p.z + 30, 1e-3) << "moved 30 ahead";
  EXPECT_FALSE(far->GetComponent<NavAgent>()->enabled());
  Frame();
  EXPECT_TRUE(far->GetComponent<NavAgent>()->enabled()) << "its own logic switches the agent back on";
  driver->driving = true;
  // This walker was also beyond the leash on foot and was moved by the first check, so it is put
  // back by hand before each check as a driver: 74 is left alone, 76 is brought to 50 ahead.
  distant->SetPosition(p + Vec3(-74, 0, 0));
  summoner->CheckZombiesLocation();
  EXPECT_NEAR(distant->position().x, p.x - 74, 0.5f) << "a driver's leash is 75";
  distant->SetPosition(p + Vec3(-76, 0, 0));
  summoner->CheckZombiesLocation();
  EXPECT_NEAR(distant->position().z, p.z + 50, 1e-3);
}

TEST_F(SummonerTest, ArmedZombiesFromTheThirdMapAndABossOutOfRangeIsClamped) {
  summoner->weaponizeZombies.push_back(engine->assets().Load<Template>("Enemy/ArmedGunner"));
  // Maps are counted from 0, so 1 is the second map and the 2 set below is the third.
  record().playerMap = 1;
  Begin();
  const size_t before = root->children().size();
  summoner->SummonWeponizeZombie();
  EXPECT_EQ(root->children().size(), before) << "no armed zombies before the third map";
  record().playerMap = 2;
  summoner->SummonWeponizeZombie();
  ASSERT_EQ(root->children().size(), before + 3);
  Log::Clear();
  // Index 2 is beyond the single entry, so the summoner logs it and takes the last boss there is
  // instead of summoning none.
  summoner->SummonBossZombie();  // map 2, one boss authored
  EXPECT_TRUE(Log::Contains("no boss for map 2"));
  Object* boss = root->children().back();
  EXPECT_EQ(boss->name, "Boss");
  EXPECT_FLOAT_EQ(boss->GetComponentInChildren<Animator>()->speed, 0.75f);
  EXPECT_TRUE(summoner->bossSummoned);
  // More eligible templates than authored: the draw keeps to those there are.
  summoner->zombieTemplates.resize(1);
  for (Object* z : root->children()) engine->Destroy(z);
  Frame();
  clock->remain = 0;
  summoner->SummonZombie();
  EXPECT_TRUE(Log::Contains("only 1 are authored"));
  for (Object* z : root->children()) EXPECT_EQ(z->name, "Walker");
}

TEST_F(SummonerTest, NothingIsSummonedOrMovedOnceTheRunIsOver) {
  auto* end = engine->CreateObject("End")->AddComponent<StubEnd>();
  // Set before Begin, so that the very first refill already finds the run over.
  end->over = true;
  Begin();
  EXPECT_TRUE(root->children().empty());
  // Beyond the leash of 45, so it would be moved if the run were still on.
  Object* straggler = Spawn("Walker", player->position() + Vec3(60, 0, 0));
  Frame();
  // No frame runs between this and the comparison, so the walker's own steps cannot blur it and
  // the positions must match exactly.
  const Vec3 at = straggler->position();
  summoner->CheckZombiesLocation();
  summoner->SummonWeponizeZombie();
  summoner->SummonBossZombie();
  EXPECT_EQ(straggler->position(), at);
  EXPECT_TRUE(root->children().empty());
  EXPECT_FALSE(summoner->bossSummoned);
}

TEST_F(HordeTest, AHitBoxWithNoEnemyDealsNothingAndAShotsLoosePartsGoWithIt) {
  Object* box = engine->CreateObject("Loose");
  // There is no enemy above the box to arm it, so it has no damage to deal.
  auto* attacker = box->AddComponent<EnemyAttacker>();
  Frame();
  EXPECT_FALSE(attacker->Strike(*player));
  EXPECT_EQ(health->health, health->maxHealth);
  Object* shot = engine->Instantiate("Enemy/Projectile/Spit");
  ASSERT_NE(shot, nullptr);
  auto* mover = shot->GetComponent<Qel_ProjectileMover>();
  Object* trail = shot->Find("Trail");
  mover->Detached.push_back(trail);
  mover->speed = 5;
  Frame();
  mover->Stop();
  EXPECT_EQ(trail->parent(), nullptr) << "released on impact";
  Handle<Object> part(trail);
  // The trail was let go on impact and is no longer a child of the shot, so destroying the shot
  // does not reach it by itself; the mover has to see to its loose parts.
  engine->Destroy(shot);
  RunFor(1.2);
  EXPECT_FALSE(part) << "a part of a removed shot is removed with it";
}

TEST_F(SummonerTest, TheTraceShowsTheHorde) {
  holdout::RegisterTraceFields(*engine);
  Begin();
  Json line = engine->trace().Snapshot(Json::object());
  ASSERT_TRUE(line.contains("horde"));
  EXPECT_EQ(line["horde"]["alive"], summoner->alive());
  // The six of the first refill, at minute 0; Begin cancels the timers before more can come.
  EXPECT_EQ(line["horde"]["summoned"], 6);
  EXPECT_EQ(line["horde"]["boss"], false);
}

}  // namespace
