// The game's combat content: the groups hold all fifteen options, the seven weapons, the fourteen
// talents, a relic of every kind, the items and the shared managers, and a curve that stays
// playable with much owned.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "combat/fixture.h"
#include "types.h"

using namespace platform;
using namespace Kavrel;

namespace {

// Loads the game's own content folder and checks the authored data that the combat code leans on:
// names that double as asset paths, kinds, positive values, icons. Get turns a missing or
// unreadable asset into a test failure and hands back null, so most loops can skip that asset and
// still report on the rest. The last test goes further: it gives the record a heavy load of skills
// and talents, builds the stat sheet from them and checks that the results stay within playable
// bounds.
class GameCombatContent : public combat_test::CombatTest {
 protected:
  // The game's content mixes every module's types (the input hub beside the stat sheet, weapon
  // models and shots), so this binary has them all, and none of the stand-ins of test_combat.
  void SetUp() override {
    holdout::RegisterAllTypes();
    // Takes the game's content folder; CombatTest::SetUp is not called, and this stands in its
    // place.
    Start("content");
  }
  // A ContentError is reported with its own message and leaves the pointer null, which then fails
  // the second check as well. Callers have to test the result before using it.
  template <class A>
  std::shared_ptr<A> Get(const std::string& path) {
    std::shared_ptr<A> a;
    try {
      a = engine->assets().Load<A>(path);
    } catch (const ContentError& e) {
      ADD_FAILURE() << e.what();
    }
    EXPECT_TRUE(a) << "no " << TypeOf<A>().name << " at " << path;
    return a;
  }
};

const std::vector<std::string> kGroups = {"Anger", "Calm", "Courage", "Determination", "Joy"};
// Each ID is joined to its folder to form a path and is also what a record stores, so a change of
// spelling here must go along with the asset's name.
const std::vector<std::string> kTalents = {
    "1_Fortified Endurance", "2_Rapid Recovery Protocols", "3_Vampiric Upgrades", "4_Enhanced Arsenal",
    "5_Salvage Magnetism",   "6_Turbocharged Offense",     "7_Sniper Systems",    "8_Precision Striking",
    "9_Critical Onslaught",  "10_Reinforced Defenses",     "11_Agile Maneuvers",  "12_Velocity Overdrive",
    "13_Fortune's Favor",    "14_Wisdom Amplification"};

TEST_F(GameCombatContent, EveryCombatAssetLoads) {
  int count = 0;
  for (const char* folder : {"Skill", "Weapon", "Talents", "Relic", "Item", "Manager", "Sprites/Skills",
                             "Sprites/Weapons", "Sprites/Talents", "Sprites/Relics", "Sprites/Items", "SFX/Weapon"})
    for (auto& path : engine->assets().PathsUnder(folder)) {
      SCOPED_TRACE(path);
      try {
        EXPECT_TRUE(engine->assets().Load(path));
        // Reached only when Load did not throw.
        ++count;
      } catch (const ContentError& e) {
        ADD_FAILURE() << e.what();
      }
    }
  // A folder that is empty or renamed yields no paths and would let the loop pass without checking
  // anything; the lower bound catches that.
  EXPECT_GT(count, 100);
}

TEST_F(GameCombatContent, TheFiveGroupsHoldAllFifteenOptionsOnceWithTheirKind) {
  using K = SkillSO::TypeOptionSkill;
  // Pairs each option name the sheet looks up with the kind its asset must carry, since the two
  // are authored separately and could drift apart.
  const std::map<std::string, K> kinds = {
      {"Crit Chance +5%", K::cr},           {"Crit Damage +25%", K::cd},
      {"Durability", K::durability},        {"Damage 10%", K::damage},
      {"Double Attack", K::doubleAtk},      {"Berserk", K::berserk},
      {"Attack Speed +5%", K::atkSpd},      {"Movement Speed +5%", K::movementSpeed},
      {"Max HP +10%", K::maxHP},            {"Damage Reduction +10%", K::damageReduction},
      {"Shield", K::shield},                {"Lifesteal on Hit", K::lifeStealOnHit},
      {"Evasion +10%", K::evasion},         {"Explosive +10%", K::explosive},
      {"Slow enemy attack speed", K::slowEnemyAtk}};
  // A multiset keeps repeats, so the count of exactly one at the end catches both an option found
  // nowhere and one authored in two groups.
  std::multiset<std::string> seen;
  for (auto& g : kGroups) {
    auto group = Get<SkillSO>("Skill/" + g);
    if (!group) continue;
    EXPECT_FALSE(group->nama.empty());
    EXPECT_TRUE(group->icon) << g;
    for (auto& o : group->skillOptions) {
      SCOPED_TRACE(g + "/" + o.nama);
      seen.insert(o.nama);
      auto kind = kinds.find(o.nama);
      // Has to be an ASSERT: the next line reads through the iterator, which must not be the end
      // of the map.
      ASSERT_NE(kind, kinds.end()) << "an option the stat sheet does not know";
      EXPECT_EQ(o.typeSkill, kind->second);
      EXPECT_GT(o.value, 0);
      EXPECT_TRUE(o.icon);
    }
  }
  for (auto& [name, kind] : kinds) EXPECT_EQ(seen.count(name), 1u) << name;
}

TEST_F(GameCombatContent, TheSevenWeaponsAreAddressedByTheirNameAndCoverEveryKind) {
  bool melee = false, ranged = false, spread = false, pierce = false;
  for (const char* name : {"BaseballBat", "Uzi", "Pistol", "Rifle", "Shotgun", "AK47", "Sniper"}) {
    SCOPED_TRACE(name);
    auto w = Get<WeaponSO>(std::string("Weapon/") + name);
    if (!w) continue;
    EXPECT_EQ(w->nama, name);
    EXPECT_GT(w->damage, 0);
    EXPECT_GT(w->range, 0);
    EXPECT_GT(w->attackSpeed, 0);
    EXPECT_GT(w->ammoDurability, 0);
    EXPECT_TRUE(w->icon);
    EXPECT_TRUE(w->soundEffect);
    EXPECT_TRUE(w->leftHand || w->rightHand);
    bool isRanged = w->weaponType == WeaponSO::WeaponType::Ranged;
    if (isRanged) {
      EXPECT_GT(w->projectileSpeed, 0);
    } else {
      EXPECT_FALSE(w->spread || w->pierce) << "spread and pierce are kinds of shot";
    }
    // Sorts each weapon into one kind. A ranged weapon with neither flag is the plain kind, and
    // one with both flags counts as spread only, so the pierce check needs a weapon that pierces
    // without spreading.
    melee |= !isRanged;
    ranged |= isRanged && !w->spread && !w->pierce;
    spread |= w->spread;
    pierce |= w->pierce && !w->spread;
  }
  EXPECT_TRUE(melee && ranged && spread && pierce);
}

TEST_F(GameCombatContent, TalentsRelicsItemsAndManagers) {
  for (auto& id : kTalents) {
    SCOPED_TRACE(id);
    auto t = Get<TalentSO>("Talents/" + id);
    if (!t) continue;
    EXPECT_GE(t->maxRank, 1);
    EXPECT_GT(t->costInitial, 0);
    EXPECT_GT(t->value, 0);
    EXPECT_FALSE(t->nameTalent.empty());
    EXPECT_TRUE(t->sprite);
  }

  std::set<int> kinds;
  for (auto& r : engine->assets().LoadAll<RelicSO>("Relic")) {
    kinds.insert(static_cast<int>(r->typeRelic));
    EXPECT_TRUE(r->icon) << r->path;
  }
  // Walks the kinds by number from 0 to the named last one. A kind added after it would go
  // unchecked until this bound is moved.
  for (int k = 0; k <= static_cast<int>(RelicSO::TypeRelic::shieldWhenCriticalHP); ++k)
    EXPECT_TRUE(kinds.count(k)) << "no relic of kind " << k;

  // A record's item ID is both its lookup name and its asset name.
  auto items = engine->assets().PathsUnder("Item");
  EXPECT_GE(items.size(), 3u);
  for (auto& path : items) {
    auto item = Get<ItemSO>(path);
    if (item) {
      // PathsUnder gives the full path, so the folder is put in front of the name before
      // comparing.
      EXPECT_EQ("Item/" + item->nama, path);
    }
  }

  auto sheet = RES::PlayerData();
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(sheet->weapon);
  EXPECT_EQ(sheet->weapon->path, "Weapon/" + sheet->weapon->nama);
  EXPECT_GT(sheet->shadowStepDamage, 1) << "a dash arms a stronger next attack";
  EXPECT_TRUE(RES::EnemyList());
}

// Five picks of every option and every talent at its top rank: the game is still a game (attacks
// keep a cooldown, some hits are not critical, some hits land).
TEST_F(GameCombatContent, TheCurveStaysPlayableWithMuchOwned) {
  // Takes group and option names straight from the assets, so a later "left out" line in the log
  // would mean that the sheet cannot find the game's own content.
  for (auto& g : kGroups)
    if (auto group = Get<SkillSO>("Skill/" + g))
      for (auto& o : group->skillOptions) record().mySkills.push_back({g, o.nama, 5});
  for (auto& id : kTalents)
    if (auto t = Get<TalentSO>("Talents/" + id)) record().myTalent.push_back({id, true, t->maxRank});
  auto sheet = RES::PlayerData();
  ASSERT_TRUE(sheet);
  // Cleared so that the check below sees only the lines of this build.
  Log::Clear();
  sheet->LoadStats();
  EXPECT_FALSE(Log::Contains("left out")) << "every owned skill and talent was found";
  // Skills and talents feed two separate fields, so their sum is what has to stay below the bound.
  EXPECT_LT(sheet->attackSpeed + sheet->attackSpeed1, 0.8f);
  EXPECT_LT(sheet->criticalChance, 0.8f);
  EXPECT_LT(sheet->evasion, 0.8f);
  EXPECT_LT(sheet->damageReduction, 0.8f);
  EXPECT_LT(sheet->lifesteal, 0.5f);
  EXPECT_LT(sheet->doubleAttackChance, 1.0f);
  EXPECT_GT(sheet->maxHealth, 50);
  EXPECT_LT(sheet->maxHealth, 500);
  EXPECT_GT(sheet->moveSpeed, 10);
  EXPECT_LT(sheet->moveSpeed, 20);
  // A multiplier on the enemies' wind-up, so 1 means no slowing and anything owned must lift it
  // above that.
  EXPECT_GT(sheet->slowEnemyAttackSpeed, 1);
  EXPECT_LT(sheet->slowEnemyAttackSpeed, 3);
  EXPECT_LE(sheet->maxShieldCount, 10);
}

}  // namespace
