// The timed run of the game's own "Main": the clock and the helicopter phase, the snapshot and its
// resume from the hub, the level-up and pause panels, the chests and pickups, and the end screen.
// The run weapons and the car driving come with other parts of the run; small stand-ins here
// record what the run asks of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "combat/health_system.h"
#include "combat/links.h"
#include "combat/res.h"
#include "platform/core/math.h"
#include "combat/skill_so.h"
#include "engine_fixture.h"
#include "platform/core/engine.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/vehicle.h"
#include "platform/ui/ui.h"
#include "progress/data.h"
#include "progress/notice.h"
#include "progress/player_data.h"
#include "run/game_play_manager.h"
#include "run/gameover_manager.h"
#include "run/guidance.h"
#include "run/pickups.h"
#include "run/reward_manager.h"
#include "temp_folder.h"
#include "types.h"

using namespace platform;
namespace fs = std::filesystem;
using Kavrel::GameoverManager;
using Kavrel::GamePlayManager;
using Kavrel::PauseManager;
using Kavrel::RewardManager;
using Kavrel::WeaponPlayer;

namespace {

// One frame at 60 Hz. Tests step with single frames of this length where the exact frame matters,
// and use RunFor where only the elapsed time does.
constexpr float kDt = 1.0f / 60.0f;

// The run's weapon slots as the run sees them: a fresh run gets a pistol.
struct Guns : Component, Kavrel::IRunWeapons {
  static constexpr const char* kTypeName = "Test.Guns";
  void OnWake() override { engine().directory().Register<Kavrel::IRunWeapons>(*this); }
  static void Describe(TypeBuilder<Guns>&) {}
  std::vector<WeaponPlayer> slots;
  std::vector<bool> starts;  // StartGunManager's argument, call by call
  // firstLoads counts the calls of LoadWeaponFirst, which the discard test checks; used is the
  // fixed answer of WeaponUsed and turns up on the end screen as "Weapon Used : 1".
  int firstLoads = 0, used = 1;
  std::vector<std::string> added;
  void RefreshAllWeapon() override {}
  void StartGunManager(bool isNewGame) override {
    starts.push_back(isNewGame);
    if (isNewGame) slots = {{"Pistol", 100, 100, 100, 100}};
  }
  // Hands out the vector itself, not a copy: the pause panel's discard shrinks the same slots the
  // tests fill and inspect.
  std::vector<WeaponPlayer>& WeaponPlayers() override { return slots; }
  void LoadWeaponFirst(bool) override { ++firstLoads; }
  // Records the asset path for the test to compare and takes up a slot, so the number of weapons
  // held grows as it would in play. The ones are filler values.
  void TambahSenjata(std::shared_ptr<Kavrel::WeaponSO> weapon) override {
    added.push_back(weapon->path);
    slots.push_back({weapon->nama, 1, 1, 1, 1});
  }
  int WeaponUsed() const override { return used; }
};

// The car driving on the player: while `driving` the player sits in `car`.
struct Driver : Component, Kavrel::IDriver {
  static constexpr const char* kTypeName = "Test.Driver";
  void OnWake() override { engine().directory().Register<Kavrel::IDriver>(*this); }
  static void Describe(TypeBuilder<Driver>&) {}
  bool driving = false;
  // A handle, so that Car() yields null instead of a stale pointer if the car object has been
  // destroyed.
  Handle<Object> car;
  bool IsDriving() const override { return driving; }
  Object* Car() const override { return car.get(); }
  void ExitDrive() override { driving = false; }
};

// Stands in for the summoner and spawns nothing. The freeze count shows how often the end of the
// run asked for the zombies to be stopped, including a repeated Gameover call.
struct Horde : Component, Kavrel::ISummoner {
  static constexpr const char* kTypeName = "Test.Horde";
  void OnWake() override { engine().directory().Register<Kavrel::ISummoner>(*this); }
  static void Describe(TypeBuilder<Horde>&) {}
  int freezes = 0;
  void SpawnVehicle() override {}
  void FreezeZombies() override { ++freezes; }
  void SetPlayer(Object*) override {}
};

// Fixture for tests that play the real scenes. The usual order is Saved() to write a record, then
// OpenRun() or Start() to build an engine that reads it, then frames, then checks against the live
// record or the file. A test may do this more than once; each Start() makes a new engine, so
// pointers into the previous one must not be used afterwards.
class Run : public testkit::SceneTest {
 protected:
  Run() {
    holdout::RegisterAllTypes();
    Register<Guns>();
    Register<Driver>();
    Register<Horde>();
    config = testkit::GameConfig("run-" + testkit::TestName());
    // Needed by the tests that shorten the main clock. The cheat button test sets it to false
    // before opening the run, to show that the cheat then has no effect.
    config.developmentKeys = true;
  }
  // Builds on a new player's record, so a test states just what differs from it. It writes the
  // file and nothing else, so it has to come before the engine starts. The ASSERT leaves this
  // helper alone on failure; the calling test carries on.
  void Saved(const std::function<void(PlayerData&)>& change) {
    PlayerData record = PlayerData::NewPlayer();
    record.selectedCharacter = "1_Rookies";
    change(record);
    ASSERT_TRUE(WriteFileAtomic(config.dataFolder / "PlayerData.json", record.ToJson()));
  }
  // A new engine; the stand-ins live on an object that survives scene loads.
  void Start(const std::string& scene) {
    MakeEngine();
    Object* helpers = engine->CreateObject("TestHelpers");
    engine->DontDestroyOnLoad(helpers);
    guns = helpers->AddComponent<Guns>();
    horde = helpers->AddComponent<Horde>();
    engine->LoadSceneNow(scene);
    // The scene's own summoner gives way to the stand-in before it starts, so no zombie decides
    // how long the player lives.
    if (Object* real = engine->Find("ZombieManager")) {
      // This covers just the scene loaded here. A test that reaches "Main" through the hub's
      // buttons does not pass this point again, so the summoner of that scene is left as it is.
      real->SetActive(false);
      engine->Destroy(real);
    }
  }
  // Opens "Main" and plays its first frames.
  void OpenRun() {
    // The 0.1 s played here counts in later checks: a fresh ten-minute clock stands at about 599.9
    // s when the test goes on, and a resumed helicopter clock of 42 s at about 41.9.
    Start("Main");
    RunFor(0.1);
    // Taken again on each opening, because the manager belongs to the loaded scene. Tests that
    // enter "Main" through the hub do not come through here and must set clock themselves.
    clock = GamePlayManager::instance;
    ASSERT_TRUE(clock && RewardManager::instance && PauseManager::instance && GameoverManager::instance);
  }
  // Queues a full tap, press and release together. Nothing reacts until the test runs a frame.
  void Key(const char* key) {
    engine->input().Queue({InputEvent::KeyDown, key});
    engine->input().Queue({InputEvent::KeyUp, key});
  }
  // Reads and parses the file anew, so a test sees what was really saved and not what is in
  // memory. A missing or unreadable record is reported as a failure and replaced by a default one,
  // which lets the test go on to its other checks.
  PlayerData OnDisk() {
    auto record = PlayerData::FromJson(ReadTextFile(config.dataFolder / "PlayerData.json").value_or(""));
    EXPECT_TRUE(record) << "the record was saved";
    return record.value_or(PlayerData());
  }
  // The live record in memory. A change made through it reaches the file when the run next saves,
  // which is why tests edit here and then compare with OnDisk().
  PlayerData& record() { return DATA::d->playerData; }
  // Reports a missing object but still returns null, since EXPECT does not stop the test. TextAt
  // and Press check for that; a caller that uses the result directly relies on the object being
  // there.
  Object* At(const std::string& path) {
    Object* o = engine->Find(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  std::string TextAt(const std::string& path) {
    Object* o = At(path);
    auto* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? t->text : "<no text>";
  }
  // Calls the button directly, without a pointer or raycast. It therefore works on a button whose
  // panel is already closed, which the discard test uses for its second tap, and it does not prove
  // that a player could reach the button.
  void Press(const std::string& path) {
    Object* o = At(path);
    ASSERT_TRUE(o && o->GetComponent<Button>()) << path;
    o->GetComponent<Button>()->Press();
  }
  Object* Player() { return engine->FindWithTag("Player"); }
  Kavrel::HealthSystem* PlayerHealth() { return Player()->GetComponent<Kavrel::HealthSystem>(); }
  std::vector<Reward3D*> Chests(bool weapon) {
    std::vector<Reward3D*> out;
    // Destroyed chests are skipped, so that counts such as "one more skill chest than before" are
    // not upset by an old chest that the lookup still returns.
    for (Reward3D* c : engine->FindObjectsOfType<Reward3D>(true))
      if (c->isWeaponBox == weapon && !c->destroyed()) out.push_back(c);
    return out;
  }
  // Puts the player at a place, body and all.
  void PutPlayer(Vec3 at) {
    Player()->SetPosition(at);
    // The physics body keeps a position of its own. With only the object moved, the two would
    // disagree and the next physics step could pull the player back to the old place.
    if (auto* body = Player()->GetComponent<Rigidbody>()) body->SetPosition(at);
  }
  // Ends the main clock and plays into the helicopter phase; `zone` is the landing place drawn.
  void IntoHelicopterPhase(int zone = 0) {
    // The key leaves about five seconds on the main clock. The draw is fed after 4.9 s, just
    // before the clock runs out, so that other random draws made on the way do not use it up. The
    // last 0.3 s carry the run over the change, which leaves roughly 59.8 s on the helicopter
    // clock for the caller.
    Key("G");
    RunFor(4.9);
    engine->random().Feed({static_cast<double>(zone)});
    RunFor(0.3);
    ASSERT_TRUE(clock->isOver);
  }
  // The log holds one JSON object per line. A file that does not exist gives an empty list, while
  // a malformed line makes parse throw and so fails the test.
  std::vector<nlohmann::json> Analytics() {
    std::vector<nlohmann::json> out;
    std::ifstream in(config.dataFolder / "analytics.jsonl");
    for (std::string l; std::getline(in, l);) out.push_back(nlohmann::json::parse(l));
    return out;
  }

  // These three are borrowed from the engine and dangle once it is reset or replaced. Start()
  // renews guns and horde, OpenRun() also clock.
  Guns* guns = nullptr;
  Horde* horde = nullptr;
  GamePlayManager* clock = nullptr;
};

// ---- A fresh run ----

TEST_F(Run, AFreshRunEmptiesTheRunListsGivesTheStarterWeaponAndPlacesOneSkillAndFiveWeaponChests) {
  // The record carries leftovers of an earlier run but no snapshot in progress, so the run has to
  // treat it as a fresh start and clear all three lists.
  Saved([](PlayerData& r) {
    r.mySkills.push_back({"Anger", "Berserk", 2});
    r.myItems.push_back({"Medkit", "Medkit", 1});
    r.myWeapons.push_back({"Uzi", true, true});
  });
  OpenRun();
  EXPECT_TRUE(record().mySkills.empty());
  EXPECT_TRUE(record().myItems.empty());
  EXPECT_TRUE(record().myWeapons.empty()) << "armoury weapons are bought for one run";
  EXPECT_TRUE(OnDisk().mySkills.empty());
  ASSERT_EQ(guns->starts, std::vector<bool>{true});
  ASSERT_EQ(guns->slots.size(), 1u);
  EXPECT_EQ(guns->slots[0].idName, "Pistol");

  ASSERT_EQ(Chests(false).size(), 1u);
  // A chest is parented to the place it was put on, so the parent tells which place was taken.
  Object* skillPlace = Chests(false)[0]->object().parent();
  ASSERT_NE(skillPlace, nullptr);
  EXPECT_EQ(skillPlace->tag(), "SkillPoint");
  auto weaponChests = Chests(true);
  ASSERT_EQ(weaponChests.size(), 5u);
  std::set<std::string> places;
  for (Reward3D* c : weaponChests) {
    Object* place = c->object().parent();
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->name.rfind("WeaponPoint", 0), 0u) << place->name;
    EXPECT_EQ(place->tag(), "Untagged") << "a taken place is not offered again";
    EXPECT_EQ(c->object().localPosition(), Vec3(0));
    EXPECT_TRUE(c->currentWeapon.size() == 2 || c->currentWeapon.size() == 3);
    // A set drops duplicates, so equal sizes mean that no weapon is offered twice in the same
    // chest. The set of place names below works the same way for chests sharing a place.
    EXPECT_EQ(std::set<std::string>(c->currentWeapon.begin(), c->currentWeapon.end()).size(), c->currentWeapon.size());
    places.insert(place->name);
  }
  EXPECT_EQ(places.size(), 5u) << "five different places";

  EXPECT_FLOAT_EQ(clock->timeHelicopter, 60);
  // The clock shows whole seconds, rounded down: 600 s less the 0.1 s already played is 599.9,
  // shown as 599 s or 09:59.
  EXPECT_EQ(TextAt("Canvas/RunUI/TopBar/txtTime"), "09:59");
  EXPECT_EQ(TextAt("Canvas/RunUI/TopBar/txtQuest"), "Survive for 10 Minutes");
  EXPECT_EQ(TextAt("Canvas/RunUI/StatusFight/ribbon/txt"), "Help Arrive In 10 Minutes!");
  EXPECT_EQ(TextAt("Canvas/RunUI/KillCounter/txtKills"), "0") << "the kill counter beside the clock";
  clock->AddEnemyCount(3);  // as three zombies' deaths count themselves
  RunFor(0.1);
  EXPECT_EQ(TextAt("Canvas/RunUI/KillCounter/txtKills"), "3");
  EXPECT_TRUE(clock->isShowStatusFight);
  // Together with the two steps of 0.1 s before it this makes 3 s since the run opened, past the
  // ribbon's 2.5 s.
  RunFor(2.8);
  EXPECT_FALSE(clock->isShowStatusFight) << "the ribbon shows for 2.5 s";
  auto events = Analytics();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["event"], "gameStarted");
  // The first two labels carry the difficulty and the map of the record, both 0 here. The defeat
  // test, with playerMap 1, expects "M1".
  EXPECT_EQ(events[0]["labels"], (nlohmann::json{"D0", "M0", nullptr}));
}

// ---- The helicopter phase ----

TEST_F(Run, KeyGEndsTheMainClockThenTheLandingZoneAndTheHelicopterClockRunOutIntoADefeat) {
  // Starting on the second map makes an unwanted change visible: a defeat that advanced the map
  // would save 2, and one that reset it would save 0.
  Saved([](PlayerData& r) { r.playerMap = 1; });
  OpenRun();
  IntoHelicopterPhase(2);
  Object* zone = clock->landingZone();
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->parent()->name, "SaveArea3") << "the fed draw picks the third place";
  EXPECT_EQ(zone->localPosition(), Vec3(0));
  EXPECT_NE(engine->FindWithTag("SaveAreaPoint"), nullptr) << "the arrow's goal";
  EXPECT_EQ(TextAt("Canvas/RunUI/StatusFight/ribbon/txt"), "Move to the Helicopter Area!");
  EXPECT_EQ(TextAt("Canvas/RunUI/TopBar/txtTime"), "00:59");
  EXPECT_EQ(TextAt("Canvas/RunUI/TopBar/txtQuest"), "Go to helicopter!");
  // About 59.8 s are left after the helper, so 59 s later some 0.8 s remain and the run still goes
  // on; the next second ends it.
  RunFor(59);
  EXPECT_FALSE(GameoverManager::instance->isGameover);
  RunFor(1);
  GameoverManager* end = GameoverManager::instance;
  ASSERT_TRUE(end->isGameover);
  EXPECT_EQ(end->result(), false);
  EXPECT_EQ(TextAt("Canvas/RunUI/Gameover/Window/txtInfo"), "DEFEATED!");
  // 600 s of the main clock plus 60 s of the helicopter clock make 660 s, or 11:00. The analytics
  // score further down is the same 660.
  EXPECT_EQ(TextAt("Canvas/RunUI/Gameover/Window/txtSurviveTime"), "11:00") << "ten minutes and the whole minute of the helicopter";
  EXPECT_EQ(TextAt("Canvas/RunUI/Gameover/Window/txtWeaponUsed"), "Weapon Used : 1");
  EXPECT_EQ(TextAt("Canvas/RunUI/Gameover/Window/Coins/txtCoinGain"), "+0");
  EXPECT_EQ(horde->freezes, 1);
  PlayerData saved = OnDisk();
  EXPECT_FALSE(saved.inGameSave.isInGame);
  EXPECT_EQ(saved.playerMap, 1) << "a defeat advances nothing";
  EXPECT_FALSE(saved.unlockedNewMap);
  auto events = Analytics();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1]["event"], "gameFinished");
  EXPECT_EQ(events[1]["completed"], false);
  EXPECT_EQ(events[1]["score"], 660);
  EXPECT_EQ(events[1]["labels"], (nlohmann::json{"D0", "M1", nullptr}));

  // The continue button leads to the hub.
  Press("Canvas/RunUI/Gameover/Window/BtnContinue");
  RunFor(0.1);
  EXPECT_EQ(engine->activeSceneName(), "NewHome");
}

