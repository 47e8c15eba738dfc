// Files replaced atomically, preferences that survive a damaged file, and the log switch.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/fixture.h"

using namespace platform;

namespace {

TEST(FilesTest, AtomicWriteCreatesTheFolderAndReplacesWholeContent) {
  auto dir = fixture::TempFolder("atomic") / "deep" / "er";
  auto file = dir / "save.json";
  ASSERT_TRUE(WriteFileAtomic(file, "first"));
  ASSERT_TRUE(WriteFileAtomic(file, "second, longer"));
  EXPECT_EQ(ReadTextFile(file).value_or(""), "second, longer");
  size_t entries = 0;
  for (auto& e : fs::directory_iterator(dir)) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1u) << "no temporary file is left behind";
}

TEST(FilesTest, FailedWriteKeepsTheOldFileAndSaysWhy) {
  auto dir = fixture::TempFolder("readonly");
  auto file = dir / "save.json";
  ASSERT_TRUE(WriteFileAtomic(file, "kept"));
  // A folder where the file should be makes the rename fail.
  auto blocked = dir / "blocked";
  fs::create_directories(blocked / "inside");
  std::string error;
  EXPECT_FALSE(WriteFileAtomic(blocked, "lost", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadTextFile(file).value_or(""), "kept");
}

TEST(FilesTest, EveryStepCanBeMadeToFailAndEachFailureKeepsTheOldFile) {
  auto dir = fixture::TempFolder("faults");
  auto file = dir / "save.json";
  ASSERT_TRUE(WriteFileAtomic(file, "kept"));
  struct Case {
    FileStep step;
    int error;
    const char* said;
  } cases[] = {{FileStep::Open, EACCES, "cannot create a temporary file"},
               {FileStep::Write, ENOSPC, "cannot write"},
               {FileStep::Sync, EIO, "cannot flush"},
               {FileStep::Rename, EXDEV, "cannot replace"}};
  for (auto& c : cases) {
    SetFileFaultHook([&](FileStep step, const fs::path& path) { return step == c.step && path == file ? c.error : 0; });
    std::string error;
    EXPECT_FALSE(WriteFileAtomic(file, "lost", &error)) << c.said;
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(c.error)), std::string::npos) << error;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no temporary file left";
    SetFileFaultHook({});
    EXPECT_EQ(ReadTextFile(file).value_or(""), "kept");
  }
  // Reading and moving fail the same way.
  for (FileStep step : {FileStep::Open, FileStep::Read}) {
    SetFileFaultHook([step](FileStep s, const fs::path&) { return s == step ? EIO : 0; });
    std::string error;
    EXPECT_FALSE(ReadTextFile(file, &error));
    EXPECT_EQ(error, std::strerror(EIO));
  }
  SetFileFaultHook([](FileStep s, const fs::path&) { return s == FileStep::Rename ? EBUSY : 0; });
  std::string error;
  EXPECT_FALSE(MoveFile(file, dir / "moved.json", &error));
  EXPECT_EQ(error, std::strerror(EBUSY));
  EXPECT_FALSE(CheckWritableFolder(dir));
  SetFileFaultHook({});
  EXPECT_TRUE(MoveFile(file, dir / "moved.json"));
  EXPECT_TRUE(CheckWritableFolder(dir));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "the probe is removed";
}

TEST(PrefsTest, ValuesPersistAndADamagedFileIsKeptAside) {
  auto dir = fixture::TempFolder("prefs");
  {
    Prefs p(dir);
    EXPECT_EQ(p.GetString("CheatAchiv", "none"), "none");
    p.SetString("CheatAchiv", "on");
  }
  EXPECT_EQ(Prefs(dir).GetString("CheatAchiv"), "on");

  std::ofstream(dir / "prefs.json") << "{ not json";
  Prefs damaged(dir);
  EXPECT_FALSE(damaged.HasKey("CheatAchiv"));
  EXPECT_EQ(ReadTextFile(dir / "prefs.json.damaged").value_or(""), "{ not json");
  damaged.SetString("a", "b");
  EXPECT_EQ(Prefs(dir).GetString("a"), "b");
}

TEST(LogTest, TheSwitchStopsEveryLine) {
  Log::Clear();
  Log::Info("kept");
  Log::SetEnabled(false);
  Log::Info("dropped");
  Log::SetEnabled(true);
  EXPECT_TRUE(Log::Contains("kept"));
  EXPECT_FALSE(Log::Contains("dropped"));
}

TEST(AnalyticsTest, EventsAreAppendedAsJsonLines) {
  auto dir = fixture::TempFolder("analytics");
  Analytics a(dir);
  a.Send("gameStart", {{"difficulty", "D0"}}, 1.5);
  a.Send("gameEnd", {{"won", true}}, 2.0);
  auto text = ReadTextFile(dir / "analytics.jsonl").value_or("");
  EXPECT_EQ(text, "{\"event\":\"gameStart\",\"t\":1.5,\"difficulty\":\"D0\"}\n{\"event\":\"gameEnd\",\"t\":2.0,\"won\":true}\n");
}

}  // namespace
