// The home "MainWithUI" and the way a player reaches it and leaves it: the hub's story door, the
// two homes, the hand-over between them, the home's zones and doors, and the whole story route
// hub -> home -> room run -> victory -> home.
#include <gtest/gtest.h>

#include <string>

#include "combat/item_so.h"
#include "combat/res.h"
#include "control/input_channel.h"
#include "platform/anim/animation.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "progress/data.h"
#include "run/interaction_zone.h"
#include "story/story_fixture.h"

namespace {

using namespace platform;
using Kavrel::RES;
using Kavrel::RewardChosen;
using Kavrel::UIManager;

class HomeScene : public testkit::StoryTest {
 protected:
  HomeScene() : StoryTest("story-home-") {}
  void OpenHome(const std::function<void(PlayerData&)>& change = {}) {
    Saved([&](PlayerData& r) {
      r.tutorialStage = 8;
      if (change) change(r);
    });
    testkit::SceneTest::Open("MainWithUI");
    RunFor(0.05);
    ASSERT_NE(Home(), nullptr);
  }
};

TEST_F(HomeScene, OpeningTheHomeClearsWhatTheRoomRunLeftAndWakesADeadPlayerLyingInTheRealHome) {
  Saved([](PlayerData& r) {
    r.tutorialStage = 8;
    r.rewardChosen = RewardChosen::courage;
    r.mySkills.push_back({"Anger", "Damage +10%", 1});
    r.isDead = true;
  });
  Open("MainWithUI");
  RES::PlayerData()->isFatefulActive = true;  // as a room run may have left the stat sheet
  RunFor(2);
  const PlayerData disk = OnDisk();
  EXPECT_EQ(disk.rewardChosen, RewardChosen::none);
  EXPECT_TRUE(disk.mySkills.empty());
  EXPECT_FALSE(disk.isDead);
  EXPECT_FALSE(RES::PlayerData()->isFatefulActive);
  EXPECT_EQ(Home()->home(), "real");
  const std::string pose = PoseOf(Player());
  EXPECT_TRUE(pose == "LyingBack" || pose == "LyingFront") << pose;
  EXPECT_FALSE(Home()->transition);
  auto input = Pellacore::Tamblewick::Actors::InputChannel::Shared();
  EXPECT_TRUE(input->IsActive) << "the hand-over gives the stick back";
}

TEST_F(HomeScene, AHandOverAskedForDuringAnotherChangesNothing) {
  OpenHome();
  Home()->toDreamHome(true);
  RunFor(0.2);
  EXPECT_TRUE(Home()->transition);
  Home()->toDreamHome(false);  // ignored
  RunFor(2);
  EXPECT_EQ(Home()->home(), "dream");
  EXPECT_TRUE(Home()->fromDream);
  EXPECT_FALSE(Home()->transition);
}

TEST_F(HomeScene, TheTutorialStepsOfTheHomesDoors) {
  struct Case {
    int stage;
    std::string call;  // "next" (NextWithTutorial(true)) or "room" (GoToScene("LevelScene"))
    int after;
  };
  for (const Case& c :
       {Case{4, "next", 5}, Case{6, "next", 7}, Case{5, "room", 6}, Case{8, "room", 8}, Case{8, "next", 8}}) {
    SCOPED_TRACE(std::to_string(c.stage) + " " + c.call);
    OpenHome([&](PlayerData& r) { r.tutorialStage = c.stage; });
    if (c.call == "next") Home()->NextWithTutorial(true);
    else Home()->GoToScene("LevelScene");
    EXPECT_EQ(OnDisk().tutorialStage, c.after);
    engine.reset();
  }
}

TEST_F(HomeScene, TheZonesOpenTheHubsScreensAndOnlyAPendingOneIsLocked) {
  OpenHome();
  RunFor(0.1);
  EXPECT_TRUE(Home()->lockedZones().empty());
  EXPECT_EQ(engine->Find("RealHome/ZoneDev"), nullptr) << "the development room is only there under --dev";
  // A zone whose screen is not wired yet is locked: its sensor off, the padlock shown.
  Object* trader = engine->Find("RealHome/ZoneTrader");
  UIManager::SetZoneLocked(*trader, true);
  EXPECT_EQ(Home()->lockedZones(), (std::vector<std::string>{"ZoneTrader"}));
  EXPECT_FALSE(trader->Find("Visual/Open")->activeSelf());
  EXPECT_TRUE(trader->Find("Visual/Lock")->activeSelf());
  StandIn("RealHome/ZoneTrader");
  EXPECT_LT(engine->Find("PanelTrader")->GetComponent<CanvasGroup>()->alpha, 0.1f) << "a locked zone does nothing";
  Kavrel::PlaceAt(*Player(), Vec3(0));
  RunFor(0.2);
  UIManager::SetZoneLocked(*trader, false);
  StandIn("RealHome/ZoneTrader");
  EXPECT_GT(engine->Find("PanelTrader")->GetComponent<CanvasGroup>()->alpha, 0.9f);
  engine.reset();
  OpenHome();
  RunFor(0.1);

  StandIn("RealHome/ZoneTalent");
  EXPECT_EQ(Home()->shown(), "PanelTalent");
  QueueTap(At("Canvas/PanelTalent/BtnBack"));
  RunFor(0.5);
  EXPECT_EQ(Home()->shown(), "");

  // To the dream home through the bed, and its screens.
  StandIn("RealHome/ZoneSleep", 3.5);
  EXPECT_EQ(Home()->home(), "dream");
  StandIn("DreamHome/ZoneRelic");
  auto* relic = engine->Find("Canvas/PanelRelic")->GetComponent<CanvasGroup>();
  EXPECT_GT(relic->alpha, 0.9f);
}

TEST_F(HomeScene, UnderDevTheDevelopmentRoomsZoneIsThere) {
  config.developmentKeys = true;
  OpenHome();
  EXPECT_NE(engine->Find("RealHome/ZoneDev"), nullptr);
}

TEST_F(HomeScene, EscapePutsThePlayerAtTheOrigin) {
  OpenHome();
  Kavrel::PlaceAt(*Player(), {5, 0, 5});
  RunFor(0.1);
  engine->input().Queue({InputEvent::KeyDown, "Escape"});
  RunFor(0.1);
  EXPECT_LT(glm::length(Player()->position()), 0.2f);
}

// The route a player takes: the hub's story door, the home, the dream home's door into the room
// run, every room cleared and a gate walked through, the victory, and home again.
TEST_F(HomeScene, FromTheHubThroughTheStoryToAVictoryAndBackHome) {
  Saved([](PlayerData& r) { r.tutorialStage = 8; });
  testkit::SceneTest::Open("NewHome");
  RunFor(0.2);
  StandIn("ZoneStory", 2);
  RunFor(1.5);  // the loading fade
  ASSERT_EQ(engine->activeSceneName(), "MainWithUI");
  RunFor(0.2);
  StandIn("RealHome/ZoneSleep", 3.5);
  ASSERT_EQ(Home()->home(), "dream");
  StandIn("DreamHome/ZoneRoomRun", 2);
  RunFor(1.5);
  ASSERT_EQ(engine->activeSceneName(), "LevelScene");
  RunFor(0.1);
  const int rooms = Level()->detailMap->MapCount;
  for (int room = 0; room < rooms; ++room) {
    SCOPED_TRACE("room " + std::to_string(room));
    ASSERT_EQ(Level()->currentMapCount, room);
    ClearRoom(40);
    if (room + 1 < rooms) {
      ASSERT_TRUE(Level()->gatesUp());
      if (Object* reward = engine->FindWithTag("Reward")) {
        Kavrel::PlaceAt(*Player(), {reward->position().x, 0, reward->position().z});
        RunFor(0.3);
      }
      EnterGate(Gate("GateEast"));
    }
  }
  EXPECT_EQ(Level()->result(), "victory");
  EXPECT_EQ(OnDisk().lifetimeStats.completeMap, 1);
  RunFor(0.3);
  QueueTap(At("Canvas/PanelGameOver/panel/BtnHome"));
  RunFor(0.5);
  EXPECT_EQ(engine->activeSceneName(), "MainWithUI");
  EXPECT_EQ(OnDisk().lifetimeStats.completeMap, 1);
}

}  // namespace