TEST_F(Run, TheMainClockShowsNothingNewOnTheFrameItPassesZero) {
  OpenRun();
  clock->SetRemainingTime(0.01f);
  // The step is longer than the 0.01 s left, so the clock goes below zero within this frame. The
  // run changes phase on the next frame, not on this one, and the text is not rewritten in
  // between.
  engine->Frame(0.03f);
  EXPECT_FALSE(clock->isOver);
  EXPECT_EQ(TextAt("Canvas/RunUI/TopBar/txtTime"), "09:59") << "the clock kept its last text";
  engine->Frame(kDt);
  EXPECT_TRUE(clock->isOver);
  EXPECT_EQ(TextAt("Canvas/RunUI/TopBar/txtTime"), "00:59");
}

// Standing three seconds in a landing zone placed beside the spawn wins; the map advances, and
// after the third map the difficulty does.
TEST_F(Run, StandingInTheLandingZoneWinsAndAdvancesTheMapOrAfterTheThirdMapTheDifficulty) {
  // The start state, the state expected after a win, and which of the two "unlocked" flags is set.
  // Map 1 at difficulty 2 gives map 2 with the difficulty kept; map 2 at difficulty 0 wraps to map
  // 0 at difficulty 1. One flag is set in each case, not both.
  struct Case {
    int map, difficulty;
    int nextMap, nextDifficulty;
    bool newMap, newDifficulty;
  };
  for (Case c : {Case{0, 0, 1, 0, true, false}, Case{1, 2, 2, 2, true, false}, Case{2, 0, 0, 1, false, true}}) {
    SCOPED_TRACE("map " + std::to_string(c.map));
    Saved([&](PlayerData& r) {
      r.playerMap = c.map;
      r.difficulty = c.difficulty;
    });
    OpenRun();
    // The only landing place is 4 units from the player.
    for (Object* place : engine->FindAllWithTag("SaveArea")) place->SetTag("Untagged");
    Object* near = At("RunPlaces/SaveArea1");
    near->SetTag("SaveArea");
    // The other places have lost their tag, so the fed draw of 0 can pick no other. Four units
    // away is still inside the zone, so the player wins without moving.
    near->SetPosition(Player()->position() + Vec3(4, 0, 0));
    IntoHelicopterPhase();
    // The helper ends about 0.2 s into the phase with the player already in the zone, so 2.8 s
    // more comes just short of three seconds and the next 0.4 s goes past it.
    RunFor(2.8);
    EXPECT_FALSE(GameoverManager::instance->isGameover) << "three seconds in the zone";
    RunFor(0.4);
    GameoverManager* end = GameoverManager::instance;
    ASSERT_TRUE(end->isGameover);
    EXPECT_EQ(end->result(), true);
    EXPECT_EQ(clock->landingZone(), nullptr) << "the zone is gone";
    EXPECT_EQ(TextAt("Canvas/RunUI/Gameover/Window/txtInfo"), "VICTORY!");
    PlayerData saved = OnDisk();
    EXPECT_EQ(saved.playerMap, c.nextMap);
    EXPECT_EQ(saved.difficulty, c.nextDifficulty);
    EXPECT_EQ(saved.unlockedNewMap, c.newMap);
    EXPECT_EQ(saved.unlockedNewDifficulty, c.newDifficulty);
    EXPECT_FALSE(saved.inGameSave.isInGame);
    // A death just after the victory changes nothing but stops the zombies again.
    end->Gameover(false);
    EXPECT_EQ(end->result(), true);
    // One freeze from the victory and one from the second call: the repeated call keeps the result
    // and the record but still stops the zombies.
    EXPECT_EQ(horde->freezes, 2);
    EXPECT_EQ(OnDisk().playerMap, c.nextMap);
    // Ends this engine before the next round writes a new record, so that the old run cannot touch
    // the file. The clock, guns and horde pointers are invalid until OpenRun() sets them again.
    engine.reset();
  }
}

