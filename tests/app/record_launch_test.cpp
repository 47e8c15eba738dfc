// The record around the launch and the end of a session: one copy of the game per data folder,
// every way a player quits keeps the run, files the command line asked for that cannot be
// written, leftovers of a killed save, and content nested too deep.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include <nlohmann/json.hpp>

#include "game_run.h"
#include "platform/core/engine.h"
#include "platform/core/services.h"
#include "platform/ui/ui.h"
#include "progress/notice.h"
#include "window_mode.h"

using namespace game_run;
using namespace holdout;

namespace {

const std::string kContent = (fs::path(HOLDOUT_SOURCE_DIR) / "content").string();

// Empty text becomes a null value instead of reaching parse, which throws on it, so a caller
// checks is_object() before it indexes the result.
nlohmann::json Record(const fs::path& data) {
  std::string text = ReadAll(data / "PlayerData.json");
  return text.empty() ? nlohmann::json() : nlohmann::json::parse(text);
}

// A window without a display that the player closes at a given frame.
class ClosingWindow : public GameWindow {
 public:
  explicit ClosingWindow(long closeAt) : closeAt_(closeAt) {}
  // The counter goes up before the comparison: with closeAt 180 the first 179 calls return true
  // and the 180th returns false. A closeAt of 0 ends on the first call.
  bool Pump() override { return ++frame_ < closeAt_; }
  void Swap() override {}
  // A fixed step ties frames to game time, so 180 frames are about three seconds whatever the real
  // speed of the machine.
  float FrameTime() override { return 1.0f / 60; }

