// The stat sheet: LoadStats over owned skills and talents, as a table; its reset, idempotence,
// missing content and the refresh of the run's weapon slots and vehicles.
#include <cmath>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "combat/links.h"
#include "fixture.h"

using namespace platform;
using Kavrel::PlayerSO;

namespace {

// Every value LoadStats writes, by name.
struct Stat {
  const char* name;
  // A pointer to member of one of three types, so that whole numbers, fractions and flags fit in
  // one table.
  std::variant<int PlayerSO::*, float PlayerSO::*, bool PlayerSO::*> member;
};
// Spoil, Expected and Actual all walk this one list. A field that LoadStats writes but that is not
// listed here is neither spoiled nor compared, so a new derived stat needs a row.
const std::vector<Stat>& DerivedStats() {
  static const std::vector<Stat> stats = {
      {"maxHealth", &PlayerSO::maxHealth},
      {"moveSpeed", &PlayerSO::moveSpeed},
      {"criticalChance", &PlayerSO::criticalChance},
      {"criticalDamage", &PlayerSO::criticalDamage},
      {"attackSpeed", &PlayerSO::attackSpeed},
      {"attackSpeed1", &PlayerSO::attackSpeed1},
      {"healthMaxBoost", &PlayerSO::healthMaxBoost},
      {"damageReduction", &PlayerSO::damageReduction},
      {"lifesteal", &PlayerSO::lifesteal},
      {"evasion", &PlayerSO::evasion},
      {"explosiveDamage", &PlayerSO::explosiveDamage},
      {"explosiveStatus", &PlayerSO::explosiveStatus},
      {"slowEnemyAttackSpeed", &PlayerSO::slowEnemyAttackSpeed},
      {"damageBoost", &PlayerSO::damageBoost},
      {"damageBoost1", &PlayerSO::damageBoost1},
      {"durability", &PlayerSO::durability},
      {"doubleAttackChance", &PlayerSO::doubleAttackChance},
      {"berserkChance", &PlayerSO::berserkChance},
      {"maxShieldCount", &PlayerSO::maxShieldCount},
      {"armorPlayer", &PlayerSO::armorPlayer},
      {"shield", &PlayerSO::shield},
      {"doubleAttack", &PlayerSO::doubleAttack},
      {"berserk", &PlayerSO::berserk},
      {"recovery", &PlayerSO::recovery},
      {"tambahanRange", &PlayerSO::tambahanRange},
      {"handling", &PlayerSO::handling},
      {"speedVehicle", &PlayerSO::speedVehicle},
      {"luck", &PlayerSO::luck},
      {"wisdom", &PlayerSO::wisdom},
  };
  return stats;
}

// The visit picks the right pointer type, and a flag reads as 0 or 1, which is why the case table
// writes {"shield", 1}.
double Read(const PlayerSO& s, const Stat& stat) {
  return std::visit([&](auto m) { return static_cast<double>(s.*m); }, stat.member);
}

// Leftovers of an earlier build, so that a value LoadStats forgets to write shows.
void Spoil(PlayerSO& s) {
  for (auto& stat : DerivedStats())
    std::visit(
        [&](auto m) {
          using V = std::remove_reference_t<decltype(s.*m)>;
          // The type of s.*m is a reference, which has to be stripped before it can be compared
          // with bool. Flags become true and numbers 77, a value that no case expects. A flag that
          // LoadStats never wrote would pass the case that wants it true, but fail those that want
          // it false.
          s.*m = std::is_same_v<V, bool> ? V(true) : V(77);
        },
        stat.member);
  // The range belongs to the weapon and not to the sheet, so the list above does not reach it.
  if (s.weapon) s.weapon->range = 77;
}

using Values = std::map<std::string, double>;

// The sheet of a player with nothing owned; the fixture weapon's authored range is 3.
Values Expected(const Values& changes) {
  // Zero for all, then the base values of a plain sheet, then the case's own changes on top; a
  // case therefore names just what differs from owning nothing.
  Values v;
  for (auto& stat : DerivedStats()) v[stat.name] = 0;
  v["maxHealth"] = 50;
  v["moveSpeed"] = 10;
  v["criticalDamage"] = 1.5;
  v["weapon.range"] = 3;
  for (auto& [k, x] : changes) {
    // A misspelt name would otherwise become a new entry, which Differences then fails to find
    // among the actual values; this line says which name it was.
    EXPECT_TRUE(v.count(k)) << "no stat " << k;
    v[k] = x;
  }
  return v;
}

Values Actual(const PlayerSO& s) {
  Values v;
  for (auto& stat : DerivedStats()) v[stat.name] = Read(s, stat);
  // -1 stands for no weapon, which no real range in these tests equals.
  v["weapon.range"] = s.weapon ? s.weapon->range : -1;
  return v;
}

// An empty result means equal. Going by the expected names, it lists what is off by more than
// 1e-5, a margin that absorbs the step from float to double: 0.1f is about 1.5e-9 away from 0.1. A
// name missing from the actual values makes at() throw.
std::string Differences(const Values& expected, const Values& actual) {
  std::string out;
  for (auto& [k, e] : expected) {
    double a = actual.at(k);
    if (std::fabs(a - e) > 1e-5) out += "  " + k + ": expected " + std::to_string(e) + ", got " + std::to_string(a) + "\n";
  }
  return out;
}

struct Case {
  const char* name;
  std::vector<MySkill> skills;
  std::vector<MyTalent> talents;
  // Absolute values after the build, not amounts added: max HP at level 2 is written as 60, not as
  // 10.
  Values changes;
  // Left empty, the log is not looked at.
  std::string log = {};  // a line LoadStats must have written
};

// The flag is true for all talents made here, so the rank 0 case turns on the level alone.
MyTalent Talent(const char* id, int level) { return {id, true, level}; }

// Fixture values: Offense and Defense hold every option (Max HP v = 5.9, Shield v = 1.5, Slow v = 2,
// Berserk v = 4, the rest as the option names say); talents as in tests/combat/content/resources/Talents.
const std::vector<Case>& Cases() {
  // Where a sum truncates, it does so per level. Max HP at level 2 gives 50 + 2 × trunc(5.9) = 60,
  // where truncating last would give 61; two levels of Shield give 2 × trunc(1.5) = 2 charges, not
  // 3. Slow gives 1 + 2 × 2 / 10 = 1.4. Fortified Endurance then works on the health the skill has
  // already raised: 60 + 0.1 × 60 = 66. Lifesteal and the crit stats add up instead: 0.05 from the
  // skill and 0.02 from the talent make 0.07.
  static const std::vector<Case> cases = {
      {"nothing owned", {}, {}, {}},
      // Each skill alone, at level 2.
      {"crit chance", {{"Offense", "Crit Chance +5%", 2}}, {}, {{"criticalChance", 0.10}}},
      {"crit damage", {{"Offense", "Crit Damage +25%", 2}}, {}, {{"criticalDamage", 2.0}}},
      {"durability", {{"Defense", "Durability", 2}}, {}, {{"durability", 0.40}}},
      {"attack speed", {{"Offense", "Attack Speed +5%", 2}}, {}, {{"attackSpeed", 0.10}}},
      {"movement speed", {{"Defense", "Movement Speed +5%", 2}}, {}, {{"moveSpeed", 11}}},
      {"max hp adds level times the whole value", {{"Defense", "Max HP +10%", 2}}, {}, {{"maxHealth", 60}}},
      {"damage reduction", {{"Defense", "Damage Reduction +10%", 2}}, {}, {{"damageReduction", 0.20}}},
      {"shield charges are level times the whole value", {{"Defense", "Shield", 2}}, {},
       {{"shield", 1}, {"maxShieldCount", 2}}},
      {"lifesteal", {{"Offense", "Lifesteal on Hit", 2}}, {}, {{"lifesteal", 0.10}}},
      {"evasion", {{"Defense", "Evasion +10%", 2}}, {}, {{"evasion", 0.20}}},
      {"explosive damage is not divided by 100", {{"Offense", "Explosive +10%", 2}}, {},
       {{"explosiveDamage", 20}, {"explosiveStatus", 1}}},
      {"slow enemy attack is a multiplier from 1", {{"Defense", "Slow enemy attack speed", 2}}, {},
       {{"slowEnemyAttackSpeed", 1.4}}},
      {"damage", {{"Offense", "Damage 10%", 2}}, {}, {{"damageBoost", 0.20}}},
      {"double attack", {{"Offense", "Double Attack", 2}}, {}, {{"doubleAttack", 1}, {"doubleAttackChance", 0.20}}},
      {"berserk", {{"Offense", "Berserk", 2}}, {}, {{"berserk", 1}, {"berserkChance", 0.08}}},
      // Each talent alone, at rank 2.
      {"fortified endurance", {}, {Talent("1_Fortified Endurance", 2)}, {{"healthMaxBoost", 0.2}, {"maxHealth", 60}}},
      {"rapid recovery", {}, {Talent("2_Rapid Recovery Protocols", 2)}, {{"recovery", 0.02}}},
      {"vampiric upgrades", {}, {Talent("3_Vampiric Upgrades", 2)}, {{"lifesteal", 0.04}}},
      {"enhanced arsenal feeds only its own damage bonus", {}, {Talent("4_Enhanced Arsenal", 2)},
       {{"damageBoost1", 0.10}}},
      {"salvage magnetism leaves the sheet alone", {}, {Talent("5_Salvage Magnetism", 5)}, {}},
      {"turbocharged offense", {}, {Talent("6_Turbocharged Offense", 2)}, {{"attackSpeed1", 0.06}}},
      {"sniper systems widens the weapon in use", {}, {Talent("7_Sniper Systems", 2)},
       {{"tambahanRange", 2}, {"weapon.range", 5}}},
      {"precision striking", {}, {Talent("8_Precision Striking", 2)}, {{"criticalDamage", 1.7}}},
      {"critical onslaught", {}, {Talent("9_Critical Onslaught", 2)}, {{"criticalChance", 0.04}}},
      {"reinforced defenses", {}, {Talent("10_Reinforced Defenses", 2)}, {{"armorPlayer", 10}}},
      {"agile maneuvers is not divided by 100", {}, {Talent("11_Agile Maneuvers", 2)}, {{"handling", 5}}},
      {"velocity overdrive is not divided by 100", {}, {Talent("12_Velocity Overdrive", 2)}, {{"speedVehicle", 8}}},
      {"wisdom amplification", {}, {Talent("14_Wisdom Amplification", 2)}, {{"wisdom", 2}}},
      // Talents on top of skills.
      {"fortified endurance multiplies the skill's max hp", {{"Defense", "Max HP +10%", 2}},
       {Talent("1_Fortified Endurance", 1)}, {{"healthMaxBoost", 0.1}, {"maxHealth", 66}}},
      {"enhanced arsenal beside the damage skill", {{"Offense", "Damage 10%", 2}}, {Talent("4_Enhanced Arsenal", 1)},
       {{"damageBoost", 0.20}, {"damageBoost1", 0.05}}},
      {"vampiric upgrades adds to the lifesteal skill", {{"Offense", "Lifesteal on Hit", 1}},
       {Talent("3_Vampiric Upgrades", 1)}, {{"lifesteal", 0.07}}},
      {"crit talents add to the crit skills",
       {{"Offense", "Crit Chance +5%", 1}, {"Offense", "Crit Damage +25%", 1}},
       {Talent("9_Critical Onslaught", 1), Talent("8_Precision Striking", 1)},
       {{"criticalChance", 0.07}, {"criticalDamage", 1.85}}},
      {"uncapped: twenty levels of crit chance make every hit critical", {{"Offense", "Crit Chance +5%", 20}}, {},
       {{"criticalChance", 1.0}}},
      // What does not count.
      {"a talent at rank 0 does not count", {}, {Talent("1_Fortified Endurance", 0), Talent("4_Enhanced Arsenal", 0)},
       {}},
      {"an option name differing only in case is not found", {{"Offense", "crit chance +5%", 3}}, {}, {}},
      {"the first of two options with one name counts", {{"Twice", "Evasion +10%", 1}}, {}, {{"evasion", 0.20}}},
      {"a missing group leaves out only that skill",
       {{"Nowhere", "Evasion +10%", 1}, {"Offense", "Crit Chance +5%", 1}}, {}, {{"criticalChance", 0.05}},
       "skill \"Evasion +10%\" of group \"Nowhere\" left out: no resource \"Skill/Nowhere\""},
      {"an option missing from its group is left out", {{"Offense", "Shield", 3}}, {}, {},
       "skill \"Shield\" of group \"Offense\" left out: \"Skill/Offense\" has no option \"Shield\""},
      {"a broken group file is left out", {{"Broken", "Shield", 1}}, {}, {}, "\"Skill/Broken\" is broken"},
      {"an asset that is no skill group is left out", {{"NotAGroup", "Shield", 1}}, {}, {},
       "\"Skill/NotAGroup\" is a Kavrel.ItemSO, not a Kavrel.SkillSO"},
      {"a group name leaving the resource folder is left out", {{"../Talents", "Shield", 1}}, {}, {},
       "skill \"Shield\" of group \"../Talents\" left out"},
      {"a talent whose asset is missing is left out", {}, {Talent("13_Fortune's Favor", 3)}, {},
       "talent \"13_Fortune's Favor\" left out: no resource \"Talents/13_Fortune's Favor\""},
  };
  return cases;
}

class LoadStatsTest : public combat_test::CombatTest {
 protected:
  std::shared_ptr<PlayerSO> sheet;
  void SetUp() override {
    CombatTest::SetUp();
    // Fetched after the base set-up has started the engine. The fakes further down read the same
    // sheet through RES::PlayerData, so they see what a test's LoadStats has written.
    sheet = Kavrel::RES::PlayerData();
    ASSERT_TRUE(sheet);
    // The tests and helpers write to the weapon's range, so a fixture without one stops here
    // instead of failing later in a less clear way.
    ASSERT_TRUE(sheet->weapon);
  }
  // Assigns both lists rather than adding to them, so a case with no skills or no talents also
  // clears those of the case before.
  void Own(const Case& c) {
    record().mySkills = c.skills;
    record().myTalent = c.talents;
  }
};

TEST_F(LoadStatsTest, TableOfOwnedSkillsAndTalents) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    Own(c);
    // The same sheet serves the whole table. Spoiling it wipes out the last case's results, and
    // clearing the log keeps an earlier case's line from satisfying this one.
    Spoil(*sheet);
    Log::Clear();
    sheet->LoadStats();
    // Comparing with an empty string makes a failure print the full list of wrong stats at once.
    EXPECT_EQ(Differences(Expected(c.changes), Actual(*sheet)), "");
    if (!c.log.empty()) {
      EXPECT_TRUE(Log::Contains(c.log)) << "no log line with: " << c.log;
    }
  }
}

