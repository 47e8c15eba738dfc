// The kit's saveable values and "gamedata.json": the file's form, the restore of each kind and of
// every kind of bad file, the atomic write, the unique list, and the save-load component.
#include <cerrno>

#include <sstream>

#include "kit/booting.h"
#include "kit_fixture.h"
#include "platform/ui/graphic.h"
#include "runner.h"

using namespace kittest;
using namespace platform;

namespace {

// There is no file at first, so the restore gives the initial values, level 6 and tools [0]. That
// is why the expected text holds a level nobody set and a tool list of [0,3].
TEST_F(KitTest, TheFileHoldsTheVersionAndEveryValueWithItsKindInListOrder) {
  MakeEngine();
  auto m = Manager();
  m->RestoreAll();
  Int("Kit/Money")->RuntimeValue(42);
  List("Kit/OwnedTools")->AddElement(3);
  ASSERT_TRUE(m->SaveAll());
  EXPECT_EQ(Read(), "{\"Version\":0,\"Saves\":{\"" + kLevelGuid + "\":{\"kind\":\"int\",\"value\":6},\"" + kMoneyGuid +
                        "\":{\"kind\":\"int\",\"value\":42},\"" + kToolsGuid +
                        "\":{\"kind\":\"intList\",\"value\":[0,3]}" + kPadsTail + "}}");
  // A second save writes the same keys; a guid no value owns any more goes at the first save.
  Write("{\"Version\":0,\"Saves\":{\"gone\":{\"kind\":\"int\",\"value\":1}}}");
  // No restore runs between the hand-written file and this save. The file is built from the
  // manager's own values and not merged with what is on disk, so the foreign entry vanishes and
  // the tools are back.
  ASSERT_TRUE(m->SaveAll());
  EXPECT_EQ(Read().find("gone"), std::string::npos);
  EXPECT_NE(Read().find(kToolsGuid), std::string::npos);
}

// One row of the restore table. The test sets Money to 5 before restoring, so a row that expects 5
// says the value was left alone, and one that expects 0 says it fell back to its initial value.
struct RestoreCase {
  const char* name;
  // An empty string is a different case from none: it writes a file of no bytes, which has to
  // restore like a missing one and is not set aside.
  std::optional<std::string> file;  // none: no file
  int level, money;
  std::vector<int> tools;
  // A value without an entry in a readable file raises nothing. For example, a file with a good
  // level and a bad Money gives 2: one for the level, one for Money's fallback, none for the
  // tools.
  int events;  // ValueChanged raised, over the three values
  bool setAside;  // the file as it was is kept beside
  const char* logged;  // a line the log holds, or ""
};

std::string Saves(const std::string& body) { return "{\"Version\":0,\"Saves\":{" + body + "}}"; }
// The value goes in as raw JSON text, neither quoted nor checked against the kind, so a row can
// pair them wrongly on purpose. Entry("g", "int", "3") gives "g":{"kind":"int","value":3}.
std::string Entry(const std::string& guid, const std::string& kind, const std::string& value) {
  return "\"" + guid + "\":{\"kind\":\"" + kind + "\",\"value\":" + value + "}";
}

class Restore : public KitTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(Restore, EveryValueEndsRestoredAndTheRestoreCompletes) {
  const RestoreCase& c = GetParam();
  // The file has to be in place before RestoreAll reads it; a row without one leaves the folder as
  // it is.
  if (c.file) Write(*c.file);
  MakeEngine();
  auto m = Manager();
  auto money = Int("Kit/Money");
  // A value the game changed before the restore: one the file lacks keeps it.
  money->RuntimeValue(5);
  int events = 0, completed = 0;
  // The three subscriptions come after Money was set to 5, so that change is not counted and the
  // total holds the restore's own events alone.
  Int("Kit/CurrentLevel")->ValueChanged.Subscribe([&](const int&) { ++events; });
  money->ValueChanged.Subscribe([&](const int&) { ++events; });
  List("Kit/OwnedTools")->ValueChanged.Subscribe([&](const std::vector<int>&) { ++events; });
  m->RestoreCompleted.Subscribe([&] { ++completed; });
  m->RestoreAll();
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(m->restored());
  EXPECT_EQ(Int("Kit/CurrentLevel")->RuntimeValue(), c.level);
  EXPECT_EQ(money->RuntimeValue(), c.money);
  EXPECT_EQ(List("Kit/OwnedTools")->RuntimeValue(), c.tools);
  EXPECT_EQ(events, c.events);
  EXPECT_EQ(Aside().size(), c.setAside ? 1u : 0u);
  // Setting aside must keep the exact bytes, so a player's damaged save can still be looked at or
  // recovered by hand.
  if (c.setAside) {
    EXPECT_EQ(ReadTextFile(Aside().front()).value_or(""), *c.file) << "kept as it was";
  }
  // Tests the first character: a row with "" expects no particular line and skips the check.
  if (*c.logged) {
    EXPECT_TRUE(Log::Contains(c.logged)) << c.logged;
  }
  // The next save writes a whole file again (over nothing that could not be read).
  EXPECT_TRUE(m->SaveAll());
  // Money's guid must be there even in the rows whose file lacked it or could not be parsed, which
  // shows that the save does not depend on what was read.
  EXPECT_NE(Read().find(kMoneyGuid), std::string::npos);
}

// The rows fall into three kinds. Where no usable file exists (none, empty, not JSON, no Saves or
// no Version), all three values take their initial state and raise 3 events. In a readable file a
// bad entry resets its own value, and the file is set aside, while the good entries still count.
// Duplicates in a list are milder: [1,1,2] becomes {1,2} with a log line and no copy aside.
// 4294967296 is 2 to the power 32, too large for a 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Kit, Restore,
    ::testing::Values(
        RestoreCase{"NoFile", std::nullopt, 6, 0, {0}, 3, false, ""},
        RestoreCase{"EmptyFile", std::string(), 6, 0, {0}, 3, false, ""},
        RestoreCase{"EachKind",
                    Saves(Entry(kLevelGuid, "int", "3") + "," + Entry(kMoneyGuid, "int", "120") + "," +
                          Entry(kToolsGuid, "intList", "[2,0,1]")),
                    3,
                    120,
                    {2, 0, 1},
                    3,
                    false,
                    ""},
        RestoreCase{"AMissingGuidKeepsItsValueAndRaisesNothing",
                    Saves(Entry(kLevelGuid, "int", "4") + "," + Entry(kToolsGuid, "intList", "[1]")),
                    4,
                    5,
                    {1},
                    2,
                    false,
                    ""},
        RestoreCase{"AListUnderAnIntTakesTheInitialValue",
                    Saves(Entry(kLevelGuid, "int", "4") + "," + Entry(kMoneyGuid, "intList", "[7]")),
                    4,
                    0,
                    {0},
                    2,
                    true,
                    "the saved value of Money is an intList where an int belongs"},
        RestoreCase{"AnIntUnderAListTakesTheInitialList",
                    Saves(Entry(kToolsGuid, "int", "2")),
                    6,
                    5,
                    {0},
                    1,
                    true,
                    "the saved value of OwnedTools is an int where an intList belongs"},
        RestoreCase{"AValueOutOfRange",
                    Saves(Entry(kMoneyGuid, "int", "4294967296")),
                    6,
                    0,
                    {0},
                    1,
                    true,
                    "the saved value of Money is an int that is not a whole number"},
        RestoreCase{
            "AnUnknownKind", Saves(Entry(kMoneyGuid, "float", "1.5")), 6, 0, {0}, 1, true, "is of no known kind"},
        RestoreCase{"DuplicatesInASavedList",
                    Saves(Entry(kToolsGuid, "intList", "[1,1,2]")),
                    6,
                    5,
                    {1, 2},
                    1,
                    false,
                    "held an element twice"},
        RestoreCase{"NotJson", std::string("{\"Version\":0,\"Saves\":{"), 6, 0, {0}, 3, true, ""},
        RestoreCase{"NotAnObject", std::string("[1,2]"), 6, 0, {0}, 3, true, ""},
        RestoreCase{"NoSaves", std::string("{\"Version\":0}"), 6, 0, {0}, 3, true, ""},
        RestoreCase{"NoVersion", std::string("{\"Saves\":{}}"), 6, 0, {0}, 3, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KitTest, AnUnreadableFileIsSetAsideAndTheValuesStartOver) {
  Write(Saves(Entry(kMoneyGuid, "int", "9")));
  MakeEngine();
  const fs::path file = File();
  // The hook is asked at each file step, and a non-zero errno makes that step fail. Matching both
  // the step and the path breaks the read of the save file while leaving the rename that moves it
  // aside free to work.
  SetFileFaultHook([file](FileStep step, const fs::path& p) { return step == FileStep::Read && p == file ? EIO : 0; });
  auto m = Manager();
  m->RestoreAll();
  SetFileFaultHook({});
  // The file itself is sound and holds 9, so a 0 here comes from the failed read and not from its
  // content.
  EXPECT_EQ(Int("Kit/Money")->RuntimeValue(), 0);
  ASSERT_EQ(Aside().size(), 1u);
  EXPECT_EQ(ReadTextFile(Aside().front()).value_or(""), Saves(Entry(kMoneyGuid, "int", "9")));
}

TEST_F(KitTest, ADamagedFileThatCannotBeMovedAsideIsNeverWrittenOver) {
  Write("not json");
  MakeEngine();
  const fs::path file = File();
  // This fails the rename that would move the damaged file out of the way, so it stays under its
  // own name.
  SetFileFaultHook(
      [file](FileStep step, const fs::path& p) { return step == FileStep::Rename && p == file ? EACCES : 0; });
  auto m = Manager();
  m->RestoreAll();
  SetFileFaultHook({});
  EXPECT_EQ(Int("Kit/CurrentLevel")->RuntimeValue(), 6);
  // The hook is already cleared, so no injected fault stops this save. The manager refuses by
  // itself, having noted that the damaged file is still in place; saving would destroy the last
  // copy.
  EXPECT_FALSE(m->SaveAll());
  EXPECT_EQ(Read(), "not json");
}

TEST_F(KitTest, AFailedWriteKeepsTheOldFile) {
  MakeEngine();
  auto m = Manager();
  m->RestoreAll();
  // This first save provides the old file that the failing saves below have to leave untouched.
  ASSERT_TRUE(m->SaveAll());
  const std::string before = Read();
  Int("Kit/Money")->RuntimeValue(77);
  for (FileStep step : {FileStep::Open, FileStep::Write, FileStep::Sync, FileStep::Rename}) {
    // The path is ignored, so the step fails on whichever file it works on. The hook is cleared
    // again before the file is read back, or the check itself could fail.
    SetFileFaultHook([step](FileStep s, const fs::path&) { return s == step ? ENOSPC : 0; });
    EXPECT_FALSE(m->SaveAll()) << static_cast<int>(step);
    SetFileFaultHook({});
    // The old text survives even a failure at Write or Sync. That holds because the new text does
    // not go into the real file directly; a rename puts it in place as the last step.
    EXPECT_EQ(Read(), before) << static_cast<int>(step);
  }
  // A failed save leaves nothing behind that blocks a later one, and the value 77 is still pending
  // in memory.
  EXPECT_TRUE(m->SaveAll());
  EXPECT_NE(Read().find("\"value\":77"), std::string::npos);
}

TEST_F(KitTest, SettingAValueRaisesItsEventEveryTime) {
  MakeEngine();
  auto money = Int("Kit/Money");
  std::vector<int> seen;
  money->ValueChanged.Subscribe([&](const int& v) { seen.push_back(v); });
  money->RuntimeValue(3);
  // The same number again still raises the event, so a listener must not take a call as proof that
  // the value differs from before.
  money->RuntimeValue(3);
  EXPECT_EQ(seen, (std::vector<int>{3, 3}));
  EXPECT_EQ(money->_initialValue, 0) << "the initial value is untouched";
}

TEST_F(KitTest, TheUniqueListRefusesDuplicatesWithItsTwoLogLines) {
  MakeEngine();
  auto tools = List("Kit/OwnedTools");
  int events = 0;
  tools->ValueChanged.Subscribe([&](const std::vector<int>&) { ++events; });
  // Setting the whole list raises one event, and it is the only one until the insertion further
  // down.
  tools->RuntimeValue({1, 4});
  tools->AddElement(4);
  EXPECT_TRUE(Log::Contains("you are trying to add element 4 twice into the OwnedTools list"));
  EXPECT_EQ(tools->RuntimeValue(), (std::vector<int>{1, 4}));
  // The index comes first and the element second: this tries to put 1 at the front, where it is
  // refused because the list holds it already. This route logs different words from AddElement.
  tools->AddElementAt(0, 1);
  EXPECT_TRUE(Log::Contains("you are trying to add 1 element twice into the list"));
  EXPECT_EQ(events, 1) << "refusals raise nothing";
  tools->AddElementAt(0, 2);
  EXPECT_EQ(tools->RuntimeValue(), (std::vector<int>{2, 1, 4}));
  // The list is sorted in place without an event, so a listener that copied it at the last event
  // keeps the old order until something else changes.
  tools->Sort();
  EXPECT_EQ(tools->RuntimeValue(), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(events, 2) << "sorting raises nothing";
  EXPECT_TRUE(tools->Contains(2));
  // A restore copies: changing the list never touches the initial one.
  tools->RestoreState(std::monostate{});
  // The monostate holds no saved value, so the restore put the initial list back. If the two
  // shared storage, this 9 would end up in the initial list and every later fresh start would own
  // it.
  tools->AddElement(9);
  EXPECT_EQ(tools->_initialValue, (std::vector<int>{0}));
}

// ---- The save-load component on the player's route: the boot scene and the yard ----

TEST_F(KitTest, TheBootSceneRestoresAndLoadsTheOutpostAndAQuitSaves) {
  Open("OutpostBoot");
  // The loading screen holds for about two seconds, so three are enough to reach the next scene.
  RunFor(3);
  EXPECT_EQ(engine->activeSceneName(), "Outpost");
  EXPECT_FALSE(fs::exists(File())) << "nothing saved before a pause or a quit";
  Int("Kit/Money")->RuntimeValue(12);
  engine->NotifyQuit();
  EXPECT_NE(Read().find("\"value\":12"), std::string::npos);
  engine->NotifyQuit();  // once per engine
}

TEST_F(KitTest, APauseSavesButAResumeDoesNot) {
  Open("OutpostBoot");
  RunFor(0.2);
  // The argument is the new paused state: false is a resume, which must not write, and true is the
  // pause that does.
  engine->NotifyPause(false);
  EXPECT_FALSE(fs::exists(File()));
  engine->NotifyPause(true);
  EXPECT_TRUE(fs::exists(File()));
}

TEST_F(KitTest, TheBootSceneEnteredAgainKeepsTheChangesAndStillBoots) {
  Open("OutpostBoot");
  RunFor(3);
  ASSERT_EQ(engine->activeSceneName(), "Outpost");
  // This change is in memory alone, as no pause or quit has saved it. A second restore on
  // re-entering the boot scene would find no file and put Money back to 0.
  Int("Kit/Money")->RuntimeValue(30);
  engine->LoadScene("OutpostBoot");
  RunFor(3);
  EXPECT_EQ(engine->activeSceneName(), "Outpost");
  EXPECT_EQ(Int("Kit/Money")->RuntimeValue(), 30) << "restored a second time";
  // Entering the boot scene a second time must not leave a second save-load component beside the
  // first.
  EXPECT_EQ(engine->FindObjectsOfType<AutomaticSaveLoad>(true).size(), 1u);
}

// One row of the boot table: the file the player starts with, the scene the boot ends in and the
// level value it leaves. The level is checked too, since a corrected one has to be stored and not
// just used for the load.
struct BootCase {
  const char* name;
  std::optional<std::string> file;
  const char* scene;  // where the boot ends
  int level;  // the level afterwards
  const char* logged;
};

class Boot : public KitTest, public ::testing::WithParamInterface<BootCase> {};

TEST_P(Boot, TheBootEndsInItsScene) {
  const BootCase& c = GetParam();
  if (c.file) Write(*c.file);
  Open("OutpostBoot");
  RunFor(3);
  EXPECT_EQ(engine->activeSceneName(), c.scene);
  EXPECT_EQ(Int("Kit/CurrentLevel")->RuntimeValue(), c.level);
  if (*c.logged) {
    EXPECT_TRUE(Log::Contains(c.logged));
  }
}

// The level is an index into the build list, whose 7 scenes make 0 to 6 the valid range. 99 and -2
// fall outside and become 6. 5 is the boot scene, which would load itself over and over, so it
// becomes 6 as well. 0 is raised to 1 without a log line expected, and 4 is used as it is.
INSTANTIATE_TEST_SUITE_P(
    Kit, Boot,
    ::testing::Values(BootCase{"NoFile", std::nullopt, "Outpost", 6, ""},
                      BootCase{"ASavedLevel", Saves(Entry(kLevelGuid, "int", "4")), "LevelScene", 4, ""},
                      BootCase{"LevelZeroBecomesOne", Saves(Entry(kLevelGuid, "int", "0")), "NewHome", 1, ""},
                      BootCase{"ALevelOutOfRange", Saves(Entry(kLevelGuid, "int", "99")), "Outpost", 6,
                               "the saved level 99 is not in the build list of 7 scenes: starting at level 6"},
                      BootCase{"ANegativeLevel", Saves(Entry(kLevelGuid, "int", "-2")), "Outpost", 6,
                               "the saved level -2"},
                      BootCase{"TheBootSceneItself", Saves(Entry(kLevelGuid, "int", "5")), "Outpost", 6,
                               "the saved level 5 is the boot scene itself"},
                      BootCase{"NoLevelSaved", Saves(Entry(kMoneyGuid, "int", "1")), "Outpost", 6, ""},
                      BootCase{"ADamagedFile", std::string("\x01garbage"), "Outpost", 6, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KitTest, TheBarRisesToNineTenthsWhileTheScreenIsHeldThenTheSceneActivates) {
  Open("OutpostBoot");
  auto* bar = engine->Find("Canvas/Bar/Fill")->GetComponent<platform::Image>();
  RunFor(1.0);
  // The bar climbs at about 0.45 a second, so after one second it stands near 0.45, inside these
  // bounds.
  EXPECT_GT(bar->fillAmount, 0.3f);
  EXPECT_LT(bar->fillAmount, 0.6f);
  EXPECT_EQ(engine->activeSceneName(), "OutpostBoot");
  // The run is now at 1.98 s, just before the screen's two seconds are up; the 0.1 s that follows
  // crosses that limit and the scene changes.
  RunFor(0.98);
  EXPECT_NEAR(bar->fillAmount, 0.9f, 0.02f);
  RunFor(0.1);
  EXPECT_EQ(engine->activeSceneName(), "Outpost");
}

}  // namespace

namespace {

// ---- The quit notification, through the command line ----

struct QuitCase {
  const char* name;
  // The word QUIT is a placeholder that the test swaps for the path of its script file, which does
  // not exist yet when the table is built.
  std::vector<std::string> args;
};

class QuitSave : public KitTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitSave, EveryEndOfTheGameSavesTheKitsValues) {
  std::vector<std::string> args = {"--headless", "--scene", "OutpostBoot", "--data-dir", config.dataFolder.string()};
  const fs::path script = testfs::Fresh("kit-quit-script") / "quit.txt";
  // The stream is a temporary, closed at the end of this statement, so the script is complete on
  // disk before the game opens it.
  std::ofstream(script) << "1.5 quit\n";
  for (auto& a : GetParam().args) args.push_back(a == "QUIT" ? script.string() : a);
  std::ostringstream out, err;
  // The run uses the fixture's data folder, so Read() below looks at the very file that this game
  // wrote on its way out.
  ASSERT_EQ(holdout::Main(args, out, err), 0) << err.str();
  EXPECT_EQ(Read(), "{\"Version\":0,\"Saves\":{\"" + kLevelGuid + "\":{\"kind\":\"int\",\"value\":6},\"" + kMoneyGuid +
                        "\":{\"kind\":\"int\",\"value\":0},\"" + kToolsGuid +
                        "\":{\"kind\":\"intList\",\"value\":[0]}" + kPadsTail + "}}");
}

INSTANTIATE_TEST_SUITE_P(Kit, QuitSave,
                         ::testing::Values(QuitCase{"Seconds", {"--seconds", "3"}},
                                           QuitCase{"Frames", {"--frames", "30"}},
                                           QuitCase{"ScriptQuit", {"--seconds", "9", "--script", "QUIT"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The player's way there: launch, the splash, the hub, a walk into the OUTPOST circle.
TEST_F(KitTest, TheHubsOutpostDoorLeadsThroughTheLoadingScreenIntoTheYard) {
  const fs::path dir = testfs::Fresh("kit-route");
  // Each line is a time in seconds and an action: A is held from 5 to 5.56, then S from 5.58 to 6.
  // The times assume the hub is up and takes input by second 5, so a longer splash would make the
  // walk miss the door.
  std::ofstream(dir / "walk.txt") << "5 keydown A\n5.56 keyup A\n5.58 keydown S\n6 keyup S\n";
  std::ostringstream out, err;
  ASSERT_EQ(holdout::Main({"--headless", "--quiet", "--seconds", "12", "--data-dir", config.dataFolder.string(),
                           "--script", (dir / "walk.txt").string(), "--trace", (dir / "t.jsonl").string()},
                          out, err),
            0)
      << err.str();
  std::ifstream in(dir / "t.jsonl");
  std::vector<std::string> scenes;
  Json last;
  for (std::string line; std::getline(in, line);) {
    last = Json::parse(line);
    // A scene is added when it differs from the one before, so many trace lines in one scene give
    // one entry, while a return to an earlier scene would show up again.
    if (scenes.empty() || scenes.back() != last["scene"]) scenes.push_back(last["scene"]);
    if (last["scene"] == "NewHome") {
      EXPECT_FALSE(last.contains("kit")) << "the hub's lines have no kit field";
    }
  }
  EXPECT_EQ(scenes, (std::vector<std::string>{"_First", "NewHome", "OutpostBoot", "Outpost"}));
  // After the loop, last holds the final trace line, taken in the yard, where nothing has been
  // earned or paid yet.
  EXPECT_EQ(last["kit"], Json::parse(R"({"booted":true,"level":6,"saves":{"CurrentLevel":6,"Money":0,)"
                                     R"("OwnedTools":[0],"FencePaid":0,"FenceTimes":0,"HirePaid":0,"HireTimes":0,)"
                                     R"("SawmillPaid":0,"SawmillTimes":0}})"));
}

}  // namespace
