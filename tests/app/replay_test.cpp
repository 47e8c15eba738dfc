// Recordings replay a session exactly, whatever drove it: a script, or a window with its own
// irregular clock, input and focus changes. And the progress lines of a headless run.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "game_run.h"
#include "temp_folder.h"
#include "cli.h"
#include "combat/health_system.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "progress/run_clock.h"
#include "platform/core/input.h"
#include "platform/ui/ui_server.h"
#include "replay.h"
#include "run_readout.h"
#include "runner.h"
#include "window_mode.h"

using namespace holdout;
using namespace platform;
namespace fs = std::filesystem;

namespace {

fs::path Temp(const std::string& name) { return game_run::Temp("replay", name); }
using game_run::Outcome;
using game_run::ReadAll;
Outcome Play(std::vector<std::string> args, const std::string& data, const RunHooks& hooks = {}) {
  return game_run::Play("replay", std::move(args), data, hooks);
}

TEST(ReplayScript, ParsesTheRecordingVerbsAndRefusesBadOnes) {
  auto events = ParseScript(
      "0 dt 0.016666668\n0 screen 1280 720\n1 touchdown 0 10 20\n1.5 touchmove 0 11.5 -3\n2 touchup 0 11.5 -3\n"
      "3 stick -0.5 1\n",
      "r.txt");
  ASSERT_EQ(events.size(), 6u);
  // For a dt line the seconds field holds the step, not the time of the line. It is compared
  // exactly because a step that is off in its last bit could make a replay drift from its
  // recording.
  EXPECT_EQ(events[0].seconds, 0.016666668f);
  EXPECT_EQ(*events[1].position, Vec2(1280, 720));
  EXPECT_EQ(events[3].touch, 0);
  EXPECT_EQ(*events[3].position, Vec2(11.5f, -3));
  // A stick uses the same position field as the pointer, and here it takes 1, the very end of its
  // range, which must be accepted.
  EXPECT_EQ(*events[5].position, Vec2(-0.5f, 1));
  // NaN compares false with everything, so a range check that only asks for "below 0 or above 1"
  // would let it through; its row guards against that.
  struct Case {
    std::string text, message;
  } cases[] = {
      {"1 dt -0.1", "r.txt:1: expected a frame time from 0 to 1 second"},
      {"1 dt 2", "expected a frame time"},
      {"1 dt nan", "expected a frame time"},
      {"1 touchdown x 1 2", "expected a finger from 0 to 255"},
      {"1 touchdown 300 1 2", "expected a finger"},
      {"1 touchmove 0 1", "touchmove takes FINGER X Y"},
      {"1 stick 1.5 0", "a stick's axes go from -1 to 1"},
      {"1 stick 0", "stick takes X Y"},
      {"1 screen 0 100", "a screen is 1 to 16384 pixels a side"},
  };
  for (auto& c : cases) {
    try {
      ParseScript(c.text, "r.txt");
      // ADD_FAILURE does not leave the test, so the remaining cases still run after one bad line
      // is accepted.
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const UsageError& e) {
      // This is a substring search, so a row may give just the part of the message that matters;
      // the first row also pins the file name and line number.
      EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message;
    }
  }
}

TEST(ReplayScript, DtLinesSetTheStepOfFramesFromTheirTimeOn) {
  // The second dt line stands after a later event, so the steps must follow the times of the lines
  // and not their order in the text.
  auto events = ParseScript("0 dt 0.01\n0.5 key A\n0.03 dt 0.1\n", "c.txt");
  // The constructor takes the dt lines out of the vector it is given, so it has to run before the
  // events are used as input.
  ScriptClock clock(events);
  ASSERT_EQ(events.size(), 1u);  // the dt lines left the script
  // The second argument, 1, never comes back here because a dt line is in force from time 0. The
  // step stays 0.01 at 0.02, turns to 0.1 at exactly 0.03 and is still 0.1 at 0.5.
  EXPECT_EQ(clock.Step(0, 1), 0.01f);
  EXPECT_EQ(clock.Step(0.02, 1), 0.01f);
  EXPECT_EQ(clock.Step(0.03, 1), 0.1f);
  EXPECT_EQ(clock.Step(0.5, 1), 0.1f);
  auto none = ParseScript("1 key A\n", "n.txt");
  // With no dt line the clock reports itself empty, which lets a caller tell such a script from a
  // recording that dictates its steps.
  ScriptClock empty(none);
  EXPECT_TRUE(empty.empty());
}

// A script with every kind of input a player gives, on the run's scene.
const char* kPlayerScript =
    "0.5 down @Canvas/Joystick 0 0\n0.6 move @Canvas/Joystick 150 0\n2.1 move @Canvas/Joystick 80 120\n"
    "3.3 up @Canvas/Joystick 80 120\n"
    "3.5 touchdown 0 300 200\n3.6 touchmove 0 420 260\n4.5 touchup 0 420 260\n"
    "5 keydown W\n5 keydown D\n6.2 keyup W\n6.4 keyup D\n"
    "6.5 keydown LeftShift\n6.5 keydown Left\n6.9 keyup LeftShift\n6.9 keyup Left\n"
    "7 background\n8 foreground\n"
    "8.5 stick 0.6 -0.8\n10 stick 0 0\n10.2 click Canvas/DashButton\n";

TEST(Replay, ARecordingOfAScriptedRunReplaysToTheSameTrace) {
  auto script = Temp("player.txt");
  std::ofstream(script) << kPlayerScript;
  // Three traces: the scripted run, its replay, and a run with the same seed but no input.
  auto rec = Temp("rec.txt"), first = Temp("t1.jsonl"), second = Temp("t2.jsonl"), idle = Temp("t0.jsonl");
  Outcome a = Play({"--headless", "--scene", "Main", "--seed", "7", "--seconds", "12", "--script", script.string(),
                   "--record", rec.string(), "--trace", first.string(), "--quiet"},
                  "d1");
  ASSERT_EQ(a.code, 0) << a.err;
  // The script has no dt, screen or quit line, so those parts must come from the recorder; the
  // others show that each kind of input passes through it.
  std::string recording = ReadAll(rec);
  for (const char* part : {" dt ", " screen 1920 1080", " touchdown 0 ", " keydown LeftShift", " background",
                           " foreground", " stick 0.6 -0.8", " quit"})
    EXPECT_NE(recording.find(part), std::string::npos) << part;
  // The replay needs no --seconds: the recording ends where the session did.
  Outcome b = Play({"--headless", "--scene", "Main", "--seed", "7", "--script", rec.string(), "--trace", second.string(),
                   "--quiet"},
                  "d2");
  ASSERT_EQ(b.code, 0) << b.err;
  // The whole files are compared, so one differing digit in any trace line fails the test.
  EXPECT_EQ(ReadAll(first), ReadAll(second));
  // ... and the input mattered: the same run without it ends elsewhere.
  Play({"--headless", "--scene", "Main", "--seed", "7", "--seconds", "12", "--trace", idle.string()}, "d0");
  EXPECT_NE(ReadAll(first), ReadAll(idle));
}

// A window as the runner sees it, without a display: its own irregular wall clock (a hitch, frames
// of no time at all), a resize, the pointer, a finger, the gamepad, keys and a lost focus.
class FakeWindow : public GameWindow {
 public:
  // The size is set before the first Pump(), which is why the recording can hold it at time 0.
  FakeWindow(Engine& e, Vec2 size) : e_(e) { e_.SetScreenSize(size); }
  // Input is keyed to the frame number, counted from 1, and not to the time, so the uneven clock
  // does not change which frame gets which event. It never returns false: the session ends through
  // --seconds.
  bool Pump() override {
    ++frame_;
    Input& in = e_.input();
    Vec2 stick = StickCentre();
    if (frame_ == 20) in.Queue({InputEvent::PointerDown, {}, stick});
    // The pointer circles the stick at a radius of 120 pixels, 0.1 radian a frame. Frames 21 to 79
    // cover 5.8 radians, a little less than a full turn, so the player is steered in nearly every
    // direction.
    if (frame_ > 20 && frame_ < 80)
      in.Queue({InputEvent::PointerMove, {}, stick + 120.0f * Vec2(std::cos(frame_ * 0.1f), std::sin(frame_ * 0.1f))});
    if (frame_ == 80) in.Queue({InputEvent::PointerUp, {}, stick + Vec2(50, 0)});
    if (frame_ == 100) in.Queue({InputEvent::TouchDown, {}, stick, 0});
    // The finger moves down the y axis by 2.5 pixels a frame: 2.5 at frame 101, 122.5 at frame
    // 149. The lift at frame 150 is at 125, the next point on the same line.
    if (frame_ > 100 && frame_ < 150) in.Queue({InputEvent::TouchMove, {}, stick + Vec2(0, 2.5f * (frame_ - 100)), 0});
    if (frame_ == 150) in.Queue({InputEvent::TouchUp, {}, stick + Vec2(0, 125), 0});
    // The stick is held from here to frame 220, so the resize at frame 200 happens while input is
    // active.
    if (frame_ == 160) in.Queue({InputEvent::GamepadStick, {}, Vec2(0.7f, -0.7f)});
    if (frame_ == 200) e_.SetScreenSize({1000, 700});
    if (frame_ == 220) in.Queue({InputEvent::GamepadStick, {}, Vec2(0)});
    if (frame_ == 230) in.Queue({InputEvent::KeyDown, "LeftShift"});
    if (frame_ == 240) in.Queue({InputEvent::KeyUp, "LeftShift"});
    // Frames go on being pumped during the 40 frames of lost focus, so the recording has to carry
    // both ends of the pause.
    if (frame_ == 260) e_.NotifyPause(true);
    if (frame_ == 300) e_.NotifyPause(false);
    if (frame_ == 320) in.Queue({InputEvent::KeyDown, "D"});
    if (frame_ == 380) in.Queue({InputEvent::KeyUp, "D"});
    return true;
  }
  void Swap() override {}
  // The order of the tests matters for a frame such as 91, a multiple of both 13 and 7: it gets no
  // time at all, not 0.05. Frames that match no test take from about 0.0167 to 0.0287 second,
  // depending on the remainder by 5.
  float FrameTime() override {
    if (frame_ == 250) return 0.25f;
    if (frame_ % 13 == 0) return 0;
    if (frame_ % 7 == 0) return 0.05f;
    return 1.0f / 60 + 0.003f * static_cast<float>(frame_ % 5);
  }