// Everything owned at level 3: the sheet is the same after a second build, and goes back to the
// plain sheet once the run's skills and the talents are gone.
TEST_F(LoadStatsTest, IdempotentAndFullyReset) {
  for (const char* option : {"Crit Chance +5%", "Crit Damage +25%", "Attack Speed +5%", "Damage 10%", "Double Attack",
                             "Berserk", "Explosive +10%", "Lifesteal on Hit"})
    record().mySkills.push_back({"Offense", option, 3});
  for (const char* option : {"Durability", "Movement Speed +5%", "Max HP +10%", "Damage Reduction +10%", "Shield",
                             "Evasion +10%", "Slow enemy attack speed"})
    record().mySkills.push_back({"Defense", option, 3});
  // Talent 13 has no asset in the fixture, as its row in the table shows, so it could add nothing
  // here.
  for (const char* id : {"1_Fortified Endurance", "2_Rapid Recovery Protocols", "3_Vampiric Upgrades",
                         "4_Enhanced Arsenal", "5_Salvage Magnetism", "6_Turbocharged Offense", "7_Sniper Systems",
                         "8_Precision Striking", "9_Critical Onslaught", "10_Reinforced Defenses",
                         "11_Agile Maneuvers", "12_Velocity Overdrive", "14_Wisdom Amplification"})
    record().myTalent.push_back(Talent(id, 3));

  // Values that LoadStats does not own stay as they are.
  sheet->currentHealth = 33;
  // Neither 0 nor the 3 charges this build allows, so a build that cleared or refilled the charges
  // would show.
  sheet->currentShieldCount = 2;
  sheet->isDriving = true;
  sheet->currentShadowStepDamage = 1.5f;
  // Kept to show that LoadStats changes the range of the weapon in use and does not put another
  // weapon in its place.
  auto weapon = sheet->weapon;

  sheet->LoadStats();
  Values first = Actual(*sheet);
  // 50 + 3 × trunc(5.9) = 65, then + trunc(0.3 × 65) = 84; 4 charges of 3 × trunc(1.5); 3 × trunc(1.5) = 3
  // extra range on the authored 3.
  EXPECT_EQ(first["maxHealth"], 84);
  // Truncating after multiplying would give trunc(3 × 1.5) = 4.
  EXPECT_EQ(first["maxShieldCount"], 3);
  EXPECT_NEAR(first["weapon.range"], 6, 1e-6);
  // 10 × (1 + 3 × 0.05), the base speed with three levels of 5 %.
  EXPECT_NEAR(first["moveSpeed"], 11.5, 1e-5);
  // Three levels of the skill at 5 % and three ranks of the talent at 2 %.
  EXPECT_NEAR(first["lifesteal"], 0.15 + 0.06, 1e-6);

  sheet->LoadStats();
  // The range is where a repeat would show most easily: added to the current 6 instead of the
  // authored 3, it would grow to 9.
  EXPECT_EQ(Differences(first, Actual(*sheet)), "") << "a second build changed the sheet";
  EXPECT_EQ(sheet->currentHealth, 33);
  EXPECT_EQ(sheet->currentShieldCount, 2);
  EXPECT_TRUE(sheet->isDriving);
  EXPECT_FLOAT_EQ(sheet->currentShadowStepDamage, 1.5f);
  EXPECT_FLOAT_EQ(sheet->rageMastery, 0.5f) << "authored";
  EXPECT_FLOAT_EQ(sheet->shadowStepDamage, 1.5f) << "authored";
  EXPECT_EQ(sheet->weapon, weapon);

  // With nothing owned, the weapon's range also has to come back from 6 to 3.
  record().mySkills.clear();
  record().myTalent.clear();
  sheet->LoadStats();
  EXPECT_EQ(Differences(Expected({}), Actual(*sheet)), "");
}

