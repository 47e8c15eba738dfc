// The progress store: loading, saving, damaged files, the single surviving store, lookups.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/engine.h"
#include "progress/data.h"
#include "progress/run_clock.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class DataTest : public ::testing::Test {
 protected:
  fs::path folder = fs::temp_directory_path() / ("holdout-data-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::unique_ptr<Engine> engine;
  void SetUp() override {
    fs::remove_all(folder);
    Log::SetEnabled(true);
    Log::Clear();
  }
  void TearDown() override {
    engine.reset();
    fs::remove_all(folder);
  }
  DATA* Start() {
    Register<DATA>();
    EngineConfig c;
    c.contentRoot = fs::path(HOLDOUT_SOURCE_DIR) / "tests/fixtures/content";
    c.dataFolder = folder;
    engine.reset();
    engine = std::make_unique<Engine>(c);
    return engine->CreateObject("Store")->AddComponent<DATA>();
  }
  fs::path File() const { return folder / "PlayerData.json"; }
  void Write(const std::string& text) {
    fs::create_directories(folder);
    std::ofstream(File()) << text;
  }
  std::vector<fs::path> Damaged() const {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(folder))
      if (e.path().filename().string().rfind("PlayerData.json.damaged-", 0) == 0) out.push_back(e.path());
    return out;
  }
};

TEST_F(DataTest, FirstStartCreatesANewPlayerAndWritesOnlyOnSave) {
  DATA* store = Start();
  EXPECT_EQ(DATA::d, store);
  EXPECT_TRUE(Log::Contains("Load failed!"));
  EXPECT_TRUE(Log::Contains("Load success from " + folder.string() + "/PlayerData.json"));
  EXPECT_EQ(store->playerData.rewardChosen, PlayerData::RewardChosen::none);
  EXPECT_FALSE(fs::exists(File())) << "a new record is not written at once";
  EXPECT_TRUE(store->SaveData()) << "creates the missing folder";
  EXPECT_TRUE(Log::Contains("Save success to " + folder.string() + "/PlayerData.json"));
  EXPECT_EQ(ReadTextFile(File()).value_or(""), PlayerData::NewPlayer().ToJson());
}

TEST_F(DataTest, AnEmptyFileIsLikeNoFile) {
  Write("");
  DATA* store = Start();
  EXPECT_TRUE(Log::Contains("Load failed!"));
  EXPECT_EQ(store->playerData.ID, "");
  EXPECT_TRUE(Damaged().empty());
}

TEST_F(DataTest, SavedProgressIsReadBack) {
  DATA* store = Start();
  store->playerData.ModifyCoin(42);
  store->playerData.tutorialStage = 3;
  ASSERT_TRUE(store->SaveData());
  Log::Clear();
  DATA* again = Start();
  EXPECT_EQ(again->playerData.currency.coin, 42);
  EXPECT_EQ(again->playerData.tutorialStage, 3);
  EXPECT_FALSE(Log::Contains("Load failed!"));
}

TEST_F(DataTest, ADamagedFileIsKeptAsideAndNeverLost) {
  for (std::string text : {std::string("{\"playerMap\":1,\"curr"), std::string(R"({"playerMap":"one"})")}) {
    fs::remove_all(folder);
    Write(text);
    Log::Clear();
    DATA* store = Start();
    EXPECT_EQ(store->playerData.ID, "") << "starts as a new player";
    auto aside = Damaged();
    ASSERT_EQ(aside.size(), 1u) << text;
    EXPECT_EQ(ReadTextFile(aside[0]).value_or(""), text);
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_TRUE(Log::Contains("kept as " + aside[0].string()));
  }
}

TEST_F(DataTest, AFailedSaveKeepsTheOldFileAndSaysSo) {
  DATA* store = Start();
  store->playerData.ModifyCoin(7);
  ASSERT_TRUE(store->SaveData());
  std::string before = ReadTextFile(File()).value_or("");
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  store->playerData.ModifyCoin(100);
  bool saved = store->SaveData();
  fs::permissions(folder, fs::perms::owner_all);
  if (::geteuid() == 0) GTEST_SKIP() << "root writes through folder permissions";
  EXPECT_FALSE(saved);
  EXPECT_TRUE(Log::Contains("Save failed: "));
  EXPECT_EQ(ReadTextFile(File()).value_or(""), before);
}

TEST_F(DataTest, ASaveThatCannotReplaceTheFileIsReportedAsAFailure) {
  DATA* store = Start();
  fs::create_directories(File() / "in-the-way");
  EXPECT_FALSE(store->SaveData());
  EXPECT_TRUE(Log::Contains("Save failed: "));
  EXPECT_FALSE(Log::Contains("Save success"));
  EXPECT_TRUE(fs::is_directory(File() / "in-the-way"));
  size_t leftovers = 0;
  for (auto& e : fs::directory_iterator(folder)) leftovers += e.path().filename() != "PlayerData.json";
  EXPECT_EQ(leftovers, 0u) << "no temporary file is left behind";
}

