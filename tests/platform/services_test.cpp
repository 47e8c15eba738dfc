// Files replaced atomically, preferences that survive a damaged file, and the log switch.
#include <fstream>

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
