// Files replaced atomically, preferences that survive a damaged file, and the log switch.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/utf8.h"

#include "platform/fixture.h"

using namespace platform;

namespace {

// The test doesn't make deep/er itself, so the first write has to create the folder. The second
// write then lands on an existing file, and the exact comparison would show any leftover of the
// first.
TEST(FilesTest, AtomicWriteCreatesTheFolderAndReplacesWholeContent) {
  auto dir = fixture::TempFolder("atomic") / "deep" / "er";
  auto file = dir / "save.json";
  ASSERT_TRUE(WriteFileAtomic(file, "first"));
  ASSERT_TRUE(WriteFileAtomic(file, "second, longer"));
  EXPECT_EQ(ReadTextFile(file).value_or(""), "second, longer");
  size_t entries = 0;
  // Counts what lies beside the saved file. A temporary file that outlived its rename would make
  // this 2.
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
    // The hook is asked before a step and returns an errno to make it fail, or 0 to let it run. It
    // compares with the destination, so the path it is given names the file being replaced, at the
    // Open and Write steps too.
    SetFileFaultHook([&](FileStep step, const fs::path& path) { return step == c.step && path == file ? c.error : 0; });
    std::string error;
    EXPECT_FALSE(WriteFileAtomic(file, "lost", &error)) << c.said;
    // The message must carry both halves: which step failed, and the system's reason for it.
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(c.error)), std::string::npos) << error;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no temporary file left";
    // The hook has to go before the file is read back. Reading has an Open step as well, so in the
    // first case it would fail with the same EACCES.
    SetFileFaultHook({});
    EXPECT_EQ(ReadTextFile(file).value_or(""), "kept");
  }
  // Reading and moving fail the same way.
  for (FileStep step : {FileStep::Open, FileStep::Read}) {
    // This hook ignores the path and fails one step wherever it happens.
    SetFileFaultHook([step](FileStep s, const fs::path&) { return s == step ? EIO : 0; });
    std::string error;
    EXPECT_FALSE(ReadTextFile(file, &error));
    // Reading and moving report the bare system text, without the words about the step that a
    // failed write adds.
    EXPECT_EQ(error, std::strerror(EIO));
  }
  // With renames failing, the folder check below fails along with the move, so its probe goes
  // through a rename too.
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

TEST(FilesTest, EachWriteFlushesItsFileBeforeTheRenameAndTheFoldersOnlyWhenAsked) {
  auto a = fixture::TempFolder("flush-a"), b = fixture::TempFolder("flush-b");
  // Folders left waiting by earlier tests in this process would otherwise turn up in the lists
  // compared below.
  FlushWrittenFolders();  // whatever this process wrote before
  std::vector<std::pair<FileStep, fs::path>> steps;
  // Captured by reference, so the lines further down switch the folder fault on and off without
  // setting a new hook.
  int folderFault = 0;
  SetFileFaultHook([&](FileStep step, const fs::path& path) {
    steps.emplace_back(step, path);
    return step == FileStep::SyncFolder ? folderFault : 0;
  });
  // A frame's worth of saves in two folders: each one the file's steps alone, its bytes flushed
  // before its name moves.
  std::vector<FileStep> expected, seen;
  // Odd numbers go to a and even ones to b, so the last write, 39, is the one a must hold.
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(WriteFileAtomic((i % 2 ? a : b) / "save.json", "save " + std::to_string(i)));
    expected.insert(expected.end(), {FileStep::Open, FileStep::Write, FileStep::Sync, FileStep::Rename});
  }
  for (auto& [step, path] : steps) seen.push_back(step);
  // 40 writes of four steps make 160 entries in this exact order. A SyncFolder among them would
  // mean that a save had flushed its folder.
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(ReadTextFile(a / "save.json").value_or(""), "save 39");
  // Then each folder once; a second call has nothing left to flush.
  auto flushed = [&] {
    // Dropping the earlier steps leaves only those of this call. The folders are sorted before
    // they are returned, so the test doesn't depend on the order they are flushed in.
    steps.clear();
    FlushWrittenFolders();
    std::vector<fs::path> folders;
    for (auto& [step, path] : steps)
      if (step == FileStep::SyncFolder) folders.push_back(path);
    std::sort(folders.begin(), folders.end());
    return folders;
  };
  EXPECT_EQ(flushed(), (std::vector<fs::path>{a, b}));
  EXPECT_TRUE(flushed().empty());
  // A folder that could not be flushed is tried again at the next call.
  ASSERT_TRUE(WriteFileAtomic(a / "save.json", "again"));
  folderFault = EIO;
  // The hook records the step before it returns the fault, so the failed attempt is listed too.
  // The folder stays due, is flushed by the next call, and only then is the list empty.
  EXPECT_EQ(flushed(), std::vector<fs::path>{a});
  folderFault = 0;
  EXPECT_EQ(flushed(), std::vector<fs::path>{a});
  EXPECT_TRUE(flushed().empty());
  // The hook refers to locals of this test and must not outlive them.
  SetFileFaultHook({});
}

