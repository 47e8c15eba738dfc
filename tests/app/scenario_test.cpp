// Whole runs of the game's own content, driven like a player would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine_fixture.h"
#include "temp_folder.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "progress/kits.h"
#include "run/level.h"
#include "run/pickups.h"
#include "progress/player_data.h"
#include "runner.h"
#include "types.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// The prefix keeps these folders apart from those of other tests that use the same helper, such as
// the "snapshot-" ones. Within this file the name passed in has to differ from test to test for
// the same reason.
fs::path Fresh(const std::string& name) {
  return testfs::Fresh("scenario-" + name);
}

// The game's own content with every type, and an empty data folder of its own.
EngineConfig GameConfig(const std::string& name) {
  // Tests that build an Engine themselves come through here, so the types are registered before a
  // scene is loaded. The tests that use Play leave that to holdout::Main.
  holdout::RegisterAllTypes();
  return testkit::GameConfig("scenario-" + name);
}

// Reads one JSON object per line. A file that can't be opened gives an empty vector, because the
// first getline fails, so callers check the size before they index or call back(). A line that
// isn't JSON makes parse throw, which fails the test.
std::vector<nlohmann::json> Trace(const fs::path& file) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  for (std::string l; std::getline(in, l);) out.push_back(nlohmann::json::parse(l));
  return out;
}

// Runs the whole program inside the test process, with both output streams caught in strings. A
// code other than 0 is reported along with the error text, but the caller goes on, so its later
// checks on the trace and the record still run.
int Play(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int code = holdout::Main(args, out, err);
  EXPECT_EQ(code, 0) << err.str();
  return code;
}

// The sample times sit just either side of the splash's steps. The wait and the fill end at 0.1 +
// 3 = 3.1 s, so the caption is checked at 3.15. The bounce and the shrink add 1.25 s, which makes
// 4.35, so the fader is still clear at 4.3 and has begun to darken at 4.45.
TEST(Splash, TheSplashPlaysForItsLengthAndFadesIntoTheHub) {
  Engine engine(GameConfig("splash"));
  engine.LoadSceneNow("_First");
  ASSERT_NE(TovikKits::k, nullptr);
  EXPECT_FLOAT_EQ(TovikKits::k->waktuLoad, 4);
  Image* logo = engine.Find("Splash/Logo")->GetComponent<Image>();
  Object* caption = engine.Find("Splash")->Find("Caption");
  // Kept as a plain pointer so that it can be compared after the scene change. If the hub's copy
  // of the kit had taken over, k would lead to a different fader.
  CanvasGroup* fader = TovikKits::k->fader.get();
  ASSERT_TRUE(logo && caption && fader);

  testkit::RunTo(engine, 1.6);  // 0.1 s of wait, then 3 s of fill: half way through after 1.6 s, on the default ease
  // At 1.6 s the fill has run 1.5 of its 3 seconds. A linear fill would show 0.5, while a
  // quadratic ease-out gives 1 - 0.5 * 0.5 = 0.75. The tolerance leaves room for the time falling
  // between two frames.
  EXPECT_NEAR(logo->fillAmount, 0.75f, 0.05f);
  EXPECT_FALSE(caption->activeSelf());
  testkit::RunTo(engine, 3.15);
  EXPECT_FLOAT_EQ(logo->fillAmount, 1.0f);
  EXPECT_TRUE(caption->activeSelf()) << "the caption shows when the logo is full";
  testkit::RunTo(engine, 4.3);
  EXPECT_FLOAT_EQ(fader->alpha, 0.0f) << "the bounce and the shrink take 1.25 s";
  EXPECT_EQ(engine.activeSceneName(), "_First");
  testkit::RunTo(engine, 4.45);
  EXPECT_GT(fader->alpha, 0.0f) << "the hub load starts after 4.35 s";
  testkit::RunTo(engine, 4.7);
  EXPECT_EQ(engine.activeSceneName(), "NewHome");
  EXPECT_EQ(engine.Find("Splash"), nullptr);
  EXPECT_EQ(TovikKits::k->fader.get(), fader) << "the surviving kit keeps its fader";
  testkit::RunTo(engine, 5.4);
  EXPECT_FLOAT_EQ(fader->alpha, 0.0f);
  EXPECT_EQ(engine.FindObjectsOfType<TovikKits>().size(), 1u) << "the hub's own copy removed itself";
}

