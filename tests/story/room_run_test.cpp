// The room run "LevelScene" on the game's own content: waves, cleared rooms, gates, rewards, the
// result, and what a room run leaves behind for the next one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "combat/res.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/ui/ui.h"
#include "progress/data.h"
#include "run/extras.h"
#include "run/guidance.h"
#include "story/story_fixture.h"

namespace {

using namespace platform;
using Kavrel::LevelManager;
using Kavrel::RES;
using Kavrel::RewardChosen;

// Opens the room run from a record saved on disk, steps game time with RunFor, and compares the
// live level, the scene's objects and the record read back from the file. Waves start on a timer
// or by SelesaiDialog, a cleared room leads to gates or to the result, and an entered gate stores
// the reward that the next cleared room drops. Level state set by hand has to be set before the
// first wave is due. Tests with several cases reset the engine after each one, so the next case
// saves its record and opens the scene with no game running.
class RoomRun : public testkit::StoryTest {
 protected:
  RoomRun() : StoryTest("story-room-") {}
  // The room run opened with the record as `change` leaves it (the tutorial past the opening).
  void OpenRoom(const std::function<void(PlayerData&)>& change = {}) {
    // The defaults go in before `change` runs, so a case can override them, for instance with a
    // pending reward.
    Saved([&](PlayerData& r) {
      r.tutorialStage = 8;
      r.rewardChosen = RewardChosen::none;
      if (change) change(r);
    });
    testkit::SceneTest::Open("LevelScene");
    // Long enough for the scene to start, and far short of the second before the first wave, so
    // callers still find currentWave at 0.
    RunFor(0.05);
    ASSERT_NE(Level(), nullptr);
  }
  int RewardsOnTheFloor() { return static_cast<int>(engine->FindAllWithTag("Reward").size()); }
  // Gives an empty string when the title object is not found, so a missing panel fails as a text
  // mismatch and not on a null pointer.
  std::string TitleShown() {
    Object* title = engine->Find("Canvas/PanelGameOver/panel/txtTitle");
    return title ? title->GetComponent<Text>()->text : "";
  }
};

// A map past the authored sets shows none.
TEST_F(RoomRun, TheRoomRunShowsOnlyTheScenerySetOfTheRecordsMap) {
  for (int map : {0, 1, 2}) {
    SCOPED_TRACE("map " + std::to_string(map));
    Saved([&](PlayerData& r) { r.playerMap = map; });
    testkit::SceneTest::Open("LevelScene");
    RunFor(0.1);
    Object* scenery = engine->Find("Scenery");
    ASSERT_NE(scenery, nullptr);
    // With map 1 only child 1 may be active. For a map number that no child has, the comparison is
    // false for every child, so all of them must be hidden.
    for (size_t i = 0; i < scenery->children().size(); ++i)
      EXPECT_EQ(scenery->children()[i]->activeSelf(), static_cast<int>(i) == map) << i;
    if (map == 2) {
      // The record keeps its map in range; one set past it in memory shows nothing.
      DATA::d->playerData.playerMap = 7;
      // The scene's own manager has already acted on the saved map, so a second one is added to
      // act on the 7. Its parentEnvi is assigned before time is stepped, and it works on the same
      // children.
      auto* envi = engine->CreateObject("Envi2")->AddComponent<Kavrel::EnviManager>();
      envi->parentEnvi = scenery;
      RunFor(0.1);
      for (Object* set : scenery->children()) EXPECT_FALSE(set->activeSelf());
    }
    engine.reset();
  }
}

// Counted from the opening, the wave is still 0 at 0.85 s and has become 1 by 1.35 s.
TEST_F(RoomRun, TheFirstWaveStartsOnItsOwnAboutASecondAfterTheRoomOpens) {
  OpenRoom();
  EXPECT_EQ(Level()->currentWave, 0);
  RunFor(0.8);
  EXPECT_EQ(Level()->currentWave, 0) << "not before the second is out";
  RunFor(0.5);
  EXPECT_EQ(Level()->currentWave, 1);
  EXPECT_EQ(LevelManager::LiveEnemies(Level()->enemyList()) + 0, Level()->designedWave)
      << "one enemy a spawn point, as many as the room has waves";
  // The dialog's call comes too (a tutorial that is not there, or a second click): the room has
  // its first wave already.
  Level()->SelesaiDialog();
  RunFor(0.1);
  EXPECT_EQ(Level()->currentWave, 1);
}

// A registered opening director makes the level wait only at stages 0 and 1. At stage 2 the wave
// starts on its own within the 2 s, as it does with no director.
TEST_F(RoomRun, ATutorialThatPlaysTheOpeningHoldsTheFirstWaveForItsDialog) {
  struct Director : Component, Kavrel::IOpeningDirector {
    // Registering under the interface while waking lets the level find the director by the time it
    // decides whether to hold the wave.
    void OnWake() override { engine().directory().Register<Kavrel::IOpeningDirector>(*this); }
  };
  for (int stage : {0, 1, 2}) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    Saved([&](PlayerData& r) { r.tutorialStage = stage; });
    testkit::SceneTest::Open("LevelScene");
    engine->CreateObject("Tutorial")->AddComponent<Director>();  // wakes before the room starts
    RunFor(2);
    EXPECT_EQ(Level()->currentWave, stage == 2 ? 1 : 0);
    // At stages 0 and 1 the first call starts the wave and the second must add nothing. At stage 2
    // the wave is already on, so both calls must leave it at 1.
    Level()->SelesaiDialog();
    Level()->SelesaiDialog();
    RunFor(0.5);
    EXPECT_EQ(Level()->currentWave, 1) << "the dialog starts the wave once";
    engine.reset();
  }
}