 private:
  long closeAt_;
  long frame_ = 0;
};

// Every text under the object, depth first.
void Texts(platform::Object* o, std::string& out) {
  // A null object adds nothing, so a popup pointer can be passed in unchecked.
  if (!o) return;
  if (auto* t = o->GetComponent<platform::Text>()) out += t->text + "\n";
  for (platform::Object* c : o->children()) Texts(c, out);
}

TEST(RecordLaunch, EveryWayAPlayerQuitsMidRunKeepsTheRun) {
  InstallQuitSignals();
  struct Case {
    const char* name;
    std::string script;  // for the script's quit
    long closeAt;  // for the window, a frame; else 0
    int signal;  // raised after three seconds; else 0
    bool keeps;
  } cases[] = {
      {"script quit", "3 quit\n", 0, 0, true}, {"window closed", "", 180, 0, true},
      {"SIGINT", "", 0, SIGINT, true},         {"SIGTERM", "", 0, SIGTERM, true},
      {"SIGHUP", "", 0, SIGHUP, true},         {"the end of --seconds (the harness, not a player)", "", 0, 0, false},
  };
  for (auto& c : cases) {
    InstallQuitSignals();  // each signal takes the handler back to the default when it arrives
    fs::path data = Temp("quit", "data"), script = Temp("quit", "script.txt");
    // The cases share one folder. Without this the last case, which expects no kept run, would
    // find the save that the SIGHUP case left behind.
    fs::remove_all(data);
    std::vector<std::string> args = {"--scene",     "Main",      "--seed", "3",      "--data-dir",
                                     data.string(), "--content", kContent, "--quiet"};
    // A closeAt other than zero leaves out --headless, so that the run asks the hook below for its
    // window.
    if (!c.closeAt) args.push_back("--headless");
    if (!c.script.empty()) {
      // The temporary stream closes at the end of the statement, so the script is on disk before
      // the run reads it.
      std::ofstream(script) << c.script;
      args.insert(args.end(), {"--script", script.string()});
    }
    // Only the last row has no window, no script and no signal. The other rows get no time limit,
    // so the way of quitting they name has to end them.
    if (!c.closeAt && c.script.empty() && !c.signal) args.insert(args.end(), {"--seconds", "3"});
    RunHooks hooks;
    long closeAt = c.closeAt;
    hooks.openWindow = [closeAt](platform::Engine&, platform::Vec2, std::string&) -> std::unique_ptr<GameWindow> {
      return std::make_unique<ClosingWindow>(closeAt);
    };
    std::ostringstream out, err;
    holdout::Run run(args, out, err, hooks);
    ASSERT_FALSE(run.Start()) << c.name << ": " << err.str();
    for (long frame = 0; run.Step(); ++frame) {
      // Frames count from 0, so the signal comes after the 181st Step() has returned. std::raise
      // runs the handler on this thread before it returns, so the next Step() is the first that
      // can react to it.
      if (c.signal && frame == 180) std::raise(c.signal);
      // A bound for a quit that goes unnoticed: 3000 frames are 50 seconds at 60 a second, far
      // past the three seconds at which each case should end.
      ASSERT_LT(frame, 3000) << c.name << ": never ended";
    }
    EXPECT_EQ(run.exitCode(), 0) << c.name << ": " << err.str();
    // The run object is still alive here, so the save has to be on disk by the time Step() returns
    // false; work left to the destructor would come too late.
    nlohmann::json record = Record(data);
    // The record is not const, so indexing a missing key adds a null and compares unequal to true
    // instead of throwing. A record without a saved run therefore counts as not kept.
    bool kept = record.is_object() && record["inGameSave"]["isInGame"] == true;
    EXPECT_EQ(kept, c.keeps) << c.name << ": " << record.dump().substr(0, 300);
    if (kept) {
      // The clock starts at 600 seconds and each case quits after about three, so some 597 should
      // be left. A zero or otherwise unfilled time fails the bound.
      EXPECT_GT(record["inGameSave"]["timeRemaining"].get<int>(), 590) << c.name;
    }
  }
}

TEST(RecordLaunch, ASecondCopyOnTheSameFolderRunsWithoutSavingAndSaysSo) {
  fs::path data = Temp("lock", "data");
  // The checks at the end look for files that must not exist, so leftovers of an earlier test run
  // have to go first.
  fs::remove_all(data);
  // This plays the part of the other copy and has to outlive the run below. Both are in one
  // process, so the lock must also tell apart two holders with the same process id.
  platform::DataFolderLock first(data);
  ASSERT_FALSE(first.heldElsewhere());
  // In a window: the notice says it on the hub.
  RunHooks hooks;
  hooks.openWindow = [](platform::Engine&, platform::Vec2, std::string&) -> std::unique_ptr<GameWindow> {
    // 1200 frames at 1/60 second are 20 seconds, the same length as --seconds, which leaves the
    // hub time to show the notice.
    return std::make_unique<ClosingWindow>(1200);
  };
  std::ostringstream out, err;
  holdout::Run run({"--data-dir", data.string(), "--content", kContent, "--seconds", "20", "--fps", "60"}, out, err,
                   hooks);
  ASSERT_FALSE(run.Start()) << err.str();
  std::string shown;
  // The texts are gathered while the popup exists, on the first frame that yields some; after that
  // shown is no longer empty and later frames skip the walk.
  while (run.Step())
    if (shown.empty() && Notice::notice && Notice::notice->IsUp()) Texts(Notice::notice->popup.get(), shown);
  EXPECT_EQ(run.exitCode(), 0) << err.str();
  EXPECT_NE(err.str().find("another copy of the game is using the data folder " + data.string() +
                           ": this one runs without saving"),
            std::string::npos)
      << err.str();
  EXPECT_EQ(err.str().find("Save failed"), std::string::npos) << "said once, not at every save";
  EXPECT_NE(shown.find("Another copy of the game is using this save"), std::string::npos) << shown;
  EXPECT_FALSE(fs::exists(data / "PlayerData.json")) << "the hub's save did not write";
  EXPECT_FALSE(fs::exists(data / "analytics.jsonl"));
  // Once the first copy is gone, a copy saves again.
  Outcome later = Play("lock", {"--headless", "--quiet", "--seconds", "12"}, "free");
  EXPECT_EQ(later.code, 0);
  EXPECT_EQ(later.err.find("another copy"), std::string::npos) << later.err;
}

TEST(RecordLaunch, FilesThatCannotBeWrittenEndTheRunWithTheReason) {
  // Opening /dev/full succeeds and writing to it fails with ENOSPC, so these cases reach the
  // failure at a write or flush, not at the open.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  struct Case {
    std::vector<std::string> args;
    // The option with its value, just as the error message is expected to repeat it after
    // "holdout: ".
    const char* option;
  } cases[] = {{{"--headless", "--scene", "Main", "--seconds", "2", "--trace", "/dev/full"}, "--trace /dev/full"},
               {{"--headless", "--scene", "Main", "--seconds", "2", "--record", "/dev/full"}, "--record /dev/full"},
               {{"--headless", "--autoplay", "--seconds", "2", "--result", "/dev/full"}, "--result /dev/full"}};
  for (auto& c : cases) {
    Outcome o = Play("full", c.args, "data");
    EXPECT_EQ(o.code, kExitFailure) << c.option << ": " << o.err;
    EXPECT_NE(
        o.err.find(std::string("holdout: ") + c.option + ": cannot write the file (" + std::strerror(ENOSPC) + ")"),
        std::string::npos)
        << o.err;
  }
}