TEST(Splash, RestartGameStartsOverFromTheFirstSceneWithAFreshStore) {
  Engine engine(GameConfig("restart"));
  engine.LoadSceneNow("_First");
  // 330 frames at 1/60 s make 5.5 s, well past the 4.7 s at which the splash test already finds
  // the hub.
  engine.RunFrames(330, 1 / 60.f);
  ASSERT_EQ(engine.activeSceneName(), "NewHome");
  // A handle rather than a pointer, since the object is expected to be destroyed and the handle
  // can still be asked afterwards whether it is alive.
  Handle<Object> oldKit = &TovikKits::k->object();
  TovikKits::k->RestartGame();
  // The checks wait two frames so that the scene change and the removal of the old kit can go
  // through. The splash has barely begun by then, so "_First" is still the active scene.
  engine.RunFrames(2, 1 / 60.f);
  EXPECT_EQ(engine.activeSceneName(), "_First");
  EXPECT_FALSE(oldKit) << "the old kit went, so the first scene's own one takes over";
  ASSERT_NE(TovikKits::k, nullptr);
  EXPECT_NE(engine.Find("Splash"), nullptr) << "the splash plays again";
  engine.RunFrames(330, 1 / 60.f);
  EXPECT_EQ(engine.activeSceneName(), "NewHome");
  EXPECT_EQ(engine.FindObjectsOfType<TovikKits>().size(), 1u);
}

TEST(FirstLaunch, AFreshPlayerReachesTheHubAndSpaceSavesWhatTheNextLaunchReads) {
  fs::path data = Fresh("launch");
  fs::path trace = data / "trace.jsonl", script = data / "space.txt";
  // The stream is a temporary, so the script is flushed and closed at the end of this statement,
  // before Play opens it. Each script line is a time in seconds followed by a verb and its
  // arguments.
  std::ofstream(script) << "6 key Space\n";
  Play({"--headless", "--dev", "--seconds", "8", "--data-dir", data.string(), "--trace", trace.string(), "--script",
        script.string()});
  auto lines = Trace(trace);
  // The fixed index 4 below needs this many lines, and an eight-second run is expected to give at
  // least one per second.
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0]["scene"], "_First");
  EXPECT_EQ(lines[4]["scene"], "NewHome") << lines[4].dump();
  EXPECT_EQ(lines.back()["scene"], "NewHome");

  auto text = ReadTextFile(data / "PlayerData.json");
  ASSERT_TRUE(text) << "Space saved the record";
  auto record = PlayerData::FromJson(*text);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->ID, "") << "a new player";

  // Progress made elsewhere is read back by the next launch and saved again unchanged.
  record->ModifyCoin(250);
  // Both values differ from those of a new player, so a launch that started over with a new record
  // and saved it would be caught below.
  record->tutorialStage = 2;
  ASSERT_TRUE(WriteFileAtomic(data / "PlayerData.json", record->ToJson()));
  // Same data folder and same script as before: the game loads the edited record and Space saves
  // it again. No trace is asked for, since only the record is looked at.
  Play({"--headless", "--dev", "--seconds", "8", "--data-dir", data.string(), "--script", script.string()});
  auto again = PlayerData::FromJson(ReadTextFile(data / "PlayerData.json").value_or(""));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->currency.coin, 250);
  EXPECT_EQ(again->tutorialStage, 2);
}