namespace {

// The item bag of the home: a slot for each item the record names rightly, none for an ID that
// leaves the item folder or names nothing.
TEST_F(HomeScene, TheItemBagListsTheRecordsItemsWithTheirLevels) {
  OpenHome([](PlayerData& r) {
    r.myItems = {{"Medkit", "Medkit", 1, {}},
                 {"../Weapon/Pistol", "Pistol", 2, {}},
                 {"Nothing", "x", 3, {}},
                 {"Grenade", "Grenade", 4, {}}};
  });
  QueueTap(At("Canvas/BtnBag"));
  RunFor(0.4);
  Object* content = At("Canvas/PanelBag/Window/Content");
  ASSERT_EQ(content->children().size(), 2u);
  auto label = [&](size_t i) { return content->children()[i]->Find("txt")->GetComponent<Text>()->text; };
  EXPECT_EQ(label(0), "Lv. 1");
  EXPECT_EQ(label(1), "Lv. 4");
  auto medkit = engine->assets().Load<Kavrel::ItemSO>("Item/Medkit");
  EXPECT_EQ(content->children()[0]->Find("Icon")->GetComponent<Image>()->sprite, medkit->icon);
  EXPECT_EQ(At("Canvas/PanelBag")->GetComponent<CanvasGroup>()->alpha, 1);
  QueueTap(content->children()[0]);
  RunFor(0.3);
  auto* detail = At("Canvas/PanelBag/Detail")->GetComponent<CanvasGroup>();
  EXPECT_EQ(detail->alpha, 1);
  EXPECT_EQ(At("Canvas/PanelBag/Detail/Image")->GetComponent<Image>()->sprite, medkit->icon);
  QueueTap(At("Canvas/PanelBag/Detail/BtnClose"));
  RunFor(0.3);
  EXPECT_EQ(detail->alpha, 0);
  // Opened again, the bag lists the items afresh rather than twice.
  QueueTap(At("Canvas/PanelBag/Window/BtnClose"));
  RunFor(0.3);
  QueueTap(At("Canvas/BtnBag"));
  RunFor(0.3);
  EXPECT_EQ(content->children().size(), 2u);
}

// The real home's two circles that only dress the room: the pose, and the warm-up row of moves.
TEST_F(HomeScene, StretchLaysThePlayerDownAndWarmUpPlaysTheMovesInOrder) {
  OpenHome();
  // The game's services switch the log off when they wake; the test reads it.
  Log::SetEnabled(true);
  Log::Clear();
  StandIn("RealHome/ZoneStretch");
  EXPECT_EQ(PoseOf(Player()), "LyingBack");

  StandIn("RealHome/ZoneWarmUp", 0);
  std::vector<std::string> seen;
  const double end = engine->time().unscaledTime + 5;
  while (engine->time().unscaledTime < end) {
    engine->Frame(testkit::kFrame);
    const std::string now = PoseOf(Player());
    if (now != "Locomotive" && now != "LyingBack" && (seen.empty() || seen.back() != now)) seen.push_back(now);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Attack_1", "Attack_2", "Attack_3", "Sub_HeroLanding"}));
  EXPECT_FALSE(Log::Contains("the player has no clip")) << "every warm-up move is one of the player's clips";
}

}  // namespace
