// The combat assets as content reads them, the option lookup of a skill group, and the shared
// assets handed out by RES.
#include <string>
#include <vector>

#include "control/input_channel.h"
#include "fixture.h"

using namespace platform;
using namespace Kavrel;

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class CombatAssetsTest : public combat_test::CombatTest {};

TEST_F(CombatAssetsTest, BadValuesAreNamedWithTheirFileAndPlace) {
  struct Bad {
    const char* path;
    const char* where;
    const char* message;
  };
  // The three enumeration cases go past either end of the range. A reference to a missing sprite
  // fails the asset that names it, at the field holding the reference.
  const std::vector<Bad> cases = {
      {"Bad/SkillKind", ".skillOptions[0].typeSkill", "expected an enumeration value from 0 to 14, not 15"},
      {"Bad/WeaponKind", ".weaponType", "expected an enumeration value from 0 to 1, not 2"},
      {"Bad/RelicKind", ".typeRelic", "expected an enumeration value from 0 to 11, not -1"},
      {"Bad/UnknownField", ".maxHealht", "unknown field \"maxHealht\" of Kavrel.PlayerSO"},
      {"Bad/NoSprite", ".icon", "no resource \"Sprites/Nothing\" (a Sprite)"},
  };
  for (const Bad& b : cases) {
    SCOPED_TRACE(b.path);
    try {
      engine->assets().Load(b.path);
      ADD_FAILURE() << "loaded";
    } catch (const ContentError& e) {
      // The engine's content root is built by the same Source() call, so the whole path can be
      // compared, not just its end.
      EXPECT_EQ(e.file, (combat_test::Source("tests/combat/content/resources") / (std::string(b.path) + ".json")).string());
      EXPECT_EQ(e.where, b.where);
      EXPECT_EQ(e.message, b.message);
    }
  }
}

TEST_F(CombatAssetsTest, GoodAssetsLoadWithTheirReferences) {
  // The talent screen shows any other kind of bonus as "Attack", so such a value is content.
  auto odd = engine->assets().Load<TalentSO>("Good/OddBuff");
  ASSERT_TRUE(odd);
  // The number is kept as written, neither refused nor pulled into range, unlike the enumerations
  // in the bad cases above.
  EXPECT_EQ(static_cast<int>(odd->typeBuff), 99);

  auto relic = engine->assets().Load<RelicSO>("Good/Relic");
  ASSERT_TRUE(relic);
  EXPECT_EQ(relic->typeRelic, RelicSO::TypeRelic::shieldWhenCriticalHP);
  ASSERT_TRUE(relic->icon);
  EXPECT_EQ(relic->icon->width(), 8) << "the icon is made into pixels at load";
  EXPECT_EQ(relic->icon, engine->assets().Load<Sprite>("Sprites/Dot")) << "one shared sprite";
}

TEST_F(CombatAssetsTest, FindSkillOptionIsExactAndTakesTheFirstMatch) {
  auto twice = engine->assets().Load<SkillSO>("Skill/Twice");
  ASSERT_TRUE(twice);
  // Stops the test here if the count is wrong, since the next line indexes the list.
  ASSERT_EQ(twice->skillOptions.size(), 2u);
  // Comparing addresses tells which entry was found, which comparing names could not do for equal
  // ones. The result points into the asset's own list.
  EXPECT_EQ(twice->FindSkillOption("Evasion +10%"), &twice->skillOptions[0]);
  // Another case, a trailing space or an empty name finds nothing, and the answer is null.
  EXPECT_EQ(twice->FindSkillOption("evasion +10%"), nullptr);
  EXPECT_EQ(twice->FindSkillOption("Evasion +10% "), nullptr);
  EXPECT_EQ(twice->FindSkillOption(""), nullptr);
}

TEST_F(CombatAssetsTest, ResHandsOutOneSharedInstanceOfEach) {
  auto sheet = RES::PlayerData();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet, RES::PlayerData());
  EXPECT_EQ(sheet->path, "Manager/PlayerData");
  ASSERT_TRUE(sheet->weapon);
  EXPECT_EQ(sheet->weapon, engine->assets().Load<WeaponSO>("Weapon/Stick"));
  // A value written in one place is seen by every reader.
  sheet->isDriving = true;
  // Reads through a fresh call, which shows that the write went to the shared asset and not to a
  // copy.
  EXPECT_TRUE(RES::PlayerData()->isDriving);

  auto hub = Pellacore::Tamblewick::Actors::InputChannel::Shared();
  ASSERT_TRUE(hub);
  EXPECT_EQ(hub, Pellacore::Tamblewick::Actors::InputChannel::Shared());
  EXPECT_EQ(hub->path, "Manager/Input Channel");

  auto enemies = RES::EnemyList();
  ASSERT_TRUE(enemies);
  EXPECT_EQ(enemies, RES::EnemyList());
  Object* zombie = engine->CreateObject("Zombie");
  enemies->Add(zombie);
  EXPECT_TRUE(RES::EnemyList()->Contains(zombie));
}

TEST_F(CombatAssetsTest, ResIsNoneWhenTheContentLacksTheAsset) {
  // SetUp has already started an engine on the combat content; this second Start replaces it with
  // one that lacks the asset.
  Start("tests/fixtures/content");
  EXPECT_EQ(RES::PlayerData(), nullptr);
  // Start clears the log, so the message must come from the lookup just made. A missing asset
  // gives null and a log line here, not an exception.
  EXPECT_TRUE(Log::Contains("no resource \"Manager/PlayerData\""));
}

// A plain TEST, because the fixture would make an engine.
TEST(CombatAssets, ResIsNoneWithoutAnEngine) {
  // Guards the premise: an engine left alive by an earlier test would make the checks below
  // meaningless.
  ASSERT_EQ(Engine::CurrentOrNull(), nullptr);
  EXPECT_EQ(RES::PlayerData(), nullptr);
  EXPECT_EQ(Pellacore::Tamblewick::Actors::InputChannel::Shared(), nullptr);
  EXPECT_EQ(RES::EnemyList(), nullptr);
}

TEST(CombatAssets, AWeaponMadeInCodeKeepsItsFirstRangeAsAuthored) {
  WeaponSO w;
  w.range = 4;
  // Asked while the range is still 4; raising it to 9 afterwards must not change the answer.
  EXPECT_FLOAT_EQ(w.AuthoredRange(), 4);
  w.range = 9;
  EXPECT_FLOAT_EQ(w.AuthoredRange(), 4);
}

TEST(TypeBuffText, EveryKindHasItsTextAndAnythingElseReadsAsAttack) {
  using B = TalentSO::TypeBuff;
  // Values are held as int because 14 and -1, just outside the known kinds 0 to 13, have no name
  // of their own. They check the fallback at both ends.
  const std::pair<int, const char*> cases[] = {
      {0, "Max Health"},    {1, "Recovery"},       {2, "Lifesteal"},     {3, "Attack"},
      {4, "Pickup Range"},  {5, "Attack Speed"},   {6, "Attack Range"},  {7, "Crit Change"},
      {8, "Crit Damage"},   {9, "Armor"},          {10, "Handling"},     {11, "Movement Speed"},
      {12, "Luck"},         {13, "EXP Gain"},      {14, "Attack"},       {-1, "Attack"},
  };
  for (auto& [value, text] : cases) EXPECT_STREQ(TypeBuffText(static_cast<B>(value)), text) << value;
}

}  // namespace
