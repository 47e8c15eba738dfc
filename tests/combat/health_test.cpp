// Health: the player's intake order (shield, evasion, reduction), enemy hits with critical first
// hits, the starting maximum by tag, heals, recovery, and death by tag with what it reaches in the
// run.
#include <cmath>

#include "health_fixture.h"

using namespace platform;
using namespace Kavrel;
using health_test::HealthTest;
using Texts = std::vector<std::string>;

namespace {

// ---- The player's intake ----

struct IntakeCase {
  const char* name;
  int charges;
  // Evasion is the chance that a hit misses, and reduction the share of a hit that is taken away.
  // Reduction may reach or pass 1, which must cost nothing and heal nothing.
  float evasion, reduction;
  // Fed to the game's generator in order before the hit, so the row decides how the evasion roll
  // falls.
  std::vector<double> rolls;
  int damage;
  int health;  // after the hit, from 50
  int chargesLeft;
  Texts shown;
  // A miss still sounds like a hit; in this table a hit swallowed by a charge is the silent one.
  bool hitSound;
  // Fed values that the hit did not read. 1 means that the evasion roll was never made.
  size_t rollsLeft;
};

TEST_F(HealthTest, MutedEffectsSilenceKeyedSoundsButNotFullPathOnes) {
  // Keyed sounds ("Gameplay/Hit") obey the mute switch; effects by full path ("SFX/ZombieSplat")
  // do not, as every other caller of the sound service sees it.
  for (bool muted : {false, true}) {
    SCOPED_TRACE(muted ? "muted" : "unmuted");
    // Start loads the player sheet again and makes a new sound service with its four sources, so
    // the objects of a pass have to be made after it.
    Start("tests/combat/health_content");
    HealthSystem* player = MakeHealth("Player", "Player");
    HealthSystem* enemy = MakeHealth("Zombie", "Enemy");
    Frames(1);
    sound->muteSound = muted;
    // Playing counts what sounds at this moment, so anything left from before the hits is stopped
    // first.
    StopSounds();
    engine->random().Feed({0.5});  // the evasion roll
    player->TakeDamage(1);
    enemy->TakeDamage(1);
    EXPECT_EQ(engine->random().fedLeft(), 0u) << "sound takes no draw of the game's generator";
    // The sound service loads in the background, so a sound is checked two frames after the hit
    // that asked for it.
    Frames(2);
    EXPECT_EQ(Playing("Gameplay/Hit"), muted ? 0 : 1);
    EXPECT_EQ(Playing("ZombieSplat"), 1);
  }
}

TEST_F(HealthTest, MutingSoundNeverChangesASeededRun) {
  // The same seeded fight, heard and muted: every hit rolls the game's generator, and the sounds
  // must take none of its draws, or the two runs part ways.
  auto fight = [&](bool muted) {
    Start("tests/combat/health_content");
    // Both runs start from the same seed. Nothing is fed here, so the hits read the seeded
    // sequence itself, and one extra draw by a sound would shift every later roll.
    engine->random().Seed(7);
    HealthSystem* player = MakeHealth("Player", "Player");
    HealthSystem* enemy = MakeHealth("Zombie", "Enemy");
    // The 40 hits on the enemy add up to 79, far below this maximum. It therefore stays alive, and
    // no death rolls for drops or coins mix into the trace.
    enemy->maxHealth = 100000;
    Frames(1);
    sound->muteSound = muted;
    // Set after the first frame, because the player's start rebuilds the sheet and would overwrite
    // it. The player needs no larger maximum: 40 hits of 1 cannot use up its 50 points even if
    // none is evaded.
    sheet->evasion = 0.3f;
    std::vector<std::string> trace;
    int heard = 0;
    for (int i = 0; i < 40; ++i) {
      player->TakeDamage(1);
      enemy->TakeDamage(1 + i % 3, i % 4 == 0, false);
      // Heals after the 10th, 20th, 30th and 40th hit, so the keyed "Heal" sound is part of the
      // comparison too.
      if (i % 10 == 9) player->RestoreHealth();
      Frames(2);
      heard += Playing("Gameplay/Hit") + Playing("Heal");
      trace.push_back(std::to_string(player->health) + "/" + std::to_string(enemy->health));
    }
    // One last draw records where the generator stands. Two runs with equal health values but a
    // different number of draws would still differ here.
    trace.push_back(std::to_string(engine->random().Value()));
    // Makes the comparison mean something: the unmuted run must really have been heard and the
    // muted one must have been silent for these two keys.
    EXPECT_EQ(heard > 0, !muted);
    return trace;
  };
  auto heard = fight(false);
  auto muted = fight(true);
  EXPECT_EQ(heard, muted);
}

TEST_F(HealthTest, PlayerIntakeIsShieldThenEvasionThenReduction) {
  // The damage taken is the hit minus trunc(hit x reduction). With 10 and 0.25 that is 10 - 2 = 8,
  // so 50 becomes 42; with 1 and 0.99 the cut is trunc(0.99) = 0 and the full point is lost.
  // Evasion compares strictly: with a chance of 0.5 a roll of 0.49 misses and 0.5 hits. In the
  // first row the fed 0.0 would be a miss if it were read, so its staying in the queue proves that
  // the charge comes first.
  const IntakeCase cases[] = {
      {"a charge swallows the whole hit before any roll", 1, 1, 0.25f, {0.0}, 10, 50, 0, {}, false, 1},
      {"evasion 1 misses every unshielded hit", 0, 1, 0.25f, {0.999}, 10, 50, 0, {"miss:Miss!"}, true, 0},
      {"a roll below the evasion chance misses", 0, 0.5f, 0, {0.49}, 10, 50, 0, {"miss:Miss!"}, true, 0},
      {"a roll at the evasion chance hits", 0, 0.5f, 0, {0.5}, 10, 40, 0, {"number:10"}, true, 0},
      {"reduction 0.25 of 10 takes trunc(2.5)", 0, 0, 0.25f, {0.5}, 10, 42, 0, {"number:8"}, true, 0},
      {"reduction truncates to nothing on a hit of 1", 0, 0, 0.99f, {0.5}, 1, 49, 0, {"number:1"}, true, 0},
      {"a hit of 0 still shows 0", 0, 0, 0, {0.5}, 0, 50, 0, {"number:0"}, true, 0},
      // Skill levels have no ceiling: fourteen picks of "Damage Reduction +10%" make 1.4.
      {"a reduction of 1 takes the whole hit", 0, 0, 1, {0.5}, 4, 50, 0, {"number:0"}, true, 0},
      {"a reduction past 1 takes the whole hit and heals nothing", 0, 0, 1.4f, {0.5}, 4, 50, 0, {"number:0"}, true, 0},
      {"a negative hit heals nothing", 0, 0, 0, {0.5}, -3, 50, 0, {"number:0"}, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start("tests/combat/health_content");
    HealthSystem* player = MakeHealth("Player", "Player");
    Frames(1);
    ASSERT_EQ(player->health, 50);
    // The sheet is changed after the first frame, since the player's start rebuilds it. Values
    // written earlier would be lost.
    sheet->currentShieldCount = c.charges;
    sheet->evasion = c.evasion;
    sheet->damageReduction = c.reduction;
    for (double r : c.rolls) engine->random().Feed({r});
    // The result tells whether the hit killed, so it is false for a miss, for a shielded hit and
    // for a wound alike.
    EXPECT_FALSE(player->TakeDamage(c.damage));
    EXPECT_EQ(player->health, c.health);
    EXPECT_EQ(sheet->currentHealth, c.health) << "the sheet sees the hit at once";
    EXPECT_EQ(sheet->currentShieldCount, c.chargesLeft);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(engine->random().fedLeft(), c.rollsLeft);
    Frames(2);
    EXPECT_EQ(Playing("Gameplay/Hit") > 0, c.hitSound);
  }
}

TEST_F(HealthTest, TwoChargesTakeTwoHitsTheSecondShattersAndTheThirdLands) {
  Object* o = engine->CreateObject("Player");
  o->SetTag("Player");
  Object* holder = engine->CreateObject("ShieldPos", o);
  auto* health = o->AddComponent<HealthSystem>();
  auto* shield = o->AddComponent<Shield>();
  shield->objectShield = engine->assets().Load<Template>("FX/ShieldCharge");
  shield->shatter = engine->assets().Load<Template>("FX/Shatter");
  shield->shieldPos = holder;
  Frames(1);
  // The start has already rebuilt the sheet, so the new maximum is written now and init is called
  // by hand to turn it into two charge objects.
  sheet->maxShieldCount = 2;
  shield->init();
  ASSERT_EQ(shield->chargeObjects(), 2);

  // Neither shielded hit may read these. The third hit is the first to roll, and 0.9 lets it land.
  engine->random().Feed({0.9, 0.9});
  EXPECT_FALSE(health->TakeDamage(10));
  EXPECT_EQ(health->health, 50);
  EXPECT_EQ(shield->chargeObjects(), 1);
  // The shatter object must stay hidden while a charge is left; it belongs to the loss of the last
  // one.
  EXPECT_FALSE(shield->shatterObject->activeSelf());

  EXPECT_FALSE(health->TakeDamage(10));
  EXPECT_EQ(health->health, 50);
  EXPECT_EQ(shield->chargeObjects(), 0);
  EXPECT_FALSE(shield->shield);
  EXPECT_TRUE(shield->shatterObject->activeSelf()) << "the last charge shatters";
  EXPECT_EQ(engine->random().fedLeft(), 2u) << "shielded hits roll nothing";

  EXPECT_FALSE(health->TakeDamage(10));
  EXPECT_EQ(health->health, 40);
  EXPECT_EQ(sheet->currentShieldCount, 0);
}

// ---- Enemy hits ----

struct EnemyHitCase {
  const char* name;
  int damage;
  bool crit, first;
  // The share of the damage that is added when a hit is both critical and first.
  float rageMastery;
  // Hit points lost, bonus included, counted from a full 20000.
  int taken;
  Texts shown;
};

TEST_F(HealthTest, EnemyHitsShowNumbersAndRaiseOnlyCriticalFirstHits) {
  // Halves go to the even neighbour: 0.5 x 13 = 6.5 gives 6, so the hit is 19 and not 20. The
  // limit of 9999 is held against the damage before the bonus: 9998 gains 4999 and still shows
  // 14997, while 9999 stays as it is and shows nothing.
  const EnemyHitCase cases[] = {
      {"critical first hit: 12 + round(0.5 x 12)", 12, true, true, 0.5f, 18, {"crit:18!"}},
      {"critical, not first", 12, true, false, 0.5f, 12, {"crit:12!"}},
      {"first, not critical", 12, false, true, 0.5f, 12, {"number:12"}},
      {"the bonus rounds halves to even: 13 + round(6.5)", 13, true, true, 0.5f, 19, {"crit:19!"}},
      {"the largest shown hit still gets the bonus", 9998, true, true, 0.5f, 14997, {"crit:14997!"}},
      {"9999 and above show nothing and get no bonus", 9999, true, true, 0.5f, 9999, {}},
      {"a hit of 0 shows 0", 0, false, false, 0.5f, 0, {"number:0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HealthSystem* enemy = MakeHealth("Zombie", "Enemy");
    // Set before the first frame, when the health component starts and fills its points from the
    // maximum. 20000 is more than the largest loss of 14997, so no row kills.
    enemy->maxHealth = 20000;
    Frames(1);
    ASSERT_EQ(enemy->health, 20000);
    sheet->rageMastery = c.rageMastery;
    StopSounds();
    size_t rolls = engine->random().fedLeft();
    EXPECT_FALSE(enemy->TakeDamage(c.damage, c.crit, c.first));
    EXPECT_EQ(enemy->health, 20000 - c.taken);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(engine->random().fedLeft(), rolls);
    Frames(2);  // the sound service's load finishes on a later frame
    EXPECT_EQ(Playing("ZombieSplat"), 1) << "every enemy hit splats";
    // The rows share one engine, so the enemy goes before the next row makes its own.
    engine->Destroy(&enemy->object());
  }
}

TEST_F(HealthTest, ACarSizedHitKillsWithoutANumberAndHealthMayGoBelowZero) {
  HealthSystem* enemy = MakeHealth("Zombie", "Enemy");
  enemy->destroyOnDeath = false;
  Frames(1);
  // Death makes two rolls, one for a weapon drop and one for coins. 0.5 is too low for either, so
  // the kill leaves no reward behind.
  engine->random().Feed({0.5, 0.5});
  EXPECT_TRUE(enemy->TakeDamage(100000000));
  EXPECT_TRUE(enemy->isDie);
  // The points are not clamped at zero on a killing hit, so code that reads them from a dead enemy
  // must expect a negative number.
  EXPECT_LT(enemy->health, 0);
  EXPECT_EQ(Shown(), Texts{});
}

// ---- The starting maximum ----

struct MaximumCase {
  const char* name;
  bool agent;
  int maxHP;  // the agent's, or the authored maximum without one
  int map, difficulty;
  int expected;
};

TEST_F(HealthTest, EnemyMaximumScalesByMapAndDifficultyRoundingHalvesToEven) {
  // The maximum is the base times the map's scale times the difficulty's, rounded once at the end:
  // 1.25 x 10 x 1.5 = 18.75 gives 19. The halves show the rounding rule, as 112.5 goes down to 112
  // and 7.5 goes up to 8. Difficulty 0 scales by 1, so the last row keeps its 30.
  const MaximumCase cases[] = {
      {"round(1.5 x 30 x 2.5) = round(112.5)", true, 30, 1, 3, 112},
      {"round(5 x 1.5) = round(7.5)", true, 5, 0, 1, 8},
      {"without an agent the authored value is scaled: round(1.25 x 10 x 1.5)", false, 10, 2, 1, 19},
      {"a map with no asset scales by 1", true, 30, 7, 0, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The map and difficulty are read when the enemy starts, so they must be in the record before
    // the frame runs.
    record().playerMap = c.map;
    record().difficulty = c.difficulty;
    HealthSystem* enemy = MakeHealth("Zombie", "Enemy");
    if (c.agent) {
      enemy->object().AddComponent<health_test::Agent>()->maxHP = c.maxHP;
      // A decoy: with an agent present its maximum must win, and any result derived from 999 would
      // fail the row.
      enemy->maxHealth = 999;
    } else {
      enemy->maxHealth = c.maxHP;
    }
    Frames(1);
    EXPECT_EQ(enemy->maxHealth, c.expected);
    EXPECT_EQ(enemy->health, c.expected);
    EXPECT_EQ(enemy->rawHealth, static_cast<float>(c.expected));
    engine->Destroy(&enemy->object());
  }
}

TEST_F(HealthTest, ThePlayerTakesTheSheetsMaximumAndACarKeepsItsOwn) {
  // Must be in the record before the first frame, because the sheet's recovery is worked out from
  // the talents at the player's start: level 10 gives 0.1.
  record().myTalent.push_back({"2_Rapid Recovery Protocols", true, 10});
  sheet->maxHealth = 7;  // rebuilt at the player's start
  HealthSystem* player = MakeHealth("Player", "Player");
  // Another decoy, which the sheet's 50 must replace. The car's 80 below must survive the same
  // start.
  player->maxHealth = 999;
  HealthSystem* car = MakeHealth("Car", "Car");
  car->maxHealth = 80;
  auto* bar = car->object().AddComponent<HealthBar>();
  Frames(1);
  EXPECT_EQ(player->maxHealth, 50);
  EXPECT_EQ(player->health, 50);
  EXPECT_FLOAT_EQ(sheet->recovery, 0.1f) << "the player's start rebuilt the sheet";
  EXPECT_EQ(car->maxHealth, 80);
  EXPECT_EQ(car->health, 80);
  // Nobody assigns the bar: the health component finds it on its own object at the start and gives
  // it the maximum.
  EXPECT_EQ(car->healthBar.get(), bar);
  EXPECT_EQ(bar->maximum, 80);
}

// ---- Heals ----

enum class Heal { LifeSteal, RestoreHeal, RestoreHealth };

struct HealCase {
  const char* name;
  Heal kind;
  int maximum;
  // The exact hit points before the heal, which may hold a fraction.
  float before;
  float value;
  // The exact hit points afterwards. The whole number in the next field is this value cut off, so
  // 41.5 reads as 41 and 43.5 as 43.
  float raw;
  int health;
  Texts shown;
};

TEST_F(HealthTest, HealsCapExceptLifeStealAndShowWhatTheyGave) {
  // Life steal adds its value unrounded and has no ceiling, but does nothing when the points are
  // already full. The other two add whole points and stop at the maximum. RestoreHealth ignores
  // the value column and gives a tenth of the maximum: 5.5 rounds to 6, so 30 becomes 36. The text
  // shows the amount offered, so a heal of 30 from 40 reads +30 although 10 fit.
  const HealCase cases[] = {
      {"life steal adds the exact value", Heal::LifeSteal, 50, 40, 1.5f, 41.5f, 41, {"heal:+1.50"}},
      {"life steal at full health does nothing", Heal::LifeSteal, 50, 50, 5, 50, 50, {}},
      {"life steal may pass the maximum", Heal::LifeSteal, 50, 45, 20, 65, 65, {"heal:+20.00"}},
      {"a heal rounds halves to even (2.5 gives 2)", Heal::RestoreHeal, 50, 40, 2.5f, 42, 42, {"heal:+2"}},
      {"a heal rounds halves to even (3.5 gives 4)", Heal::RestoreHeal, 50, 40, 3.5f, 44, 44, {"heal:+4"}},
      {"a heal stops at the maximum but shows the amount", Heal::RestoreHeal, 50, 40, 30, 50, 50, {"heal:+30"}},
      {"a heal keeps the fraction of the hit points", Heal::RestoreHeal, 50, 40.5f, 3, 43.5f, 43, {"heal:+3"}},
      {"the pickup heals round(5.5) of 55", Heal::RestoreHealth, 55, 30, 0, 36, 36, {"heal:+6"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // This tag is neither player, enemy nor car, and the maximum from the table stands unscaled.
    HealthSystem* h = MakeHealth("Thing", "Untagged");
    h->maxHealth = c.maximum;
    Frames(1);
    // The exact and the whole value are two fields that must agree, so both are set; 40.5 goes
    // with 40.
    h->rawHealth = c.before;
    h->health = static_cast<int>(c.before);
    StopSounds();
    if (c.kind == Heal::LifeSteal) h->LifeSteal(c.value);
    else if (c.kind == Heal::RestoreHeal) h->RestoreHeal(c.value);
    else h->RestoreHealth();
    EXPECT_FLOAT_EQ(h->rawHealth, c.raw);
    EXPECT_EQ(h->health, c.health);
    EXPECT_EQ(Shown(), c.shown);
    Frames(2);
    // Of the three heals, RestoreHealth is the one with a sound.
    EXPECT_EQ(Playing("Heal"), c.kind == Heal::RestoreHealth ? 1 : 0);
    engine->Destroy(&h->object());
  }
}

// ---- Recovery ----

struct RecoveryCase {
  const char* name;
  int talentLevel;  // value 1: recovery = level / 100
  int damage;
  int after5, after10;
};

TEST_F(HealthTest, RecoveryHealsAShareOfTheCurrentHitPointsEveryFiveSeconds) {
  // Recovery is a share of the points held at that moment. At 0.1, 20 gains 2 and then 22 gains
  // round(2.2) = 2, which makes 24. From 45 the first step gives round(4.5) = 4, and the second
  // gives round(4.9) = 5, which the maximum cuts to 50.
  const RecoveryCase cases[] = {
      {"20 of 50 heals round(2) then round(2.2)", 10, 30, 22, 24},
      {"45 heals round(4.5) = 4, not a share of the maximum", 10, 5, 49, 50},
      {"at full health nothing is healed", 10, 0, 50, 50},
      {"without the talent nothing recovers", 0, 30, 20, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start("tests/combat/health_content");
    if (c.talentLevel > 0) record().myTalent.push_back({"2_Rapid Recovery Protocols", true, c.talentLevel});
    HealthSystem* player = MakeHealth("Player", "Player");
    Frames(1);
    // Without the talent the repeating call is never set up, so there is no timer that heals by
    // zero.
    EXPECT_EQ(player->IsInvoking("RecoveryHPSkill"), c.talentLevel > 0);
    engine->random().Feed({0.5});
    player->TakeDamage(c.damage);
    Shown();
    // Empties the log, so that the later search for the recovery message covers the waiting time
    // alone.
    Log::Clear();
    Frames(290);  // 4.85 s since the start
    EXPECT_EQ(player->health, 50 - c.damage);
    // 311 frames since the start are about 5.18 s, so the first recovery falls between this check
    // and the one before it.
    Frames(20);
    EXPECT_EQ(player->health, c.after5);
    EXPECT_EQ(Log::Contains("recovery hp skill"), c.talentLevel > 0);
    // 611 frames are about 10.18 s, just past the second recovery and well before a third.
    Frames(300);
    EXPECT_EQ(player->health, c.after10);
  }
}

// ---- Death ----

TEST_F(HealthTest, ThePlayersDeathCountsDeclaresDefeatStopsTheMoverAndAnimatesOnce) {
  auto* end = engine->CreateObject("Gameover")->AddComponent<health_test::EndScreen>();
  HealthSystem* player = MakeHealth("Player", "Player");
  // Keeps the dead player in the scene, so that the hits after its death have something to strike.
  player->destroyOnDeath = false;
  auto* mover = player->object().AddComponent<health_test::Mover>();
  auto* animator = engine->CreateObject("Model", &player->object())->AddComponent<Animator>();
  animator->SetController(engine->assets().Load<RuntimeController>("Anim/Body"));
  Frames(1);

  engine->random().Feed({0.5});
  EXPECT_TRUE(player->TakeDamage(50));
  EXPECT_TRUE(player->isDie);
  EXPECT_EQ(record().lifetimeStats.die, 1);
  // One entry, and it is false: the end screen was told once that the run is lost.
  EXPECT_EQ(end->results, std::vector<bool>{false});
  EXPECT_FALSE(mover->canMove);
  EXPECT_EQ(animator->currentStateName(), "Death");
  EXPECT_TRUE(animator->GetBool("Dead"));
  EXPECT_EQ(record().lifetimeStats.eliminatesEnemy, 0);
  // Takes away the killing hit's number, so that the empty result further down speaks for the
  // later hit alone.
  Shown();

  // Dead: further hits do nothing at all (no roll, no sound, no number), and death is not
  // repeated.
  Frames(2);  // the killing hit's sound has started
  StopSounds();
  // A living player would read this value for its evasion roll. It must still be in the queue
  // after the hit.
  engine->random().Feed({0.5});
  EXPECT_FALSE(player->TakeDamage(5));
  EXPECT_EQ(player->health, 0);
  EXPECT_EQ(Shown(), Texts{});
  EXPECT_EQ(engine->random().fedLeft(), 1u);
  Frames(2);
  EXPECT_EQ(Playing("Gameplay/Hit"), 0);
  player->Die();
  EXPECT_EQ(record().lifetimeStats.die, 1);
  EXPECT_EQ(end->results.size(), 1u);
  Frames(10);
  EXPECT_FALSE(player->object().destroyed());
}

struct KillCase {
  const char* name;
  std::string objectName;
  std::vector<double> rolls;  // r1, then (with a drop) the x and z offsets and the weapon index, then r2
  std::string weapon;         // dropped, or empty
  int coins;
};

TEST_F(HealthTest, AnEnemysDeathRewardsByItsTwoRollsAndReachesTheRun) {
  // The drop needs a first roll of 0.98 (0.97 fails) and the coins a second roll of 0.7 (0.69
  // fails). The values between them are read just when a weapon drops, so a row without a drop
  // lists two rolls and a row with one lists five. Offsets are used as fed: -6 and 5 from an enemy
  // at (10, 20) put the pickup at x 4, z 25.
  const KillCase cases[] = {
      {"0.99 drops a weapon, 0.5 gives no coins", "Zombie", {0.99, -6, 5, 6, 0.5}, "Sniper", 0},
      {"0.98 drops, 0.7 gives coins", "Zombie", {0.98, 5, -6, 0, 0.7}, "BaseballBat", 5},
      {"just below both", "Zombie", {0.97, 0.69}, "", 0},
      {"coins depend on the second roll only; a boss counts", "Boss", {0.1, 1.0}, "", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start("tests/combat/health_content");
    auto* clock = engine->CreateObject("GamePlay")->AddComponent<health_test::RunClock>();
    HealthSystem* enemy = MakeHealth(c.objectName, "Enemy", {10, 0, 20});
    enemy->destroyDelay = 3;
    Object& o = enemy->object();
    // The handle turns empty once the object is removed, while the plain pointers and the
    // reference would dangle. The final checks must go through it.
    Handle<Object> self(&o);
    auto* agent = o.AddComponent<health_test::Agent>();
    agent->maxHP = 10;
    auto* body = o.AddComponent<Rigidbody>();
    body->useGravity = false;
    auto* box = o.AddComponent<BoxCollider>();
    auto* outline = engine->CreateObject("Body", &o)->AddComponent<Outline>();
    Frames(1);

    // The hit itself rolls nothing on an enemy, so the first value fed goes to the drop.
    for (double r : c.rolls) engine->random().Feed({r});
    EXPECT_TRUE(enemy->TakeDamage(10));
    // An empty queue shows that death made no fewer draws than the row lists.
    EXPECT_EQ(engine->random().fedLeft(), 0u);
    EXPECT_EQ(agent->deaths, 1);
    // The body stays for its delay but must stop taking part in the fight: it is no longer moved
    // by forces, its collider no longer blocks, and its outline is off.
    EXPECT_TRUE(body->isKinematic);
    EXPECT_EQ(body->drag, 1);
    EXPECT_TRUE(box->isTrigger);
    EXPECT_FALSE(outline->enabled());
    EXPECT_EQ(record().lifetimeStats.eliminatesEnemy, 1);
    EXPECT_EQ(record().lifetimeStats.defeatBoss, c.objectName == "Boss" ? 1 : 0);
    EXPECT_EQ(record().lifetimeStats.die, 0);
    EXPECT_EQ(clock->enemyCount, 1);
    // The coins go to two places, the run's own count and the saved wallet, and both must get the
    // same amount.
    EXPECT_EQ(clock->coinGain, c.coins);
    EXPECT_EQ(record().currency.coin, c.coins);
    Frames(2);
    EXPECT_EQ(Playing("Coin"), c.coins > 0 ? 1 : 0);

    enemy->Die();
    EXPECT_EQ(agent->deaths, 1) << "a second death changes nothing";
    EXPECT_EQ(record().lifetimeStats.eliminatesEnemy, 1);

    auto pickups = engine->FindObjectsOfType<health_test::Pickup>();
    ASSERT_EQ(pickups.size(), c.weapon.empty() ? 0u : 1u);
    if (!c.weapon.empty()) {
      EXPECT_EQ(pickups[0]->id, c.weapon);
      // 127 frames since the death are about 2.1 s: long enough for the pickup to come to rest at
      // height 1, and still short of the enemy's 3 s delay.
      Frames(125);
      Vec3 p = pickups[0]->object().position();
      EXPECT_NEAR(p.x, 10 + c.rolls[1], 1e-3);
      EXPECT_NEAR(p.z, 20 + c.rolls[2], 1e-3);
      EXPECT_NEAR(p.y, 1, 1e-3);
    }
    EXPECT_TRUE(self) << "still there before its delay";
    // Ends at 202 frames without a weapon (about 3.4 s) and at 327 with one (about 5.5 s), past
    // the 3 s delay either way.
    Frames(200);
    EXPECT_FALSE(self) << "removed after its delay";
  }
}

TEST_F(HealthTest, AnEnemyDiesWithNothingOfTheRunInTheScene) {
  HealthSystem* enemy = MakeHealth("Target", "Enemy");
  enemy->maxHealth = 3;
  Handle<Object> target(&enemy->object());
  Frames(1);
  // 0.0 drops nothing and 0.9 gives the coins, so the reward path runs without a run clock to
  // report to.
  engine->random().Feed({0.0, 0.9});
  EXPECT_TRUE(enemy->TakeDamage(3));
  EXPECT_EQ(record().lifetimeStats.eliminatesEnemy, 1);
  EXPECT_EQ(record().currency.coin, 5) << "without a currency bar the coins still reach the wallet";
  Frames(1);
  EXPECT_FALSE(target) << "removed at the end of the frame with no delay";
}

TEST_F(HealthTest, ACarSmokesBelowHalfBurnsWhenSpentAndIsWreckedOnce) {
  auto* clock = engine->CreateObject("GamePlay")->AddComponent<health_test::RunClock>();
  Object* misc = engine->CreateObject("Misc");
  auto* carShake = engine->CreateObject("VCamDream", misc)->AddComponent<FeedbackPlayer>();
  carShake->shake.enabled = true;
  auto* summoner = engine->CreateObject("Zombies")->AddComponent<health_test::Summoner>();
  Object* player = engine->CreateObject("Player");
  player->SetTag("Player");
  auto* driver = engine->CreateObject("Driving", player)->AddComponent<health_test::Driver>();

  HealthSystem* car = MakeHealth("Car", "Car");
  car->maxHealth = 10;
  car->dieFX = engine->assets().Load<Template>("FX/Die");
  Object& o = car->object();
  auto* body = o.AddComponent<Rigidbody>();
  body->useGravity = false;
  std::vector<Object*> parts;
  // The feedback holder made by MakeHealth is already a child of the car, so these parts follow it
  // and their order matters. The vector counts from 0: parts[6] is Part7, the smoke, and parts[7]
  // is Part8, the fire.
  for (int i = 1; i <= 9; ++i) {
    Object* part = engine->CreateObject("Part" + std::to_string(i), &o);
    part->SetActive(i == 1);
    parts.push_back(part);
  }
  Object* parts0 = parts[0];
  Object* smoke = parts[6];
  Object* fire = parts[7];
  auto* wreck = parts[8]->AddComponent<LineRenderer>();
  // Starts switched off, so that finding it on after the killing hit proves that the wreck was
  // revealed by the death.
  wreck->SetEnabled(false);
  parts[8]->SetActive(true);
  Frames(1);
  clock->carcam = misc->Find("VCamDream");
  driver->isDriving = true;
  driver->car = &o;
  player->SetActive(false);  // the driver's character is hidden while it drives

  // The player's shield charges protect the car too.
  sheet->currentShieldCount = 1;
  EXPECT_FALSE(car->TakeDamage(5));
  EXPECT_EQ(car->health, 10);
  EXPECT_EQ(sheet->currentShieldCount, 0);

  struct Step {
    int damage;
    int health;
    bool smoke, fire;
  };
  // The share before each hit decides: 10/10, 6/10 (not below half), 4/10, then 3/10.
  const Step steps[] = {{4, 6, false, false}, {2, 4, false, false}, {1, 3, true, false}};
  for (const Step& s : steps) {
    EXPECT_FALSE(car->TakeDamage(s.damage));
    EXPECT_EQ(car->health, s.health);
    EXPECT_EQ(smoke->activeSelf(), s.smoke);
    EXPECT_EQ(fire->activeSelf(), s.fire);
  }
  StopSounds();
  EXPECT_TRUE(car->TakeDamage(3));
  EXPECT_FALSE(fire->activeSelf()) << "the share before the killing hit was 0.3";
  EXPECT_EQ(driver->exits, 1);
  EXPECT_FALSE(parts0->activeSelf());
  EXPECT_TRUE(wreck->enabled());
  EXPECT_EQ(body->drag, 1);
  EXPECT_EQ(summoner->vehiclesAsked, 1);
  EXPECT_TRUE(carShake->isShaking());
  ASSERT_NE(o.Find("DieFX"), nullptr) << "the death effect sits on the car";
  EXPECT_EQ(record().lifetimeStats.eliminatesEnemy, 0);
  EXPECT_EQ(record().lifetimeStats.die, 0);
  // Right after the death the explosion is not yet heard, because its sound comes with a delay.
  EXPECT_EQ(Playing("CarExplode"), 0);
  Frames(15);  // past 200 ms and the background load
  EXPECT_EQ(Playing("CarExplode"), 1);
  // 135 frames since the death are 2.25 s, just past the effect's life.
  Frames(120);
  EXPECT_EQ(o.Find("DieFX"), nullptr) << "the effect is removed after 2 s";

  // The wreck takes no more hits, and they cost the player no shield charge; its death is not
  // repeated.
  sheet->currentShieldCount = 1;
  EXPECT_FALSE(car->TakeDamage(1));
  EXPECT_EQ(car->health, 0);
  EXPECT_EQ(sheet->currentShieldCount, 1);
  EXPECT_EQ(summoner->vehiclesAsked, 1);
  // Taken while the car still exists; after the wait the reference and the component pointer may
  // no longer be used.
  Handle<Object> gone(&o);
  // Together with the 135 frames before, this makes 635, about 10.6 s after the wreck.
  Frames(500);
  EXPECT_FALSE(gone) << "removed 10 s after the wreck";
}

struct EffectCase {
  const char* name;
  // Whether a run clock is in the scene, and what its switch says. Without a clock the second
  // value is not used, and the effects stay off.
  bool clock, fxOn;
  bool spawned;
};

TEST_F(HealthTest, HitAndDeathEffectsFollowTheRunsSwitch) {
  const EffectCase cases[] = {
      {"switch on", true, true, true},
      {"switch off", true, false, false},
      {"no run clock", false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start("tests/combat/health_content");
    if (c.clock) engine->CreateObject("GamePlay")->AddComponent<health_test::RunClock>()->FxHitOrDie = c.fxOn;
    HealthSystem* enemy = MakeHealth("Zombie", "Enemy", {3, 0, 4});
    // Two hits of 1 are enough: the first wounds and shows the hit effect, the second kills and
    // shows the death effect.
    enemy->maxHealth = 2;
    enemy->takeDamageFX = engine->assets().Load<Template>("FX/Hit");
    enemy->dieFX = engine->assets().Load<Template>("FX/Die");
    Frames(1);
    enemy->TakeDamage(1);
    Object* hit = engine->Find("HitFX");
    ASSERT_EQ(hit != nullptr, c.spawned);
    if (hit) {
      EXPECT_EQ(hit->position(), Vec3(3, 0, 4));
    }
    // Both death rolls are too low for a reward, so no pickup or coins join the scene.
    engine->random().Feed({0.0, 0.0});
    enemy->TakeDamage(1);
    EXPECT_EQ(engine->Find("DieFX") != nullptr, c.spawned);
    Frames(125);
    EXPECT_EQ(engine->Find("HitFX"), nullptr);
    EXPECT_EQ(engine->Find("DieFX"), nullptr);
  }
}

TEST_F(HealthTest, TheDeathImpactHitsEveryOtherLiveEnemyWithinTwoUnits) {
  auto list = RES::EnemyList();
  ASSERT_TRUE(list);
  // The distances test the border: exactly 2 is still reached and 2.01 is not. The source stands
  // at distance 0 and must be left out of its own impact.
  HealthSystem* source = MakeHealth("Source", "Enemy", {0, 0, 0});
  HealthSystem* weak = MakeHealth("Weak", "Enemy", {1, 0, 0});
  HealthSystem* edge = MakeHealth("Edge", "Enemy", {0, 0, 2});
  HealthSystem* far = MakeHealth("Far", "Enemy", {2.01f, 0, 0});
  weak->maxHealth = 1;
  for (HealthSystem* h : {source, weak, edge, far}) {
    if (h != weak) h->maxHealth = 10;
    h->destroyOnDeath = false;
    list->Add(&h->object());
  }
  // The first frame runs before the weak enemy gets its agent. Otherwise the agent's maximum of 10
  // would replace the 1 set above, and the impact, which costs a point, would not kill it.
  Frames(1);
  // The weak one dies and leaves the list during the impact; the edge one is still reached.
  weak->object().AddComponent<health_test::Agent>();
  // Read by the weak enemy's death, which therefore gives no reward.
  engine->random().Feed({0.0, 0.0});
  source->ZombieDeathImpact();
  EXPECT_EQ(source->health, 10);
  EXPECT_TRUE(weak->isDie);
  EXPECT_EQ(edge->health, 9);
  EXPECT_EQ(far->health, 10);
  // The three survivors are still listed, so the list is emptied by hand at the end.
  list->Clear();
}

TEST_F(HealthTest, OperationsByNameReachHealthAsLaterPartsCallIt) {
  HealthSystem* player = MakeHealth("Player", "Player");
  auto* bar = player->object().AddComponent<HealthBar>();
  Frames(1);
  engine->random().Feed({0.5});
  // Operations are found by their name as text, so renaming a method breaks such callers at run
  // time and not at compile time.
  EXPECT_TRUE(engine->CallOperation(*player, "TakeDamage", 20));
  EXPECT_EQ(player->health, 30);
  EXPECT_EQ(bar->value, 30);
  EXPECT_TRUE(engine->CallOperation(*player, "UpdateBarAgent", 12.0f));
  EXPECT_EQ(bar->value, 12);
  EXPECT_EQ(bar->maximum, 50);
  EXPECT_EQ(player->health, 30) << "the bar alone changes";
  // The heal starts from the real 30 points and not from the 12 on the bar, then writes the bar
  // again, so a value set on the bar alone lasts until the next change of health.
  EXPECT_TRUE(engine->CallOperation(*player, "RestoreHeal", 5.0f));
  EXPECT_EQ(player->health, 35);
  EXPECT_EQ(bar->value, 35);
}

// ---- The trace ----

TEST_F(HealthTest, TheTraceShowsThePlayerWhileItHasHealth) {
  holdout::RegisterHealthTraceFields(*engine);
  // The field is registered, yet the line has no player entry at all until a player with health
  // exists.
  EXPECT_FALSE(engine->trace().Snapshot(Json::object()).contains("player"));
  HealthSystem* player = MakeHealth("Player", "Player", {1, 2, 3});
  Frames(1);
  engine->random().Feed({0.5});
  player->TakeDamage(8);
  Json line = engine->trace().Snapshot(Json::object());
  ASSERT_TRUE(line.contains("player"));
  // Compares the whole entry, so an added or missing key fails as well as a wrong number. Health
  // is 50 - 8 = 42.
  EXPECT_EQ(line["player"], (Json{{"x", 1.0}, {"y", 2.0}, {"z", 3.0}, {"health", 42}, {"maxHealth", 50}}));
  engine->Destroy(&player->object());
  // The removal is done by the end of a frame, so one has to pass before the entry is gone.
  Frames(1);
  EXPECT_FALSE(engine->trace().Snapshot(Json::object()).contains("player"));
}

}  // namespace
