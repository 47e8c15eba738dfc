// The timed run's snapshot at the edges: a backgrounding before the run has begun (on the way in
// from the hub, resumed or fresh), and snapshots that a damaged or hand-edited record brings back.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "combat/health_system.h"
#include "combat/res.h"
#include "engine_fixture.h"
#include "game_run.h"
#include "platform/core/engine.h"
#include "platform/core/services.h"
#include "progress/data.h"
#include "progress/player_data.h"
#include "run/game_play_manager.h"
#include "run/gun_manager.h"
#include "runner.h"
#include "temp_folder.h"
#include "types.h"

using namespace platform;
using Kavrel::GamePlayManager;
using Kavrel::GunManager;
using Kavrel::WeaponPlayer;
using Kavrel::WeaponSystem;

namespace {

// Worked out once, while the test program starts, and handed to each Session as its --content
// argument.
const std::string kContent = testkit::GameContent().string();

// The change is applied last, so it can override the chosen character as well as fill in a
// snapshot.
PlayerData RecordWith(const std::function<void(PlayerData&)>& change) {
  PlayerData r = PlayerData::NewPlayer();
  r.selectedCharacter = "1_Rookies";
  change(r);
  return r;
}

// A run snapshot as a backgrounding five minutes into a run leaves it.
void GoodSnapshot(PlayerData& r) {
  InGameSave& s = r.inGameSave;
  s.isInGame = true;
  // With a map of 600 seconds this is 279 seconds into the run. The values here are unlike those
  // of a fresh run, so a check that finds them knows they came from the snapshot.
  s.timeRemaining = 321;
  s.currentHP = 40;
  s.playerPosition = {3, 0, 4};
  s.activeCharacter = "1_Rookies";
  // The second number, 120, comes back as the slot's currentAmmo. It differs from its neighbours
  // so that a mix-up of the fields would show.
  s.myGun = {{"Uzi", 300, 120, 300, 300}};
}

std::vector<nlohmann::json> TraceOf(const fs::path& file) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  for (std::string l; std::getline(in, l);) out.push_back(nlohmann::json::parse(l));
  return out;
}

// The game as the command line runs it, a frame at a time, from the hub with a script.
struct Session {
  fs::path data, trace;
  std::ostringstream out, err;
  // Declared after the two streams it is given, so it is destroyed before them. Keep that order.
  std::unique_ptr<holdout::Run> run;

  // The script and the record must both be on disk before the run is started at the end. The
  // checks are EXPECTs because a gtest ASSERT returns from the function and can't be used in a
  // constructor.
  Session(const std::string& name, const PlayerData& record, const std::string& script, const char* seconds) {
    data = testfs::Fresh("snapshot-" + name);
    // The trace and the script go beside the data folder and not into it, so the game finds
    // nothing there but the record. The session's name keeps them apart from those of other
    // sessions.
    trace = data.parent_path() / (name + "-trace.jsonl");
    fs::path scriptFile = data.parent_path() / (name + "-script.txt");
    std::ofstream(scriptFile) << script;
    EXPECT_TRUE(WriteFileAtomic(data / "PlayerData.json", record.ToJson()));
    run = std::make_unique<holdout::Run>(
        std::vector<std::string>{"--headless", "--quiet", "--seed", "5", "--seconds", seconds, "--data-dir",
                                 data.string(), "--content", kContent, "--script", scriptFile.string(), "--trace",
                                 trace.string()},
        out, err);
    EXPECT_FALSE(run->Start()) << err.str();
  }
  Engine& engine() { return *run->engine(); }
  // Frames until the run's scene has been switched in (its parts awake, none started yet).
  void StepIntoTheRun() {
    // Steps whole frames and stops right after the one that switched the scene. The limit turns a
    // script that doesn't reach the run into a failure instead of an endless loop.
    for (int frame = 0; engine().activeSceneName() != "Main"; ++frame) {
      ASSERT_LT(frame, 1200) << "the script never reached the run";
      ASSERT_TRUE(run->Step()) << err.str();
    }
    GamePlayManager* clock = GamePlayManager::instance.In(engine());
    ASSERT_NE(clock, nullptr);
    // This narrow moment is what the tests are after: the clock object exists, but the snapshot
    // has not been applied yet. One more Step would begin the run.
    ASSERT_FALSE(clock->begun()) << "the next frame is the run's first";
  }
  // Step returns false once the run is over, and the exit code is read after that. The frame limit
  // guards against a run that doesn't end.
  void StepToTheEnd() {
    for (int frame = 0; run->Step(); ++frame) ASSERT_LT(frame, 3000);
    EXPECT_EQ(run->exitCode(), 0) << err.str();
  }
  std::string RecordText() { return game_run::ReadAll(data / "PlayerData.json"); }
  // A record that can't be parsed becomes a default one, so the caller's checks work on plain
  // values and not on an empty optional.
  PlayerData Record() { return PlayerData::FromJson(RecordText()).value_or(PlayerData()); }
};