// ---- The snapshot ----

TEST_F(Run, BackgroundingWritesTheSnapshotAndTheHubResumesItOnTheFirstFrame) {
  Saved([](PlayerData&) {});
  OpenRun();
  record().mySkills.push_back({"Determination", "Max HP +10%", 2});
  guns->slots.push_back({"Uzi", 80, 41, 80, 41});
  // The fraction shows how the snapshot rounds: 123.7 less the 0.05 s played is 123.65, saved as
  // 123.
  clock->SetRemainingTime(123.7f);
  RunFor(0.05);
  PutPlayer({5, 0, 7});
  PlayerHealth()->TakeDamage(13);
  // Read back instead of computed as the maximum less 13, so the test does not depend on how
  // damage is worked out.
  const int hp = PlayerHealth()->health;
  engine->NotifyPause(true);  // the script verb `background` does the same
  InGameSave save = OnDisk().inGameSave;
  EXPECT_TRUE(save.isInGame);
  EXPECT_EQ(save.timeRemaining, 123);
  EXPECT_FALSE(save.isHellicopterCome);
  EXPECT_EQ(save.currentHP, hp);
  EXPECT_NEAR(save.playerPosition.x, 5, 1e-3);
  EXPECT_NEAR(save.playerPosition.z, 7, 1e-3);
  EXPECT_EQ(save.activeCharacter, "1_Rookies");
  ASSERT_EQ(save.mySkill.size(), 1u);
  ASSERT_EQ(save.myGun.size(), 2u);
  EXPECT_EQ(save.myGun[1].currentAmmo, 41);

  // The hub offers to continue; the run resumes where it was.
  Start("NewHome");
  RunFor(0.2);
  Press("Canvas/HomeView/BtnPlay");
  RunFor(0.2);
  Press("Canvas/Notice/popupConfirm/Button_Ok");
  // Single frames on purpose. The first one changes the scene and the second is the first frame of
  // the resumed run, so the clock must have lost exactly one frame from the saved 123 s.
  engine->Frame(kDt);
  ASSERT_EQ(engine->activeSceneName(), "Main");
  engine->Frame(kDt);
  clock = GamePlayManager::instance;
  ASSERT_NE(clock, nullptr);
  EXPECT_NEAR(clock->timeRemaining, 123 - kDt, 1e-3);
  EXPECT_FALSE(clock->isOver);
  EXPECT_NEAR(Player()->position().x, 5, 1e-3);
  EXPECT_NEAR(Player()->position().z, 7, 1e-3);
  EXPECT_EQ(PlayerHealth()->health, hp);
  ASSERT_EQ(record().mySkills.size(), 1u) << "restored after the level-up component emptied the list";
  EXPECT_EQ(record().mySkills[0].level, 2);
  EXPECT_EQ(PlayerHealth()->maxHealth, Kavrel::RES::PlayerData()->maxHealth) << "the sheet was built with the skills";
  ASSERT_EQ(guns->slots.size(), 2u);
  EXPECT_EQ(guns->slots[1].idName, "Uzi");
  EXPECT_EQ(guns->starts.back(), false) << "started for a resumed run";
  EXPECT_FALSE(record().inGameSave.isInGame);
  EXPECT_FALSE(OnDisk().inGameSave.isInGame) << "the snapshot is emptied once used";
  // Longer than the 2.5 s a ribbon would show, so one that came up late would be gone too; the
  // check proves that none is left showing by then.
  RunFor(3);
  EXPECT_FALSE(clock->isShowStatusFight) << "no ribbon on a resume";
}

