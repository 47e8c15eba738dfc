// What the player's shots and swings strike: a fast slug strikes every zombie its path overlaps,
// in order; a spent bullet is hidden; a swing's hit box stays where it was swung, the dash's rides
// along.
#include "combat/projectile_mover.h"
#include "fixture.h"
#include "platform/render/renderers.h"

namespace attack_test {
namespace {

TEST_F(AttackTest, TheSnipersSlugStrikesEveryZombieItsPathOverlapsInTheOrderItMeetsThem) {
  MakePlayer();
  Slots({Slot("Sniper", 40)});
  // The slug (radius 0.32) flies 1.4 units a physics step along +z, from the fire point at 0.6, so
  // it is seen at 2.0, 3.4, 4.8 ... after each step; a zombie's capsule (0.45) is in its path up
  // to 0.77 off the line. Those half a unit off stand between two of those places.
  struct Row {
    const char* name;
    float x, z;
    bool struck;
  } rows[] = {
      {"Target", 0, 3, true},  // the nearest: the player faces it
      {"HalfRight", 0.5f, 5.5f, true},  // skipped by a shot that only looks where it stops
      {"WellClear", 1.3f, 6.9f, false},  // off the path
      {"HalfLeft", -0.55f, 8.3f, true},  // skipped likewise
      {"PairRight", 0.3f, 9.7f, true},  // a pair at one distance: the one made first is struck first
      {"PairLeft", -0.3f, 9.7f, true},  // the fifth: the slug stops
      {"PastTheFifth", 0.6f, 11.1f, false},
  };
  std::vector<std::string> order;
  std::vector<Agent*> zombies;
  for (const Row& r : rows) {
    zombies.push_back(MakeEnemy(r.name, {r.x, 0, r.z}));
    zombies.back()->log = &order;
  }
  ASSERT_TRUE(Until([&] { return !zombies[0]->hits.empty(); }, 2));
  Seconds(0.4);  // the slug crosses the line; the next shot is 1.8 s after the first
  for (size_t i = 0; i < zombies.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    ASSERT_EQ(zombies[i]->hits.size(), rows[i].struck ? 1u : 0u);
    if (rows[i].struck) {
      EXPECT_EQ(zombies[i]->hits[0].damage, 60);
    }
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Target", "HalfRight", "HalfLeft", "PairRight", "PairLeft"}));
  EXPECT_EQ(Count("Slug"), 1) << "stopped at the fifth, it waits for its removal";
}

TEST_F(AttackTest, ASpentBulletIsHiddenUntilItIsRemoved) {
  MakePlayer();
  Slots({Slot("Pistol", 1000)});
  Agent* zombie = MakeEnemy("Zombie", {0, 0, 4});
  ASSERT_TRUE(Until([&] { return !zombie->hits.empty(); }, 2));
  Object* bullet = nullptr;
  for (auto& o : engine->objects())
    if (o->name == "Bullet" && !o->destroyed()) bullet = o.get();
  ASSERT_TRUE(bullet) << "a shot stays until its 3 s removal";
  ASSERT_TRUE(bullet->GetComponent<Qel_ProjectileMover>()->stopped());
  auto renderers = bullet->GetComponentsInChildren<Renderer>(true);
  ASSERT_FALSE(renderers.empty());
  for (Renderer* r : renderers) EXPECT_FALSE(r->enabled()) << r->object().name;
}

TEST_F(AttackTest, ASwingsHitBoxStaysWhereItWasSwungWhileTheDashsTravelsWithThePlayer) {
  MakePlayer();
  Slots({Slot("BaseballBat", 1000)});
  MakeEnemy("Zombie", {0, 0, 1.8f});
  Object* firePoint = player->Find("FirePoint");
  auto swing = [&]() -> Object* {
    for (auto& o : engine->objects())
      if (o->name == "Swing" && !o->destroyed()) return o.get();
    return nullptr;
  };
  ASSERT_TRUE(Until([&] { return swing() != nullptr; }, 1));
  Object* box = swing();
  const Vec3 struckAt = box->position();
  EXPECT_NEAR(glm::distance(struckAt, firePoint->position()), 0, 1e-4f);
  EXPECT_EQ(box->parent(), nullptr) << "a free object";
  player->SetPosition(player->position() + Vec3(2, 0, 0));
  Frames(2);
  ASSERT_FALSE(box->destroyed());
  EXPECT_NEAR(glm::distance(box->position(), struckAt), 0, 1e-4f) << "it stays where it was swung";

  // The dash strikes through the same call the mover makes; its hit box rides along.
  Object* dash = attack->SpawnHitBox(10, 0.1f, false);
  ASSERT_TRUE(dash);
  EXPECT_EQ(dash->parent(), firePoint);
  player->SetPosition(player->position() + Vec3(0, 0, -2));
  Frames(1);
  EXPECT_NEAR(glm::distance(dash->position(), firePoint->position()), 0, 1e-4f);
}

}  // namespace
}  // namespace attack_test
