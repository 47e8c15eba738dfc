// The player's automatic attacks in a small yard: damage and cooldown, target choice, sight,
// shots after a dash, piercing, spreads with life steal and blast, and the bat's combo.
#include <cmath>

#include "fixture.h"

namespace attack_test {
namespace {

// Rounding follows each factor instead of coming once at the end. In the third row 10 × 1.25 =
// 12.5 becomes 12, then 18, then 27, while one final rounding of 28.125 would give 28. The first
// and fourth rows tell halves to even from halves up, since 12.5 goes down to 12 and 13.5 goes up
// to 14.
TEST_F(AttackTest, StrikeDamageRoundsHalvesToEvenAfterEachStep) {
  MakePlayer();
  auto pistol = Weapon("Pistol");  // damage 10
  struct Case {
    float boost, shadow, critChance, critDamage;
    double roll;
    int damage;
    bool crit;
  } cases[] = {
      {0.25f, 1, 0, 1.5f, 0.5, 12, false},     // round(12.5) = 12
      {0.25f, 1.5f, 0, 1.5f, 0.5, 18, false},  // round(12 × 1.5) = 18
      {0.25f, 1.5f, 1, 1.5f, 0.5, 27, true},   // round(18 × 1.5) = 27
      {0.35f, 1, 0, 1.5f, 0.5, 14, false},     // round(13.5) = 14
      {0, 1, 0.5f, 2, 0.5, 10, false},         // a roll equal to the chance is no crit
      {0, 1, 0.5f, 2, 0.49, 20, true},
  };
  int total = 0;
  for (const Case& c : cases) {
    sheet->damageBoost = c.boost;
    sheet->damageBoost1 = 0;
    // Set again on each pass because a strike uses the shadow step up; a value carried over from
    // the row before would spoil the next product.
    sheet->currentShadowStepDamage = c.shadow;
    sheet->criticalChance = c.critChance;
    sheet->criticalDamage = c.critDamage;
    // Fixes the number the critical check draws. The last two rows differ only in this roll, 0.5
    // against 0.49, so they pin the comparison as strictly less than the chance.
    engine->random().Feed({c.roll});
    bool crit = false;
    EXPECT_EQ(attack->StrikeDamage(*pistol, crit), c.damage) << c.boost << " " << c.shadow;
    EXPECT_EQ(crit, c.crit);
    total += c.damage;
  }
  // The rows add up to 12 + 18 + 27 + 14 + 10 + 20 = 101. No shot is spawned here, so the
  // statistic must be raised by StrikeDamage itself and not when a hit lands.
  EXPECT_EQ(store->playerData.lifetimeStats.dealDamage, total) << "every strike counts in the statistics";
}

TEST_F(AttackTest, PistolFiresOnItsCooldownAndItsShotsDealTheBoostedDamage) {
  MakePlayer();
  Slots({Slot("Pistol", 1000)});
  auto pistol = Weapon("Pistol");
  // This edits the loaded asset itself, which the attack reads too. SetUp builds a new engine for
  // each test, and the edit relies on that to stay inside this one.
  pistol->attackSpeed = 1.2f;
  sheet->attackSpeed = 0.1f;
  sheet->attackSpeed1 = 0.15f;
  sheet->damageBoost = 0.25f;
  // The two speed bonuses are summed before they shorten the interval: 1.2 × (1 − 0.25) = 0.9.
  // Applying them one after the other would give 1.2 × 0.9 × 0.85 = 0.918, which the tolerance
  // rejects.
  EXPECT_NEAR(attack->Cooldown(*pistol), 0.9f, 1e-5f);
  Agent* zombie = MakeEnemy("Zombie", {0, 0, 6});
  // Shots 0.9 s apart leave room for three of them and their flight within 3.2 s; the assertion
  // after it also guards the indexing of hits below.
  Seconds(3.2);
  ASSERT_GE(zombie->hits.size(), 3u);
  for (auto& h : zombie->hits) EXPECT_EQ(h.damage, 12);
  // Each shot flies the same way, so the hits are as far apart as the shots.
  EXPECT_NEAR(zombie->hits[1].at - zombie->hits[0].at, 0.9, 2 * kDt);
  EXPECT_NEAR(zombie->hits[2].at - zombie->hits[1].at, 0.9, 2 * kDt);
  EXPECT_EQ(guns->weaponPlayers[0].currentAmmo, 1000) << "a weapon of 1000 never wears";
}

// The shadow step is a one-time factor: Dash raises it to 1.5 and the next strike puts it back to
// 1. Two hits are therefore needed, one to see the factor and one to see it gone.
TEST_F(AttackTest, AShotAfterADashCarriesTheShadowStepAndTheDashSpawnsNoShot) {
  MakePlayer();
  Slots({Slot("Pistol", 1000)});
  Agent* zombie = MakeEnemy("Zombie", {0, 0, 14});
  auto* mover = player->GetComponent<Pellacore::Tamblewick::Actors::TamblewickMover>();
  // The dash is compared with this count, so a bullet that already exists does not matter.
  int before = Count("Bullet");
  mover->Dash();
  EXPECT_FLOAT_EQ(sheet->currentShadowStepDamage, 1.5f);
  Frames(1);
  EXPECT_EQ(Count("Bullet"), before) << "the pistol's shot has no hit box, so the dash strikes with nothing";
  ASSERT_TRUE(Until([&] { return zombie->hits.size() >= 2; }, 4));
  EXPECT_EQ(zombie->hits[0].damage, 15) << "round(10 × 1.5)";
  EXPECT_EQ(zombie->hits[1].damage, 10) << "the next strike is back to 1";
}

TEST_F(AttackTest, TheNearestEnemyInsideTheRadiusIsChosenAndTheEarlierOneWinsATie) {
  MakePlayer();
  auto list = RES::EnemyList();
  // A and B both stand 3 from the player, so only their order in the list can decide between them.
  // Swapping the order below must swap the choice, which holds as long as a later enemy has to be
  // strictly nearer to win.
  Object* a = &MakeEnemy("A", {3, 0, 0})->object();
  Object* b = &MakeEnemy("B", {-3, 0, 0})->object();
  // No frame runs after this line, so the radius set here is the one used by each direct call to
  // EvaluateAllEnemies below.
  targets->radius = 5;
  targets->EvaluateAllEnemies();
  EXPECT_EQ(targets->currentTarget.get(), a);
  EXPECT_FLOAT_EQ(targets->currentTargetDistance, 3);
  list->items = {b, a};
  targets->EvaluateAllEnemies();
  EXPECT_EQ(targets->currentTarget.get(), b);
  // A and B stay in the scene at distance 3, yet the next evaluation finds nobody: candidates come
  // from this list and not from the objects around the player.
  list->items = {};
  Object* edge = &MakeEnemy("Edge", {0, 0, 5})->object();
  targets->EvaluateAllEnemies();
  EXPECT_EQ(targets->currentTarget.get(), nullptr) << "one exactly at the radius is not chosen";
  // With no target the distance is infinity rather than the last value, so a stale 3 cannot pass
  // for an enemy within reach.
  EXPECT_TRUE(std::isinf(targets->currentTargetDistance));
  Object* near = &MakeEnemy("Near", {0, 0, 4.9f})->object();
  // The empty handle comes first, so the search has to go on past it. Edge is still refused at 5,
  // which leaves Near at 4.9.
  list->items = {Handle<Object>(), edge, near};
  targets->EvaluateAllEnemies();
  EXPECT_EQ(targets->currentTarget.get(), near) << "empty entries are skipped";
}

TEST_F(AttackTest, AnObstacleInTheWayTurnsThePlayerButNoAttackStartsAndNothingWears) {
  MakePlayer();
  Slots({Slot("AK47", 250)});
  // The wall fills x from 2.25 to 2.75 and z from −2 to 2, across the straight line from the
  // player to the zombie at x = 5.
  MakeWall({2.5f, 1, 0}, {0.5f, 2, 4});
  Agent* zombie = MakeEnemy("Zombie", {5, 0, 0});
  Seconds(2);
  EXPECT_NEAR(player->forward().x, 1, 1e-3) << "the player faces the target";
  EXPECT_TRUE(zombie->hits.empty());
  // Count sees only bullets that still exist, so the ammunition and damage checks below are what
  // rule out a shot that was fired and has already gone.
  EXPECT_EQ(Count("Bullet"), 0);
  EXPECT_EQ(guns->weaponPlayers[0].currentAmmo, 250);
  EXPECT_EQ(store->playerData.lifetimeStats.dealDamage, 0);
}

TEST_F(AttackTest, AWallTaggedOtherwiseDoesNotBlockSight) {
  MakePlayer();
  Slots({Slot("AK47", 250)});
  // Same place and size as the wall in the test above; only the tag differs, so the tag and not
  // the collider decides whether sight is blocked.
  MakeWall({2.5f, 1, 0}, {0.5f, 2, 4}, "Wall");
  MakeEnemy("Zombie", {5, 0, 0});
  Seconds(1);
  EXPECT_LT(guns->weaponPlayers[0].currentAmmo, 250) << "shots start (and stop at the wall)";
}

TEST_F(AttackTest, TheRiflesShotPiercesTheFirstFiveOfSevenZombies) {
  MakePlayer();
  Slots({Slot("Rifle", 120)});
  std::vector<Agent*> line;
  // The zombies stand at 3, 4.2, 5.4, 6.6, 7.8, 9 and 10.2 along the line of fire, so the order of
  // the hits is the order of the list.
  for (int i = 0; i < 7; ++i) line.push_back(MakeEnemy("Z" + std::to_string(i), {0, 0, 3.0f + 1.2f * i}));
  ASSERT_TRUE(Until([&] { return !line[0]->hits.empty(); }, 2));
  Seconds(0.5);  // the slug crosses the crowd; the next shot is 0.9 s after the first
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(line[i]->hits.size(), i < 5 ? 1u : 0u);
    if (i < 5) {
      EXPECT_EQ(line[i]->hits[0].damage, 22);
    }
  }
}

TEST_F(AttackTest, TheShotgunHealsPerPelletAtFiringAndItsHitsBlastTheZombiesAround) {
  MakePlayer();
  Slots({Slot("Shotgun", 80)});
  // Twenty makes the sums exact: a pellet heals 20 × 0.1 = 2, so a volley of five heals 10 and
  // takes the player from 20 to 30.
  Weapon("Shotgun")->damage = 20;
  sheet->lifesteal = 0.1f;
  sheet->explosiveStatus = true;
  sheet->explosiveDamage = 7.5f;  // a blast deals trunc(7.5) = 7
  HealthSystem* health = PlayerHealth();
  health->rawHealth = 20;
  health->health = 20;
  Agent* front = MakeEnemy("Front", {0, 0, 4});
  Agent* behind = MakeEnemy("Behind", {0, 0, 5.5f});  // 1.5 from the front one
  Agent* far = MakeEnemy("Far", {0, 0, 7.2f});       // 3.2 from it
  auto hp = [](Agent* a) { return a->object().GetComponent<HealthSystem>()->health; };
  Frames(1);
  // One value serves as the baseline for all three zombies, because their agents report the same
  // maximum health.
  const int full = hp(behind);
  ASSERT_TRUE(Until([&] { return health->health > 20; }, 2));
  EXPECT_EQ(health->health, 30) << "five pellets of 20 at 0.1 heal 10, before any of them lands";
  EXPECT_TRUE(front->hits.empty());
  // Long enough for the pellets to land, but short enough that no second volley is fired; a second
  // one would heal again and break the check for 30 below.
  Seconds(0.5);
  ASSERT_FALSE(front->hits.empty());
  // The spread may send some pellets past the zombie, so the number that hit is measured and the
  // losses are scaled by it. With 3 hits the one behind loses 21 and the front one 81.
  const int pelletHits = static_cast<int>(front->hits.size());
  EXPECT_EQ(health->health, 30) << "hits heal nothing more";
  EXPECT_EQ(full - hp(behind), 7 * pelletHits) << "each pellet's hit blasts what stands within 2";
  EXPECT_TRUE(behind->hits.empty()) << "the blast reaches the health, not the agent";
  EXPECT_EQ(full - hp(front), (20 + 7) * pelletHits) << "the struck zombie is in its own blast";
  // Far stands 3.2 from Front but only 1.7 from Behind, so its full health also shows that a
  // zombie hurt by a blast does not set off another.
  EXPECT_EQ(hp(far), full);
}

TEST_F(AttackTest, TheBatsThreeStepComboHitsEveryHalfSecondAndStartsAgainAfterTheChain) {
  MakePlayer();
  Slots({Slot("BaseballBat", 1000)});
  Agent* zombie = MakeEnemy("Zombie", {0, 0, 1.8f});
  ASSERT_TRUE(Until([&] { return attack->doCombo; }, 1));
  const double start = engine->time().time;
  // Four hits are needed because the chain has three steps; the fourth is the first hit of the
  // next chain.
  ASSERT_TRUE(Until([&] { return zombie->hits.size() >= 4; }, 3));
  // Each hit lands after its step's wind-up (a quarter of 0.5 s) and the next physics step.
  EXPECT_NEAR(zombie->hits[0].at - start, 0.125, 3 * kDt);
  EXPECT_NEAR(zombie->hits[1].at - zombie->hits[0].at, 0.5, 2 * kDt);
  EXPECT_NEAR(zombie->hits[2].at - zombie->hits[1].at, 0.5, 2 * kDt);
  // Counted from the start, the hits are due at about 0.125, 0.625, 1.125 and 1.625 s. A pause
  // between chains would push the last one later and break this check.
  EXPECT_NEAR(zombie->hits[3].at - zombie->hits[0].at, 1.5, 3 * kDt) << "the next chain starts right after 1.5 s";
  for (auto& h : zombie->hits) EXPECT_EQ(h.damage, 15);
}

TEST_F(AttackTest, APlayerPutAwayMidComboFightsAgainWhenItComesBack) {
  MakePlayer();
  Slots({Slot("BaseballBat", 1000)});
  Agent* zombie = MakeEnemy("Zombie", {0, 0, 1.8f});
  ASSERT_TRUE(Until([&] { return !zombie->hits.empty(); }, 1));
  player->SetActive(false);  // as when it climbs into a car
  Object* ring = &targets->lineRenderer->object();
  EXPECT_FALSE(targets->lineRenderer->enabled()) << "the ring goes with the player";
  // Two seconds outlast the whole 1.5 s chain, so doCombo has to be cleared even though the player
  // is inactive when the chain would have ended.
  Seconds(2);
  EXPECT_FALSE(attack->doCombo) << "the chain ended";
  // Taken once the old chain is over, so a higher count later can only come from attacks made
  // after the player's return.
  const size_t hits = zombie->hits.size();
  player->SetActive(true);
  Seconds(1);
  EXPECT_GT(zombie->hits.size(), hits);
  EXPECT_TRUE(ring->activeInHierarchy() && targets->lineRenderer->enabled());
}

TEST_F(AttackTest, ComboStepTimesComeFromTheClipsAndNeverTouchTheAuthoredList) {
  MakePlayer();
  Slots({Slot("BaseballBat", 1000)});
  auto bat = Weapon("BaseballBat");  // offsetTime 0.1
  sheet->attackSpeed = 0.5f;
  const float authored0 = attack->comboList[0].waitTime;
  // A fourth step whose clip cannot be found, added to the three authored ones to reach the
  // fallback.
  attack->comboList.push_back({"NoSuchClip", 0.7f});
  auto steps = attack->ComboSteps(*bat);
  ASSERT_EQ(steps.size(), 4u);
  // The clip gives 0.5 s, and the bat's offset of 0.1 scaled by the attackSpeed of 0.5 adds 0.05.
  EXPECT_NEAR(steps[0].waitTime, 0.5f + 0.05f, 1e-5f);
  EXPECT_NEAR(steps[2].waitTime, 0.55f, 1e-5f);
  EXPECT_FLOAT_EQ(steps[3].waitTime, 0.7f) << "a step without a clip keeps its authored time";
  EXPECT_FLOAT_EQ(attack->comboList[0].waitTime, authored0) << "single attacks keep the authored wait";
  // Scaled by 0.5 this offset would take 5 s off a clip of 0.5 s, giving −4.5; the wait must stop
  // at zero instead.
  bat->offsetTime = -10;
  for (auto& s : attack->ComboSteps(*bat)) EXPECT_GE(s.waitTime, 0);
}

TEST_F(AttackTest, StickInputAfterTheWindUpDropsTheStrike) {
  MakePlayer();
  Slots({Slot("AK47", 250)});
  Agent* zombie = MakeEnemy("Zombie", {0, 0, 5});
  ASSERT_TRUE(Until([&] { return attack->attackLock; }, 2));
  ASSERT_TRUE(Until([&] { return !attack->attackLock; }, 1));
  // The wind-up (30 ms) has ended on this frame; the strike resolves on the same frame, so input
  // now sets the flag for the next one. A second wind-up with input outside it is dropped.
  attack->isCanceling = false;
  int ammo = guns->weaponPlayers[0].currentAmmo;
  // Started by hand so that the next input surely falls inside a wind-up. Even a zero vector
  // counts as input here: the call is what matters, not its direction.
  attack->StartAttack();
  attack->OnJoystickUpdate({0, 0});
  EXPECT_FALSE(attack->isCanceling) << "input during a wind-up clears the flag";
  // Just longer than the 30 ms wind-up, so the strike has been resolved before the next input
  // arrives.
  Seconds(0.04);
  attack->OnJoystickUpdate({0, 0});
  EXPECT_TRUE(attack->isCanceling) << "input outside a wind-up sets it";
  // Exactly one round is gone: the input during the wind-up did not stop this strike, and the
  // later one came too late to affect it.
  EXPECT_EQ(guns->weaponPlayers[0].currentAmmo, ammo - 1);
  (void)zombie;
}

TEST_F(AttackTest, NoRunManagersMeansNotPausedNotOverAndNoWear) {
  // Without the slots no GunManager is made and guns stays null, so Slots cannot be used here and
  // the weapon is written straight to the stat sheet.
  MakePlayer(false);
  sheet->weapon = Weapon("Uzi");
  Agent* zombie = MakeEnemy("Zombie", {0, 0, 5});
  Seconds(1);
  EXPECT_FALSE(zombie->hits.empty());
  EXPECT_EQ(GunManager::instance.get(), nullptr);
}

}  // namespace
}  // namespace attack_test