TEST_F(Run, ASnapshotOfTheHelicopterPhaseResumesIntoItWithANewLandingZone) {
  Saved([](PlayerData& r) {
    r.inGameSave.isInGame = true;
    r.inGameSave.isHellicopterCome = true;
    // The one field serves both clocks. With isHellicopterCome set it is the rest of the
    // helicopter clock, so the run must not count 42 s of the main clock.
    r.inGameSave.timeRemaining = 42;
    r.inGameSave.currentHP = 30;
    r.inGameSave.activeCharacter = "1_Rookies";
  });
  OpenRun();
  EXPECT_TRUE(clock->isOver);
  EXPECT_NE(clock->landingZone(), nullptr);
  // The tolerance takes in the 0.1 s that OpenRun() has already played.
  EXPECT_NEAR(clock->timeHelicopter, 42, 0.2);
  EXPECT_EQ(TextAt("Canvas/RunUI/StatusFight/ribbon/txt"), "Move to the Helicopter Area!");
}

// Hit points from a damaged or edited snapshot neither kill the player nor overheal.
TEST_F(Run, ResumedHitPointsStayBetweenOneAndTheMaximum) {
  for (int saved : {0, -5, 99999}) {
    SCOPED_TRACE(saved);
    Saved([&](PlayerData& r) {
      r.inGameSave.isInGame = true;
      r.inGameSave.timeRemaining = 300;
      r.inGameSave.currentHP = saved;
      r.inGameSave.activeCharacter = "1_Rookies";
    });
    OpenRun();
    // 0 and -5 are raised to 1, and 99999 is cut to the maximum. The maximum is read from the
    // running game, so a change to the character's values does not break the test.
    EXPECT_EQ(PlayerHealth()->health, saved > 0 ? PlayerHealth()->maxHealth : 1);
    EXPECT_TRUE(PlayerHealth()->alive());
    engine.reset();
  }
}

TEST_F(Run, DecliningTheResumeStartsAFreshRun) {
  Saved([](PlayerData& r) {
    r.inGameSave.isInGame = true;
    r.inGameSave.timeRemaining = 77;
    r.inGameSave.activeCharacter = "1_Rookies";
  });
  Start("NewHome");
  RunFor(0.2);
  Press("Canvas/HomeView/BtnPlay");
  RunFor(0.2);
  Press("Canvas/Notice/popupConfirm/Button_Cancel");
  RunFor(0.3);
  EXPECT_FALSE(OnDisk().inGameSave.isInGame);
  Press("Canvas/PanelCharacter/Details/BtnConfirm");
  RunFor(0.2);
  ASSERT_EQ(engine->activeSceneName(), "Main");
  clock = GamePlayManager::instance;
  // The declined snapshot had 77 s left, so a clock above 599 s shows that the run began anew with
  // its full ten minutes.
  EXPECT_GT(clock->timeRemaining, 599);
  EXPECT_EQ(guns->starts.back(), true);
}

// A finished run keeps no snapshot: a backgrounding on the end screen, or the home button, would
// let the hub replay a run already won or lost.
TEST_F(Run, NothingWritesASnapshotOnceTheRunIsOver) {
  OpenRun();
  // Writes a snapshot while the run is still going. Without it the later checks would pass on a
  // record that had never held one.
  engine->NotifyPause(true);
  EXPECT_TRUE(OnDisk().inGameSave.isInGame) << "an earlier snapshot";
  Kavrel::HealthSystem* health = PlayerHealth();
  health->TakeDamage(100000);
  RunFor(0.1);
  ASSERT_TRUE(GameoverManager::instance->isGameover);
  EXPECT_FALSE(OnDisk().inGameSave.isInGame) << "the defeat wrote the cleared snapshot";
  engine->NotifyPause(true);
  EXPECT_FALSE(OnDisk().inGameSave.isInGame);
  PauseManager::instance->GoHome();
  RunFor(0.1);
  EXPECT_EQ(engine->activeSceneName(), "Main") << "the home button does nothing either";
  EXPECT_FALSE(OnDisk().inGameSave.isInGame);
}