TEST_F(LoadStatsTest, WithoutAWeaponOrAStoreTheSheetIsStillComplete) {
  record().mySkills = {{"Offense", "Crit Chance +5%", 1}};
  record().myTalent = {Talent("7_Sniper Systems", 2)};
  // The extra range is still worked out on the sheet without a weapon; there is just nothing to
  // apply it to.
  sheet->weapon.reset();
  sheet->LoadStats();
  EXPECT_EQ(sheet->tambahanRange, 2);
  EXPECT_FLOAT_EQ(sheet->criticalChance, 0.05f);

  engine->Destroy(&store->object());
  // The store goes away with this frame, and the next line makes sure of it, since a store still
  // in place would make the rest of the test prove nothing.
  engine->Frame(1 / 60.0f);
  ASSERT_EQ(DATA::d, nullptr);
  Spoil(*sheet);
  sheet->LoadStats();
  Values expected = Expected({});
  // The weapon was taken off above and LoadStats does not bring one back, so the marker for no
  // weapon is expected.
  expected["weapon.range"] = -1;
  EXPECT_EQ(Differences(expected, Actual(*sheet)), "");
  EXPECT_TRUE(Log::Contains("no progress store"));
}

// A sheet before any LoadStats. Critical damage is 0 here, while a build sets it to 1.5 even with
// nothing owned; health and speed already have their base values.
TEST(PlayerSODefaults, AsConstructed) {
  PlayerSO s;
  Values v = Actual(s);
  Values expected;
  for (auto& stat : DerivedStats()) expected[stat.name] = 0;
  expected["maxHealth"] = 50;
  expected["moveSpeed"] = 10;
  expected["weapon.range"] = -1;
  EXPECT_EQ(Differences(expected, v), "");
  EXPECT_FLOAT_EQ(s.shadowStepDamage, 1);
  EXPECT_FLOAT_EQ(s.currentShadowStepDamage, 0);
  EXPECT_FALSE(s.weapon);
}

