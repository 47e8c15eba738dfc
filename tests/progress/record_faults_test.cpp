// The ways a player's record used to be lost or to lock the game: a read that fails after the
// file opened, keys of a newer version, a FIFO in the file's place, a value out of range, nesting
// that exhausted the stack, a save that changed the file's mode, the save failure nobody saw; and
// a kill in the middle of a frame's saves.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/services.h"
#include "progress/data.h"
#include "store_fixture.h"

using namespace platform;
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

class RecordFaults : public StoreTest {
 protected:
  RecordFaults() : StoreTest("faults-") {}
  void SetUp() override {
    StoreTest::SetUp();
    fs::create_directories(folder);
  }
  static std::string Notices(DATA* store) {
    std::string all;
    for (auto& [title, text] : store->TakeNotices()) all += title + ": " + text + "\n";
    return all;
  }
};

// A player with progress worth keeping.
const std::string kPlayer =
    R"({"ID":"","playerMap":1,"difficulty":2,"currency":{"coin":100,"coinGained":130,"coinSpent":-30},)"
    R"("lifetimeStats":{"eliminatesEnemy":82},"myCharacters":[{"ID":"1_Rookies","isUnlock":true}]})";

TEST_F(RecordFaults, AReadThatFailsIsAnUnreadableRecordNeverAnEmptyOne) {
  // A folder in the file's place opens and then fails every read (EISDIR); through the seam, a
  // read fails after the first bytes came in. Neither may start a new player over the record.
  struct Case {
    const char* name;
    bool folderInPlace;
  } cases[] = {{"a folder where the file is", true}, {"the second read fails", false}};
  for (auto& c : cases) {
    fs::remove_all(folder);
    std::string big = kPlayer.substr(0, kPlayer.size() - 1) + R"(,"username":")" + std::string(100000, 'a') + "\"}";
    if (c.folderInPlace) {
      fs::create_directories(File() / "inside");
    } else {
      Write(big);
      fs::path file = File();
      auto reads = std::make_shared<int>(0);
      SetFileFaultHook([=](FileStep step, const fs::path& path) {
        return step == FileStep::Read && path == file && ++*reads == 2 ? EIO : 0;
      });
    }
    Log::Clear();
    DATA* store = Start();
    SetFileFaultHook({});
    EXPECT_FALSE(Log::Contains("Load failed!")) << c.name << ": not taken for a missing or empty file";
    EXPECT_TRUE(Log::Contains("cannot be read")) << c.name;
    auto aside = Damaged();
    ASSERT_EQ(aside.size(), 1u) << c.name;
    if (!c.folderInPlace) {
      EXPECT_EQ(ReadTextFile(aside[0]).value_or(""), big) << "kept whole";
    }
    EXPECT_NE(Notices(store).find("Save damaged: "), std::string::npos) << c.name;
  }
}