TEST_F(Run, TheSnapshotCopiesEmptiedSkillAndSlotListsToo) {
  OpenRun();
  record().mySkills.push_back({"Anger", "Berserk", 1});
  engine->NotifyPause(true);
  ASSERT_EQ(OnDisk().inGameSave.myGun.size(), 1u);
  record().mySkills.clear();
  guns->slots.clear();
  // The second snapshot has to replace the lists of the first, not add to them or skip them for
  // being empty.
  engine->NotifyPause(true);
  EXPECT_TRUE(OnDisk().inGameSave.mySkill.empty());
  EXPECT_TRUE(OnDisk().inGameSave.myGun.empty()) << "a broken or discarded weapon must not come back";
}

TEST_F(Run, WhileDrivingTheSnapshotKeepsTheCharactersHitPointsAndTheCarsPlace) {
  OpenRun();
  Object* car = engine->CreateObject("Car");
  car->SetTag("Car");
  car->SetPosition({20, 0, -4});
  auto* carHealth = car->AddComponent<Kavrel::HealthSystem>();
  // Far from the character's own hit points, so that a snapshot taking the wrong health system is
  // noticed.
  carHealth->maxHealth = 500;
  RunFor(0.05);
  PlayerHealth()->TakeDamage(7);
  const int hp = PlayerHealth()->health;
  // Driving is set up by hand in three parts: the driver component that names the car, the flag in
  // the player sheet, and the inactive player object. The hit points are read before this, while
  // the player is still active.
  auto* driver = Player()->AddComponent<Driver>();
  driver->car = car;
  driver->driving = true;
  Kavrel::RES::PlayerData()->isDriving = true;
  Player()->SetActive(false);
  engine->NotifyPause(true);
  InGameSave save = OnDisk().inGameSave;
  EXPECT_EQ(save.currentHP, hp) << "not the car's 500";
  EXPECT_NEAR(save.playerPosition.x, 20, 1e-3);
  EXPECT_NEAR(save.playerPosition.z, -4, 1e-3);
  // The flag lives in the sheet and not on the driver, so it is put back by hand.
  Kavrel::RES::PlayerData()->isDriving = false;
}

// Pressed through the ground or driven off its edge, the player (or the car being driven) would
// fall for the rest of the run: it is put back on the nearest ground, at rest.
TEST_F(Run, APlayerOrDrivenCarThatFallsOutOfTheWorldIsPutBackOnTheGround) {
  OpenRun();
  PutPlayer({5, -30, 5});
  RunFor(0.3);
  Vec3 p = Player()->position();
  // A band instead of one height, as the resting height depends on the ground and on the player's
  // body.
  EXPECT_GT(p.y, -1);
  EXPECT_LT(p.y, 3);
  EXPECT_LT(glm::distance(Vec2(p.x, p.z), Vec2(5, 5)), 1.0f) << "where it fell through";
  EXPECT_LT(glm::length(Player()->GetComponent<Rigidbody>()->velocity()), 5.0f) << "no longer falling";

  Object* car = engine->CreateObject("Car");
  // There is no ground under this point to return to, so the rescue has to search sideways for the
  // nearest one. That is why the check asks for an x below 60 and not for one near 200.
  car->SetPosition({200, -60, 0});  // far past the town's edge
  auto* driver = Player()->AddComponent<Driver>();
  driver->car = car;
  driver->driving = true;
  Player()->SetActive(false);
  RunFor(0.3);
  Vec3 c = car->position();
  EXPECT_GT(c.y, -1) << "the car was caught";
  EXPECT_LT(std::fabs(c.x), 60.0f) << "and put back inside the town";
}

// ---- Vehicles ----

TEST_F(Run, RefreshAllVehicleSetsTheAuthoredValuesPlusTheBonusesHoweverOftenItRuns) {
  OpenRun();
  Object* car = engine->CreateObject("Car");
  car->SetTag("Car");
  auto* controller = car->AddComponent<VehicleController>();
  controller->steeringRate = 180;
  controller->acceleration = 8;
  auto sheet = Kavrel::RES::PlayerData();
  sheet->handling = 10;
  sheet->speedVehicle = 2;
  // Called twice to catch bonuses that pile up: the steering must be 180 + 10 = 190, not 200, and
  // the acceleration 8 + 2 = 10, not 12.
  clock->RefreshAllVehicle();
  clock->RefreshAllVehicle();
  EXPECT_FLOAT_EQ(controller->steeringRate, 190);
  EXPECT_FLOAT_EQ(controller->acceleration, 10);
  sheet->handling = 0;
  sheet->speedVehicle = 0;
  clock->RefreshAllVehicle();
  // With the bonus gone the authored 180 comes back, so the manager has to remember the authored
  // value and cannot work from the current one.
  EXPECT_FLOAT_EQ(controller->steeringRate, 180);
}

// ---- The level-up panel ----

TEST_F(Run, ChoosingTheSameSkillTwiceRaisesItsLevelAndTheCardsSayTheLevels) {
  OpenRun();
  auto anger = engine->assets().Load<Kavrel::SkillSO>("Skill/Anger");
  RewardManager* rewards = RewardManager::instance;
  const std::string card1 = "Canvas/RunUI/LevelUp/Card1";
  const Object* covered[] = {At("Canvas/RunUI/TopBar"), At("Canvas/RunUI/KillCounter")};
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    // Opens the panel directly, without a chest, so that the same skill group is offered in both
    // rounds.
    rewards->InitRewardSkill(anger);
    EXPECT_TRUE(rewards->isShowup);
    EXPECT_FLOAT_EQ(engine->time().timeScale, 0);
    EXPECT_TRUE(PauseManager::instance->isPaused);
    RunFor(0.7);  // three cards, 200 ms apart, on real time
    EXPECT_EQ(TextAt(card1 + "/Group/txtTitle"), "Crit Chance +5%");
    EXPECT_EQ(TextAt(card1 + "/Group/txtDesc"),
              round == 1 ? "+5 % critical chance\nNew" : "+5 % critical chance \u2192 +10 %\nLevel 1 \u2192 2");
    EXPECT_EQ(TextAt("Canvas/RunUI/LevelUp/Card3/Group/txtTitle"), "Berserk");
    EXPECT_EQ(At(card1 + "/Group")->localPosition(), Vec3(0));
    EXPECT_FALSE(rewards->buttonChoose->activeSelf()) << "hidden until a card is picked";
    for (const Object* hud : covered)
      EXPECT_FALSE(hud->activeSelf()) << hud->name << " would show faintly through the cards";
    Press(card1);
    EXPECT_TRUE(At(card1 + "/Group/Selected")->activeSelf());
    EXPECT_TRUE(rewards->buttonChoose->activeSelf());
    size_t chestsBefore = Chests(false).size();
    Press("Canvas/RunUI/LevelUp/BtnChoose");
    EXPECT_FALSE(rewards->isShowup);
    EXPECT_FLOAT_EQ(engine->time().timeScale, 1);
    EXPECT_FALSE(PauseManager::instance->isPaused);
    for (const Object* hud : covered) EXPECT_TRUE(hud->activeSelf()) << hud->name << " is back";
    // Still one entry after the second round: choosing the skill again raises the level of the
    // entry already there instead of adding another.
    ASSERT_EQ(record().mySkills.size(), 1u);
    EXPECT_EQ(record().mySkills[0].IDGroup, "Anger");
    EXPECT_EQ(record().mySkills[0].ID, "Crit Chance +5%");
    EXPECT_EQ(record().mySkills[0].level, round);
    EXPECT_EQ(OnDisk().mySkills[0].level, round);
    EXPECT_EQ(Chests(false).size(), chestsBefore + 1) << "a new skill chest is placed";
  }
  // Two levels of 5 % each give 0.1.
  EXPECT_NEAR(Kavrel::RES::PlayerData()->criticalChance, 0.1, 1e-4) << "the sheet took both levels";
}

