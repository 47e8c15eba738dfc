// The command line, the input script and the exit codes of the executable.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "temp_folder.h"
#include "cli.h"
#include "runner.h"

using namespace holdout;
namespace fs = std::filesystem;

namespace {

// Creates the folder on each call but never the file itself, so a test can write to the path at
// once, and a name that was not written before stays missing. A name used twice is the same file,
// with whatever the earlier use left in it.
fs::path Temp(const std::string& name) {
  fs::create_directories(testfs::Path("cli"));
  return testfs::Path("cli") / name;
}

struct Outcome {
  int code;
  std::string out, err;
};
// Runs the whole program inside the test process through Main, with string streams standing for
// its two outputs. Every call gets the same "data" folder, so whatever one run saves there is
// still present for the next run in this process.
Outcome RunGame(std::vector<std::string> args) {
  std::ostringstream out, err;
  args.push_back("--data-dir");
  args.push_back(Temp("data").string());
  int code = Main(args, out, err);
  return {code, out.str(), err.str()};
}

TEST(OptionsTest, BadArgumentsNameTheArgument) {
  struct Case {
    std::vector<std::string> args;
    // A fragment of the expected text, not the whole: "--seconds -1" also matches a message that
    // goes on after it.
    std::string message;
  } cases[] = {
      {{"--fps", "0"}, "--fps 0: expected frames per second from 1 to 1000"},
      {{"--size", "100by100"}, "--size 100by100: expected WIDTHxHEIGHT"},
      {{"--seconds"}, "--seconds needs a value"},
      {{"--seconds", "-1"}, "--seconds -1"},
      {{"--frames", "3", "--seconds", "1"}, "cannot be used together"},
      {{"--wat"}, "unknown argument --wat"},
      {{"--at", "2"}, "--at needs --screenshot FILE"},
      // Times must be finite and within a year: nan ran for ever, 1e308 overflowed the frame count.
      {{"--seconds", "nan"}, "--seconds nan: expected a number of seconds from 0 to 31536000"},
      {{"--seconds", "inf"}, "--seconds inf: expected"},
      {{"--seconds", "-inf"}, "--seconds -inf: expected"},
      {{"--seconds", "1e308"}, "--seconds 1e308: expected"},
      {{"--screenshot", "a.png", "--at", "nan"}, "--at nan: expected"},
      {{"--screenshot", "a.png", "--at", "inf"}, "--at inf: expected"},
      {{"--headless", "--screenshot", "a.png"}, "--screenshot needs a window"},
  };
  for (auto& c : cases) {
    try {
      // Must throw, so the result is dropped. ADD_FAILURE records a wrongly accepted case without
      // ending the test, and the remaining cases still run; an exception other than UsageError is
      // not caught here and fails the test.
      ParseOptions(c.args);
      ADD_FAILURE() << "accepted " << ::testing::PrintToString(c.args);
    } catch (const UsageError& e) {
      EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message;
    }
  }
  // The accepted counterpart of the cases above: --frames without --seconds, and --headless
  // without --screenshot.
  Options o = ParseOptions({"--headless", "--frames", "10", "--size", "800x600", "--seed", "9", "--scene", "Main"});
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(*o.frames, 10);
  EXPECT_EQ(o.size, platform::Vec2(800, 600));
  EXPECT_EQ(o.seed, 9u);
  EXPECT_EQ(o.scene, "Main");
}

TEST(ScriptTest, ParsesEveryVerbInTimeOrder) {
  // The 2 s click stands first in the text but has to come out at index 4, after 0.5, 1, 1 and
  // 1.5. Comments, inline ones too, yield no event.
  auto events = ParseScript(
      "# warm up\n"
      "2 click Canvas/Notice/popup/Button_Ok\n"
      "0.5 key Space   # save\n"
      "1 down 100 200\n"
      "1 move @Canvas/Joystick 30 -10\n"
      "1.5 up 100 250\n"
      "3 keydown F\n3 keyup F\n4 background\n5 foreground\n6 screenshot shot.png\n7 quit\n",
      "s.txt");
  // Fatal on a mismatch, because the fixed indices below would otherwise read past the end.
  ASSERT_EQ(events.size(), 11u);
  EXPECT_EQ(events[0].verb, "key");
  // Both lines at 1 s keep the order they were written in: a pointer has to go down before it
  // moves.
  EXPECT_EQ(events[1].verb, "down");
  EXPECT_EQ(*events[1].position, platform::Vec2(100, 200));
  // The @ only marks the path and is not part of it; the two numbers after it land in offset, not
  // in position.
  EXPECT_EQ(events[2].path, "Canvas/Joystick");
  EXPECT_EQ(events[2].offset, platform::Vec2(30, -10));
  EXPECT_EQ(events[4].path, "Canvas/Notice/popup/Button_Ok");
  EXPECT_EQ(events.back().verb, "quit");
}

TEST(ScriptTest, BadLinesNameFileAndLine) {
  struct Case {
    std::string text, message;
  } cases[] = {
      {"x key Space", "s.txt:1: expected a time in seconds"},
      {"\n\n1 jump", "s.txt:3: unknown verb \"jump\""},
      {"1 key Hyper", "s.txt:1: unknown key \"Hyper\""},
      {"1 key", "s.txt:1: key takes a key name"},
      {"1 down 5", "s.txt:1: down takes X Y or @PATH DX DY"},
      {"1 move @ 1 2", "s.txt:1: @ needs a scene path"},
      {"1 up a b", "s.txt:1: expected a screen x"},
      {"1 quit now", "s.txt:1: quit takes nothing"},
      {"1", "s.txt:1: expected a verb"},
      {"nan key Space", "s.txt:1: expected a time in seconds"},
      {"inf key Space", "s.txt:1: expected a time in seconds"},
      {"1e308 quit", "s.txt:1: expected a time in seconds"},
      {"1 down inf 5", "s.txt:1: expected a screen x, not \"inf\""},
      {"1 move @Canvas 0 nan", "s.txt:1: expected an offset in pixels, not \"nan\""},
  };
  for (auto& c : cases) {
    try {
      ParseScript(c.text, "s.txt");
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const UsageError& e) {
      EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message;
    }
  }
}

TEST(RunnerTest, HeadlessRunWritesATraceAndExitsZero) {
  auto trace = Temp("trace.jsonl");
  // With no --fps given, a headless run steps 60 frames to the second: 3 s end at frame 180,
  // whatever time the run really takes.
  Outcome r = RunGame({"--headless", "--seconds", "3", "--trace", trace.string()});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  std::ifstream in(trace);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 4u);  // seconds 1, 2, 3 and the exit line
  // Compared as a whole line, so the order of the fields and the format "1.0" are fixed here too.
  EXPECT_EQ(lines[0], "{\"t\":1.0,\"frame\":60,\"scene\":\"_First\",\"timeScale\":1.0}");
  EXPECT_NE(lines[3].find("\"frame\":180"), std::string::npos);
}