TEST(FirstLaunch, AFreshPlayerPlaysFromTheSplashThroughTheHubAndTheRookieIntoTheRun) {
  fs::path data = Fresh("first-run");
  // The first click comes at 6 s, when the hub has long been loaded, and the clicks are a second
  // apart so that the panel opened by one is there for the next.
  fs::path trace = data / "trace.jsonl", script = data / "play.txt";
  // The scene paths of the hub's buttons, as the README lists them.
  std::ofstream(script) << "6 click Canvas/HomeView/BtnPlay\n"
                           "7 click Canvas/PanelCharacter/Details/Tiles/1_Rookies\n"
                           "8 click Canvas/PanelCharacter/Details/BtnConfirm\n";
  Play({"--headless", "--seed", "7", "--seconds", "10", "--data-dir", data.string(), "--trace", trace.string(),
        "--script", script.string()});
  auto lines = Trace(trace);
  ASSERT_GE(lines.size(), 10u);
  // Gives the first line stamped at or after t, or the last line when the trace ends sooner. It
  // needs a trace with at least one line, which the ASSERT above sees to.
  auto at = [&](double t) {
    for (auto& l : lines)
      if (l["t"].get<double>() >= t) return l;
    return lines.back();
  };
  EXPECT_EQ(at(0)["scene"], "_First");
  EXPECT_FALSE(at(0).contains("hub"));
  auto home = at(5);
  EXPECT_EQ(home["scene"], "NewHome") << home.dump();
  const nlohmann::json wallet = {{"coin", 0}, {"keys", 0}, {"goldSoul", 0}};
  // The whole object is compared, so an extra or a missing hub field fails as well as a wrong
  // value.
  EXPECT_EQ(home["hub"], (nlohmann::json{{"map", 0}, {"difficulty", 0}, {"panel", "home"}, {"wallet", wallet}}));
  // The click at 6 s has opened the panel and the confirm at 8 s hasn't yet left it. The tile
  // click at 7 s stays within the same panel.
  EXPECT_EQ(at(7)["hub"]["panel"], "character");
  EXPECT_EQ(lines.back()["scene"], "Main");
  EXPECT_FALSE(lines.back().contains("hub")) << "the hub field leaves with the hub";

  // No Space is pressed in this script, so the record on disk comes from the game's own saving
  // along the way.
  auto record = PlayerData::FromJson(ReadTextFile(data / "PlayerData.json").value_or(""));
  ASSERT_TRUE(record) << "the first launch wrote the record";
  EXPECT_EQ(record->selectedCharacter, "1_Rookies");
  // Entering a run doesn't by itself mark it as resumable. The timed run test below gets that mark
  // by sending the game to the background.
  EXPECT_FALSE(record->inGameSave.isInGame);
  ASSERT_FALSE(record->myCharacters.empty());
  EXPECT_TRUE(record->myCharacters[0].isUnlock);
}

TEST(DevelopmentKeys, SDropsARandomWeaponNearThePlayer) {
  EngineConfig config = GameConfig("keys");
  config.developmentKeys = true;
  Engine engine(config);
  engine.LoadSceneNow("NewHome");
  Object* player = engine.FindWithTag("Player");
  ASSERT_NE(player, nullptr) << "the hub's own player";
  player->SetPosition({10, 0, 0});  // an open part of the yard
  // This frame runs before the values are fed, so random draws made while the scene starts up
  // can't use them.
  engine.Frame(1 / 60.f);
  // The drop should land at the player's position plus the offsets: x is 10 + 3 = 13 and z is 0 -
  // 2 = -2. The weapon index counts from zero, so 4 picks the fifth. The order of the three values
  // must match the order in which the key's handler draws them.
  engine.random().Feed({3, -2, 4});  // x offset, z offset, the fifth weapon
  engine.input().Queue({InputEvent::KeyDown, "S"});
  engine.input().Queue({InputEvent::KeyUp, "S"});
  // 150 frames are 2.5 s. Exactly one drop after that also shows that one press gives one weapon.
  engine.RunFrames(150, 1 / 60.f);
  auto drops = engine.FindObjectsOfType<Kavrel::RandomWeapon>();
  ASSERT_EQ(drops.size(), 1u);
  Vec3 at = drops[0]->object().position();
  EXPECT_NEAR(at.x, 13, 1e-3);
  EXPECT_NEAR(at.y, 1, 1e-3);
  EXPECT_NEAR(at.z, -2, 1e-3);
  EXPECT_EQ(drops[0]->id, "Shotgun");
}

TEST(MapAssets, EachMapIsATenMinuteClockReachedByEitherSpelling) {
  Engine engine(GameConfig("maps"));
  // Both start at zero and then carry the previous map's scales, so each map is compared with the
  // one before it. Equal scales pass.
  float hp = 0, damage = 0;
  for (int i = 0; i < 3; ++i) {
    auto level = Kavrel::LevelSO::ForMap(engine, i);
    ASSERT_NE(level, nullptr) << i;
    // The pointers themselves are compared: both ways must lead to the same loaded asset, not to
    // two equal copies.
    EXPECT_EQ(level, engine.assets().Load<Kavrel::LevelSO>("Map/map" + std::to_string(i)));
    // The length is stored twice, in seconds and in minutes, and 600 / 60 must agree with the 10
    // below.
    EXPECT_FLOAT_EQ(level->timeGame, 600);
    EXPECT_EQ(level->totalMenit, 10);
    EXPECT_GE(level->hpScale, hp) << "enemies get tougher map by map";
    EXPECT_GE(level->damageScale, damage);
    hp = level->hpScale;
    damage = level->damageScale;
    EXPECT_NE(level->icon, nullptr);
  }
  EXPECT_FLOAT_EQ(Kavrel::LevelSO::ForMap(engine, 0)->hpScale, 1) << "the first map leaves enemies as authored";
  // An index past the last map gives null and isn't pulled back to the last one, so callers have
  // to check for it.
  EXPECT_EQ(Kavrel::LevelSO::ForMap(engine, 3), nullptr);
}

}  // namespace