TEST_F(RecordFaults, KeysOfANewerVersionAreWrittenBackAtEveryLevel) {
  const std::string newer =
      R"({"futureField":{"a":[1,2.5,"x"],"b":null},"ID":"","currency":{"coin":5,"gems":12},)"
      R"("myCharacters":[{"ID":"1_Rookies","isUnlock":true,"skin":"gold"},{"ID":"2_Slugger","skin":7}],)"
      R"("inGameSave":{"isInGame":true,"playerPosition":{"x":1.5,"w":-2},"myGun":[{"idName":"Uzi","tint":[0,1]}],)"
      R"("mode":"hard"},"lifetimeStats":{"eliminatesEnemy":3,"headshots":9},"dataVersion":"0.3"})";
  Write(newer);
  DATA* store = Start();
  EXPECT_EQ(store->playerData.currency.coin, 5);
  store->playerData.ModifyCoin(10);
  store->playerData.myCharacters[1].isUnlock = true;
  ASSERT_TRUE(store->SaveData());
  Json saved = Json::parse(ReadTextFile(File()).value_or("{}"));
  EXPECT_EQ(saved["futureField"], Json::parse(R"({"a":[1,2.5,"x"],"b":null})"));
  EXPECT_EQ(saved["currency"]["coin"], 15);
  EXPECT_EQ(saved["currency"]["gems"], 12);
  EXPECT_EQ(saved["myCharacters"][0]["skin"], "gold");
  EXPECT_EQ(saved["myCharacters"][1]["skin"], 7);
  EXPECT_EQ(saved["myCharacters"][1]["isUnlock"], true);
  EXPECT_EQ(saved["inGameSave"]["playerPosition"]["w"], -2);
  EXPECT_EQ(saved["inGameSave"]["myGun"][0]["tint"], Json::parse("[0,1]"));
  EXPECT_EQ(saved["inGameSave"]["mode"], "hard");
  EXPECT_EQ(saved["lifetimeStats"]["headshots"], 9);
  EXPECT_EQ(saved["dataVersion"], "0.3") << "kept as it was, and not read";
  // The record's own keys still come first, in their order; the newer ones follow.
  auto it = saved.begin();
  EXPECT_EQ(it.key(), "ID");
  EXPECT_EQ((--saved.end()).key(), "futureField");
  EXPECT_TRUE(Damaged().empty()) << "nothing was wrong with the file";
  // A second round trip changes nothing.
  Log::Clear();
  DATA* again = Start();
  ASSERT_TRUE(again->SaveData());
  EXPECT_EQ(Json::parse(ReadTextFile(File()).value_or("{}")), saved);
}