TEST_F(Run, TheSkillChestOpensTheLevelUpPanelATenthOfASecondAfterThePlayerArrives) {
  OpenRun();
  Reward3D* chest = Chests(false)[0];
  ASSERT_EQ(chest->currentSkill.size(), 1u);
  const std::string group = chest->currentSkill[0];
  PutPlayer(chest->object().position() + Vec3(2, 0, 0));
  // Two frames are about 0.03 s, still under the tenth of a second; the 0.12 s that follow bring
  // the total to about 0.15 s.
  engine->Frame(kDt);
  engine->Frame(kDt);
  EXPECT_FALSE(RewardManager::instance->isShowup);
  RunFor(0.12);
  EXPECT_TRUE(RewardManager::instance->isShowup);
  EXPECT_EQ(RewardManager::instance->skillSO->path, "Skill/" + group);
}

// The pause panel cannot start time under the level-up panel; the level-up panel keeps the
// pause panel's stop.
TEST_F(Run, ThePausePanelCannotResumeTimeUnderAnOpenLevelUpPanel) {
  OpenRun();
  PauseManager* pause = PauseManager::instance;
  pause->OpenPause();
  RewardManager::instance->InitRewardSkill(engine->assets().Load<Kavrel::SkillSO>("Skill/Joy"));
  // Closes the pause panel while the cards are still up. Time has to stay at 0 here and start
  // again when the card is chosen, as nothing else holds it by then.
  pause->Resume(true);
  EXPECT_FLOAT_EQ(engine->time().timeScale, 0);
  EXPECT_TRUE(pause->isPaused);
  RunFor(0.7);
  Press("Canvas/RunUI/LevelUp/Card2");
  Press("Canvas/RunUI/LevelUp/BtnChoose");
  EXPECT_FLOAT_EQ(engine->time().timeScale, 1);
  EXPECT_FALSE(pause->isPaused);
}

// The hub hands input to the physics step, which a stopped game never runs: whichever panels stop
// it, in whatever order they close, input is read every frame while it stands still and in the
// step again once it runs.
TEST_F(Run, WhilePanelsStopTheGameInputIsReadEveryFrameAndAfterwardsInTheStepAgain) {
  using platform::InputUpdateMode;
  // The actions a player can take on the two panels; each list below is one order of opening and
  // closing them, ending with both closed.
  enum Step { OpenPause, LevelUp, Resume, Choose };
  const std::vector<std::vector<Step>> orders = {
      {OpenPause, Resume},
      {OpenPause, LevelUp, Resume, Choose},
      {OpenPause, LevelUp, Choose, Resume},
      {LevelUp, OpenPause, Choose, Resume},
      {LevelUp, OpenPause, Resume, Choose},
  };
  OpenRun();
  for (size_t i = 0; i < orders.size(); ++i) {
    SCOPED_TRACE("order " + std::to_string(i));
    // Sets the mode the hub leaves behind before each order, so that a wrong mode left by one
    // order does not spill into the next.
    engine->input().SetUpdateMode(InputUpdateMode::PhysicsStep);
    for (Step step : orders[i]) {
      switch (step) {
        case OpenPause: PauseManager::instance->OpenPause(); break;
        case LevelUp:
          RewardManager::instance->InitRewardSkill(engine->assets().Load<Kavrel::SkillSO>("Skill/Joy"));
          // The cards come in one after another over about 0.6 s of real time, so the wait lets
          // Card2 arrive before it is pressed.
          RunFor(0.7);
          break;
        case Resume: PauseManager::instance->Resume(true); break;
        case Choose:
          Press("Canvas/RunUI/LevelUp/Card2");
          Press("Canvas/RunUI/LevelUp/BtnChoose");
          break;
      }
      // Checked after each step, but only while time stands still. This leaves the panels free to
      // decide when time starts again; the end state is checked after the last step.
      if (engine->time().timeScale == 0) {
        EXPECT_EQ(engine->input().updateMode(), InputUpdateMode::EveryFrame);
      }
    }
    EXPECT_FLOAT_EQ(engine->time().timeScale, 1);
    EXPECT_EQ(engine->input().updateMode(), InputUpdateMode::PhysicsStep);
  }
}

// ---- The pause panel ----

TEST_F(Run, DiscardingAWeaponPaysThirtyCoinsOnceAndResumesTheGame) {
  Saved([](PlayerData& r) { r.currency.coin = 5; });
  OpenRun();
  guns->slots.push_back({"Shotgun", 50, 50, 50, 50});
  record().mySkills.push_back({"Joy", "Lifesteal on Hit", 1});
  Press("Canvas/RunUI/BtnPause");
  PauseManager* pause = PauseManager::instance;
  EXPECT_TRUE(pause->isOpen());
  EXPECT_FLOAT_EQ(engine->time().timeScale, 0);
  EXPECT_FALSE(pause->btnPause->object().activeSelf());
  // Gives the panel a few frames to fill its lists, which happens although the game's time is
  // stopped.
  RunFor(0.05);
  Object* skills = At("Canvas/RunUI/Pause/Window/Skills");
  Object* weapons = At("Canvas/RunUI/Pause/Window/Weapons");
  ASSERT_EQ(skills->children().size(), 1u);
  EXPECT_EQ(skills->children()[0]->Find("Group/txtTitle")->GetComponent<Text>()->text, "Lifesteal on Hit");
  EXPECT_NE(skills->children()[0]->Find("Group/Icon")->GetComponent<Image>()->sprite, nullptr);
  ASSERT_EQ(weapons->children().size(), 2u);
  EXPECT_EQ(weapons->children()[1]->Find("Group/txtTitle")->GetComponent<Text>()->text, "Shotgun");
  skills->children()[0]->GetComponent<Button>()->Press();  // a skill row does nothing
  // Whether the detail panel catches raycasts serves as the sign that it is open.
  EXPECT_FALSE(pause->panelDrop->blocksRaycasts);

  weapons->children()[0]->GetComponent<Button>()->Press();
  EXPECT_TRUE(pause->panelDrop->blocksRaycasts);
  EXPECT_EQ(TextAt("Canvas/RunUI/Pause/Detail/Group/txtTitle"), "Pistol");
  Press("Canvas/RunUI/Pause/Detail/Group/Button");
  ASSERT_EQ(guns->slots.size(), 1u);
  EXPECT_EQ(guns->slots[0].idName, "Shotgun");
  // 5 coins at the start plus 30 for the pistol. The second tap must leave it at 35, and the
  // shotgun later brings it to 65.
  EXPECT_EQ(record().currency.coin, 35);
  // Removing a weapon makes the run load a first weapon again, because the one in hand may be the
  // one that was discarded.
  EXPECT_EQ(guns->firstLoads, 1);
  EXPECT_FALSE(pause->isOpen());
  EXPECT_FLOAT_EQ(engine->time().timeScale, 1);
  // A second tap on the same detail pays nothing and keeps the other weapon.
  Press("Canvas/RunUI/Pause/Detail/Group/Button");
  EXPECT_EQ(guns->slots.size(), 1u);
  EXPECT_EQ(record().currency.coin, 35);
  EXPECT_EQ(OnDisk().currency.coin, 35);

  // The last weapon still pays.
  pause->OpenPause();
  RunFor(0.05);
  weapons->children()[0]->GetComponent<Button>()->Press();
  Press("Canvas/RunUI/Pause/Detail/Group/Button");
  EXPECT_TRUE(guns->slots.empty());
  EXPECT_EQ(record().currency.coin, 65);
}