// A played run: from the hub into "Main", backgrounded (the snapshot), quit; the next launch
// resumes it from the hub, key G ends the clock, the helicopter clock runs out into a defeat and
// the end screen's button leads back to the hub.
TEST(TimedRun, TheHubResumesABackgroundedRunWhoseHelicopterClockRunsOutIntoADefeat) {
  fs::path data = Fresh("timed-run");
  fs::path trace = data / "trace.jsonl", first = data / "first.txt", second = data / "second.txt";
  // The background verb at 12 s writes the snapshot and the quit follows half a second later, so
  // the 20 seconds given to the run are just an upper limit.
  std::ofstream(first) << "6 click Canvas/HomeView/BtnPlay\n"
                          "7 click Canvas/PanelCharacter/Details/Tiles/1_Rookies\n"
                          "8 click Canvas/PanelCharacter/Details/BtnConfirm\n"
                          "9 keydown W\n9.5 keyup W\n"
                          "12 background\n"
                          "12.5 quit\n";
  // Both launches share the seed and the data folder, which is how the second finds the first
  // one's snapshot. The script, the trace file and the length differ.
  auto run = [&](const fs::path& script, const fs::path& out, const std::string& seconds) {
    Play({"--headless", "--dev", "--seed", "5", "--seconds", seconds, "--data-dir", data.string(), "--trace", out.string(),
          "--script", script.string()});
  };
  run(first, trace, "20");
  auto lines = Trace(trace);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back()["scene"], "Main");
  ASSERT_TRUE(lines.back().contains("run"));
  auto field = lines.back()["run"];
  EXPECT_EQ(field["helicopter"], false);
  EXPECT_EQ(field["over"], false);
  EXPECT_TRUE(field["victory"].is_null());
  EXPECT_EQ(field["paused"], false);
  // The run starts a little after the confirm at 8 s and ends at 12.5 s, so about 4.5 of the 600
  // seconds are gone and 595 is the lowest value expected.
  const int left = field["timeRemaining"].get<int>();
  EXPECT_GE(left, 595);
  auto record = PlayerData::FromJson(ReadTextFile(data / "PlayerData.json").value_or(""));
  ASSERT_TRUE(record);
  ASSERT_TRUE(record->inGameSave.isInGame) << "the background verb wrote the snapshot";
  // The snapshot was taken at 12 s and the last trace line may be up to half a second younger,
  // hence the tolerance of one second.
  EXPECT_NEAR(record->inGameSave.timeRemaining, left, 1);
  EXPECT_FALSE(record->inGameSave.isHellicopterCome);
  EXPECT_GT(record->inGameSave.playerPosition.x, 1) << "where the player had walked";
  EXPECT_EQ(record->inGameSave.activeCharacter, "1_Rookies");

  // With a snapshot in the record, Play opens a confirm popup and not the character panel, so the
  // second script clicks its OK button. G at 9 s starts the helicopter's 60 seconds, which are
  // over by about 69 s. The end screen is therefore up when it is checked at 76 s and clicked at
  // 78 s.
  std::ofstream(second) << "6 click Canvas/HomeView/BtnPlay\n"
                           "7 click Canvas/Notice/popupConfirm/Button_Ok\n"
                           "9 key G\n"
                           "78 click Canvas/RunUI/Gameover/Window/BtnContinue\n";
  fs::path trace2 = data / "trace2.jsonl";
  run(second, trace2, "80");
  lines = Trace(trace2);
  auto at = [&](double t) {
    for (auto& l : lines)
      if (l["t"].get<double>() >= t) return l;
    return lines.back();
  };
  EXPECT_EQ(at(5)["scene"], "NewHome");
  auto resumed = at(8);
  ASSERT_EQ(resumed["scene"], "Main") << resumed.dump();
  // The resume is confirmed at 7 s, so about one second has been played by the line at 8 s.
  EXPECT_NEAR(resumed["run"]["timeRemaining"].get<int>(), left - 1, 1) << "the clock went on from the snapshot";
  auto helicopter = at(20);
  EXPECT_EQ(helicopter["run"]["helicopter"], true) << helicopter.dump();
  // Roughly 11 of the 60 seconds have passed since G, leaving about 49.
  EXPECT_GT(helicopter["run"]["timeHelicopter"].get<int>(), 40);
  auto end = at(76);
  EXPECT_EQ(end["run"]["over"], true) << end.dump();
  EXPECT_EQ(end["run"]["victory"], false);
  EXPECT_EQ(lines.back()["scene"], "NewHome");
  EXPECT_FALSE(lines.back().contains("run")) << "the run field leaves with the run";
  // The variable still holds what the first launch wrote, so the file has to be read again to see
  // that the defeat cleared the snapshot.
  record = PlayerData::FromJson(ReadTextFile(data / "PlayerData.json").value_or(""));
  ASSERT_TRUE(record);
  EXPECT_FALSE(record->inGameSave.isInGame);
  EXPECT_EQ(record->playerMap, 0);
}