// A cleared room by where it stands in the map and what the last gate chose.
TEST_F(RoomRun, AClearedRoomDropsThePendingRewardAndRaisesTheGatesAndTheLastOneIsTheVictory) {
  // `room` is the zero-based index written to currentMapCount and `pending` the reward in the
  // record. The three flags are what clearing that room must lead to.
  struct Case {
    int room;
    RewardChosen pending;
    bool gates, reward, victory;
  };
  // Repeated here by hand, so it has to follow the map's content: with 5 rooms the victory case
  // uses index 4.
  const int rooms = 5;  // "Map/Map0" MapCount
  const std::vector<Case> cases = {
      {0, RewardChosen::none, true, false, false}, {0, RewardChosen::keys, true, true, false},
      {2, RewardChosen::none, true, false, false},  // past the second room the gates still rise
      {3, RewardChosen::joy, true, true, false},   {rooms - 1, RewardChosen::none, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("room " + std::to_string(c.room) + " pending " + std::to_string(static_cast<int>(c.pending)));
    OpenRoom([&](PlayerData& r) { r.rewardChosen = c.pending; });
    // Set 0.05 s after the opening, before any wave, so the whole fight and its clear count for
    // this room without walking through the earlier gates.
    Level()->currentMapCount = c.room;
    ClearRoom();
    RunFor(0.5);
    EXPECT_EQ(Level()->gatesUp(), c.gates);
    EXPECT_EQ(RewardsOnTheFloor(), c.reward ? 1 : 0);
    EXPECT_EQ(Level()->result(), c.victory ? "victory" : "");
    // Read from the file, so the finished map and the cleared reward must have been saved, not
    // just changed in memory.
    const PlayerData disk = OnDisk();
    EXPECT_EQ(disk.lifetimeStats.completeMap, c.victory ? 1 : 0);
    EXPECT_EQ(disk.rewardChosen, RewardChosen::none) << "a dropped reward is no longer pending";
    if (c.victory) {
      EXPECT_EQ(TitleShown(), "VICTORY!");
    }
    if (c.reward) {
      Object* hint = engine->FindWithTag("Hint");
      Object* reward = engine->FindWithTag("Reward");
      // The drop takes its x from the object tagged "Hint" and hangs 2 above its parent, which is
      // why the height is compared in local space.
      EXPECT_FLOAT_EQ(reward->position().x, hint->position().x);
      EXPECT_FLOAT_EQ(reward->localPosition().y, 2);
    }
    engine.reset();
  }
}

// The rooms share one loaded scene: entering a gate saves its reward, raises currentMapCount and
// sets the waves, the flags and the gates back in place.
TEST_F(RoomRun, AGateStartsTheNextRoomAndASecondGateInTheSameRoomDoesNothing) {
  OpenRoom();
  ClearRoom();
  Object* west = Gate("GateWest");
  Object* east = Gate("GateEast");
  // Known ids replace what the gates held, so the record must read joy after the west gate. Keys
  // in it later would mean that the east gate had paid as well.
  west->GetComponent<Kavrel::ExitGate>()->id = "Joy";
  east->GetComponent<Kavrel::ExitGate>()->id = "keys";
  EnterGate(west);
  EXPECT_EQ(OnDisk().rewardChosen, RewardChosen::joy);
  EXPECT_EQ(Level()->currentMapCount, 1);
  EXPECT_EQ(Level()->currentWave, 0) << "the waves start again";
  EXPECT_FALSE(Level()->isRewardSpawn);
  EXPECT_FALSE(Level()->gatesUp());
  // A raised gate stands at about y 0, the height EnterGate waits for, so anything under -8 is
  // clearly sunk again.
  EXPECT_LT(west->position().y, -8) << "the gates are down again";
  // The same gate again and the other one (both touched in one step, say) before the next room
  // is cleared: they pay nothing and lead nowhere.
  Collider* body = Player()->GetComponent<Collider>();
  ASSERT_NE(body, nullptr);
  // The handlers are called directly because a sunken gate can no longer be touched. The refusal
  // therefore has to come from the code behind the trigger, not from the missing contact.
  west->GetComponent<Kavrel::ExitGate>()->OnTriggerEnter(*body);
  east->GetComponent<Kavrel::ExitGate>()->OnTriggerEnter(*body);
  // The gate stays down, so EnterGate uses up its 40 waits of 0.1 s and then puts the player at
  // the gate's x and z at floor height.
  EnterGate(east);  // walked to: it is down below the floor
  EXPECT_EQ(OnDisk().rewardChosen, RewardChosen::joy);
  EXPECT_EQ(Level()->currentMapCount, 1);
  RunFor(1.2);
  EXPECT_EQ(Level()->currentWave, 1) << "the next room has its first wave";
  // Cleared: the joy of the last gate lies at the hint, and is no longer pending.
  ClearRoom();
  EXPECT_EQ(RewardsOnTheFloor(), 1);
  EXPECT_EQ(OnDisk().rewardChosen, RewardChosen::none);
}

// The second run is loaded in the same engine, not after a reset, so whatever is shared between
// scenes, such as the enemy list and the stat sheet with its health at or below 0, is still there
// when the new room starts.
TEST_F(RoomRun, ADefeatWithZombiesAliveLeavesNothingForTheNextRoomRun) {
  OpenRoom();
  RunFor(1.5);
  ASSERT_GT(LevelManager::LiveEnemies(Level()->enemyList()), 0);
  Player()->GetComponent<Kavrel::HealthSystem>()->TakeDamage(1000000);
  RunFor(0.5);
  EXPECT_EQ(Level()->result(), "defeat");
  EXPECT_EQ(TitleShown(), "DEFEATED!");
  EXPECT_TRUE(OnDisk().isDead);
  EXPECT_LE(RES::PlayerData()->currentHealth, 0) << "the stat sheet remembers the death";
  // Straight into another room run (the enemies of the last one are still listed when it loads).
  engine->LoadScene("LevelScene");
  RunFor(0.05);
  ASSERT_NE(Level(), nullptr);
  // This makes 0.55 s since the load, short of the first wave, so a live enemy counted now could
  // only be a leftover.
  RunFor(0.5);
  EXPECT_EQ(Level()->result(), "") << "the new room run did not start lost";
  EXPECT_EQ(LevelManager::LiveEnemies(Level()->enemyList()), 0) << "the last room's zombies are gone";
  RunFor(1);
  EXPECT_EQ(Level()->currentWave, 1);
  ClearRoom();
  EXPECT_TRUE(Level()->gatesUp()) << "the room empties, so it can be cleared";
}

TEST_F(RoomRun, TheResultsHomeButtonLeadsToTheHomeAfterEitherOutcome) {
  for (bool win : {false, true}) {
    SCOPED_TRACE(win ? "victory" : "defeat");
    OpenRoom();
    // Called directly, so either outcome comes without a fight. Only the win may add 1 to
    // completeMap.
    Level()->ShowGameover(win);
    RunFor(0.3);
    QueueTap(At("Canvas/PanelGameOver/panel/BtnHome"));
    RunFor(0.3);
    EXPECT_EQ(engine->activeSceneName(), "MainWithUI");
    EXPECT_EQ(OnDisk().lifetimeStats.completeMap, win ? 1 : 0);
    engine.reset();
  }
}

// A re-roll takes one from fatefulCount. At 0 the call shows a notice and leaves the count and the
// gates as they are.
TEST_F(RoomRun, TheFatefulDiceReRollTheGatesUntilThereAreNoneLeft) {
  OpenRoom();
  // The level works on this same sheet, so the counts written here are the ones RefreshGate
  // spends.
  auto sheet = RES::PlayerData();
  EXPECT_FALSE(sheet->isFatefulActive) << "nothing in the game turns the dice on";
  EXPECT_FALSE(Level()->panelRefreshExitGate->activeSelf());
  sheet->fatefulCount = 0;
  Kavrel::ExitGate* gate = Gate("GateWest")->GetComponent<Kavrel::ExitGate>();
  // A marker id: it must survive the refused re-roll and be replaced by the paid one.
  gate->id = "Calm";
  Level()->RefreshGate();
  RunFor(0.3);
  Object* info = engine->Find("Canvas/Notice/popup/Text_Info");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetComponent<Text>()->text, "Your fateful dice is up!");
  EXPECT_EQ(gate->id, "Calm");
  EXPECT_EQ(sheet->fatefulCount, 0);
  sheet->fatefulCount = 2;
  // The values are used in gate order, west then east: 0 gives darkness and 8 gives Joy.
  // RefreshGate follows at once, since any other draw in between would shift them.
  engine->random().Feed({0, 8});  // the two gates' rolls: darkness, joy
  Level()->RefreshGate();
  EXPECT_EQ(sheet->fatefulCount, 1);
  EXPECT_EQ(gate->id, "darkness");
  EXPECT_EQ(Gate("GateEast")->GetComponent<Kavrel::ExitGate>()->id, "Joy");
  EXPECT_TRUE(gate->object().Find("Wrapper/Darkness")->activeSelf());
  EXPECT_FALSE(gate->object().Find("Wrapper/JoySkill")->activeSelf());
}