// The player resumes from the hub and the game is sent to the background on the run's first
// frame, before the resume has run: the record keeps its snapshot, and the run resumes from it.
TEST(SnapshotRoute, ABackgroundBeforeTheResumeLeavesTheSnapshotAndTheRunResumesFromIt) {
  Session s("resume", RecordWith(GoodSnapshot),
            "6 click Canvas/HomeView/BtnPlay\n"
            "7 click Canvas/Notice/popupConfirm/Button_Ok\n",
            "9");
  s.StepIntoTheRun();
  const std::string before = s.RecordText();
  // Without a snapshot in the file beforehand, finding the text unchanged below would prove
  // nothing about keeping one.
  ASSERT_TRUE(PlayerData::FromJson(before)->inGameSave.isInGame);
  s.engine().NotifyPause(true);  // what the script verb `background` sends
  EXPECT_EQ(s.RecordText(), before) << "the record is as it was";

  // The run's first frame: it begins the clock and applies the snapshot, so the state can be
  // checked straight after it.
  ASSERT_TRUE(s.run->Step());
  GamePlayManager* clock = GamePlayManager::instance.In(s.engine());
  ASSERT_TRUE(clock && clock->begun());
  EXPECT_FALSE(clock->isOver) << "not the helicopter phase";
  // One frame has already been taken off the clock, which the tolerance covers.
  EXPECT_NEAR(clock->timeRemaining, 321, 0.1);
  Object* player = s.engine().FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->GetComponent<Kavrel::HealthSystem>()->health, 40);
  EXPECT_NEAR(player->position().x, 3, 0.1);
  ASSERT_NE(GunManager::instance.In(s.engine()), nullptr);
  ASSERT_EQ(GunManager::instance.In(s.engine())->weaponPlayers.size(), 1u);
  EXPECT_EQ(GunManager::instance.In(s.engine())->weaponPlayers[0].currentAmmo, 120);

  // A backgrounding once the run has begun writes the snapshot of the resumed run.
  s.engine().NotifyPause(true);
  InGameSave later = s.Record().inGameSave;
  EXPECT_TRUE(later.isInGame);
  EXPECT_FALSE(later.isHellicopterCome);
  // The clock stands a fraction below 321, and the range of 319 to 321 accepts it whether the save
  // rounds it or cuts it off.
  EXPECT_NEAR(later.timeRemaining, 320, 1);
  EXPECT_EQ(later.currentHP, 40);
}

// A fresh run sent to the background on its first frame writes no snapshot, and stays fresh.
TEST(SnapshotRoute, AFreshRunBackgroundedOnItsFirstFrameWritesNothing) {
  // The empty change leaves a new player's record without a snapshot. The background is due at
  // 8.01 s, just after the confirm at 8 s, so that it falls on the frame after the scene switch.
  Session s("fresh", RecordWith([](PlayerData&) {}),
            "6 click Canvas/HomeView/BtnPlay\n"
            "7 click Canvas/PanelCharacter/Details/Tiles/1_Rookies\n"
            "8 click Canvas/PanelCharacter/Details/BtnConfirm\n"
            "8.01 background\n",
            "9");
  s.StepIntoTheRun();
  // Guards the timing the test depends on. If the scene were switched in later, the background
  // would fall elsewhere and the checks below would test something different.
  EXPECT_NEAR(s.engine().time().unscaledTime, 8, 0.01) << "the background falls on the run's first frame";
  s.StepToTheEnd();
  EXPECT_FALSE(s.Record().inGameSave.isInGame);
  auto lines = TraceOf(s.trace);
  ASSERT_FALSE(lines.empty());
  ASSERT_TRUE(lines.back().contains("run")) << lines.back().dump();
  const auto& run = lines.back()["run"];
  EXPECT_EQ(run["helicopter"], false) << run.dump();
  // From 8 s to the end at 9 s about one of the 600 seconds is played, so a fresh clock can't be
  // below 598.
  EXPECT_GE(run["timeRemaining"].get<int>(), 598);
}