TEST(TimedRun, ASeededRunWithAScriptTracesTheSameTwice) {
  fs::path data = Fresh("timed-run-twice");
  fs::path script = data / "walk.txt";
  std::ofstream(script) << "1 keydown D\n1.85 keyup D\n3 click Canvas/RunUI/LevelUp/Card1\n3.5 click Canvas/RunUI/LevelUp/BtnChoose\n"
                           "4 key G\n5 background\n";
  std::string traces[2];
  for (int i = 0; i < 2; ++i) {
    // Each pass has its own data folder, so the record saved by the first can't change the second.
    // The trace files lie outside those folders, and the script is shared.
    fs::path folder = data / std::to_string(i), trace = data / ("trace" + std::to_string(i) + ".jsonl");
    Play({"--headless", "--dev", "--scene", "Main", "--seed", "2", "--seconds", "14", "--data-dir", folder.string(),
          "--trace", trace.string(), "--script", script.string()});
    traces[i] = ReadTextFile(trace).value_or("");
  }
  // A trace that can't be read becomes an empty string, and two of those would compare equal, so
  // this check has to come with the next one.
  EXPECT_FALSE(traces[0].empty());
  EXPECT_EQ(traces[0], traces[1]);
  // Shows that the script really acted on the run, as G brought the helicopter. The search is on
  // raw text, so it relies on the trace being written without spaces after the colons.
  EXPECT_NE(traces[0].find("\"helicopter\":true"), std::string::npos);
}

// The pause panel as a player meets it: from the hub into the run (the hub hands its input to the
// physics step, where a stopped game would hold every event back), paused, then left each way.
TEST(TimedRun, FromTheHubThePausePanelResumesAndGoesHomeEachWay) {
  struct Case {
    const char* name;
    const char* leave;  // the script line that should leave the pause, at t = 12
    const char* sceneAfter;  // at t = 14
  };
  const Case cases[] = {
      {"escape", "12 key Escape\n", "Main"},
      {"resume", "12 click Canvas/RunUI/Pause/Window/BtnResume\n", "Main"},
      {"home", "12 click Canvas/RunUI/Pause/Window/BtnHome\n", "NewHome"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder per case makes each one a new player. The clicks below expect the character panel,
    // which a record with a run to resume wouldn't open.
    fs::path data = Fresh(std::string("pause-") + c.name);
    fs::path trace = data / "trace.jsonl", script = data / "play.txt";
    std::ofstream(script) << "6 click Canvas/HomeView/BtnPlay\n"
                             "7 click Canvas/PanelCharacter/Details/Tiles/1_Rookies\n"
                             "8 click Canvas/PanelCharacter/Details/BtnConfirm\n"
                             "10 key Escape\n"
                          << c.leave;
    Play({"--headless", "--seed", "3", "--seconds", "14", "--data-dir", data.string(), "--trace", trace.string(),
          "--script", script.string()});
    auto lines = Trace(trace);
    auto at = [&](double t) {
      for (auto& l : lines)
        if (l["t"].get<double>() >= t) return l;
      return lines.back();
    };
    // Between the pause at 10 s and the leaving at 12 s. The script and the trace must keep their
    // own time while timeScale is 0, or the line that ends the pause would never come due.
    auto paused = at(11);
    ASSERT_EQ(paused["scene"], "Main") << paused.dump();
    EXPECT_EQ(paused["timeScale"], 0.0);
    EXPECT_EQ(paused["run"]["paused"], true);
    auto after = at(14);
    EXPECT_EQ(after["scene"], c.sceneAfter) << after.dump();
    EXPECT_EQ(after["timeScale"], 1.0) << after.dump();
    // The home case has left the run, so its last line has no such field and there is nothing to
    // look at.
    if (after.contains("run")) {
      EXPECT_EQ(after["run"]["paused"], false);
    }
  }
}
