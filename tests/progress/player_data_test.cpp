// The player record's file form, field by field, and the currency operations.
#include <gtest/gtest.h>

#include <random>

#include <nlohmann/json.hpp>

#include "platform/core/utf8.h"
#include "progress/player_data.h"
#include "progress/record_texts.h"

namespace {

// Pins the exact text of the saved player record and the rules for reading it back. A record is
// written with ToJson, read with FromJson and written again, and the two texts must agree byte for
// byte. Refused texts must name the field at fault, and missing keys fall back to constructor
// defaults, which differ from the values of a new player. RecordTexts walks the strings of a
// record in a fixed order, which lets random bytes be put in and compared after reading. The
// currency totals are checked last, up to the limits of int.
const char* kNewPlayer =
    R"({"ID":"","dataVersion":"","username":"","selectedCharacter":"","howMuchUnlockTalent":0,)"
    R"("setupDiscount":false,"rewardChosen":9,"playerMap":0,"difficulty":0,"totalUnlockTalent":0,)"
    R"("tutorialStage":0,"isDead":false,"initNewTalent":false,"unlockedNewDifficulty":false,)"
    R"("unlockedNewMap":false,"currency":{"coin":0,"coinGained":0,"coinSpent":0,"keys":0,)"
    R"("keysGained":0,"keysSpent":0,"goldSoul":0,"goldSoulGained":0,"goldSoulSpent":0,"heart":0,)"
    R"("heartGained":0,"heartSpent":0},"myCharacters":[],"dailyDiskon":[],"myAchivement":[],)"
    R"("myTalent":[],"lifetimeStats":{"takeDamage":0,"dealDamage":0,"eliminatesEnemy":0,"die":0,)"
    R"("completeMap":0,"defeatBoss":0},"myWeapons":[],"myRelic":[],"mySkills":[],"myItems":[],)"
    R"("inGameSave":{"isInGame":false,"timeRemaining":0,"isHellicopterCome":false,"currentHP":0,)"
    R"("playerPosition":{"x":0.0,"y":0.0,"z":0.0},"mySkill":[],"activeWeapon":0,)"
    R"("activeCharacter":"","myGun":[]}})";

// Builds a fresh record on each call, with at least one entry in every list, so that the nested
// forms appear in the text and their strings are reached by the random test.
PlayerData Filled() {
  PlayerData p = PlayerData::NewPlayer();
  p.username = "Ana";
  p.selectedCharacter = "2_Medic";
  p.rewardChosen = PlayerData::RewardChosen::joy;
  p.playerMap = 2;
  p.difficulty = 1;
  p.tutorialStage = 4;
  p.unlockedNewMap = true;
  // Leaves 100 coins with 120 gained and -20 spent: charges are totalled as negative numbers.
  p.ModifyCoin(120);
  p.ModifyCoin(-20);
  p.ModifyKeys(3);
  p.myCharacters = {{"1_Rookies", true}, {"2_Medic", false}};
  p.dailyDiskon = {{"deal1", 40, DailyBigDeal::TypePrice::keys, 200, DailyBigDeal::TypePrice::darkness, true, true}};
  p.myAchivement = {{"Killer", true, true, false, true}};
  p.myTalent = {{"4_Enhanced Arsenal", false, 2}};
  p.lifetimeStats.eliminatesEnemy = 77;
  p.myWeapons = {{"Pistol", true, true}};
  p.myRelic = {{"Relic_1", true, false}};
  p.mySkills = {{"Anger", "Fury", 2}};
  p.myItems = {{"Potion", "Potion", 1}};
  p.inGameSave.isInGame = true;
  p.inGameSave.timeRemaining = 431;
  p.inGameSave.currentHP = 88;
  p.inGameSave.playerPosition = {1.5f, 0.1f, -3.25f};
  p.inGameSave.mySkill = p.mySkills;
  p.inGameSave.activeCharacter = "2_Medic";
  p.inGameSave.myGun = {{"Uzi", 120, 37, 100, 30}};
  return p;
}

TEST(PlayerDataJson, NewPlayerIsOneCompactLineInDeclarationOrder) {
  EXPECT_EQ(PlayerData::NewPlayer().ToJson(), kNewPlayer);
}

TEST(PlayerDataJson, FilledRecordRoundTripsExactly) {
  std::string text = Filled().ToJson();
  EXPECT_NE(text.find(R"("currency":{"coin":100,"coinGained":120,"coinSpent":-20,"keys":3,"keysGained":3,)"), std::string::npos);
  EXPECT_NE(text.find(R"("dailyDiskon":[{"id":"deal1","price":40,"typePrice":1,"value":200,"typeValue":0,"isBuyyed":true,"isAlreadyChosen":true}])"), std::string::npos);
  // 0.1f must be written as 0.1, not as the longer decimal it would show once widened to double.
  EXPECT_NE(text.find(R"("playerPosition":{"x":1.5,"y":0.1,"z":-3.25})"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("myGun":[{"idName":"Uzi","ammoDurability":120,"currentAmmo":37,"ammoDurabilityAsli":100,"currentAmmoAsli":30}])"), std::string::npos);
  // Uses ordered_json because the plain json type sorts its keys and would not give the same text
  // back.
  EXPECT_EQ(nlohmann::ordered_json::parse(text).dump(), text) << "compact: no whitespace between tokens";
  auto back = PlayerData::FromJson(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ToJson(), text);
}

TEST(PlayerDataJson, MissingKeysKeepConstructorDefaultsAndUnknownKeysAreIgnored) {
  // The currency object is itself incomplete: keys comes from the text while coin keeps its
  // default, so defaults apply inside nested records too.
  auto p = PlayerData::FromJson(R"({"playerMap":1,"somethingNew":{"a":[1,2]},"currency":{"keys":5}})");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->playerMap, 1);
  EXPECT_EQ(p->ID, "1") << "the constructor default, not the new-player value";
  EXPECT_EQ(p->dataVersion, "0.1");
  EXPECT_EQ(p->rewardChosen, PlayerData::RewardChosen::darkness) << "0 when the key is missing, 9 for a new player";
  EXPECT_EQ(p->currency.keys, 5);
  EXPECT_EQ(p->currency.coin, 0);
  auto noCurrency = PlayerData::FromJson(R"({"difficulty":2})");
  ASSERT_TRUE(noCurrency);
  EXPECT_EQ(noCurrency->currency.myCoin(), 0);
  EXPECT_TRUE(noCurrency->inGameSave.myGun.empty());
}

TEST(PlayerDataJson, WrongTypesAndBrokenTextAreRefusedWithThePlace) {
  // The large numbers are picked for how they would wrap: 4294967296 is 2^32 and would become 0 in
  // 32 bits, 18446744073709551615 is 2^64-1 and would become -1, and 9223372036854775808 is 2^63,
  // one past a signed 64-bit number. -1e39 is a valid double but lies beyond the float limit of
  // about 3.4e38.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"playerMap":"2"})", "playerMap: expected a whole number"},
      {R"({"currency":{"coin":1.5}})", "currency.coin: expected a whole number"},
      {R"({"myCharacters":[{"ID":"a","isUnlock":1}]})", "myCharacters[0].isUnlock: expected true or false"},
      {R"({"inGameSave":{"playerPosition":{"x":"far"}}})", "inGameSave.playerPosition.x: expected a number"},
      {R"({"mySkills":{}})", "mySkills: expected a list"},
      {R"({"difficulty":4294967296})", "difficulty: expected a whole number within 32 bits"},
      {R"({"difficulty":18446744073709551615})", "difficulty: expected a whole number within 32 bits"},
      {R"({"currency":{"coin":9223372036854775808}})", "currency.coin: expected a whole number within 32 bits"},
      {R"({"inGameSave":{"playerPosition":{"y":-1e39}}})", "inGameSave.playerPosition.y: expected a number within the range of a float"},
      {R"({"ID":"1","dataVers)", "not a JSON object"},
      {R"([1,2,3])", "not a JSON object"},
  };
  for (auto& c : cases) {
    std::string error;
    EXPECT_FALSE(PlayerData::FromJson(c.text, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// A name that ends inside a UTF-8 sequence used to be written byte for byte, and the next launch
// refused the whole file. Each bad byte is now written as U+FFFD, whatever the field.
TEST(PlayerDataJson, EveryTextFieldWritesAFileThatReadsBack) {
  PlayerData cut = Filled();
  // The last byte opens a two-byte sequence whose second byte is missing, so a single U+FFFD takes
  // its place.
  cut.username = "Zo\xc3";
  auto back = PlayerData::FromJson(cut.ToJson());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->username, "Zo\xef\xbf\xbd");

  // The fixed seed gives the same bytes on every run, so a failing round can be repeated.
  std::mt19937 rng(19);
  for (int round = 0; round < 200; ++round) {
    PlayerData p = Filled();
    std::vector<std::string> given;
    RecordTexts([&](std::string& s) {
      s.resize(rng() % 12);
      // Three bytes in four come from 0x80 to 0xFF, which makes broken sequences common. The rest
      // may be anything, including quotes, backslashes, control characters and zero, which the
      // writer must escape.
      for (char& c : s) c = static_cast<char>(rng() % 4 ? 0x80 + rng() % 0x80 : rng() % 0x100);
      // Stored in visiting order; the walk over the record read back relies on the same order to
      // pair the texts by index.
      given.push_back(s);
    }).Visit(p);
    ASSERT_GT(given.size(), 10u) << "the filled record has a text in every nested record and list";
    std::string text = p.ToJson();
    std::string error;
    auto read = PlayerData::FromJson(text, &error);
    ASSERT_TRUE(read) << error;
    size_t i = 0;
    RecordTexts([&](std::string& s) {
      EXPECT_EQ(s, platform::ValidUtf8(given[i])) << "text " << i;
      ++i;
    }).Visit(*read);
    // Catches a text lost on the way, which the comparisons inside the walk would not notice.
    EXPECT_EQ(i, given.size());
    // The repair must be stable: text already mended once is not changed by a second write.
    EXPECT_EQ(read->ToJson(), text) << "write, read, write gives the same bytes";
  }
}

TEST(CurrencyTest, GainsAndChargesAreTotalledApart) {
  // Rows build on one another. From 5, a change of -8 gives -3, so a balance may fall below zero;
  // then 1 gives -2 and raises the gains from 5 to 6 while the charges stay at -8.
  struct Case {
    int change, balance, gained, spent;
  } cases[] = {{5, 5, 5, 0}, {0, 5, 5, 0}, {-8, -3, 5, -8}, {1, -2, 6, -8}};
  Currency c;
  for (auto& k : cases) {
    c.ModCoin(k.change);
    EXPECT_EQ(c.coin, k.balance);
    EXPECT_EQ(c.coinGained, k.gained);
    EXPECT_EQ(c.coinSpent, k.spent);
  }
  PlayerData p;
  p.ModifyKeys(2);
  // Sums that would leave int stop at its ends.
  Currency big;
  big.ModCoin(std::numeric_limits<int>::max());
  big.ModCoin(5);
  EXPECT_EQ(big.coin, std::numeric_limits<int>::max());
  EXPECT_EQ(big.coinGained, std::numeric_limits<int>::max());
  // From the maximum this brings the balance to -1 and the charges to the minimum. The next call
  // would pass the lower end in both sums, and the last -1 must leave them there.
  big.ModCoin(std::numeric_limits<int>::min());
  big.ModCoin(std::numeric_limits<int>::min());
  big.ModCoin(-1);
  EXPECT_EQ(big.coin, std::numeric_limits<int>::min());
  EXPECT_EQ(big.coinSpent, std::numeric_limits<int>::min());
  // A charge on an empty balance is still totalled, and the keys added earlier stay at 2: the
  // currencies do not touch one another.
  p.ModifyGoldSoul(-50);
  p.ModifyHeart(1);
  EXPECT_EQ(p.currency.myKeys(), 2);
  EXPECT_EQ(p.currency.goldSoulSpent, -50);
  EXPECT_EQ(p.currency.myHeart(), 1);
}

}  // namespace