// ---- Damaged snapshots ----

// "Main" resumed from a record's snapshot, with the game's own parts (the real weapon slots among
// them).
class DamagedSnapshot : public testkit::SceneTest {
 public:
  DamagedSnapshot() { holdout::RegisterAllTypes(); }
  // The record has to be written before Open, since the scene's parts read it as they start. The
  // loop below calls this once per case, under the same test name, so the record is replaced each
  // time.
  void Resume(const PlayerData& record) {
    config = testkit::GameConfig("snapshot-" + testkit::TestName());
    ASSERT_TRUE(WriteFileAtomic(config.dataFolder / "PlayerData.json", record.ToJson()));
    Open("Main");
    Log::SetEnabled(true);  // the scene's kit turns the log off as it wakes
    // Forgets what was logged earlier, including by the previous case, so a later Contains finds
    // just what this resume said.
    Log::Clear();
    // Long enough for the parts to start and the snapshot to be applied. The clock checks allow
    // for this tenth of a second.
    RunFor(0.1);
    clock = GamePlayManager::instance;
    guns = GunManager::instance;
    ASSERT_TRUE(clock && guns && WeaponSystem::instance);
  }
  Kavrel::HealthSystem* PlayerHealth() { return engine->FindWithTag("Player")->GetComponent<Kavrel::HealthSystem>(); }
  // Set anew by each Resume. Both belong to the engine of that resume and mustn't be used once it
  // has been reset.
  GamePlayManager* clock = nullptr;
  GunManager* guns = nullptr;
};

// The numbers are all the same because these cases look at the names alone.
std::vector<WeaponPlayer> Slots(std::initializer_list<const char*> names) {
  std::vector<WeaponPlayer> out;
  for (const char* n : names) out.push_back({n, 50, 50, 50, 50});
  return out;
}

// Keeps the slot order, so comparing the lists checks the order and the count as well as the
// names.
std::vector<std::string> Names(const std::vector<WeaponPlayer>& slots) {
  std::vector<std::string> out;
  for (auto& s : slots) out.push_back(s.idName);
  return out;
}