TEST_F(DataTest, ASecondStoreRemovesItselfBeforeTouchingTheRecord) {
  DATA* first = Start();
  first->playerData.ModifyCoin(5);
  engine->Frame(1 / 60.f);
  Object* copy = engine->CreateObject("Store copy");
  Handle<Object> copyHandle = copy;
  copy->AddComponent<DATA>();
  engine->Frame(1 / 60.f);
  EXPECT_FALSE(copyHandle);
  EXPECT_EQ(DATA::d, first);
  EXPECT_EQ(first->playerData.currency.coin, 5);
  EXPECT_EQ(first->object().sceneName(), "DontDestroyOnLoad");
}

TEST_F(DataTest, HapusDataDeletesTheFileButNotTheRecord) {
  DATA* store = Start();
  store->HapusData();
  EXPECT_TRUE(Log::Contains("File not found. Nothing to remove."));
  store->playerData.ModifyKeys(2);
  store->SaveData();
  store->HapusData();
  EXPECT_TRUE(Log::Contains("File removed successfully."));
  EXPECT_FALSE(fs::exists(File()));
  EXPECT_EQ(store->playerData.currency.keys, 2);
  store->SaveData();
  EXPECT_TRUE(fs::exists(File()));
}

TEST_F(DataTest, LookupsFindTheFirstEntryByIdentity) {
  DATA* store = Start();
  auto& p = store->playerData;
  p.myCharacters = {{"1_Rookies", true}, {"2_Medic", false}, {"2_Medic", true}};
  p.mySkills = {{"Anger", "Fury", 1}};
  p.myItems = {{"id-potion", "Potion", 1}};
  EXPECT_EQ(store->FindMyCharacter("2_Medic"), &p.myCharacters[1]) << "the first of two equal entries";
  EXPECT_EQ(store->FindMyCharacterContains("ookies"), &p.myCharacters[0]);
  EXPECT_EQ(store->FindMyCharacter("rookies"), nullptr) << "comparisons are case-sensitive";
  EXPECT_EQ(store->FindMySkill("Fury"), &p.mySkills[0]);
  EXPECT_EQ(store->FindMySkill("Anger"), nullptr) << "by option name, not group";
  EXPECT_EQ(store->FindMyItem("Potion"), &p.myItems[0]);
  EXPECT_EQ(store->FindMyWeapon("Pistol"), nullptr);
}

TEST_F(DataTest, DevelopmentKeyZResetsProgress) {
  DATA* store = Start();
  engine->LoadSceneNow("Plain");
  store->playerData.ModifyCoin(50);
  engine->input().Queue({InputEvent::KeyDown, "Z"});
  engine->input().Queue({InputEvent::KeyUp, "Z"});
  engine->Frame(1 / 60.f);
  EXPECT_EQ(DATA::d->playerData.currency.coin, 0);
  auto saved = PlayerData::FromJson(ReadTextFile(File()).value_or(""));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->currency.coin, 0);
  EXPECT_EQ(engine->activeSceneName(), "Plain") << "reloaded";
}

// A fake of the run clock: the development key G reaches it through Kavrel::IRunClock.
struct FakeRunClock : Component, Kavrel::IRunClock {
  static constexpr const char* kTypeName = "Test.RunClock";
  float remaining = 600;
  bool HitAndDeathEffects() const override { return false; }
  void AddCoinGain(int) override {}
  void AddEnemyCount(int) override {}
  Object* CarCamera() const override { return nullptr; }
  float GetTimeRemain() const override { return remaining; }
  void SetRemainingTime(float seconds) override { remaining = seconds; }
  void RefreshAllVehicle() override {}
};

TEST_F(DataTest, DevelopmentKeyGSkipsTheRunClockToFiveSeconds) {
  Start();
  engine->input().Queue({InputEvent::KeyDown, "G"});
  engine->input().Queue({InputEvent::KeyUp, "G"});
  engine->Frame(1 / 60.f);  // no run clock in the scene: nothing to skip, nothing breaks

  auto* clock = engine->CreateObject("GamePlay")->AddComponent<FakeRunClock>();
  engine->input().Queue({InputEvent::KeyDown, "G"});
  engine->input().Queue({InputEvent::KeyUp, "G"});
  engine->Frame(1 / 60.f);
  EXPECT_FLOAT_EQ(clock->GetTimeRemain(), 5);
}

}  // namespace
