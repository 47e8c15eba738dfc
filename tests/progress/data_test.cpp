// The progress store: loading, saving, damaged files, the single surviving store, lookups.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/engine.h"
#include "platform/core/services.h"
#include "progress/data.h"
#include "progress/run_clock.h"
#include "store_fixture.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Starts the progress store on a test folder, changes the record in memory, saves it, and checks
// what is left on disk and in the log. A test that calls Start() again gets a store that loads
// what the previous one saved, which is how round trips are checked. Failures come from a
// process-wide hook that is asked at file steps and answers with an errno value, or 0 to let the
// step go on. A test that goes on to use the disk normally clears the hook first. The last tests
// drive the development keys through queued input and frames.
class DataTest : public StoreTest {
 protected:
  DataTest() : StoreTest("data-") {}
  // Makes one step fail on the record's file (not on the names set aside) with the error.
  void FailOn(FileStep failing, int error) {
    // Taken into a local so that the lambda copies the path; the hook outlives this call and must
    // not depend on its arguments or on the fixture.
    fs::path file = File();
    SetFileFaultHook([=](FileStep step, const fs::path& path) { return step == failing && path == file ? error : 0; });
  }
};

TEST_F(DataTest, FirstStartCreatesANewPlayerAndWritesOnlyOnSave) {
  DATA* store = Start();
  EXPECT_EQ(DATA::d, store);
  // A start without a record logs both lines: the failed load, then the success once the new
  // player is in place.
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
  // The first start logged "Load failed!" as there was no file yet; without clearing, the last
  // check would find that line.
  Log::Clear();
  DATA* again = Start();
  EXPECT_EQ(again->playerData.currency.coin, 42);
  EXPECT_EQ(again->playerData.tutorialStage, 3);
  EXPECT_FALSE(Log::Contains("Load failed!"));
}

TEST_F(DataTest, ADamagedFileIsKeptAsideAndNeverLost) {
  // (A record that reads with a field of the wrong type keeps the rest: record_faults_test.cpp.)
  for (std::string text : {std::string("{\"playerMap\":1,\"curr")}) {
    fs::remove_all(folder);
    // The text breaks off inside a key, so it cannot be parsed and no field can be rescued from
    // it.
    Write(text);
    Log::Clear();
    DATA* store = Start();
    EXPECT_EQ(store->playerData.ID, "") << "starts as a new player";
    auto aside = Damaged();
    ASSERT_EQ(aside.size(), 1u) << text;
    EXPECT_EQ(ReadTextFile(aside[0]).value_or(""), text);
    // The damaged file was moved, not copied, so the record's name is free for the next save.
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_TRUE(Log::Contains("kept as " + aside[0].string()));
  }
}

TEST_F(DataTest, AFailedSaveKeepsTheOldFileAndSaysSo) {
  // Every step of the atomic write, failed in turn: the old file stays whole, no temporary file
  // is left, and the save reports failure.
  for (FileStep step : {FileStep::Open, FileStep::Write, FileStep::Sync, FileStep::Rename}) {
    // The folder is not emptied between passes, so this store loads the record the previous pass
    // left behind.
    DATA* store = Start();
    store->playerData.ModifyCoin(7);
    ASSERT_TRUE(store->SaveData());
    // Read after the good save and before the fault, so the later comparison shows that the 100
    // coins added next did not reach the disk.
    std::string before = ReadTextFile(File()).value_or("");
    Log::Clear();
    FailOn(step, step == FileStep::Write ? ENOSPC : EIO);
    store->playerData.ModifyCoin(100);
    EXPECT_FALSE(store->SaveData()) << static_cast<int>(step);
    // Lifted before the file is read back and before the next pass needs a save that works.
    SetFileFaultHook({});
    EXPECT_TRUE(Log::Contains("Save failed: ")) << static_cast<int>(step);
    EXPECT_FALSE(Log::Contains("Save success"));
    EXPECT_EQ(ReadTextFile(File()).value_or(""), before);
    auto files = std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    EXPECT_EQ(files, 1) << "no temporary file is left behind";
  }
}

