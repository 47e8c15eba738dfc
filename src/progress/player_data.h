#pragma once
// The one record of the local player's progress and its nested records. Plain data: screens and
// run components change fields in place and ask the store to save.
//
// Each record lists its fields once, in file order, in Visit(); the same list writes and reads the
// JSON form of "PlayerData.json" (one compact line, keys in declaration order, enumerations as
// integers, missing keys keep the constructor defaults). Keys this version does not know are not
// read, but each record keeps them and writes them back after its own: a record from a newer
// version loses nothing when this one saves it.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/math.h"

// The keys of one object of the file that this version does not know, in file order, each with
// its value as compact JSON text.
struct UnknownFields {
  std::vector<std::pair<std::string, std::string>> items;
  bool empty() const { return items.empty(); }
};

// The snapshot's 3-vector, written as {"x":..,"y":..,"z":..}.
struct Vector3Data {
  float x = 0, y = 0, z = 0;
  UnknownFields unknown;
  template <class V>
  void Visit(V& v) {
    v("x", x);
    v("y", y);
    v("z", z);
  }
  platform::Vec3 vec() const { return {x, y, z}; }
  static Vector3Data From(platform::Vec3 p) { return {p.x, p.y, p.z}; }
};

class Currency {
 public:
  int coin = 0, coinGained = 0, coinSpent = 0;
  int keys = 0, keysGained = 0, keysSpent = 0;
  int goldSoul = 0, goldSoulGained = 0, goldSoulSpent = 0;
  int heart = 0, heartGained = 0, heartSpent = 0;

  // A change of 1 or more counts as a gain; 0 or less as a charge. Balances may go negative.
  void ModCoin(int val) { Apply(coin, coinGained, coinSpent, val); }
  void ModKeys(int val) { Apply(keys, keysGained, keysSpent, val); }
  void ModGoldSoul(int val) { Apply(goldSoul, goldSoulGained, goldSoulSpent, val); }
  void ModHeart(int val) { Apply(heart, heartGained, heartSpent, val); }
  int myCoin() const { return coin; }
  int myKeys() const { return keys; }
  int myGoldSoul() const { return goldSoul; }
  int myHeart() const { return heart; }

  UnknownFields unknown;
  template <class V>
  void Visit(V& v) {
    v("coin", coin);
    v("coinGained", coinGained);
    v("coinSpent", coinSpent);
    v("keys", keys);
    v("keysGained", keysGained);
    v("keysSpent", keysSpent);
    v("goldSoul", goldSoul);
    v("goldSoulGained", goldSoulGained);
    v("goldSoulSpent", goldSoulSpent);
    v("heart", heart);
    v("heartGained", heartGained);
    v("heartSpent", heartSpent);
  }

 private:
  // Sums saturate at the ends of int: a record never wraps from rich to deep in debt.
  static void Apply(int& balance, int& gained, int& spent, int val) {
    balance = SaturatingAdd(balance, val);
    if (val >= 1) gained = SaturatingAdd(gained, val);
    else spent = SaturatingAdd(spent, val);
  }
  static int SaturatingAdd(int a, int b) {
    int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
  }
};

struct MyCharacter {
  std::string ID;
  bool isUnlock = false;
  UnknownFields unknown;
  template <class V>
  void Visit(V& v) {
    v("ID", ID);
    v("isUnlock", isUnlock);
  }
};

struct DailyBigDeal {
  enum class TypePrice { darkness = 0, keys = 1, goldSoul = 2, none = 3 };
  std::string id;
  int price = 0;
  TypePrice typePrice = TypePrice::darkness;
  int value = 0;
  TypePrice typeValue = TypePrice::darkness;
  bool isBuyyed = false;
  bool isAlreadyChosen = false;
  UnknownFields unknown;
  template <class V>
  void Visit(V& v) {
    v("id", id);
    v("price", price);
    v("typePrice", typePrice);
    v("value", value);
    v("typeValue", typeValue);
    v("isBuyyed", isBuyyed);
    v("isAlreadyChosen", isAlreadyChosen);
  }
};