TEST(RecordLaunch, ABadScriptLineIsQuotedOnlyInPart) {
  fs::path script = Temp("quote", "long.txt");
  // The time and the verb are valid, so parsing gets as far as the key name, which is 100000
  // characters long.
  std::ofstream(script) << "1 key " << std::string(100000, 'Q') << "\n";
  Outcome o = Play("quote", {"--headless", "--script", script.string()}, "data");
  EXPECT_EQ(o.code, kExitUsage);
  EXPECT_NE(o.err.find("long.txt:1: unknown key \"QQQ"), std::string::npos) << o.err.substr(0, 300);
  // The bound covers the whole message, path included, so the key can be quoted only by its
  // beginning.
  EXPECT_LT(o.err.size(), 600u);
}

TEST(RecordLaunch, TemporaryFilesOfAKilledSaveAreRemovedAtTheNextLaunch) {
  // A process id that is surely gone: a child that has ended and been reaped.
  pid_t child = ::fork();
  // _exit skips the exit handlers and stream buffers copied from the test process, which a normal
  // exit would run and flush a second time.
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  fs::path data = Temp("stale", "data");
  fs::remove_all(data);
  fs::create_directories(data);
  const std::string dead = ".PlayerData.json." + std::to_string(child) + ".4";
  // The parent's process id belongs to a running process other than this one, so the clean-up has
  // to look at whether the process lives, not just whether the id is its own.
  const std::string live = ".PlayerData.json." + std::to_string(::getppid()) + ".2";
  for (auto& name : {dead, live, std::string(".PlayerData.json.notapid.1")})
    std::ofstream(data / name) << std::string(1000, 'x');
  std::ostringstream out, err;
  ASSERT_EQ(Main({"--headless", "--frames", "2", "--data-dir", data.string(), "--content", kContent}, out, err), 0);
  EXPECT_FALSE(fs::exists(data / dead)) << "its process is gone";
  EXPECT_TRUE(fs::exists(data / live)) << "its process lives: it may still be writing";
  EXPECT_TRUE(fs::exists(data / ".PlayerData.json.notapid.1")) << "not a name a save gives";
}

TEST(RecordLaunch, ADeeplyNestedContentFileIsAContentErrorNotACrash) {
  fs::path root = Temp("deep-value", "content");
  fs::remove_all(root);
  fs::create_directories(root / "scenes");
  fs::create_directories(root / "resources/Deep");
  std::ofstream(root / "scenes/build.json") << R"({"scenes": []})";
  // A deep value before the asset's other keys: the object that held it grew by copying it.
  const int depth = 70000;
  // The brackets balance and the text is valid JSON, so what has to be refused is the depth, not
  // the syntax.
  std::ofstream(root / "resources/Deep/Value.json")
      << R"({"deep": )" << std::string(depth, '[') << std::string(depth, ']') << R"(, "type": "Template"})";
  std::ostringstream out, err;
  // A stack overflow would kill the test program here, so getting any exit code back is already
  // part of the check.
  int code = Main({"--check-content", "--content", root.string(), "--data-dir", (root / "data").string()}, out, err);
  EXPECT_EQ(code, kExitContent) << err.str().substr(0, 400);
  EXPECT_NE(err.str().find("Value.json"), std::string::npos) << err.str().substr(0, 400);
}

}  // namespace