 private:
  // The joystick is looked up at each call, so the events follow its current place on the screen.
  // Where it is not found, or has no screen centre, the point (200, 200) is used so that the frame
  // still sends its event.
  Vec2 StickCentre() {
    Object* o = e_.Find("Canvas/Joystick");
    return o ? ScreenCenterOf(*o).value_or(Vec2(200, 200)) : Vec2(200, 200);
  }
  Engine& e_;
  int frame_ = 0;
};

TEST(Replay, AWindowSessionOnItsOwnClockReplaysHeadlessToTheSameTrace) {
  RunHooks hooks;
  // The hook gets the engine by reference and the window keeps that reference, so the window must
  // not outlive the engine.
  hooks.openWindow = [](Engine& e, Vec2 size, std::string&) -> std::unique_ptr<GameWindow> {
    return std::make_unique<FakeWindow>(e, size);
  };
  auto rec = Temp("window.txt"), first = Temp("w1.jsonl"), second = Temp("w2.jsonl");
  Outcome a = Play({"--scene", "Main", "--seed", "5", "--seconds", "9", "--record", rec.string(), "--trace", first.string()},
                  "wd1", hooks);
  ASSERT_EQ(a.code, 0) << a.err;
  EXPECT_EQ(a.err.find("progress"), std::string::npos);
  std::string recording = ReadAll(rec);
  EXPECT_NE(recording.find("0 screen 1280 720"), std::string::npos) << "the window's size, before the first frame";
  EXPECT_NE(recording.find(" screen 1000 700"), std::string::npos);
  EXPECT_NE(recording.find(" dt 0.25\n"), std::string::npos);
  EXPECT_NE(recording.find(" background\n"), std::string::npos);
  EXPECT_NE(recording.find(" touchmove 0 "), std::string::npos);
  EXPECT_NE(recording.find(" dt 1e-06\n"), std::string::npos) << "a frame of no time gets the smallest step";
  // The replay gets no hooks and no --seconds: the screen size, the frame steps, the focus changes
  // and the end all have to come from the recording.
  Outcome b = Play({"--headless", "--scene", "Main", "--seed", "5", "--script", rec.string(), "--trace", second.string(),
                   "--quiet"},
                  "wd2");
  ASSERT_EQ(b.code, 0) << b.err;
  std::string t1 = ReadAll(first), t2 = ReadAll(second);
  // Equal traces mean that the steps survived being written as text and read back, besides the
  // input itself.
  EXPECT_EQ(t1, t2);
  // The wall clock really was irregular: the first trace line is not at frame 60.
  EXPECT_EQ(t1.find("\"frame\":60,"), std::string::npos) << t1.substr(0, 200);
}

TEST(Progress, AHeadlessRunPrintsALineEachGameMinuteUnlessQuiet) {
  // 125 seconds pass the marks at 60 and 120 but not the one at 180, hence exactly two lines.
  Outcome loud = Play({"--headless", "--scene", "Main", "--seconds", "125"}, "p1");
  ASSERT_EQ(loud.code, 0) << loud.err;
  std::istringstream lines(loud.err);
  std::vector<std::string> progress;
  for (std::string l; std::getline(lines, l);)
    if (l.rfind("holdout: [", 0) == 0) progress.push_back(l);
  // An ASSERT, because the checks below index both entries and would read past the end of a
  // shorter list.
  ASSERT_EQ(progress.size(), 2u) << loud.err;
  // The run's clock counts down from ten minutes.
  EXPECT_EQ(progress[0].rfind("holdout: [9:00 left] Main  zombies ", 0), 0u) << progress[0];
  // A player who never moves falls within the second minute, and the clock stops there.
  EXPECT_NE(progress[1].find(" left] Main"), std::string::npos) << progress[1];
  // The first zombies reach the player within the first minute: its health is what they left.
  EXPECT_NE(progress[0].find("  health "), std::string::npos) << progress[0];
  EXPECT_NE(progress[0].find("/50  weapon Pistol  slots 1  coins "), std::string::npos) << progress[0];
  // The same run but for --quiet, so the missing lines can only be due to that option.
  Outcome quiet = Play({"--headless", "--scene", "Main", "--seconds", "125", "--quiet"}, "p2");
  EXPECT_EQ(quiet.err.find("holdout: ["), std::string::npos) << quiet.err;
}

TEST(Progress, TheLineShowsWhatTheRunTellsAndADashForTheRest) {
  RunReadout r;
  r.scene = "Main";
  // Without a remaining time the line shows the time played: 75 seconds are 1:15, with no "left"
  // after it.
  r.gameTime = 75;
  EXPECT_EQ(ProgressLines::Format(r), "[1:15] Main  zombies -  kills -  health -  weapon -  slots -  coins -");
  // Once set, the remaining time takes the place of the time played. 552.6 is 9 minutes and 12.6
  // seconds and shows as 9:12: the fraction is cut off, not rounded.
  r.timeRemaining = 552.6f;
  r.zombiesAlive = 12;
  r.kills = 30;
  r.health = 40;
  r.maxHealth = 50;
  r.weapon = "Pistol";
  r.coinsGained = 7;
  // The slots were never set, so their dash stays while the fields around it are filled; each
  // field is judged on its own.
  EXPECT_EQ(ProgressLines::Format(r), "[9:12 left] Main  zombies 12  kills 30  health 40/50  weapon Pistol  slots -  coins 7");
}

// A run clock as the run will have it: counting kills and coins.
class CountingClock : public Component, public Kavrel::IRunClock {
 public:
  static constexpr const char* kTypeName = "Test.CountingClock";
  // Registering under the interface is what lets the readout find this clock without knowing its
  // type.
  void OnWake() override { engine().directory().Register<Kavrel::IRunClock>(*this); }
  bool HitAndDeathEffects() const override { return true; }
  void AddCoinGain(int c) override { coins += c; }
  void AddEnemyCount(int k) override { kills += k; }
  Object* CarCamera() const override { return nullptr; }
  // A fixed time that SetRemainingTime does not change, so the test can expect 431.5 exactly.
  float GetTimeRemain() const override { return 431.5f; }
  void SetRemainingTime(float) override {}
  void RefreshAllVehicle() override {}
  int EnemyCount() const override { return kills; }
  int CoinGain() const override { return coins; }
  int kills = 0, coins = 0;
};

TEST(Progress, TheReadoutTakesTheRunClockTheEnemyListAndThePlayersHealth) {
  EngineConfig c;
  c.contentRoot = fs::path(HOLDOUT_SOURCE_DIR) / "content";
  c.dataFolder = Temp("readout");
  c.headless = true;
  Engine e(c);
  RunReadout before = ReadRun(e);
  // The fields are optional, and one that held 0 would still test true here. So this checks that
  // nothing was reported, not that the values are zero.
  EXPECT_FALSE(before.timeRemaining || before.kills || before.zombiesAlive || before.health);
  // This has to come before the Load below, after which the list would be there whatever ReadRun
  // had done.
  EXPECT_EQ(e.assets().Loaded("Manager/Enemies"), nullptr) << "reading never loads what the game did not";

  auto* clock = e.CreateObject("Run")->AddComponent<CountingClock>();
  clock->AddEnemyCount(3);
  clock->AddCoinGain(12);
  // Loading the list puts it among the loaded assets, as the game would, and the second readout
  // can then count its entries.
  auto list = e.assets().Load<ObjectList>("Manager/Enemies");
  ASSERT_TRUE(list);
  list->Add(e.CreateObject("Zombie"));
  list->Add(e.CreateObject("Zombie"));
  Object* player = e.CreateObject("Player");
  player->SetTag("Player");
  auto* health = player->AddComponent<Kavrel::HealthSystem>();
  health->health = 37;
  health->maxHealth = 60;
  // No frame is stepped between the set-up and this call, so the readout has to take the values as
  // they stand at that moment.
  RunReadout r = ReadRun(e);
  EXPECT_EQ(r.timeRemaining, 431.5f);
  EXPECT_EQ(r.kills, 3);
  EXPECT_EQ(r.coinsGained, 12);
  EXPECT_EQ(r.zombiesAlive, 2);
  EXPECT_EQ(r.health, 37);
  EXPECT_EQ(r.maxHealth, 60);
  // 431.5 seconds are 7 minutes and 11.5 seconds, shown as 7:11. Only the start of the line is
  // compared, since the weapon and slots are not set up here.
  EXPECT_EQ(ProgressLines::Format(r).rfind("[7:11 left] ", 0), 0u) << ProgressLines::Format(r);
}

}  // namespace