// Each case takes a good snapshot, spoils one part of it, resumes from it and checks what the game
// made of it. The checks after the table hold for all the cases, whatever was damaged.
TEST_F(DamagedSnapshot, ItsClocksSlotsAndCharacterAreBoundedToWhatTheGameHas) {
  struct Case {
    const char* name;
    std::function<void(InGameSave&)> damage;
    std::function<void(DamagedSnapshot&)> check;
  } cases[] = {
      {"a main clock past the map's length", [](InGameSave& s) { s.timeRemaining = 2000000000; },
       [](DamagedSnapshot& t) {
         // Two billion seconds are cut to the map's 600, and a tenth of a second later the clock
         // stands near 599.9, between the two bounds.
         EXPECT_LE(t.clock->timeRemaining, t.clock->GetLevelSO()->timeGame);
         EXPECT_GT(t.clock->timeRemaining, t.clock->GetLevelSO()->timeGame - 1);
       }},
      {"a negative main clock", [](InGameSave& s) { s.timeRemaining = -500; },
       [](DamagedSnapshot& t) {
         EXPECT_TRUE(t.clock->isOver) << "the main clock is out: the helicopter comes";
         // The 500 seconds below zero aren't taken off the helicopter's clock. It starts from 60
         // and shows about 59.9 here.
         EXPECT_NEAR(t.clock->timeHelicopter, 60, 0.2) << "with its full minute, no more";
       }},
      {"a helicopter clock past its minute",
       [](InGameSave& s) {
         // With this flag set, the saved timeRemaining is the helicopter's clock and not the main
         // one, which is why the check reads timeHelicopter.
         s.isHellicopterCome = true;
         s.timeRemaining = 100000;
       },
       [](DamagedSnapshot& t) {
         EXPECT_TRUE(t.clock->isOver);
         EXPECT_LE(t.clock->timeHelicopter, 60);
         EXPECT_GT(t.clock->timeHelicopter, 59);
       }},
      {"a negative helicopter clock",
       [](InGameSave& s) {
         s.isHellicopterCome = true;
         s.timeRemaining = -7;
       },
       [](DamagedSnapshot& t) {
         // The -7 is raised to zero, and a helicopter clock at zero ends the run in a defeat at
         // once.
         EXPECT_GE(t.clock->timeHelicopter, 0);
         EXPECT_TRUE(t.clock->isDefeated) << "its time was up";
       }},
      {"a slot of a weapon that no longer exists",
       [](InGameSave& s) {
         s.myGun = Slots({"Laser", "Uzi"});
       },
       [](DamagedSnapshot& t) {
         EXPECT_EQ(Names(t.guns->weaponPlayers), std::vector<std::string>{"Uzi"});
         EXPECT_TRUE(Log::Contains("Laser")) << "the dropped slot is told";
       }},
      {"only slots of weapons that no longer exist",
       [](InGameSave& s) {
         s.myGun = Slots({"Laser", ""});
       },
       [](DamagedSnapshot& t) {
         // Having no slot left is a valid state: the index is -1, and the checks after the table
         // still expect a weapon model in the hand.
         EXPECT_TRUE(t.guns->weaponPlayers.empty());
         EXPECT_EQ(t.guns->currentIndex(), -1) << "the default weapon";
       }},
      {"ten thousand slots",
       [](InGameSave& s) {
         s.myGun.clear();
         // Even numbers give Uzi and odd ones AK47, so the first four slots alternate starting
         // with Uzi. The rest are dropped.
         for (int i = 0; i < 10000; ++i) s.myGun.push_back({i % 2 ? "AK47" : "Uzi", 50, 50, 50, 50});
       },
       [](DamagedSnapshot& t) {
         EXPECT_EQ(Names(t.guns->weaponPlayers), (std::vector<std::string>{"Uzi", "AK47", "Uzi", "AK47"}));
       }},
      {"more than four slots, unknown ones among the first four",
       [](InGameSave& s) {
         // Unknown names must go before the limit of four is applied. Cutting first would keep
         // Uzi, Laser, Rifle and Flamer and end with just Uzi and Rifle. Filtering first leaves
         // five known names, of which AK47 is the one too many.
         s.myGun = Slots({"Uzi", "Laser", "Rifle", "Flamer", "Sniper", "Shotgun", "AK47"});
       },
       [](DamagedSnapshot& t) {
         EXPECT_EQ(Names(t.guns->weaponPlayers), (std::vector<std::string>{"Uzi", "Rifle", "Sniper", "Shotgun"}));
       }},
      {"an unknown character", [](InGameSave& s) { s.activeCharacter = "9_Ghost"; },
       [](DamagedSnapshot&) {
         EXPECT_EQ(DATA::d->playerData.selectedCharacter, "3_Medic") << "the selection is kept";
       }},
      {"a known character", [](InGameSave& s) { s.activeCharacter = "2_Slugger"; },
       [](DamagedSnapshot&) { EXPECT_EQ(DATA::d->playerData.selectedCharacter, "2_Slugger"); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The order matters: GoodSnapshot sets the active character to "1_Rookies", so "3_Medic" is
    // put in after it, and the damage comes last so that nothing overwrites it.
    PlayerData record = RecordWith([&](PlayerData& r) {
      r.selectedCharacter = "3_Medic";
      GoodSnapshot(r);
      r.inGameSave.activeCharacter = "3_Medic";
      c.damage(r.inGameSave);
    });
    Resume(record);
    // A failed ASSERT inside Resume returns from Resume alone. Without this line the checks would
    // go on with pointers that may be null.
    if (HasFatalFailure()) return;
    c.check(*this);
    EXPECT_TRUE(PlayerHealth()->alive());
    // Whatever came back, the hands hold the weapon in use, and the attacks use it.
    auto sheet = Kavrel::RES::PlayerData();
    ASSERT_TRUE(sheet && sheet->weapon);
    // The player sheet and the gun manager each know the weapon in use, and they must agree, also
    // when the snapshot's slots were dropped and the default took over.
    EXPECT_EQ(GunManager::AssetName(*sheet->weapon), guns->currentWeapon().idName);
    Object* hand = WeaponSystem::instance->rightHandTemp.get();
    EXPECT_TRUE(hand && !hand->children().empty()) << "a weapon model in the hand";
    // Ends this case's game before the next one opens its own. The clock and the guns pointers are
    // stale from here until the next Resume.
    engine.reset();
  }
}

}  // namespace