struct MyAchivement {
  std::string ID;
  bool isActive = false, isUnlock = false, isClaim = false, isAlreadyShowUp = false;
  UnknownFields unknown;
  template <class V>
  void Visit(V& v) {
    v("ID", ID);
    v("isActive", isActive);
    v("isUnlock", isUnlock);
    v("isClaim", isClaim);
    v("isAlreadyShowUp", isAlreadyShowUp);
  }
};

struct MyTalent {
  std::string ID;
  bool isActive = false;
  int CurrentLevel = 0;
  UnknownFields unknown;
  template <class V>
  void Visit(V& v) {
    v("ID", ID);
    v("isActive", isActive);
    v("CurrentLevel", CurrentLevel);
  }
};

struct Lifetimestats {
  int takeDamage = 0, dealDamage = 0, eliminatesEnemy = 0, die = 0, completeMap = 0, defeatBoss = 0;
  UnknownFields unknown;
  template <class V>
  void Visit(V& v) {
    v("takeDamage", takeDamage);
    v("dealDamage", dealDamage);
    v("eliminatesEnemy", eliminatesEnemy);
    v("die", die);
    v("completeMap", completeMap);
    v("defeatBoss", defeatBoss);
  }
};

struct MyWeapon {
  std::string ID;
  bool isActive = false, isEquip = false;
  UnknownFields unknown;
  template <class V>
  void Visit(V& v) {
    v("ID", ID);
    v("isActive", isActive);
    v("isEquip", isEquip);
  }
};

struct MyRelic {
  std::string ID;
  bool isUnlock = false, isEquip = false;
  UnknownFields unknown;
  template <class V>
  void Visit(V& v) {
    v("ID", ID);
    v("isUnlock", isUnlock);
    v("isEquip", isEquip);
  }
};

struct MySkill {
  std::string IDGroup;
  std::string ID;
  int level = 0;
  UnknownFields unknown;
  template <class V>
  void Visit(V& v) {
    v("IDGroup", IDGroup);
    v("ID", ID);
    v("level", level);
  }
};

struct MyItem {
  std::string ID;
  std::string nama;
  int level = 0;
  UnknownFields unknown;
  template <class V>
  void Visit(V& v) {
    v("ID", ID);
    v("nama", nama);
    v("level", level);
  }
};

namespace Kavrel {
// One weapon slot of a timed run; the run snapshot keeps a list of them.
struct WeaponPlayer {
  std::string idName;
  int ammoDurability = 0;
  int currentAmmo = 0;
  int ammoDurabilityAsli = 0;
  int currentAmmoAsli = 0;
  UnknownFields unknown;
  template <class V>
  void Visit(V& v) {
    v("idName", idName);
    v("ammoDurability", ammoDurability);
    v("currentAmmo", currentAmmo);
    v("ammoDurabilityAsli", ammoDurabilityAsli);
    v("currentAmmoAsli", currentAmmoAsli);
  }
};
}  // namespace Kavrel

// The snapshot of an unfinished timed run; a default instance means there is none.
struct InGameSave {
  bool isInGame = false;
  int timeRemaining = 0;
  bool isHellicopterCome = false;
  int currentHP = 0;
  Vector3Data playerPosition;
  std::vector<MySkill> mySkill;
  int activeWeapon = 0;
  std::string activeCharacter;
  std::vector<Kavrel::WeaponPlayer> myGun;
  UnknownFields unknown;
  template <class V>
  void Visit(V& v) {
    v("isInGame", isInGame);
    v("timeRemaining", timeRemaining);
    v("isHellicopterCome", isHellicopterCome);
    v("currentHP", currentHP);
    v("playerPosition", playerPosition);
    v("mySkill", mySkill);
    v("activeWeapon", activeWeapon);
    v("activeCharacter", activeCharacter);
    v("myGun", myGun);
  }
};