TEST(PrefsTest, ValuesPersistAndADamagedFileIsKeptAside) {
  auto dir = fixture::TempFolder("prefs");
  {
    // The block ends this object's life before a second one reads the same folder.
    Prefs p(dir);
    EXPECT_EQ(p.GetString("CheatAchiv", "none"), "none");
    p.SetString("CheatAchiv", "on");
  }
  EXPECT_EQ(Prefs(dir).GetString("CheatAchiv"), "on");

  // The temporary stream closes at the end of the statement, so the broken text is on disk before
  // Prefs opens it.
  std::ofstream(dir / "prefs.json") << "{ not json";
  Prefs damaged(dir);
  EXPECT_FALSE(damaged.HasKey("CheatAchiv"));
  EXPECT_EQ(ReadTextFile(dir / "prefs.json.damaged").value_or(""), "{ not json");
  damaged.SetString("a", "b");
  // The object that set the value is still alive here, so SetString itself must have reached the
  // file, not the destructor.
  EXPECT_EQ(Prefs(dir).GetString("a"), "b");
}

TEST(PrefsTest, TextsThatAreNotUtf8AreWrittenSoTheFileReadsBack) {
  auto dir = fixture::TempFolder("prefs-utf8");
  // The value is split into two literals because a hex escape takes every hex digit that follows,
  // and the b would become part of it.
  Prefs(dir).SetString("name\xe2\x82", "a\xff" "b\xc0\xaf");
  Prefs again(dir);
  // Each bad byte turns into one replacement character: two at the end of the name, one and then
  // two in the value. The name is cleaned as well, so it is looked up in its cleaned form.
  EXPECT_EQ(again.GetString("name\xef\xbf\xbd\xef\xbf\xbd"), "a\xef\xbf\xbd" "b\xef\xbf\xbd\xef\xbf\xbd");
  EXPECT_FALSE(std::filesystem::exists(dir / "prefs.json.damaged"));
}

TEST(Utf8Test, MalformedSequencesAreReplacedByteByByte) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"cut\xe2\x82", "cut\xef\xbf\xbd\xef\xbf\xbd"},
      {"\x80", "\xef\xbf\xbd"},
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                  // overlong
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // a surrogate
      {"\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // beyond Unicode
  };
  for (auto& c : cases) {
    EXPECT_EQ(ValidUtf8(c.in), c.out) << c.in;
    // Text counts as valid exactly when cleaning leaves it unchanged.
    EXPECT_EQ(IsValidUtf8(c.in), c.in == c.out) << c.in;
    std::string quoted = "\"" + ValidUtf8(c.in) + "\"";
    // The JSON parser serves as an independent judge. Called without exceptions it returns a
    // discarded value on bad input, so cleaned text must parse and raw text must fail exactly
    // where cleaning changed it.
    EXPECT_FALSE(nlohmann::json::parse(quoted, nullptr, false).is_discarded()) << c.in;
    EXPECT_EQ(nlohmann::json::parse("\"" + c.in + "\"", nullptr, false).is_discarded(), c.in != c.out) << c.in;
  }
}

TEST(LogTest, TheSwitchStopsEveryLine) {
  Log::Clear();
  Log::Info("kept");
  Log::SetEnabled(false);
  Log::Info("dropped");
  // The switch is static and would silence later tests if left off.
  Log::SetEnabled(true);
  EXPECT_TRUE(Log::Contains("kept"));
  EXPECT_FALSE(Log::Contains("dropped"));
}

TEST(AnalyticsTest, EventsAreAppendedAsJsonLines) {
  auto dir = fixture::TempFolder("analytics");
  Analytics a(dir);
  a.Send("gameStart", {{"difficulty", "D0"}}, 1.5);
  a.Send("gameEnd", {{"won", true}}, 2.0);
  // The file is read while the sender is still alive, so each event must be written out by its own
  // Send. The event name and time come before the event's own fields.
  auto text = ReadTextFile(dir / "analytics.jsonl").value_or("");
  EXPECT_EQ(text, "{\"event\":\"gameStart\",\"t\":1.5,\"difficulty\":\"D0\"}\n{\"event\":\"gameEnd\",\"t\":2.0,\"won\":true}\n");
}

}  // namespace