TEST(RunnerTest, ScriptQuitEndsTheRunAndErrorsExitWithTwo) {
  auto script = Temp("quit.txt");
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before the run opens it.
  std::ofstream(script) << "0.5 quit\n";
  Outcome ok = RunGame({"--headless", "--seconds", "10", "--script", script.string(), "--verbose"});
  EXPECT_EQ(ok.code, kExitOk);
  // 0.5 s at 60 frames a second is 30 frames; without the quit the run would go on to 600.
  EXPECT_NE(ok.out.find("ran 30 frames"), std::string::npos) << ok.out;

  auto bad = Temp("bad.txt");
  std::ofstream(bad) << "0 key Space\n1 fly\n";
  Outcome r = RunGame({"--headless", "--script", bad.string()});
  EXPECT_EQ(r.code, kExitUsage);
  EXPECT_NE(r.err.find("bad.txt:2: unknown verb \"fly\""), std::string::npos) << r.err;

  Outcome missing = RunGame({"--headless", "--script", Temp("nope.txt").string()});
  EXPECT_EQ(missing.code, kExitUsage);
  EXPECT_NE(missing.err.find("nope.txt: cannot read the script"), std::string::npos);

  auto clicker = Temp("click.txt");
  // This line is well formed; what fails is finding the object in the scene. It still has to end
  // as a usage error that names the script's file and line.
  std::ofstream(clicker) << "0.1 click Canvas/Nothing/Here\n";
  Outcome click = RunGame({"--headless", "--seconds", "1", "--script", clicker.string()});
  EXPECT_EQ(click.code, kExitUsage);
  EXPECT_NE(click.err.find("click.txt:1: no object at \"Canvas/Nothing/Here\""), std::string::npos) << click.err;

  Outcome scene = RunGame({"--headless", "--scene", "Nowhere"});
  EXPECT_EQ(scene.code, kExitUsage);
  // Spells out the build list in its order, so adding, renaming or moving a scene changes this
  // text.
  EXPECT_NE(scene.err.find("--scene Nowhere: no such scene (the build list has _First, NewHome, Main, MainWithUI, "
                           "LevelScene, OutpostBoot, Outpost)"),
            std::string::npos)
      << scene.err;
}