class PlayerData {
 public:
  enum class RewardChosen {
    darkness = 0, keys = 1, goldSoul = 2, heart = 3, anger = 4,
    calm = 5, courage = 6, determination = 7, joy = 8, none = 9
  };

  std::string ID = "1";
  std::string dataVersion = "0.1";
  std::string username;
  std::string selectedCharacter;
  int howMuchUnlockTalent = 0;
  bool setupDiscount = false;
  RewardChosen rewardChosen = RewardChosen::darkness;
  int playerMap = 0;
  int difficulty = 0;
  int totalUnlockTalent = 0;
  int tutorialStage = 0;
  bool isDead = false;
  bool initNewTalent = false;
  bool unlockedNewDifficulty = false;
  bool unlockedNewMap = false;
  Currency currency;
  std::vector<MyCharacter> myCharacters;
  std::vector<DailyBigDeal> dailyDiskon;
  std::vector<MyAchivement> myAchivement;
  std::vector<MyTalent> myTalent;
  Lifetimestats lifetimeStats;
  std::vector<MyWeapon> myWeapons;
  std::vector<MyRelic> myRelic;
  std::vector<MySkill> mySkills;
  std::vector<MyItem> myItems;
  InGameSave inGameSave;

  // The ranges of `playerMap` and `difficulty`: three maps a difficulty; the difficulties past the
  // thirteen the currency bar names ("Unknowns") go on making zombies tougher, and victories reach
  // them, so the bound is where that scaling stays far inside int.
  static constexpr int kMaps = 3;
  static constexpr int kDifficulties = 100;

  // The record of a player with no usable save file.
  static PlayerData NewPlayer();

  void ModifyCoin(int sum) { currency.ModCoin(sum); }
  void ModifyKeys(int sum) { currency.ModKeys(sum); }
  void ModifyGoldSoul(int sum) { currency.ModGoldSoul(sum); }
  void ModifyHeart(int sum) { currency.ModHeart(sum); }

  // The file's text: one compact JSON line.
  std::string ToJson() const;
  // Reads a file's text over a default record. Fails, with the place and the reason in `error`,
  // on text that is not a JSON object (or nests too deep), or on any value of the wrong type or
  // out of its range, so that no progress is dropped silently.
  static std::optional<PlayerData> FromJson(const std::string& text, std::string* error = nullptr);
  // As FromJson, but keeps every field that reads: a value of the wrong type takes the field's
  // default, a number out of range the nearest valid one (`playerMap` and `difficulty` within
  // their ranges, balances and gains from 0 to the largest int, charges from the smallest to 0),
  // and a list entry that is not an object is left out. `resets` gets one line per such field,
  // its place and what it should have been ("playerMap: expected 0 to 2"). None only for text that
  // is not a JSON object or nests too deep.
  static std::optional<PlayerData> Salvage(const std::string& text, std::vector<std::string>& resets,
                                           std::string* error = nullptr);

  UnknownFields unknown;
  template <class V>
  void Visit(V& v) {
    v("ID", ID);
    v("dataVersion", dataVersion);
    v("username", username);
    v("selectedCharacter", selectedCharacter);
    v("howMuchUnlockTalent", howMuchUnlockTalent);
    v("setupDiscount", setupDiscount);
    v("rewardChosen", rewardChosen);
    v("playerMap", playerMap);
    v("difficulty", difficulty);
    v("totalUnlockTalent", totalUnlockTalent);
    v("tutorialStage", tutorialStage);
    v("isDead", isDead);
    v("initNewTalent", initNewTalent);
    v("unlockedNewDifficulty", unlockedNewDifficulty);
    v("unlockedNewMap", unlockedNewMap);
    v("currency", currency);
    v("myCharacters", myCharacters);
    v("dailyDiskon", dailyDiskon);
    v("myAchivement", myAchivement);
    v("myTalent", myTalent);
    v("lifetimeStats", lifetimeStats);
    v("myWeapons", myWeapons);
    v("myRelic", myRelic);
    v("mySkills", mySkills);
    v("myItems", myItems);
    v("inGameSave", inGameSave);
  }
};