// ---- The refresh of the run's weapon slots and vehicles ----

// Fakes of the run's weapon slots and run clock, which come with the run code: they record the call
// and the sheet as it was then.
std::vector<std::string>& Calls() {
  // One list for the whole program, so it outlives a test; the test that reads it clears it first
  // and again before its last check.
  static std::vector<std::string> calls;
  return calls;
}
class FakeGunManager : public Component, public Kavrel::IRunWeapons {
 public:
  static constexpr const char* kTypeName = "Test.GunManager";
  // Registered under the interface, which is how code that does not know this class can find it.
  void OnWake() override { engine().directory().Register<Kavrel::IRunWeapons>(*this); }
  void RefreshAllWeapon() override {
    // to_string writes six decimals, so 0.2 becomes "0.200000" and its first four characters
    // "0.20". The cut applies to the number alone, not to the whole line.
    Calls().push_back("weapons durability=" + std::to_string(Kavrel::RES::PlayerData()->durability).substr(0, 4));
  }
  void StartGunManager(bool) override {}
  std::vector<Kavrel::WeaponPlayer>& WeaponPlayers() override { return slots; }
  void LoadWeaponFirst(bool) override {}
  void TambahSenjata(std::shared_ptr<Kavrel::WeaponSO>) override {}
  int WeaponUsed() const override { return 0; }
  std::vector<Kavrel::WeaponPlayer> slots;
};
class FakeGamePlayManager : public Component, public Kavrel::IRunClock {
 public:
  static constexpr const char* kTypeName = "Test.GamePlayManager";
  void OnWake() override { engine().directory().Register<Kavrel::IRunClock>(*this); }
  void RefreshAllVehicle() override {
    // Three characters are enough here: "2.500000" becomes "2.5".
    Calls().push_back("vehicles handling=" + std::to_string(Kavrel::RES::PlayerData()->handling).substr(0, 3));
  }
  bool HitAndDeathEffects() const override { return false; }
  void AddCoinGain(int) override {}
  void AddEnemyCount(int) override {}
  Object* CarCamera() const override { return nullptr; }
  float GetTimeRemain() const override { return 0; }
  void SetRemainingTime(float) override {}
};