// The scene of the last trace line of a run.
std::string LastScene(const fs::path& trace) {
  std::ifstream in(trace);
  std::string last;
  for (std::string l; std::getline(in, l);) last = l;
  auto at = last.find("\"scene\":\"");
  if (at == std::string::npos) return "";
  // Steps over the 9 characters of "scene":" to the first letter of the name; the length on the
  // next line is the distance from there to the closing quote.
  at += 9;
  return last.substr(at, last.find('"', at) - at);
}

TEST(RunnerTest, TheFirstSceneGuardStartsEveryLaunchAndSceneBypassesIt) {
  auto trace = Temp("guard.jsonl");
  struct Case {
    std::vector<std::string> extra;
    std::string scene;
  } cases[] = {{{}, "_First"}, {{"--scene", "Main"}, "Main"}, {{"--scene", "NewHome"}, "NewHome"}};
  for (auto& c : cases) {
    // Two frames end well before the first one-second line, so the scene is read from the line
    // written at exit.
    std::vector<std::string> args = {"--headless", "--frames", "2", "--trace", trace.string()};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    Outcome r = RunGame(args);
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(LastScene(trace), c.scene);
  }
}

TEST(RunnerTest, AnUnwritableDataFolderIsReportedOnceAtLaunch) {
  // A folder under a plain file cannot be made, even by root.
  auto blocker = Temp("blocker");
  std::ofstream(blocker) << "in the way";
  // The message must appear without --verbose and must not be doubled with it.
  for (bool verbose : {false, true}) {
    std::ostringstream out, err;
    // Main is called directly because RunGame would add its own, writable data folder.
    std::vector<std::string> args = {"--headless", "--frames", "2", "--data-dir", (blocker / "data").string()};
    if (verbose) args.push_back("--verbose");
    ::testing::internal::CaptureStderr();
    // A data folder that cannot be written does not stop the game: the run still ends with
    // kExitOk. The message is looked for in the process's stderr, not in the err stream handed to
    // Main.
    EXPECT_EQ(Main(args, out, err), kExitOk);
    std::string text = ::testing::internal::GetCapturedStderr();
    const std::string said = "The data folder " + (blocker / "data").string() + " cannot be written";
    size_t first = text.find(said);
    EXPECT_NE(first, std::string::npos) << text;
    // Searches again from one past the first match. If there was none, npos + 1 wraps to 0 and
    // this search finds nothing either, so only the check above fails.
    EXPECT_EQ(text.find(said, first + 1), std::string::npos) << "said once: " << text;
  }
}

TEST(RunnerTest, VerboseShowsTheLogAfterTheSplashSwitchesItOff) {
  // The splash turns the engine log off; the development save at 6 s is in the hub, after it.
  auto script = Temp("save.txt");
  std::ofstream(script) << "6 key Space\n";
  ::testing::internal::CaptureStderr();
  // The key at 6 s needs a run longer than that, hence 7 s. The log is read from the captured
  // stderr of the process, not from r.err.
  Outcome r = RunGame({"--headless", "--dev", "--seconds", "7", "--verbose", "--script", script.string()});
  std::string text = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(r.code, kExitOk);
  EXPECT_NE(text.find("Save success to"), std::string::npos) << text;
}

TEST(RunnerTest, BrokenContentExitsWithThree) {
  std::string broken = std::string(HOLDOUT_SOURCE_DIR) + "/tests/fixtures/broken";
  Outcome check = RunGame({"--check-content", "--content", broken});
  EXPECT_EQ(check.code, kExitContent);
  EXPECT_NE(check.err.find("Bad.json"), std::string::npos);
  EXPECT_NE(check.out.find("errors"), std::string::npos);

  // The same content must also stop a normal launch with the same code, not just the explicit
  // check.
  Outcome play = RunGame({"--headless", "--frames", "1", "--content", broken});
  EXPECT_EQ(play.code, kExitContent);
  EXPECT_NE(play.err.find("content error: "), std::string::npos);
  EXPECT_NE(play.err.find("Bad.json"), std::string::npos) << play.err;
}

}  // namespace