TEST_F(RoomRun, TheDroppedRewardGrantsOnceOnTouch) {
  // `read` takes one number out of a record, and `gain` is how much that number must grow by
  // touching the reward.
  struct Case {
    RewardChosen kind;
    std::function<int(const PlayerData&)> read;
    int gain;
  };
  // Darkness is paid into currency.coin, and anger adds a skill, so its gain is counted as the
  // length of mySkills.
  const std::vector<Case> cases = {
      {RewardChosen::keys, [](const PlayerData& r) { return r.currency.keys; }, 3},
      {RewardChosen::goldSoul, [](const PlayerData& r) { return r.currency.goldSoul; }, 10},
      {RewardChosen::darkness, [](const PlayerData& r) { return r.currency.coin; }, 25},
      {RewardChosen::anger, [](const PlayerData& r) { return static_cast<int>(r.mySkills.size()); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    OpenRoom([&](PlayerData& r) { r.rewardChosen = c.kind; });
    ClearRoom();
    // Taken after the clear, so what the fight itself changed on disk stays out of the difference.
    const int before = c.read(OnDisk());
    Object* reward = engine->FindWithTag("Reward");
    ASSERT_NE(reward, nullptr);
    Kavrel::PlaceAt(*Player(), {reward->position().x, 0, reward->position().z});
    RunFor(0.3);
    Kavrel::PlaceAt(*Player(), {0, 0, -9});
    RunFor(0.2);
    EXPECT_EQ(RewardsOnTheFloor(), 0);
    RunFor(1.5);  // the currency bar's flying coins land
    EXPECT_EQ(c.read(OnDisk()) - before, c.gain);
    if (c.kind == RewardChosen::anger) {
      EXPECT_EQ(OnDisk().mySkills[0].IDGroup, "Anger");
    }
    engine.reset();
  }
  // "Heal" heals the player.
  OpenRoom([&](PlayerData& r) { r.rewardChosen = RewardChosen::heart; });
  ClearRoom();
  auto* health = Player()->GetComponent<Kavrel::HealthSystem>();
  health->TakeDamage(40);
  const int hurt = health->health;
  Object* reward = engine->FindWithTag("Reward");
  ASSERT_NE(reward, nullptr);
  reward->GetComponent<Kavrel::Reward>()->Grant();
  // A second grant in the same step must add nothing. With 60 of 100 health left, for example, the
  // result is 90, where two grants would reach the cap of 100.
  reward->GetComponent<Kavrel::Reward>()->Grant();
  EXPECT_EQ(health->health, std::min(health->maxHealth, hurt + 30));
}

TEST_F(RoomRun, ARecordWithoutAChosenRewardReadsDarknessUntilTheHomeOpens) {
  // A record of an older version lacks the key: the field reads darkness (pending) ...
  PlayerData old = PlayerData::NewPlayer();
  old.tutorialStage = 8;
  // Goes through the JSON text because a PlayerData object always has the field; erasing the key
  // is how the record comes to lack it.
  auto json = nlohmann::json::parse(old.ToJson());
  json.erase("rewardChosen");
  ASSERT_TRUE(WriteFileAtomic(RecordFile(), json.dump()));
  testkit::SceneTest::Open("LevelScene");
  RunFor(0.05);
  EXPECT_EQ(DATA::d->playerData.rewardChosen, RewardChosen::darkness);
  ClearRoom();
  Object* reward = engine->FindWithTag("Reward");
  ASSERT_NE(reward, nullptr) << "straight into the room run, the darkness is dropped";
  EXPECT_TRUE(reward->Find("Wrapper/Darkness")->activeSelf());
  engine.reset();
  // ... and the home clears it.
  ASSERT_TRUE(WriteFileAtomic(RecordFile(), json.dump()));
  // The keyless record was written again first, because clearing the room had saved `none` into
  // the file.
  testkit::SceneTest::Open("MainWithUI");
  RunFor(0.1);
  EXPECT_EQ(OnDisk().rewardChosen, RewardChosen::none);
}

// The usual second plus the marker's 1.5 s puts the boss at about 2.5 s, so the wave is still 0 at
// 2.05 s and is 1 by 3.55 s.
TEST_F(RoomRun, TheLastRoomOpensWithTheBoss) {
  OpenRoom();
  Level()->currentMapCount = 4;
  RunFor(2.0);
  EXPECT_EQ(Level()->currentWave, 0) << "the boss's marker shows for 1.5 s first";
  RunFor(1.5);
  Object* boss = engine->Find("Boss");
  ASSERT_NE(boss, nullptr);
  EXPECT_FLOAT_EQ(boss->localScale().x, 1.3f);
  EXPECT_EQ(Level()->currentWave, 1);
}

}  // namespace

namespace {

using namespace platform;

// Has no opening helper: each test here saves the stage it needs and opens the scene itself.
class RoomRunParts : public testkit::StoryTest {
 protected:
  RoomRunParts() : StoryTest("story-parts-") {}
};

// RunOpening is called directly, without reading any dialog. The stage is saved about 1.2 s in and
// the reward appears about 1.5 s later, so the checks at 1.3 s and 2.9 s fall just after each.
TEST_F(RoomRunParts, TheOpeningRaisesTheStageAndTheGirlLeavesTheFirstRewardSpinning) {
  Saved([](PlayerData& r) { r.tutorialStage = 0; });
  testkit::SceneTest::Open("LevelScene");
  RunFor(0.05);
  Level()->RunOpening();
  RunFor(1.3);
  EXPECT_EQ(OnDisk().tutorialStage, 1);
  EXPECT_EQ(Level()->GirlCam->priority, 15);
  RunFor(1.6);
  Object* reward = engine->Find("FirstReward");
  ASSERT_NE(reward, nullptr);
  Object* girl = engine->Find("Room/GirlPoint");
  EXPECT_FLOAT_EQ(reward->position().x, 0) << "where the girl stood";
  // Only z is compared with the girl, because she moves along x when she leaves; x is checked
  // against 0, where she stood.
  EXPECT_FLOAT_EQ(reward->position().z, girl->position().z);
  EXPECT_FLOAT_EQ(reward->localPosition().y, 1);
  RunFor(0.3);
  Object* wrapper = reward->Find("Wrapper");
  for (Object* model : wrapper->children()) EXPECT_EQ(model->activeSelf(), model->name == "AngerSkill") << model->name;
  const Quat before = wrapper->localRotation();
  RunFor(0.5);
  // The dot product of two equal unit quaternions is 1, so a distance from 1 above 1e-4 means the
  // wrapper has turned during the half second.
  EXPECT_GT(std::abs(glm::dot(before, wrapper->localRotation()) - 1), 1e-4f) << "it turns";
  RunFor(3);
  EXPECT_GT(girl->localPosition().x, 0.5f) << "the girl runs off along x";
}

TEST_F(RoomRunParts, TheArrowHidesWithNothingToPointAt) {
  Saved([](PlayerData& r) { r.tutorialStage = 8; });
  testkit::SceneTest::Open("LevelScene");
  RunFor(0.05);
  auto* arrow = engine->Find("Arrow")->GetComponent<Kavrel::Arrow>();
  Object* body = arrow->object().children()[0];
  arrow->goalTags = {"LootBox"};  // the timed run's chests: there are none in the hall
  arrow->isActive = true;
  // Activate is called after each change of goalTags so that the arrow looks for its goal anew.
  arrow->Activate();
  RunFor(0.1);
  EXPECT_FALSE(body->activeSelf());
  arrow->goalTags = {"Reward", "ExitGate"};  // the hall's own goals: a gate is there
  arrow->Activate();
  RunFor(0.1);
  EXPECT_TRUE(body->activeSelf());
}

}  // namespace
