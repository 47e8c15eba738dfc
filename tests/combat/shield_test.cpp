// The shield: charge objects made by init, spent last first and the final one with the shatter,
// the recharge tick that refills all at once, and the holder that leaves the player.
#include <cmath>

#include "health_fixture.h"

using namespace platform;
using namespace Kavrel;
using health_test::HealthTest;

namespace {

// The three pointers stay null until MakeShield runs, so a test calls it before touching them; the
// engine and the stat sheet come from the base fixture.
class ShieldTest : public HealthTest {
 protected:
  Object* player = nullptr;
  Object* holder = nullptr;
  Shield* shield = nullptr;

  // The fields are set before the frame at the end, because the shield prepares its shatter object
  // and lets go of the holder in that frame. The default cooldown of 100 seconds keeps the
  // recharge tick out of tests that run for about a second, and an orbit speed of 0 keeps the yaws
  // still.
  void MakeShield(float coolDown = 100) {
    player = engine->CreateObject("Player");
    player->SetTag("Player");
    player->SetPosition({4, 0, 5});
    holder = engine->CreateObject("ShieldPos", player);
    shield = player->AddComponent<Shield>();
    shield->objectShield = engine->assets().Load<Template>("FX/ShieldCharge");
    shield->shatter = engine->assets().Load<Template>("FX/Shatter");
    shield->shieldPos = holder;
    shield->shieldCoolDown = coolDown;
    shield->shatterScale = 2;
    shield->orbitSpeed = 0;
    Frames(1);
  }
  // Turns the forward axis by the charge's rotation and reads the angle back with atan2, which
  // gives -180 to 180; adding 360 before fmod brings it into 0 to 360, so -90 comes out as 270.
  std::vector<float> Yaws() const {
    std::vector<float> out;
    for (Object* c : holder->children())
      if (!c->destroyed()) {
        Vec3 f = c->localRotation() * Vec3(0, 0, 1);
        float y = std::atan2(f.x, f.z) * 180.0f / 3.14159265f;
        out.push_back(std::fmod(y + 360.0f, 360.0f));
      }
    return out;
  }
};

TEST_F(ShieldTest, StartPreparesTheHiddenShatterAndDetachesTheHolder) {
  MakeShield();
  EXPECT_EQ(Shield::instance, shield);
  ASSERT_TRUE(shield->shatterObject);
  EXPECT_EQ(shield->shatterObject->parent(), player);
  EXPECT_FALSE(shield->shatterObject->activeSelf());
  EXPECT_EQ(shield->shatterObject->localScale(), Vec3(2));
  EXPECT_EQ(holder->parent(), nullptr);
  EXPECT_EQ(holder->position(), Vec3(4, 0, 5));

  player->SetPosition({-1, 0, 2});
  player->SetEulerAngles({0, 90, 0});
  Frames(1);
  EXPECT_EQ(holder->position(), Vec3(-1, 0, 2)) << "the holder follows the player";
  Vec3 f = holder->rotation() * Vec3(0, 0, 1);
  EXPECT_NEAR(f.z, 1, 1e-4) << "but not its turns";
}

struct InitCase {
  const char* name;
  int maxCount;
  int existing;
  std::vector<float> yaws;  // of the charge objects after init, existing ones first
};

TEST_F(ShieldTest, InitFillsTheChargesAndMakesOnlyTheMissingObjects) {
  const InitCase cases[] = {
      {"three charges at 120, 240 and 360 degrees", 3, 0, {120, 240, 0}},
      {"two missing of four: turned 1 and 2 steps", 4, 2, {0, 0, 90, 180}},
      {"no maximum: nothing", 0, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one test body, so each starts over and MakeShield renews the pointers.
    Start("tests/combat/health_content");
    MakeShield();
    for (int i = 0; i < c.existing; ++i) engine->CreateObject("Old", holder);
    sheet->maxShieldCount = c.maxCount;
    sheet->currentShieldCount = c.existing;
    shield->init();
    EXPECT_EQ(sheet->currentShieldCount, c.maxCount);
    EXPECT_EQ(shield->shield, c.maxCount > 0);
    // The step is 360 divided by the maximum, counted from 1 over the new objects: with four
    // allowed and two there, the new ones stand at 90 and 180, not at 270 and 360.
    std::vector<float> yaws = Yaws();
    ASSERT_EQ(yaws.size(), c.yaws.size());
    for (size_t i = 0; i < yaws.size(); ++i) {
      // Compares around the circle: 359.995 against 0 differs by 0.005, not by nearly a full turn.
      float off = std::fmod(std::fabs(yaws[i] - c.yaws[i]), 360.0f);
      EXPECT_LT(std::min(off, 360 - off), 1e-2f) << i << ": " << yaws[i];
    }
    for (Object* charge : holder->children()) EXPECT_EQ(charge->localPosition(), Vec3(0));
  }
}

TEST_F(ShieldTest, SpendingRemovesTheLastChargeAndTheFinalOneShattersForASecond) {
  MakeShield();
  sheet->maxShieldCount = 3;
  shield->init();
  // A copy of the list, since spending a charge takes it out of the holder's own.
  std::vector<Object*> charges = holder->children();
  ASSERT_EQ(charges.size(), 3u);

  shield->DecreseShield();
  EXPECT_NE(charges[2]->parent(), holder);
  EXPECT_EQ(charges[0]->parent(), holder);
  shield->DecreseShield();
  EXPECT_NE(charges[1]->parent(), holder);
  EXPECT_FALSE(charges[1]->activeSelf()) << "out of sight at once";
  EXPECT_TRUE(shield->shield);
  EXPECT_FALSE(shield->shatterObject->activeSelf());

  shield->DecreseShield();
  EXPECT_EQ(sheet->currentShieldCount, 0);
  EXPECT_FALSE(shield->shield);
  EXPECT_NE(charges[0]->parent(), holder);
  // Taken before the frames run, because the raw pointer must not be read once the object is gone.
  Handle<Object> first(charges[0]);
  EXPECT_TRUE(shield->shatterObject->activeSelf());
  auto* particles = shield->shatterObject->GetComponent<ParticleSystem>();
  ASSERT_NE(particles, nullptr);
  EXPECT_TRUE(particles->isPlaying());
  // 50 frames are 0.83 s, and the 15 after them bring it to 1.08 s, either side of the one second.
  Frames(50);
  EXPECT_FALSE(first) << "removed charges are gone after the frame";
  EXPECT_TRUE(shield->shatterObject->activeSelf());
  Frames(15);
  EXPECT_FALSE(shield->shatterObject->activeSelf()) << "hidden again a second later";
}

TEST_F(ShieldTest, ARechargeTickRefillsEveryChargeAtOnce) {
  MakeShield(3);
  sheet->maxShieldCount = 2;
  shield->init();
  shield->DecreseShield();
  shield->DecreseShield();
  Frames(1);
  EXPECT_EQ(shield->chargeObjects(), 0);
  Frames(170);  // 2.87 s since the start
  EXPECT_EQ(sheet->currentShieldCount, 0);
  // 182 frames in all, 3.03 s, just past the first tick at 3 s.
  Frames(10);
  EXPECT_EQ(sheet->currentShieldCount, 2);
  EXPECT_EQ(shield->chargeObjects(), 2);
  EXPECT_TRUE(shield->shield);

  // Ticks at full strength, or with no shield skill, make nothing.
  Frames(200);
  EXPECT_EQ(holder->children().size(), 2u);
  sheet->maxShieldCount = 0;
  sheet->currentShieldCount = 0;
  Frames(200);
  EXPECT_EQ(sheet->currentShieldCount, 0);
}

TEST_F(ShieldTest, TheHolderGoesWithTheShield) {
  MakeShield();
  // The holder left the player at the start, so destroying the player does not take it along as a
  // child; the shield has to remove it.
  Handle<Object> h(holder);
  engine->Destroy(player);
  Frames(1);
  EXPECT_FALSE(h);
  EXPECT_EQ(Shield::instance, nullptr);
}

}  // namespace