TEST_F(DataTest, TheSavesOfAFrameFlushTheFolderOnlyWhenTheGameGoesToTheBackgroundOrEnds) {
  DATA* store = Start();
  // Clears any folder flush still pending from earlier writes, which the first pause would
  // otherwise add to the count.
  FlushWrittenFolders();
  int fileFlushes = 0, folderFlushes = 0;
  // Counts steps without failing them: the comparison adds 1 when it matches, and returning 0 lets
  // the step run.
  SetFileFaultHook([&](FileStep step, const fs::path&) {
    fileFlushes += step == FileStep::Sync;
    folderFlushes += step == FileStep::SyncFolder;
    return 0;
  });
  // A heavy kill frame: a save at every coin that drops.
  for (int coin = 0; coin < 150; ++coin) {
    store->playerData.ModifyCoin(5);
    ASSERT_TRUE(store->SaveData());
  }
  EXPECT_EQ(fileFlushes, 150) << "every save still flushes its own file";
  EXPECT_EQ(folderFlushes, 0);
  engine->NotifyPause(false);
  EXPECT_EQ(folderFlushes, 0) << "coming back to the foreground";
  // One folder flush covers all 150 saves, since they wrote into the same folder.
  engine->NotifyPause(true);
  EXPECT_EQ(folderFlushes, 1) << "gone to the background (a quit passes here too)";
  engine->NotifyPause(true);
  EXPECT_EQ(folderFlushes, 1) << "nothing saved since";
  // Marks the folder as written again, so ending the engine has something to flush: 1 from the
  // pause plus 1 here gives 2.
  ASSERT_TRUE(store->SaveData());
  engine.reset();
  EXPECT_EQ(folderFlushes, 2) << "the game ends without a pause";
  // The store went away with the engine, so the result is read from disk: 150 saves of 5 coins
  // make 750.
  auto saved = PlayerData::FromJson(ReadTextFile(File()).value_or(""));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->currency.coin, 750);
}

TEST_F(DataTest, AnUnreadableFileIsMovedAsideLikeADamagedOne) {
  for (FileStep step : {FileStep::Open, FileStep::Read}) {
    fs::remove_all(folder);
    Write(R"({"currency":{"coin":99}})");
    // Only the one step fails, so the rename that moves the file aside still works. The bytes on
    // disk are untouched, which lets the checks below compare them.
    FailOn(step, step == FileStep::Open ? EACCES : EIO);
    Log::Clear();
    DATA* store = Start();
    SetFileFaultHook({});
    EXPECT_EQ(store->playerData.currency.coin, 0) << "starts as a new player";
    auto aside = Damaged();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadTextFile(aside[0]).value_or(""), R"({"currency":{"coin":99}})");
    EXPECT_TRUE(Log::Contains("cannot be read"));
    EXPECT_TRUE(Log::Contains("kept as " + aside[0].string()));
    EXPECT_TRUE(store->SaveData()) << "the new record may take the free name";
  }
}

TEST_F(DataTest, ARecordThatCanBeNeitherReadNorMovedIsNeverSavedOver) {
  struct Case {
    const char* text;
    FileStep readFault;  // Rename alone: the text is damaged, the read works
  } cases[] = {{R"({"currency":{"coin":99}})", FileStep::Open},
               {R"({"currency":{"coin":99}})", FileStep::Read},
               {R"({"currency":{"coin":"many"}})", FileStep::Rename}};
  // In the third case readFault repeats Rename, so the read succeeds; the coin of the wrong type
  // is what makes the store want the file aside.
  for (auto& c : cases) {
    fs::remove_all(folder);
    Write(c.text);
    fs::path file = File();
    FileStep readFault = c.readFault;
    // Moving aside always fails; reading fails at the step of the case.
    SetFileFaultHook([=](FileStep step, const fs::path& path) {
      return path == file && (step == FileStep::Rename || step == readFault) ? EACCES : 0;
    });
    Log::Clear();
    DATA* store = Start();
    EXPECT_TRUE(Log::Contains("cannot be moved aside"));
    SetFileFaultHook({});  // even once the disk would allow it, this session keeps off the file
    store->playerData.ModifyCoin(5);
    // Two attempts, with the log cleared before each, show that the refusal lasts and is logged
    // again rather than once.
    for (int attempt = 0; attempt < 2; ++attempt) {
      Log::Clear();
      EXPECT_FALSE(store->SaveData());
      EXPECT_TRUE(Log::Contains("Save refused: " + file.string()));
    }
    EXPECT_EQ(ReadTextFile(file).value_or(""), c.text);
    EXPECT_TRUE(Damaged().empty());
  }
}

TEST_F(DataTest, ASaveThatCannotReplaceTheFileIsReportedAsAFailure) {
  DATA* store = Start();
  // Made after Start(), so the load saw no file. A folder with something in it now holds the
  // record's name, and a file cannot be renamed over it.
  fs::create_directories(File() / "in-the-way");
  EXPECT_FALSE(store->SaveData());
  EXPECT_TRUE(Log::Contains("Save failed: "));
  EXPECT_FALSE(Log::Contains("Save success"));
  EXPECT_TRUE(fs::is_directory(File() / "in-the-way"));
  size_t leftovers = 0;
  // The blocking folder bears the record's own name, so whatever else is counted was left by the
  // save.
  for (auto& e : fs::directory_iterator(folder)) leftovers += e.path().filename() != "PlayerData.json";
  EXPECT_EQ(leftovers, 0u) << "no temporary file is left behind";
}

