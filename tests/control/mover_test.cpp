// The player mover: velocity and facing from the stick, the dash with its slow-motion aim, layer
// switches and cooldown, and the refusals.
#include <cmath>

#include "fixture.h"

namespace control_test {
namespace {

// Drives the mover through the hub's stick and dash events, or by calling it directly, and reads
// the outcome from the body's velocity, the facing, the animator, the time scale and the layer
// collisions. Stick events set the input vector at once, while velocity and facing are read after
// a few frames. The stat sheet is shared state: the mover takes speed, health and weapon from it,
// so tests write to it to set up a case. Flat keeps x and z, with z as the second component, so
// height plays no part in the comparisons.
Vec2 Flat(Vec3 v) { return {v.x, v.z}; }

struct VelocityCase {
  const char* name;
  Vec2 stick;
  bool isometric, canMove;
  Vec3 velocity;  // expected, x and z
  float move;     // the animator's "Move"
};

// The stick is cut to length 1 at most and multiplied by the speed: (3, 4) becomes (0.6, 0.8) and
// then (6, 8), while (0.3, 0.4) keeps its length of 0.5 and gives (3, 4). "Move" is that limited
// length.
TEST_F(MoverTest, TheStickSetsVelocityFacingAndTheMoveParameter) {
  // The isometric view turns the stick by 45 degrees, so a full push up or right splits into about
  // 7.07 on each axis.
  const float h = std::sqrt(0.5f);
  const VelocityCase cases[] = {
      {"a third of the way", {0.3f, 0.4f}, false, true, {3, 0, 4}, 0.5f},
      {"too long: normalised", {3, 4}, false, true, {6, 0, 8}, 1},
      {"isometric up", {0, 1}, true, true, {10 * h, 0, 10 * h}, 1},
      {"isometric right", {1, 0}, true, true, {10 * h, 0, -10 * h}, 1},
      {"movement stopped", {1, 0}, false, false, {0, 0, 0}, 0},
  };
  // The expected velocities are written for this speed, so another value in the sheet stops the
  // test here.
  ASSERT_FLOAT_EQ(sheet->moveSpeed, 10);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both switches are set before the stick event, because the event computes the input vector
    // straight away.
    mover->isometric = c.isometric;
    mover->canMove = c.canMove;
    hub->OnJoystickUpdated(c.stick);
    Frames(3);
    Vec3 v = body->velocity();
    EXPECT_NEAR(v.x, c.velocity.x, 1e-3f);
    EXPECT_NEAR(v.z, c.velocity.z, 1e-3f);
    EXPECT_NEAR(animator->GetFloat("Move"), c.move, 1e-5f);
    // A stopped player has a zero velocity, which has no direction and cannot be normalised.
    if (c.canMove) {
      Vec2 facing = Flat(player->forward());
      Vec2 along = glm::normalize(Flat(c.velocity));
      EXPECT_NEAR(facing.x, along.x, 1e-3f);
      EXPECT_NEAR(facing.y, along.y, 1e-3f);
    }
  }
}

TEST_F(MoverTest, TheStatReloadKeyIsDeadWithoutTheDevelopmentFlag) {
  // R rebuilds the stat sheet only under --dev; a player's R does nothing.
  sheet->moveSpeed = 123;
  engine->input().Queue({InputEvent::KeyDown, "R"});
  engine->input().Queue({InputEvent::KeyUp, "R"});
  Frame();
  EXPECT_FLOAT_EQ(sheet->moveSpeed, 123);
}

TEST_F(MoverTest, AZeroStickStopsTheBodyButKeepsItsFacing) {
  hub->OnJoystickUpdated({0, 1});
  Frames(3);
  hub->OnJoystickUpdated({0, 0});
  Frames(3);
  EXPECT_NEAR(glm::length(Flat(body->velocity())), 0, 1e-4f);
  // A zero stick gives no direction to turn to, so the facing of the earlier push along +z
  // remains.
  EXPECT_NEAR(player->forward().z, 1, 1e-3f);
  EXPECT_FLOAT_EQ(animator->GetFloat("Move"), 0);
}

TEST_F(MoverTest, CodeThatKnowsTheMoverByNameCanStopIt) {
  hub->OnJoystickUpdated({1, 0});
  ASSERT_TRUE(engine->CallOperation(*mover, "SetCanMove", OpArg(0)));
  hub->OnJoystickUpdated({1, 0});
  // Checked without running a frame: the stick event itself has to give the zero vector.
  EXPECT_EQ(mover->_currentInputVector, Vec3(0));
  engine->CallOperation(*mover, "SetCanMove", OpArg(1));
  hub->OnJoystickUpdated({1, 0});
  EXPECT_NEAR(mover->_currentInputVector.x, 10, 1e-4f);
}

TEST_F(MoverTest, TheActorMayInteractOnlyWhileNearlyStill) {
  // The speed-scaled input must be shorter than the square root of 0.2 (moveSpeed 10).
  struct {
    float stick;
    bool interactable;
  } cases[] = {{0, true}, {0.04f, true}, {0.05f, false}, {1, false}};
  // The limit is about 0.447. A stick of 0.04 gives 0.4 and passes, while 0.05 gives 0.5 and does
  // not.
  for (auto& c : cases) {
    hub->OnJoystickUpdated({c.stick, 0});
    EXPECT_EQ(mover->IsInteractable(), c.interactable) << c.stick;
  }
  IInteractor* asked = player->GetComponent<IInteractor>();
  EXPECT_EQ(asked, static_cast<IInteractor*>(mover)) << "the kit finds the mover as the interactor";
  Object* crate = engine->CreateObject("Crate");
  EXPECT_TRUE(crate->AddComponent<AlwaysEnableInteraction>()->IsInteractable());
}

TEST_F(MoverTest, TheFifthChildIsTheDashIndicatorHiddenUntilADashIsAimed) {
  EXPECT_EQ(mover->dashIndicator.get(), indicator);
  EXPECT_FALSE(indicator->activeSelf());
  hub->OnPrepareDash();
  Frames(3);  // slow motion: a frame may run no physics step
  EXPECT_TRUE(indicator->activeSelf());
  hub->OnDash();
  Frames(3);
  EXPECT_FALSE(indicator->activeSelf());
}

bool DashLayersIgnored(PhysicsServer& p) {
  return p.GetIgnoreLayerCollision(11, 10) && p.GetIgnoreLayerCollision(11, 6) && p.GetIgnoreLayerCollision(11, 9);
}
// Not the plain opposite of the check above: if just some of the three pairs are ignored, both
// return false, so a half-made switch fails either way.
bool DashLayersCollide(PhysicsServer& p) {
  return p.LayersCollide(11, 10) && p.LayersCollide(11, 6) && p.LayersCollide(11, 9);
}

TEST_F(MoverTest, ADashAimsInSlowMotionThenDashesThroughEnemiesAndCoolsDown) {
  hub->OnJoystickUpdated({1, 0});
  Frames(2);
  hub->OnPrepareDash();
  EXPECT_FLOAT_EQ(engine->time().timeScale, 0.25f);
  // The physics step shrinks with the time scale, 0.02 * 0.25, which keeps the number of steps per
  // real second the same during the aim.
  EXPECT_FLOAT_EQ(engine->time().fixedDeltaTime, 0.005f);
  Vec3 before = body->velocity();
  hub->OnJoystickUpdated({0, 1});  // aiming turns the player but leaves the velocity alone
  Frames(2);
  EXPECT_NEAR(player->forward().z, 1, 1e-3f);
  EXPECT_NEAR(body->velocity().x, before.x, 1e-3f);

  // Centring the stick keeps the facing along +z for the dash, and leaves no input to move the
  // body once the dash is over.
  hub->OnJoystickUpdated({0, 0});
  // A value unlike the sheet's own shadowStepDamage, so that the reset made by the dash can be
  // seen.
  sheet->currentShadowStepDamage = 1;
  hub->OnDash();
  EXPECT_FLOAT_EQ(engine->time().timeScale, 1);
  EXPECT_FLOAT_EQ(engine->time().fixedDeltaTime, 0.02f);
  EXPECT_TRUE(mover->isDashing);
  EXPECT_FLOAT_EQ(mover->dashTimer, 2);
  EXPECT_FLOAT_EQ(sheet->currentShadowStepDamage, sheet->shadowStepDamage);
  EXPECT_TRUE(DashLayersIgnored(physics()));
  EXPECT_TRUE(animator->IsInState("Dash"));
  Frame();
  EXPECT_NEAR(body->velocity().z, 80 / body->mass, 0.5f) << "an impulse of 80 along the facing";
  EXPECT_FALSE(hub->DashReady);

  RunFor(0.2);
  EXPECT_TRUE(mover->isDashing);
  EXPECT_FLOAT_EQ(animator->GetFloat("Move"), 0);
  RunFor(0.15);
  EXPECT_FALSE(mover->isDashing) << "the dash lasts 300 ms";
  EXPECT_TRUE(DashLayersCollide(physics()));
  EXPECT_NEAR(body->velocity().z, 0, 1e-3f) << "the stick takes over again";

  // Brings the time since the dash to roughly 1.87 s, just short of the 2 s cooldown. The next
  // 0.25 s pass it, but would fall short of 2.3 s, where a cooldown counted from the dash's end
  // would finish.
  RunFor(1.5);
  EXPECT_FALSE(hub->DashReady);
  EXPECT_GT(hub->DashTimer, 0);
  RunFor(0.25);
  EXPECT_TRUE(hub->DashReady) << "the cooldown counts from the dash, not its end";
  EXPECT_FLOAT_EQ(hub->DashTimer, 0);
}

// A fake of the player's attack system: records the dash's strikes.
struct FakeAttack : Component, Kavrel::IPlayerAttack {
  static constexpr const char* kTypeName = "Test.Attack";
  struct Strike {
    int damage;
    float hitTime;
    bool crit;
  };
  std::vector<Strike> strikes;
  // Records the arguments and makes no hit box, so the dash has to cope with a null result.
  Object* SpawnHitBox(int damage, float hitTime, bool crit) override {
    strikes.push_back({damage, hitTime, crit});
    return nullptr;
  }
};

TEST_F(MoverTest, TheDashStrikesThroughTheAttackSystemWithTheWeaponsDamage) {
  ASSERT_TRUE(sheet->weapon);
  auto* attack = player->AddComponent<FakeAttack>();
  mover->Dash();
  ASSERT_EQ(attack->strikes.size(), 1u);
  EXPECT_EQ(attack->strikes[0].damage, sheet->weapon->damage);
  EXPECT_FLOAT_EQ(attack->strikes[0].hitTime, 0.1f);
  EXPECT_FALSE(attack->strikes[0].crit);

  // Waits out the 2 s cooldown. Otherwise the second dash would be refused and the unchanged
  // strike count would say nothing about the missing weapon.
  RunFor(2.1);
  auto weapon = sheet->weapon;
  sheet->weapon = nullptr;
  mover->Dash();
  EXPECT_TRUE(mover->isDashing);
  EXPECT_EQ(attack->strikes.size(), 1u) << "no weapon, no strike";
  sheet->weapon = weapon;
}

// Each case breaks one condition alone: the dead player has no cooldown left, and the cooling one
// still has health.
struct RefusalCase {
  const char* name;
  int health;
  float cooldown;
};

TEST_F(MoverTest, ADeadOrCoolingPlayerNeitherSlowsTimeNorDashes) {
  const RefusalCase cases[] = {{"dead", 0, 0}, {"cooling down", 50, 1.2f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sheet->currentHealth = c.health;
    mover->dashTimer = c.cooldown;
    mover->PrepareDash();
    EXPECT_FLOAT_EQ(engine->time().timeScale, 1);
    EXPECT_FLOAT_EQ(engine->time().fixedDeltaTime, 0.02f);
    engine->time().timeScale = 0.25f;  // as if the aim had started before
    mover->Dash();
    EXPECT_FLOAT_EQ(engine->time().timeScale, 0.25f) << "a refused dash leaves the time scale";
    EXPECT_FALSE(mover->isDashing);
    EXPECT_TRUE(DashLayersCollide(physics()));
    // The next case expects a scale of 1 after its refused aim, so the slow motion set above must
    // not carry over.
    engine->time().timeScale = 1;
  }
}

TEST_F(MoverTest, ThePressedButtonDuringTheCooldownDoesNotAim) {
  mover->Dash();
  // The hub learns of the cooldown when a frame runs; its DashReady is what the press below is
  // tested against.
  Frame();
  ASSERT_FALSE(hub->DashReady);
  hub->OnPrepareDash();
  EXPECT_FALSE(hub->IsDashing);
  EXPECT_FLOAT_EQ(engine->time().timeScale, 1);
}

TEST_F(MoverTest, TheLayersCollideAgainAfterADashWhosePlayerWasDestroyed) {
  mover->Dash();
  ASSERT_TRUE(DashLayersIgnored(physics()));
  Frame();
  // Destroyed in the middle of the dash. The ignored layer pairs belong to the physics server and
  // outlast the player, so something other than the living mover has to restore them after the 300
  // ms.
  engine->Destroy(player);
  Frame();
  ASSERT_EQ(engine->Find("Player"), nullptr);
  RunFor(0.35);
  EXPECT_TRUE(DashLayersCollide(physics()));
}

TEST_F(MoverTest, AnInactiveHubFreezesMovementAndTheCooldown) {
  hub->OnJoystickUpdated({1, 0});
  Frames(2);
  mover->dashTimer = 1;
  hub->IsActive = false;
  // With the stick still held, a mover that kept working would set the velocity back to 10 within
  // these frames.
  body->SetVelocity({0, 0, 0});
  Frames(10);
  EXPECT_NEAR(glm::length(Flat(body->velocity())), 0, 1e-4f);
  EXPECT_FLOAT_EQ(mover->dashTimer, 1);
}

TEST_F(MoverTest, ADisabledMoverNoLongerListens) {
  mover->SetEnabled(false);
  hub->OnJoystickUpdated({1, 0});
  EXPECT_EQ(mover->_currentInputVector, Vec3(0));
  // The player is alive here, so the missing slow motion comes from the disabled mover and not
  // from the refusal of a dead player.
  sheet->currentHealth = 50;
  hub->OnPrepareDash();
  EXPECT_FLOAT_EQ(engine->time().timeScale, 1);
  mover->SetEnabled(true);
  hub->OnJoystickUpdated({1, 0});
  EXPECT_NEAR(mover->_currentInputVector.x, 10, 1e-4f);
}

TEST_F(MoverTest, WithNoHealthComponentThePlayerStartsAlive) {
  EXPECT_EQ(sheet->currentHealth, sheet->maxHealth);
  int health = 0;
  EXPECT_FALSE(mover->ReadHealth(health));
}

// The mover and the player's health, both real: the mover sets the maximum from the sheet and
// mirrors the hit points, and the player's death stops the mover.
TEST_F(MoverTest, ThePlayersHealthFeedsTheMoverAndItsDeathStopsIt) {
  engine->Destroy(player);
  Frame();
  player = engine->CreateObject("Player");
  player->SetTag("Player");
  // The player stays inactive until both components are added and destroyOnDeath is set, so the
  // mover finds the health component when it starts.
  player->SetActive(false);
  auto* health = player->AddComponent<Kavrel::HealthSystem>();
  // The player has to survive its death here, as the mover is read once more after the fatal hit.
  health->destroyOnDeath = false;
  mover = player->AddComponent<TamblewickMover>();
  player->SetActive(true);
  Frames(2);
  ASSERT_EQ(mover->healthSystem.get(), health);
  EXPECT_EQ(health->maxHealth, sheet->maxHealth);

  // Without shield, evasion or reduction, a hit of 1 takes exactly one hit point.
  sheet->currentShieldCount = 0;
  sheet->evasion = 0;
  sheet->damageReduction = 0;
  health->TakeDamage(1);
  Frame();
  EXPECT_EQ(sheet->currentHealth, sheet->maxHealth - 1);
  EXPECT_TRUE(mover->canMove);
  EXPECT_TRUE(health->TakeDamage(sheet->maxHealth));
  EXPECT_FALSE(mover->canMove) << "the player's death reaches the mover through IPlayerMover";
}

}  // namespace
}  // namespace control_test