TEST_F(LoadStatsTest, AsksTheWeaponSlotsThenTheVehiclesOnceTheSheetIsBuilt) {
  Calls().clear();
  sheet->LoadStats();
  EXPECT_TRUE(Calls().empty()) << "nothing to ask outside a run";

  Object* run = engine->CreateObject("Run");
  // The vehicles' side is added before the weapons' side, so the order expected below cannot come
  // from the order of registration.
  run->AddComponent<FakeGamePlayManager>();
  run->AddComponent<FakeGunManager>();
  record().mySkills = {{"Defense", "Durability", 1}};
  record().myTalent = {Talent("11_Agile Maneuvers", 1)};
  sheet->LoadStats();
  // One level of Durability is 0.20 and one rank of Agile Maneuvers is 2.5. Seeing these values
  // inside the calls shows that both came after the new sums were on the sheet, not before.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"weapons durability=0.20", "vehicles handling=2.5"}));

  Calls().clear();
  // The fakes still exist, so it is the switched-off object that keeps them from being asked.
  run->SetActive(false);
  sheet->LoadStats();
  EXPECT_TRUE(Calls().empty()) << "an inactive run is not asked";
}

}  // namespace

// The level-up card says what a pick gives by the stat sheet's own sums: percentages of v·L,
// whole health and shield charges, explosion damage, a tenth per level for slower enemy attacks.
TEST(SkillCardLine, SaysWhatThePickGivesNowAndAtTheNextLevel) {
  using T = Kavrel::SkillSO::TypeOptionSkill;
  struct Case {
    T type;
    float value;
    // Levels already owned. At 0 the card shows what the first level gives, with no arrow; from 1
    // on it shows the present sum and the next one.
    int held;
    const char* line;
  };
  const Case cases[] = {
      {T::damage, 10, 0, "+10 % damage"},
      {T::damage, 10, 1, "+10 % damage \u2192 +20 %"},
      {T::cd, 25, 2, "+50 % critical damage \u2192 +75 %"},
      {T::maxHP, 5.7f, 1, "+5 max health \u2192 +10"},
      {T::shield, 1, 0, "+1 shield charges"},
      {T::damageReduction, 10, 1, "-10 % damage taken \u2192 -20 %"},
      {T::slowEnemyAtk, 1, 1, "+10 % slower enemy attacks \u2192 +20 %"},
      {T::explosive, 2.5f, 1, "+2.5 explosion damage \u2192 +5"},
  };
  // For max health of 5.7 with one level held, the whole part counts per level: 1 × 5 now and 2 ×
  // 5 = 10 next, not the 11 that 2 × 5.7 would truncate to. Explosion damage keeps its fraction,
  // 2.5 and then 5.
  for (const auto& c : cases) {
    Kavrel::SkillOption o;
    o.typeSkill = c.type;
    o.value = c.value;
    EXPECT_EQ(o.CardLine(c.held), c.line);
  }
}
