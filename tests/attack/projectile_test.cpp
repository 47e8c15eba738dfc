// The projectile mover on its own: flight, trigger and solid contacts, launch by re-parenting,
// the detached parts.
#include "combat/projectile_mover.h"
#include "fixture.h"

namespace attack_test {
namespace {

class ProjectileTest : public AttackTest {
 protected:
  // Names in the order the hits were raised, so a test can check the sequence as well as the set.
  std::vector<std::string> struck;
  // A shot at the height of 1 flying along +x, made as the firing code makes shots.
  Qel_ProjectileMover* Shoot(bool trigger, float speed = 20, Object* parent = nullptr) {
    Object* o = engine->CreateObject("Shot", parent);
    o->SetPosition({0, 1, 0});
    o->SetRotation(LookRotation({1, 0, 0}));
    // Kept inactive while it is put together, so that the body, the collider and the authored
    // speed are in place when the mover starts.
    o->SetActive(false);
    auto* body = o->AddComponent<Rigidbody>();
    body->useGravity = false;
    auto* sphere = o->AddComponent<SphereCollider>();
    sphere->radius = 0.2f;
    sphere->isTrigger = trigger;
    auto* mover = o->AddComponent<Qel_ProjectileMover>();
    mover->speed = speed;
    mover->hit = engine->assets().Load<Template>("FX/HitSpark");
    // Activation starts the mover, which stores the authored speed in oroginalSpeed, sets speed to
    // 0 and switches its collider off.
    o->SetActive(true);
    mover->onHit.AddListener([this](Object* s) { struck.push_back(s ? s->name : "?"); });
    return mover;
  }
  // Both steps are needed after Shoot: without the speed the shot hangs in place, and without the
  // collider it passes through everything unnoticed.
  void Fire(Qel_ProjectileMover* m, float speed) {
    m->speed = speed;
    m->sc->SetEnabled(true);
  }
  Object* Box(const std::string& name, float x, const std::string& tag) {
    // Centred at the shot's height of 1 and 0.6 thick, so a box at x is met at x − 0.3.
    Object* o = MakeWall({x, 1, 0}, {0.6f, 2, 2}, tag);
    o->name = name;
    return o;
  }
};

TEST_F(ProjectileTest, ASpeedOfZeroHangsInPlaceUntilSomethingSetsIt) {
  auto* m = Shoot(false);
  EXPECT_FLOAT_EQ(m->speed, 0) << "a new projectile is not driven";
  EXPECT_FLOAT_EQ(m->oroginalSpeed, 20);
  EXPECT_FALSE(m->sc->enabled());
  Seconds(0.5);
  EXPECT_NEAR(m->object().position().x, 0, 1e-3);
  Fire(m, 10);
  Seconds(0.5);
  EXPECT_NEAR(m->object().position().x, 5, 0.3);
}

TEST_F(ProjectileTest, ATriggerShotCountsOnlyEnemiesAndStopsAfterTheFifth) {
  Box("Wall", 2, "Wall");
  Box("Player", 3, "Player");
  // The enemies stand at 5, 6.5, 8, 9.5, 11, 12.5 and 14, behind two boxes that the shot must
  // cross without counting them.
  for (int i = 0; i < 7; ++i) Box("E" + std::to_string(i), 5.0f + 1.5f * i, "Enemy");
  auto* m = Shoot(true);
  Fire(m, 20);
  // At 20 a second the shot could cover 24, well past the last enemy at 14, so only its own stop
  // can spare E5 and E6.
  Seconds(1.2);
  EXPECT_EQ(struck, (std::vector<std::string>{"E0", "E1", "E2", "E3", "E4"}));
  EXPECT_EQ(m->enemyCount, 5);
  EXPECT_TRUE(m->stopped());
  EXPECT_EQ(Count("HitSpark"), 0) << "a trigger shot shows no impact";
  EXPECT_NEAR(m->object().position().x, 5 + 1.5 * 4, 0.8) << "it stops at the fifth";
}

TEST_F(ProjectileTest, ASolidShotStopsAtAWallRaisingItsHitAndShowingTheImpact) {
  Box("Wall", 3, "Wall");
  auto* m = Shoot(false);
  Fire(m, 20);
  // The shot meets the wall after about 0.125 s, so the impact is some 0.375 s old at the check
  // below and about 0.875 s at the last one. The particles' duration must lie between the two for
  // both counts to hold.
  Seconds(0.5);
  EXPECT_EQ(struck, std::vector<std::string>{"Wall"});
  EXPECT_TRUE(m->stopped());
  EXPECT_FLOAT_EQ(m->speed, 0);
  EXPECT_FALSE(m->sc->enabled());
  EXPECT_EQ(Count("HitSpark"), 1);
  Seconds(0.5);
  EXPECT_EQ(Count("HitSpark"), 0) << "the impact goes after its particles' duration";
}

TEST_F(ProjectileTest, TakenFromItsParentItLaunchesAndComesBackWhenItsLifetimeEnds) {
  Object* holder = engine->CreateObject("Holder");
  auto* m = Shoot(false, 12, holder);
  m->dissableAfterTime = 0.5f;
  // Under its parent the projectile stays still however many frames pass; only losing the parent
  // launches it.
  Frames(2);
  EXPECT_FLOAT_EQ(m->speed, 0);
  m->object().SetParent(nullptr);
  Frames(1);
  EXPECT_FLOAT_EQ(m->speed, 12) << "launched at its authored speed";
  EXPECT_TRUE(m->sc->enabled());
  // Just past the lifetime of 0.5 s. The shot is then back under its holder with speed 0 and its
  // collider off, the same state it waited in before the launch.
  Seconds(0.6);
  EXPECT_EQ(m->object().parent(), holder);
  EXPECT_FLOAT_EQ(m->speed, 0);
  EXPECT_FALSE(m->sc->enabled());
}

TEST_F(ProjectileTest, DetachedPartsAreReleasedOnImpactAndComeBackASecondLater) {
  Box("Wall", 3, "Wall");
  auto* m = Shoot(false);
  Object* trail = engine->CreateObject("Trail", &m->object());
  // The empty handle checks that releasing and restoring the parts skips entries with no object.
  m->Detached = {trail, Handle<Object>()};
  Fire(m, 20);
  // Impact comes at about 0.125 s, so the trail is due back at about 1.125 s. The checks at 0.4 s
  // and 1.5 s fall on either side of that.
  Seconds(0.4);
  ASSERT_TRUE(m->stopped());
  EXPECT_EQ(trail->parent(), nullptr);
  Seconds(1.1);
  EXPECT_EQ(trail->parent(), &m->object());
  EXPECT_NEAR(glm::distance(trail->position(), m->object().position()), 0, 1e-4);
}

}  // namespace
}  // namespace attack_test
