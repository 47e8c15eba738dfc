// Hit boxes: the double-attack and berserk rolls per enemy touched, the owner's life steal by
// reference, and contacts through the physics world.
#include "health_fixture.h"

using namespace platform;
using namespace Kavrel;
using health_test::HealthTest;

namespace {

class HitboxTest : public HealthTest {
 protected:
  HealthSystem* Enemy(const std::string& name, Vec3 at = {0, 0, 0}) {
    HealthSystem* h = MakeHealth(name, "Enemy", at);
    // High enough to outlast the strikes in these tests, so no death rolls mix with the hit box's
    // own two rolls.
    h->maxHealth = 100;
    return h;
  }
  // A damaged player whose health a hit box can heal.
  HealthSystem* Player(const std::string& name) {
    HealthSystem* h = MakeHealth(name, "Player");
    h->destroyOnDeath = false;
    return h;
  }
  // Writes both health fields directly, so no evasion roll, text or sound results. Call it after
  // the first frame, because the start fills health to the maximum again.
  void Hurt(HealthSystem* player, int to) {
    player->rawHealth = static_cast<float>(to);
    player->health = to;
  }
};

struct RollCase {
  const char* name;
  float doubleChance, berserkChance;
  double doubleRoll, berserkRoll;
  int enemyLoss;
  int ownerHealth;  // from 40, with lifesteal 0.1
};

TEST_F(HitboxTest, DoubleAttackAddsAHitAndBerserkDoublesItAndHealsTheOwner) {
  // The extra hit uses the plain damage even when berserk succeeds: 5 + 2 x 5 = 15. The heal
  // counts the doubled hit alone, 0.1 x 10 = 1, so the owner goes from 40 to 41 and not further.
  const RollCase cases[] = {
      {"neither roll succeeds", 0, 0, 0.5, 0.5, 5, 40},
      {"double attack: an extra hit of the plain damage", 0.3f, 0, 0.2, 0.5, 10, 40},
      {"berserk: the hit is doubled and heals 0.1 x 10", 0, 0.3f, 0.9, 0.2, 10, 41},
      {"both: 5 + 10", 0.3f, 0.3f, 0.2, 0.2, 15, 41},
      {"a roll equal to the chance fails", 0.5f, 0.5f, 0.5, 0.5, 5, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HealthSystem* owner = Player("Player");
    HealthSystem* enemy = Enemy("Zombie");
    auto* box = engine->CreateObject("HitBox")->AddComponent<Hitbox>();
    box->damage = 5;
    Hitbox::SetOwner(box->object(), owner);
    Frames(1);
    Hurt(owner, 40);
    sheet->doubleAttackChance = c.doubleChance;
    sheet->berserkChance = c.berserkChance;
    sheet->lifesteal = 0.1f;
    // The order matters: the double attack roll is drawn first and the berserk roll second.
    // Swapping them would make the single-success cases fail.
    engine->random().Feed({c.doubleRoll});
    engine->random().Feed({c.berserkRoll});
    box->Strike(enemy->object());
    EXPECT_EQ(engine->random().fedLeft(), 0u) << "both rolls are drawn on every contact";
    EXPECT_EQ(enemy->health, 100 - c.enemyLoss);
    EXPECT_EQ(owner->health, c.ownerHealth);
    // tempDamage holds what the main hit dealt, doubled by berserk. The extra hit is never added
    // to it.
    EXPECT_EQ(box->tempDamage, c.berserkRoll < c.berserkChance ? 10 : 5);
    for (Object* o : {&owner->object(), &enemy->object(), &box->object()}) engine->Destroy(o);
    Frames(1);
  }
}

TEST_F(HitboxTest, BerserkHealsTheOwnerNamedAtSpawnNotThePlayerItHangsUnder) {
  HealthSystem* owner = Player("Owner");
  HealthSystem* carrier = Player("Carrier");
  HealthSystem* enemy = Enemy("Zombie");
  // Both boxes hang under the carrier, and only this one is given an owner, so a lookup through
  // the parents would heal the wrong player.
  auto* named = engine->CreateObject("Named", &carrier->object())->AddComponent<Hitbox>();
  auto* unnamed = engine->CreateObject("Unnamed", &carrier->object())->AddComponent<Hitbox>();
  Hitbox::SetOwner(named->object(), owner);
  Frames(1);
  Hurt(owner, 40);
  Hurt(carrier, 40);
  sheet->berserkChance = 1;
  sheet->lifesteal = 0.5f;

  // The 0.9 fails the double attack and the 0.0 passes berserk, so each strike is one doubled hit:
  // 2 damage, and 0.5 x 2 = 1 healed.
  engine->random().Feed({0.9, 0.0});
  named->Strike(enemy->object());
  EXPECT_EQ(owner->health, 41) << "0.5 x the doubled 1";
  EXPECT_EQ(carrier->health, 40);

  engine->random().Feed({0.9, 0.0});
  unnamed->Strike(enemy->object());
  EXPECT_EQ(carrier->health, 40) << "a hit box with no owner heals nobody";
  EXPECT_EQ(owner->health, 41);
  // Two strikes of 2 both landed, so a missing owner stops only the heal and not the damage.
  EXPECT_EQ(enemy->health, 96);
}

TEST_F(HitboxTest, AnEnemyAgentTakesTheHitWhenThereIsOneElseItsHealthDoes) {
  HealthSystem* enemy = Enemy("Zombie");
  auto* agent = enemy->object().AddComponent<health_test::Agent>();
  // With an agent present, the enemy's maximum is taken from here and not from the 100 set by
  // Enemy().
  agent->maxHP = 100;
  // The agent only records the hit, so health staying at 100 shows that the box did not also
  // strike it directly.
  agent->forward = false;
  auto* box = engine->CreateObject("HitBox")->AddComponent<Hitbox>();
  box->damage = 7;
  box->critical = true;
  Frames(1);
  engine->random().Feed({0.9, 0.9});
  box->Strike(enemy->object());
  ASSERT_EQ(agent->hits.size(), 1u);
  EXPECT_EQ(agent->hits[0].damage, 7);
  EXPECT_TRUE(agent->hits[0].critical);
  EXPECT_EQ(enemy->health, 100) << "the agent forwards to health itself";

  engine->Destroy(agent);
  Frames(1);
  engine->random().Feed({0.9, 0.9});
  box->Strike(enemy->object());
  EXPECT_EQ(enemy->health, 93) << "without an agent the hit reaches health directly";
}

TEST_F(HitboxTest, ATriggerStrikesEachEnemyThatEntersOnceAndIgnoresOtherTags) {
  HealthSystem* enemy = Enemy("Zombie", {0, 0, 0});
  Object& e = enemy->object();
  auto* body = e.AddComponent<Rigidbody>();
  body->isKinematic = true;
  e.AddComponent<BoxCollider>();
  // A second collider on the same enemy, below its body.
  engine->CreateObject("Arm", &e)->AddComponent<SphereCollider>()->radius = 0.6f;

  HealthSystem* wall = MakeHealth("Wall", "Obstacle", {0.5f, 0, 0});
  wall->maxHealth = 100;
  wall->object().AddComponent<BoxCollider>();

  Object* hit = engine->CreateObject("HitBox");
  // Placed to overlap the enemy and the wall at once, so the tag alone decides who is hit.
  hit->SetPosition({0.3f, 0, 0});
  auto* hb = hit->AddComponent<Rigidbody>();
  hb->isKinematic = true;
  hit->AddComponent<BoxCollider>()->isTrigger = true;
  auto* box = hit->AddComponent<Hitbox>();
  box->damage = 4;
  // More values than one contact needs, so a repeated strike would also have rolls to draw and
  // would show up as lost health.
  for (int i = 0; i < 20; ++i) engine->random().Feed({0.9});
  Frames(10);
  // One hit of 4 in ten frames of overlap: neither staying inside the trigger nor the second
  // collider on the arm adds another.
  EXPECT_EQ(enemy->health, 96);
  EXPECT_EQ(wall->health, 100);
}

}  // namespace