// Opens the FIFO from the other end if the load is still stuck in it after a while, so a store
// that blocks ends the test with a failure instead of hanging it.
struct FifoUnblocker {
  std::atomic<bool> done{false};
  std::thread thread;
  FifoUnblocker(fs::path fifo, int flags) {
    thread = std::thread([this, fifo, flags] {
      auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      while (!done && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      while (!done) {
        int fd = ::open(fifo.c_str(), flags | O_NONBLOCK);
        if (fd >= 0) {
          ::close(fd);
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }
  ~FifoUnblocker() {
    done = true;
    thread.join();
  }
};

TEST_F(RecordFaults, AKillAtAnyMomentOfAHeavyKillFrameLeavesAWholeRecord) {
  // The frame: a coin at every death, each saved, then the game goes to the background. A child
  // plays it and is killed (SIGKILL, as kill -9) at the n-th step of the file seam, for every n
  // until a child gets through; what the disk keeps must read as the record before the frame or
  // as one of the records the frame saved, whole, and never lose ground to an earlier cut.
  constexpr int kSaves = 12;
  std::vector<std::string> whole = {kPlayer};
  {
    Write(kPlayer);
    DATA* store = Start();
    for (int i = 0; i < kSaves; ++i) {
      store->playerData.ModifyCoin(5);
      whole.push_back(store->playerData.ToJson());
    }
    engine.reset();
  }
  size_t reached = 0;
  bool finished = false;
  for (int cut = 1; !finished && cut < 1000; ++cut) {
    fs::remove_all(folder);
    Write(kPlayer);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int steps = 0;
      SetFileFaultHook([&](FileStep, const fs::path&) {
        if (++steps == cut) ::raise(SIGKILL);
        return 0;
      });
      DATA* store = Start();
      for (int i = 0; i < kSaves; ++i) {
        store->playerData.ModifyCoin(5);
        if (!store->SaveData()) ::_exit(2);
      }
      engine->NotifyPause(true);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    finished = WIFEXITED(status);
    ASSERT_TRUE(finished ? WEXITSTATUS(status) == 0 : WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "cut " << cut << ": status " << status;
    std::string text = ReadTextFile(File()).value_or("(unreadable)");
    size_t at = std::find(whole.begin(), whole.end(), text) - whole.begin();
    ASSERT_LT(at, whole.size()) << "cut " << cut << " left: " << text.substr(0, 300);
    EXPECT_GE(at, reached) << "cut " << cut;
    reached = at;
  }
  EXPECT_TRUE(finished);
  EXPECT_EQ(reached, whole.size() - 1) << "the frame's last save is kept";
  // And the next launch reads it as it is.
  DATA* store = Start();
  EXPECT_TRUE(Damaged().empty());
  EXPECT_EQ(store->playerData.ToJson(), whole.back());
  EXPECT_EQ(Notices(store), "");
}

TEST_F(RecordFaults, AFifoInTheRecordsPlaceIsUnreadableAndDoesNotHoldTheLaunch) {
  fs::create_directories(folder);
  ASSERT_EQ(::mkfifo(File().c_str(), 0644), 0);
  auto started = std::chrono::steady_clock::now();
  DATA* store;
  {
    FifoUnblocker unblock(File(), O_WRONLY);
    store = Start();
    unblock.done = true;
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << "the launch waited on the FIFO";
  EXPECT_TRUE(Log::Contains("cannot be read (not a regular file)"));
  ASSERT_EQ(Damaged().size(), 1u) << "moved aside like any unreadable record";
  EXPECT_EQ(store->playerData.ID, "") << "a new player";
  EXPECT_TRUE(store->SaveData());
}

TEST_F(RecordFaults, AnalyticsIntoAFifoIsRefusedWithoutWaiting) {
  fs::create_directories(folder);
  Analytics analytics(folder);
  ASSERT_EQ(::mkfifo(analytics.file().c_str(), 0644), 0);
  FifoUnblocker unblock(analytics.file(), O_RDONLY);
  analytics.Send("gameStarted", Json::object(), 1.0);
  unblock.done = true;
  // Not a regular file, or (with nobody reading it yet) no such device: refused either way.
  EXPECT_TRUE(Log::Contains("analytics event not recorded in " + analytics.file().string() + ": "));
}

TEST_F(RecordFaults, ABadFieldTakesItsDefaultOrNearestValueAndTheRestIsKept) {
  struct Case {
    std::string field;  // spliced into kPlayer's top level
    std::string reset;  // the place the player is told about
    std::function<void(const PlayerData&)> check;
  } cases[] = {
      {R"("playerMap":"one")", "playerMap", [](const PlayerData& p) { EXPECT_EQ(p.playerMap, 0); }},
      {R"("playerMap":7)", "playerMap", [](const PlayerData& p) { EXPECT_EQ(p.playerMap, 2); }},
      {R"("difficulty":-4)", "difficulty", [](const PlayerData& p) { EXPECT_EQ(p.difficulty, 0); }},
      {R"("difficulty":1e12)", "difficulty",
       [](const PlayerData& p) { EXPECT_EQ(p.difficulty, PlayerData::kDifficulties - 1); }},
      {R"("currency":{"coin":1e20,"keys":-3,"keysSpent":5,"goldSoul":2.75})", "currency.coin",
       [](const PlayerData& p) {
         EXPECT_EQ(p.currency.coin, std::numeric_limits<int>::max());
         EXPECT_EQ(p.currency.keys, 0);
         EXPECT_EQ(p.currency.keysSpent, 0);
         EXPECT_EQ(p.currency.goldSoul, 2);
       }},
      {R"("rewardChosen":12)", "rewardChosen",
       [](const PlayerData& p) { EXPECT_EQ(p.rewardChosen, PlayerData::RewardChosen::darkness); }},
      {R"("myWeapons":[{"ID":"Pistol","isEquip":"yes"},3,{"ID":"Uzi"}])", "myWeapons[0].isEquip",
       [](const PlayerData& p) {
         ASSERT_EQ(p.myWeapons.size(), 2u) << "the entry that is not an object is left out";
         EXPECT_FALSE(p.myWeapons[0].isEquip);
         EXPECT_EQ(p.myWeapons[1].ID, "Uzi");
       }},
      {R"("inGameSave":{"playerPosition":{"x":"far","y":-1e39,"z":2}})", "inGameSave.playerPosition.x",
       [](const PlayerData& p) { EXPECT_EQ(p.inGameSave.playerPosition.z, 2); }},
  };
  for (auto& c : cases) {
    fs::remove_all(folder);
    // A later key of the same name wins, so the bad value replaces the good one in place.
    std::string text = kPlayer.substr(0, kPlayer.size() - 1) + "," + c.field + "}";
    if (c.field.rfind("\"currency\"", 0) == 0) text = R"({"lifetimeStats":{"eliminatesEnemy":82},)" + c.field + "}";
    Write(text);
    Log::Clear();
    DATA* store = Start();
    const PlayerData& p = store->playerData;
    c.check(p);
    EXPECT_EQ(p.lifetimeStats.eliminatesEnemy, 82) << c.field << ": the fields that read are kept";
    if (c.field.rfind("\"currency\"", 0) != 0) {
      EXPECT_EQ(p.currency.coin, 100) << c.field;
      ASSERT_EQ(p.myCharacters.size(), 1u) << c.field;
    }
    auto aside = Damaged();
    ASSERT_EQ(aside.size(), 1u) << c.field << ": the file as it was is kept";
    EXPECT_EQ(ReadTextFile(aside[0]).value_or(""), text);
    std::string told = Notices(store);
    EXPECT_NE(told.find("Save repaired: "), std::string::npos) << c.field;
    EXPECT_NE(told.find(c.reset), std::string::npos) << c.field << "\n" << told;
    EXPECT_TRUE(Log::Contains("reset: " + c.reset)) << c.field;
    // The repaired record is what the next save writes, and it reads back without a reset.
    ASSERT_TRUE(store->SaveData());
    std::string error;
    EXPECT_TRUE(PlayerData::FromJson(ReadTextFile(File()).value_or(""), &error)) << error;
  }
}

TEST_F(RecordFaults, ADeeplyNestedValueSetsTheRecordAsideInsteadOfCrashing) {
  // 70,000 levels of arrays before the record's own keys: the parser's object grew by copying
  // that value, recursively, and ran out of stack on every launch.
  const int depth = 70000;
  std::string text = R"({"deep":)" + std::string(depth, '[') + std::string(depth, ']') + R"(,"currency":{"coin":5}})";
  Write(text);
  DATA* store = Start();
  EXPECT_EQ(store->playerData.currency.coin, 0) << "a new player";
  EXPECT_TRUE(Log::Contains("is damaged (nests deeper than"));
  auto aside = Damaged();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadTextFile(aside[0]).value_or(""), text);
}

TEST_F(RecordFaults, ASaveKeepsTheFilesMode) {
  Write(kPlayer);
  ASSERT_EQ(::chmod(File().c_str(), 0600), 0);
  DATA* store = Start();
  store->playerData.ModifyCoin(1);
  ASSERT_TRUE(store->SaveData());
  struct stat st {};
  ASSERT_EQ(::stat(File().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(RecordFaults, AFailedSaveIsToldOnceUntilASaveWorksAgain) {
  DATA* store = Start();
  fs::path file = File();
  SetFileFaultHook(
      [=](FileStep step, const fs::path& path) { return step == FileStep::Write && path == file ? ENOSPC : 0; });
  EXPECT_FALSE(store->SaveData());
  EXPECT_FALSE(store->SaveData());
  std::string told = Notices(store);
  EXPECT_NE(told.find("Save failed: Your progress could not be saved: cannot write"), std::string::npos) << told;
  EXPECT_NE(told.find(std::strerror(ENOSPC)), std::string::npos) << told;
  EXPECT_EQ(told.find("Save failed", 1), std::string::npos) << "once, not at every coin: " << told;
  SetFileFaultHook({});
  EXPECT_TRUE(store->SaveData());
  SetFileFaultHook(
      [=](FileStep step, const fs::path& path) { return step == FileStep::Write && path == file ? ENOSPC : 0; });
  EXPECT_FALSE(store->SaveData());
  EXPECT_NE(Notices(store).find("Save failed"), std::string::npos) << "a new failure after a success is told again";
}

}  // namespace