TEST_F(Run, EscapeOpensAndClosesThePausePanelButNotOverTheNotice) {
  OpenRun();
  PauseManager* pause = PauseManager::instance;
  Key("Escape");
  engine->Frame(kDt);
  EXPECT_TRUE(pause->isOpen());
  Key("Escape");
  engine->Frame(kDt);
  EXPECT_FALSE(pause->isOpen());
  EXPECT_FLOAT_EQ(engine->time().timeScale, 1);
  Notice::notice->NotifUp("Notice!", "Something");
  // Lets the notice come up fully before Escape is sent; the same key must then close the notice
  // and not open the pause panel as well.
  RunFor(0.3);
  Key("Escape");
  engine->Frame(kDt);
  EXPECT_FALSE(pause->isOpen()) << "the notice took the Escape";
  EXPECT_FALSE(Notice::notice->IsUp());
}

TEST_F(Run, GoingHomeDuringTheHelicopterPhaseKeepsItsClockInTheSnapshot) {
  OpenRun();
  IntoHelicopterPhase();
  RunFor(10);
  PauseManager::instance->OpenPause();
  Press("Canvas/RunUI/Pause/Window/BtnHome");
  EXPECT_FLOAT_EQ(engine->time().timeScale, 1);
  RunFor(0.1);
  EXPECT_EQ(engine->activeSceneName(), "NewHome");
  InGameSave save = OnDisk().inGameSave;
  EXPECT_TRUE(save.isInGame);
  EXPECT_TRUE(save.isHellicopterCome);
  // The phase was about 0.2 s old when the helper returned; with 10 s more, some 49.8 of its 60 s
  // are left, saved as 49.
  EXPECT_EQ(save.timeRemaining, 49);
  EXPECT_EQ(save.myGun.size(), 1u);
}

// ---- Chests and pickups ----

TEST_F(Run, AWeaponChestFillsInASecondAndThrowsOutTwoOrThreeDistinctWeapons) {
  OpenRun();
  Reward3D* chest = Chests(true)[0];
  // Roll the chest again with fed draws: its place, v, then the weapons.
  struct Case {
    double v;
    size_t weapons;
  };
  for (Case c : {Case{0.7, 3}, Case{0.69, 2}}) {
    SCOPED_TRACE(c.v);
    // Switching the chest off and on makes it roll again. The list is emptied in between, so what
    // is found afterwards comes from the new roll alone.
    chest->object().SetActive(false);
    chest->currentWeapon.clear();
    // The draws are used in the order they are fed: the place, the number deciding how many
    // weapons, then the weapons. 0.7 gives three and 0.69 gives two, so the boundary itself counts
    // as three.
    engine->random().Feed({0, c.v, 6, 0, 0});
    chest->object().SetActive(true);
    ASSERT_EQ(chest->currentWeapon.size(), c.weapons);
    EXPECT_EQ(chest->currentWeapon[0], "BaseballBat");
    EXPECT_EQ(chest->currentWeapon[1], "Pistol");
  }
  PutPlayer(chest->object().position() + Vec3(0, 0, 2.5f));
  // The player stands 2.5 units away, within range. After 0.9 s the ring is still filling; 0.2 s
  // more makes 1.1 s, past the full second.
  RunFor(0.9);
  EXPECT_TRUE(chest->object().activeSelf());
  EXPECT_TRUE(chest->groupLoading->activeSelf()) << "the ring shows while it fills";
  RunFor(0.2);
  EXPECT_FALSE(chest->object().activeSelf()) << "opened after a second";
  auto drops = engine->FindObjectsOfType<Kavrel::RandomWeapon>();
  // Two, because the last roll above was the one with 0.69.
  ASSERT_EQ(drops.size(), 2u);
  EXPECT_EQ(drops[0]->id, "BaseballBat");
  // A dropped weapon starts with its asset's full ammunition or durability.
  EXPECT_EQ(drops[0]->currentAmmo, engine->assets().Load<Kavrel::WeaponSO>("Weapon/BaseballBat")->ammoDurability);
  EXPECT_TRUE(engine->IsInvoking(*RewardManager::instance, "ActiveAllChest")) << "the chests come back in 180 s";
}

TEST_F(Run, AChestFillsOnlyWhileThePlayerIsInRangeAndNotDriving) {
  OpenRun();
  Reward3D* chest = Chests(true)[0];
  Vec3 at = chest->object().position();
  PutPlayer(at + Vec3(2, 0, 0));
  RunFor(0.5);
  EXPECT_TRUE(chest->coolingDown);
  // At 2 units the chest was filling; 3.5 units is out of range. The half second gained must be
  // lost, so the ring goes back to 0 instead of waiting for the player's return.
  PutPlayer(at + Vec3(3.5f, 0, 0));
  RunFor(0.1);
  EXPECT_FALSE(chest->coolingDown);
  EXPECT_FLOAT_EQ(chest->cooldown ? chest->cooldown->fillAmount : 0, 0);
  // Driving next to it: no fill.
  PutPlayer(at + Vec3(2, 0, 0));
  Kavrel::RES::PlayerData()->isDriving = true;
  // Longer than the second a chest needs, so the driving flag alone must have kept it shut.
  RunFor(1.5);
  EXPECT_TRUE(chest->object().activeSelf());
  // In the car the player object is inactive: the chest takes it as away.
  Object* player = Player();
  player->SetActive(false);
  RunFor(0.1);
  EXPECT_FALSE(chest->coolingDown);
  Kavrel::RES::PlayerData()->isDriving = false;
  player->SetActive(true);
  RunFor(1.2);
  EXPECT_FALSE(chest->object().activeSelf()) << "found the player again and opened";
}

TEST_F(Run, AChestWithNoWeaponPlaceLeftKeepsItsPlace) {
  OpenRun();
  // Places already taken have lost this tag, so clearing the rest leaves the chest nowhere new to
  // go. It must then come back where it was, not stay hidden or lose its parent.
  for (Object* place : engine->FindAllWithTag("WeaponPoint")) place->SetTag("Untagged");
  Reward3D* chest = Chests(true)[0];
  Object* place = chest->object().parent();
  chest->object().SetActive(false);
  RewardManager::instance->ActiveAllChest();
  EXPECT_TRUE(chest->object().activeSelf());
  EXPECT_EQ(chest->object().parent(), place);
}