TEST_F(DataTest, ASecondStoreRemovesItselfBeforeTouchingTheRecord) {
  DATA* first = Start();
  // These coins exist only in memory; a second load of the record would lose them, and the check
  // for 5 below would fail.
  first->playerData.ModifyCoin(5);
  engine->Frame(1 / 60.f);
  Object* copy = engine->CreateObject("Store copy");
  // The handle turns false once the object is destroyed, where the raw pointer would dangle.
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
  // Nothing has been saved yet, so this call takes the branch for a missing file.
  store->HapusData();
  EXPECT_TRUE(Log::Contains("File not found. Nothing to remove."));
  store->playerData.ModifyKeys(2);
  store->SaveData();
  store->HapusData();
  EXPECT_TRUE(Log::Contains("File removed successfully."));
  EXPECT_FALSE(fs::exists(File()));
  // The keys survive in memory, which is why the next save can create the file again.
  EXPECT_EQ(store->playerData.currency.keys, 2);
  store->SaveData();
  EXPECT_TRUE(fs::exists(File()));
}

TEST_F(DataTest, LookupsFindTheFirstEntryByIdentity) {
  DATA* store = Start();
  auto& p = store->playerData;
  // The lookups return addresses inside these vectors, so comparing pointers tells the two equal
  // entries apart: index 1 must win over index 2. Such a pointer does not survive a change that
  // reallocates the vector.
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

TEST_F(DataTest, DevelopmentKeysAreDeadWithoutTheFlag) {
  DATA* store = Start();
  engine->LoadSceneNow("Plain");
  // Left unsaved on purpose: a reset would show as a changed coin count, and a save as a file that
  // should not exist.
  store->playerData.ModifyCoin(50);
  for (const char* key : {"Space", "F", "Z", "S", "G"}) {
    engine->input().Queue({InputEvent::KeyDown, key});
    engine->input().Queue({InputEvent::KeyUp, key});
    engine->Frame(1 / 60.f);
  }
  EXPECT_EQ(DATA::d->playerData.currency.coin, 50);
  EXPECT_FALSE(fs::exists(File())) << "nothing saved";
}

TEST_F(DataTest, DevelopmentKeyZResetsProgress) {
  DATA* store = Start(true);
  engine->LoadSceneNow("Plain");
  // The 50 coins are not saved, so there is no file yet; the one read below must have been written
  // by the key.
  store->playerData.ModifyCoin(50);
  engine->input().Queue({InputEvent::KeyDown, "Z"});
  engine->input().Queue({InputEvent::KeyUp, "Z"});
  engine->Frame(1 / 60.f);
  // Asks through DATA::d rather than the earlier pointer, so the check holds for whichever store
  // is current after the reload.
  EXPECT_EQ(DATA::d->playerData.currency.coin, 0);
  auto saved = PlayerData::FromJson(ReadTextFile(File()).value_or(""));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->currency.coin, 0);
  EXPECT_EQ(engine->activeSceneName(), "Plain") << "reloaded";
}

// A fake of the run clock: the development key G reaches it through Kavrel::IRunClock.
struct FakeRunClock : Component, Kavrel::IRunClock {
  static constexpr const char* kTypeName = "Test.RunClock";
  // Registers under the interface type, so the code behind the key finds this fake without knowing
  // its class. It must have woken before the key is handled.
  void OnWake() override { engine().directory().Register<Kavrel::IRunClock>(*this); }
  // Far from 5, so the final check cannot pass unless the key set the time.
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
  Start(/*developmentKeys=*/true);
  engine->input().Queue({InputEvent::KeyDown, "G"});
  engine->input().Queue({InputEvent::KeyUp, "G"});
  engine->Frame(1 / 60.f);  // no run clock in the scene: nothing to skip, nothing breaks

  auto* clock = engine->CreateObject("GamePlay")->AddComponent<FakeRunClock>();
  // The first press was used up by the frame before the clock existed, so a second one is needed
  // to reach it.
  engine->input().Queue({InputEvent::KeyDown, "G"});
  engine->input().Queue({InputEvent::KeyUp, "G"});
  engine->Frame(1 / 60.f);
  EXPECT_FLOAT_EQ(clock->GetTimeRemain(), 5);
}

}  // namespace