TEST_F(Run, NothingOpensOrIsPickedUpOnceTheRunIsOver) {
  OpenRun();
  GameoverManager::instance->Gameover(false);
  Reward3D* chest = Chests(true)[0];
  PutPlayer(chest->object().position() + Vec3(1, 0, 0));
  // Half a second more than the chest needs to open, so staying shut is due to the end of the run
  // and not to a short wait.
  RunFor(1.5);
  EXPECT_TRUE(chest->object().activeSelf());
  RewardManager::instance->InitRewardSkill(engine->assets().Load<Kavrel::SkillSO>("Skill/Joy"));
  EXPECT_FALSE(RewardManager::instance->isShowup);
  Object* drop = engine->Instantiate("Reward/WeaponDrop");
  drop->SetPosition(Player()->position() + Vec3(1, 0, 0));
  RunFor(1.5);
  EXPECT_FALSE(drop->destroyed());
}

TEST_F(Run, ADroppedWeaponFliesToThePlayerUnlessItsHandsAreFull) {
  OpenRun();
  Object* drop = engine->Instantiate("Reward/WeaponDrop");
  drop->GetComponent<Kavrel::RandomWeapon>()->SetId("Uzi");
  // Four weapons fill the player's hands, so the drop must neither fly nor vanish but show its
  // "full" sign.
  guns->slots.assign(4, {"Pistol", 1, 1, 1, 1});
  Vec3 at = Player()->position() + Vec3(2, 1, 0);
  drop->SetPosition(at);
  RunFor(1.5);
  EXPECT_FALSE(drop->destroyed()) << "four weapons: it stays";
  EXPECT_NEAR(glm::distance(drop->position(), at), 0, 1e-3);
  EXPECT_TRUE(drop->Find("Canvas/WeaponIsFull")->activeSelf());
  EXPECT_TRUE(drop->Find("Wrapper/Uzi")->activeSelf());
  EXPECT_FALSE(drop->Find("Wrapper/Pistol")->activeSelf());
  // Frees one slot without moving the player or the drop; the drop has to notice the change by
  // itself.
  guns->slots.resize(3);
  // The drop is destroyed when picked up, so the raw pointer cannot be asked afterwards. The
  // handle turns false instead.
  Handle<Object> held = drop;
  RunFor(0.4);
  EXPECT_FALSE(held) << "picked up";
  EXPECT_EQ(guns->added, std::vector<std::string>{"Weapon/Uzi"});
}

TEST_F(Run, TheArrowPointsAtTheLandingZoneInTheHelicopterPhaseAndHidesNearIt) {
  OpenRun();
  Object* label = engine->FindWithTag("txtDistance");
  ASSERT_NE(label, nullptr);
  RunFor(1);
  EXPECT_NE(label->GetComponent<Text>()->text.find('m'), std::string::npos) << "a distance to the skill chest";
  IntoHelicopterPhase(0);
  RunFor(0.1);
  Object* point = engine->FindWithTag("SaveAreaPoint");
  float d = glm::distance(Player()->position(), point->position());
  // Compares with the game's own formatting function, so this checks which distance is shown; the
  // format itself is pinned by the "5.00m" of the screen pointer test.
  EXPECT_EQ(label->GetComponent<Text>()->text, Kavrel::DistanceText(d));
  EXPECT_TRUE(label->activeSelf());
  PutPlayer(point->position() + Vec3(5, 0, 0));
  RunFor(0.1);
  EXPECT_FALSE(label->activeSelf()) << "within 8 units it hides";
  EXPECT_NEAR(At("Arrow")->position().y, Player()->position().y + 2, 1e-3);
}

TEST_F(Run, AHealthPickupFliesToThePlayerAndHealsATenthOfTheMaximum) {
  OpenRun();
  Kavrel::HealthSystem* health = PlayerHealth();
  // Makes room for the healing; at full health the cap would hide its effect.
  health->TakeDamage(30);
  const int before = health->health;
  Object* pickup = engine->CreateObject("Medkit");
  pickup->SetPosition(Player()->position() + Vec3(2, 0, 0));
  pickup->AddComponent<Kavrel::Healing>();
  Handle<Object> held = pickup;
  RunFor(0.5);
  EXPECT_FALSE(held);
  // A tenth of the maximum, with halves going to the even number: a maximum of 125 would give 12.5
  // and so heal 12, not 13. The sum is capped at the maximum.
  EXPECT_EQ(health->health, std::min(health->maxHealth, before + platform::RoundHalfEven(health->maxHealth * 0.1)));
}

TEST_F(Run, ASecondBrokenWeaponNoticeWhileTheFirstShowsIsDropped) {
  OpenRun();
  Object* panel = At("Canvas/RunUI/WeaponDestroy");
  const float rest = panel->localPosition().x;
  auto pistol = engine->assets().Load<Kavrel::WeaponSO>("Weapon/Pistol");
  auto uzi = engine->assets().Load<Kavrel::WeaponSO>("Weapon/Uzi");
  clock->ShowWeaponBroken(pistol);
  RunFor(0.3);
  // The notice has slid 180 units to the left of its resting place and is still showing when the
  // second one is asked for.
  EXPECT_NEAR(panel->localPosition().x, rest - 180, 1e-3);
  clock->ShowWeaponBroken(uzi);
  EXPECT_EQ(clock->imgWeaponDestroy->sprite, pistol->icon);
  RunFor(2);
  EXPECT_FALSE(clock->isShow);
  EXPECT_NEAR(panel->localPosition().x, rest, 1e-3);
}

TEST_F(Run, TheCheatButtonWorksOnlyInDevelopmentMode) {
  for (bool dev : {false, true}) {
    SCOPED_TRACE(dev);
    // Set before OpenRun(), as the engine is built from this configuration there.
    config.developmentKeys = dev;
    OpenRun();
    clock->Cheat();
    // With development keys the cheat leaves at most 5 s on the clock; without them nearly the
    // full ten minutes must remain.
    EXPECT_EQ(clock->timeRemaining <= 5, dev);
    engine.reset();
  }
}

TEST_F(Run, TheScreenPointerNamesTheDistanceToTheLootBoxAndEmptiesWithoutOne) {
  OpenRun();
  // The run's own label belongs to the 3D arrow; this pointer gets one of its own.
  engine->FindWithTag("txtDistance")->SetTag("Untagged");
  engine->Find("Arrow")->SetActive(false);
  Object* holder = engine->CreateObject("Pointer", At("Canvas/RunUI"));
  holder->AddComponent<RectTransform>();
  Object* label = engine->CreateObject("Label", holder);
  label->AddComponent<RectTransform>();
  label->AddComponent<Text>();
  // The pointer finds its label by this tag, so the run's own label has to give the tag up first.
  label->SetTag("txtDistance");
  Object* arrow = engine->CreateObject("Arrow", holder);
  arrow->AddComponent<RectTransform>();
  Object* from = engine->CreateObject("From");
  from->SetPosition({0, 0, 0});
  from->AddComponent<Kavrel::DistanceReward>();
  // Skill chests are goals for the pointer as well; with their tags gone the box is the one target
  // left.
  for (Reward3D* chest : Chests(false)) chest->object().SetTag("Untagged");
  Object* box = engine->CreateObject("Box");
  box->SetTag("LootBox");
  // A 3-4-5 triangle from the origin, so the distance is exactly 5 and the text must read "5.00m".
  box->SetPosition({3, 0, 4});
  RunFor(0.1);
  EXPECT_EQ(label->GetComponent<Text>()->text, "5.00m");
  box->SetTag("Untagged");
  RunFor(0.1);
  EXPECT_EQ(label->GetComponent<Text>()->text, "");
}
}  // namespace
