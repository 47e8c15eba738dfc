// The first-time tutorial on the game's own content: the home's restarts, each stage's content,
// locks and advancement, the dialogs that lead it and the pointing hand.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "combat/res.h"
#include "control/input_channel.h"
#include "hub/anim_unlocked.h"
#include "platform/anim/animation.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "progress/data.h"
#include "story/story_fixture.h"
#include "story/tutorial.h"

namespace {

using namespace platform;
using Kavrel::RES;

// Saves a tutorial stage, opens a scene, steps game time and then checks which content, dialog,
// home and locked zones are on show. The stage in the record leads: the manager shows a stage's
// content some time after the stage is reached, and the end of a dialog starts the wave, moves the
// tutorial on or unlocks the zones. Dialogs are read by queued taps on their NEXT button. A stage
// can be read from memory or from the file, and the difference tells whether it was saved. The
// lengths of the RunFor calls matter, because many checks sit just before or just after one of
// these delays.
class Tutorial : public testkit::StoryTest {
 protected:
  Tutorial() : StoryTest("story-tutorial-") {}
  // `change` runs after the stage is set, so it can override it. The 0.02 s lets the scene start
  // and ends well before any stage content is due.
  void OpenAt(const std::string& scene, int stage, const std::function<void(PlayerData&)>& change = {}) {
    Saved([&](PlayerData& r) {
      r.tutorialStage = stage;
      if (change) change(r);
    });
    testkit::SceneTest::Open(scene);
    RunFor(0.02);
    ASSERT_NE(Manager(), nullptr);
  }
  TutorialManager* Manager() { return TutorialManager::tutorialManager; }
  // An empty string means that no content is on show, while "?" means there is no manager, so a
  // lost manager cannot pass for a finished tutorial.
  std::string Shown() { return Manager() ? Manager()->shown() : "?"; }
  // The stage in memory. OnDisk() is used where the save itself has to be proved.
  int Stage() { return DATA::d->playerData.tutorialStage; }
  // The dialog on show, or none.
  DialogManager* Dialog() {
    // Returns on its first turn, so it gives the first active dialog, or falls through to null
    // when there is none.
    for (DialogManager* d : engine->directory().All<DialogManager>(Reach::Active)) return d;
    return nullptr;
  }
  // Reads the dialog on show to its end, one tap on NEXT a line; the number of taps it took.
  int ReadDialog() {
    int taps = 0;
    // Held by a handle because the dialog can go away while time runs; the loop tests it again
    // before each tap.
    Handle<DialogManager> d = Dialog();
    while (d && d->object().activeInHierarchy()) {
      // Gives up after 11 taps, so a dialog that does not end fails the test and does not hang it.
      if (taps > 10) {
        ADD_FAILURE() << "the dialog does not end";
        break;
      }
      QueueTap(&d->nextBtn->object());
      RunFor(0.1);
      ++taps;
    }
    RunFor(0.3);  // control comes back 0.2 s after the last line
    return taps;
  }
  // A zone that is not found adds a failure and then reads as unlocked, so a check for an open
  // zone cannot pass on a wrong name.
  bool Locked(const std::string& zone) {
    Object* z = FindZone(zone);
    EXPECT_NE(z, nullptr) << zone;
    return z && Kavrel::UIManager::IsZoneLocked(*z);
  }
  // Looks through the zones the home's manager holds, and skips handles whose object is gone.
  Object* FindZone(const std::string& name) {
    for (auto& z : Home()->zones)
      if (z && z->name == name) return z.get();
    return nullptr;
  }
  // Inactive ones too: a stage's content is hidden until it comes.
  Object* InTutorial(const std::string& path) { return Manager()->object().Find(path); }
};

// A home start replays what cannot go on from where it was left.
TEST_F(Tutorial, TheHomesRestartsAreSavedAtOnce) {
  // Saved stage, then the stage after the home opens: 1 to 3 go back to 0, 7 goes back to 6, and
  // the others stay.
  const std::vector<std::pair<int, int>> cases = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 4},
                                                  {5, 5}, {6, 6}, {7, 6}, {8, 8}, {9, 9}};
  for (auto [stage, after] : cases) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    OpenAt("MainWithUI", stage);
    // Only 0.02 s have passed, so the restart has to be saved as the home starts and cannot wait
    // for some later save.
    EXPECT_EQ(OnDisk().tutorialStage, after);
    engine.reset();
  }
  // The room run keeps whatever it is given.
  OpenAt("LevelScene", 3);
  EXPECT_EQ(OnDisk().tutorialStage, 3);
}

TEST_F(Tutorial, ANewPlayerLandsInTheDreamHomeWithItsZonesLockedAndTenCoins) {
  struct Case {
    // The two amounts are topped up separately: 3 coins with 40 gained become 10 and 40, while 0
    // and 0 become 10 and 10.
    int coin, gained, coinAfter, gainedAfter;
  };
  // Coins the player brought from the timed run stay: the story only tops a wallet up to 10.
  for (const Case& c : {Case{0, 0, 10, 10}, Case{500, 800, 500, 800}, Case{3, 40, 10, 40}}) {
    SCOPED_TRACE("coin " + std::to_string(c.coin));
    OpenAt("MainWithUI", 0, [&](PlayerData& r) {
      r.currency.coin = c.coin;
      r.currency.coinGained = c.gained;
    });
    EXPECT_EQ(Home()->home(), "dream");
    EXPECT_EQ(record().currency.coin, c.coinAfter);
    EXPECT_EQ(record().currency.coinGained, c.gainedAfter);
    EXPECT_EQ(Home()->lockedZones(), (std::vector<std::string>{"ZoneArmoury", "ZoneRelic", "ZoneWake"}));
    EXPECT_FALSE(Locked("ZoneRoomRun")) << "the way into the nightmare stays open";
    // The first content comes about half a second after the opening: nothing yet at 0.42 s,
    // content 0 by 0.57 s.
    RunFor(0.4);
    EXPECT_EQ(Shown(), "");
    RunFor(0.15);
    EXPECT_EQ(Shown(), "0");
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(Dialog()->id, "opening");
    engine.reset();
  }
}

TEST_F(Tutorial, StageZeroInTheRoomRunPlaysTheOpeningAndItsDialogsStartTheWave) {
  OpenAt("LevelScene", 0);
  // Time since the opening at each check is 1.12 s, 1.42 s, 2.62 s and 2.92 s, which brackets the
  // saved stage near 1.2 s and the first reward about 1.5 s after it.
  RunFor(1.1);
  EXPECT_EQ(OnDisk().tutorialStage, 0);
  EXPECT_EQ(engine->Find("FirstReward"), nullptr);
  RunFor(0.3);
  EXPECT_EQ(OnDisk().tutorialStage, 1) << "the opening saves stage 1 about 1.2 s in";
  EXPECT_EQ(Shown(), "") << "content 1 comes half a second after its stage";
  RunFor(1.2);
  EXPECT_EQ(engine->Find("FirstReward"), nullptr);
  RunFor(0.3);
  EXPECT_NE(engine->Find("FirstReward"), nullptr) << "the girl leaves the first reward 1.5 s later";
  EXPECT_EQ(Shown(), "1");
  EXPECT_EQ(Level()->currentWave, 0) << "the wave waits for the dialogs";
  auto input = Pellacore::Tamblewick::Actors::InputChannel::Shared();
  EXPECT_FALSE(input->IsActive);
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_EQ(Dialog()->id, "openingGirl1");
  // The second dialog is already up when this returns, so two ReadDialog calls in a row read both,
  // as other tests here do.
  EXPECT_EQ(ReadDialog(), 2);
  EXPECT_EQ(Level()->GirlCam->priority, 0) << "the view leaves the girl";
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_EQ(Dialog()->id, "openingGirl2");
  ReadDialog();
  RunFor(0.5);
  EXPECT_EQ(Level()->currentWave, 1);
  EXPECT_TRUE(input->IsActive);
}

// The first room cleared: stage 2 and its dialog "end1", then stage 3 two seconds after it.
TEST_F(Tutorial, TheFirstClearLeadsThroughEnd1ToStageThree) {
  OpenAt("LevelScene", 1);
  RunFor(0.6);
  // The two opening dialogs, in order. The wave waits for the end of the second, so ClearRoom
  // would have nothing to fight before that.
  ReadDialog();
  ReadDialog();
  ClearRoom();
  RunFor(0.3);
  EXPECT_EQ(OnDisk().tutorialStage, 2);
  RunFor(0.5);
  ASSERT_EQ(Shown(), "2");
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_EQ(Dialog()->id, "end1");
  ReadDialog();
  EXPECT_EQ(Stage(), 2);
  // With the 0.3 s at the end of ReadDialog this makes 2.1 s since the last line, just past the
  // two seconds before stage 3.
  RunFor(1.8);
  EXPECT_EQ(OnDisk().tutorialStage, 3);
  RunFor(0.6);
  EXPECT_EQ(Shown(), "3");
  ReadDialog();
  RunFor(0.5);
  EXPECT_TRUE(Level()->gatesUp()) << "the room goes on to its gates";
}

// The stage moves from 3 to 4 in the room run itself, at the defeat. The home then finds stage 4
// in the record and opens as the real one.
TEST_F(Tutorial, ADeathAtStageThreeWakesThePlayerLyingInTheLockedRealHome) {
  OpenAt("LevelScene", 3);
  RunFor(1.0);
  ReadDialog();
  Object* player = Player();
  const Vec3 before = player->position();
  player->GetComponent<Kavrel::HealthSystem>()->TakeDamage(1000000);
  RunFor(0.2);
  EXPECT_EQ(Level()->result(), "defeat");
  EXPECT_EQ(OnDisk().tutorialStage, 4);
  RunFor(1.5);
  // The room run has no homes: nothing moves the dead player or gives the stick back.
  EXPECT_FALSE(Pellacore::Tamblewick::Actors::InputChannel::Shared()->IsActive);
  EXPECT_LT(glm::length(player->position() - before), 0.5f);
  QueueTap(At("Canvas/PanelGameOver/panel/BtnHome"));
  RunFor(0.3);
  ASSERT_EQ(engine->activeSceneName(), "MainWithUI");
  RunFor(0.2);
  EXPECT_EQ(Home()->home(), "real");
  const std::string pose = PoseOf(Player());
  EXPECT_TRUE(pose == "LyingBack" || pose == "LyingFront") << pose;
  // The lists are compared with their order. These four zones are locked from stage 4; the dream
  // home's three are not in the list here but follow these four at stage 7.
  EXPECT_EQ(Home()->lockedZones(), (std::vector<std::string>{"ZoneTalent", "ZoneTrader", "ZoneAchivement", "ZoneDev"}));
  EXPECT_EQ(Shown(), "");
  RunFor(1.0);
  EXPECT_EQ(Shown(), "4");
  EXPECT_EQ(Dialog()->id, "opening1");
}

// A room run won while a death was due still ends the first room run.
TEST_F(Tutorial, AVictoryAtStageThreeMovesOnToFour) {
  OpenAt("LevelScene", 3);
  // The index is taken from the loaded map, so this is still the last room, the one whose clear is
  // the victory, when the number of rooms changes.
  Level()->currentMapCount = Level()->detailMap->MapCount - 1;
  ClearRoom(40);
  RunFor(0.3);
  EXPECT_EQ(Level()->result(), "victory");
  EXPECT_EQ(record().tutorialStage, 4) << Level()->currentMapCount << " " << record().lifetimeStats.completeMap;
  EXPECT_EQ(OnDisk().tutorialStage, 4);
}

// A death before the first clear restarts the tutorial in the dream home: no wake-up in the real home.
TEST_F(Tutorial, AnEarlyDeathReturnsToTheDreamHomeWithoutAWakeUp) {
  for (int stage : {1, 2}) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    // A home start takes both stages back to 0, and that has to win over the wake-up that isDead
    // stands for. The flag must be cleared on disk too.
    OpenAt("MainWithUI", stage, [](PlayerData& r) { r.isDead = true; });
    RunFor(0.3);
    // Checked at about 0.3 s and again at about 1 s, so a hand-over that starts late is noticed as
    // well.
    EXPECT_FALSE(Home()->transition) << "no hand-over to the real home runs beside the landing";
    EXPECT_TRUE(Pellacore::Tamblewick::Actors::InputChannel::Shared()->IsActive);
    RunFor(0.7);
    EXPECT_EQ(Stage(), 0);
    EXPECT_FALSE(OnDisk().isDead);
    EXPECT_EQ(Home()->home(), "dream");
    const std::string pose = PoseOf(Player());
    EXPECT_TRUE(pose != "LyingBack" && pose != "LyingFront") << pose;
    EXPECT_FALSE(Home()->transition);
    engine.reset();
  }
}

TEST_F(Tutorial, SleepingAtStageSixBringsTheLastDialogWhichUnlocksOnceWithItsKeys) {
  // Saved as 7, the stage goes back to 6 on the home start, so the paying dialog is reached again
  // by sleeping. It must pay its two keys a single time: 1 becomes 3.
  OpenAt("MainWithUI", 7, [](PlayerData& r) { r.currency.keys = 1; });
  EXPECT_EQ(Stage(), 6);
  RunFor(1.1);
  EXPECT_EQ(Home()->home(), "real");
  EXPECT_EQ(Shown(), "6");
  ReadDialog();
  StandIn("RealHome/ZoneSleep", 3.5);
  EXPECT_EQ(OnDisk().tutorialStage, 7);
  EXPECT_EQ(Home()->home(), "dream");
  RunFor(1.1);
  EXPECT_EQ(Shown(), "7");
  EXPECT_EQ(Home()->lockedZones(), (std::vector<std::string>{"ZoneTalent", "ZoneTrader", "ZoneAchivement", "ZoneDev",
                                                             "ZoneArmoury", "ZoneRelic", "ZoneWake"}));
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_EQ(Dialog()->id, "opening4");
  ReadDialog();
  EXPECT_EQ(OnDisk().tutorialStage, 8);
  EXPECT_EQ(OnDisk().currency.keys, 3);
  auto* anim = Kavrel::AnimUnlocked::instance.get();
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(anim->shown(), "Weapon");
  // Two unlocks are shown in turn. Each one needs about 2 s before it accepts a tap, and some time
  // after the tap to close and let the next begin.
  for (int i = 0; i < 2; ++i) {
    RunFor(2.2);
    ASSERT_TRUE(anim->waitingForTap());
    QueueTap(&anim->buttonClose->object());
    RunFor(0.7);
  }
  EXPECT_EQ(anim->shown(), "");
  EXPECT_TRUE(Home()->lockedZones().empty()) << "the tutorial is over: nothing stays locked";
  EXPECT_EQ(OnDisk().currency.keys, 3) << "the keys came once";
  EXPECT_EQ(Shown(), "");
}

// A stage that changes while a stage's check waits: the check that woke to another stage does
// nothing, so one content shows and a step acts once.
TEST_F(Tutorial, ACheckThatWakesToAnotherStageLeavesItToThatStage) {
  OpenAt("MainWithUI", 4);
  RunFor(0.5);
  // Changed in memory while stage 4's check is still waiting. The stage moves on again 0.3 s
  // later, so stage 5's check is overtaken in the same way.
  record().tutorialStage = 5;  // as sleeping would
  RunFor(0.3);
  record().tutorialStage = 6;
  RunFor(0.5);
  EXPECT_EQ(Shown(), "") << "neither 4 nor 5 shows after its stage has gone";
  RunFor(0.6);
  EXPECT_EQ(Shown(), "6");
  int shown = 0;
  // shown() gives a single name, so the active children are counted to prove that no second
  // content is visible beside it.
  for (Object* c : Manager()->object().children()) shown += c->activeSelf() ? 1 : 0;
  EXPECT_EQ(shown, 1);
  engine.reset();
  // Stage 7 and its dialog ended at once by another way: the stale check shows no second "7".
  OpenAt("MainWithUI", 6);
  record().tutorialStage = 7;
  RunFor(0.2);
  record().tutorialStage = 8;
  // Long enough for the check begun for stage 7 to wake. It finds stage 8, which has no content to
  // show.
  RunFor(1.5);
  EXPECT_EQ(Shown(), "");
}

TEST_F(Tutorial, ASeriesAdvancesTheStageOnceAndItsLastStepLeavesNothing) {
  OpenAt("MainWithUI", 8);
  Object* root = engine->CreateObject("S");
  Object* a = engine->CreateObject("A", root);
  Object* b = engine->CreateObject("B", root);
  b->SetActive(false);
  auto* series = root->AddComponent<TutorialSeries>();
  // The last value of an item asks for the stage to be raised. Both steps have it set and the
  // second is triggered twice, yet the stage goes from 4 to 5 only; the series with `false` leaves
  // it at 5.
  series->tutorialItems = {{a, nullptr, true}, {b, nullptr, true}};
  record().tutorialStage = 4;
  series->Triggered(0);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_TRUE(b->activeSelf());
  // After the last step there is no next object to show, and a repeated trigger must not bring the
  // first one back.
  series->Triggered(1);
  series->Triggered(1);
  EXPECT_FALSE(b->activeSelf());
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(OnDisk().tutorialStage, 5) << "once per series";
  auto* quiet = root->AddComponent<TutorialSeries>();
  quiet->tutorialItems = {{a, nullptr, false}};
  quiet->Triggered(0);
  EXPECT_EQ(Stage(), 5);
}

TEST_F(Tutorial, AReshownPointerKeepsItsHandAndOneBobAndWithoutATargetStaysHidden) {
  OpenAt("MainWithUI", 8);
  Object* parent = InTutorial("0");
  // At stage 8 the manager shows no content, so content 0 is switched on by hand to get at its
  // pointer.
  parent->SetActive(true);
  Object* pointerObject = InTutorial("0/Series/Dialog/Pointer");
  ASSERT_NE(pointerObject, nullptr);
  auto* pointer = pointerObject->GetComponent<PoinHelper>();
  RunFor(0.6);
  ASSERT_NE(pointer->pointing(), nullptr);
  EXPECT_EQ(pointer->pointing()->name, "BtnNext");
  Object* hand = pointer->handImage.get();
  Vec3 posed{0};
  for (int i = 0; i < 3; ++i) {
    pointerObject->SetActive(false);
    pointerObject->SetActive(true);
    RunFor(0.1);  // before the bob starts
    ASSERT_EQ(pointer->handImage.get(), hand);
    EXPECT_TRUE(hand->activeInHierarchy());
    EXPECT_EQ(hand->name, "PointerActive");
    // The first turn only records the pose. Later turns compare with the turn before, so an offset
    // added at each showing would appear as a drift above 0.01.
    if (i > 0) {
      EXPECT_NEAR(hand->localPosition().x, posed.x, 0.01f) << "posed afresh, not offset again";
    }
    posed = hand->localPosition();
  }
  // Kill returns how many tweens it ended on the hand, so this both counts the bobs and stops
  // them. The checks that follow look only at visibility and target.
  EXPECT_EQ(tween::Kill(hand), 1) << "one bob runs, the old ones were killed";
  // The hint's pointer shows: the dialog's hand hides.
  Object* hint = InTutorial("0/Series/Hint");
  ASSERT_NE(hint, nullptr);
  hint->SetActive(true);
  RunFor(0.1);
  EXPECT_FALSE(hand->activeSelf());
  // Nothing to point at: no hand.
  pointer->target = nullptr;
  pointerObject->SetActive(false);
  pointerObject->SetActive(true);
  RunFor(0.1);
  EXPECT_EQ(pointer->pointing(), nullptr);
  EXPECT_FALSE(hand->activeSelf());
}

TEST_F(Tutorial, ADialogHoldsThePlayerStillUntilItEnds) {
  OpenAt("MainWithUI", 0);
  RunFor(0.6);
  ASSERT_NE(Dialog(), nullptr);
  auto input = Pellacore::Tamblewick::Actors::InputChannel::Shared();
  const Vec3 before = Player()->position();
  for (int i = 0; i < 10; ++i) {
    // The flag is set and the stick pushed on every turn, so the player's stillness must come from
    // the dialog and not from the flag alone.
    input->IsActive = true;  // another part gives the stick back
    engine->input().Queue({InputEvent::GamepadStick, {}, Vec2(0, 1)});
    RunFor(0.1);
  }
  EXPECT_LT(glm::length(Player()->position() - before), 0.2f);
  // The stick is centred before the dialog is read, or the player would walk off as soon as
  // control comes back.
  engine->input().Queue({InputEvent::GamepadStick, {}, Vec2(0, 0)});
  EXPECT_EQ(ReadDialog(), 2);
  EXPECT_TRUE(input->IsActive);
  EXPECT_EQ(Shown(), "0");
  EXPECT_TRUE(InTutorial("0/Series/Hint")->activeSelf()) << "the series goes on to its hint";
}

}  // namespace

namespace {

// A new record led through the whole tutorial the way a player goes: hub → story door → the
// dream home → the opening room run → the first death → the real home → the second room run →
// the last dialog and the unlock.
TEST_F(Tutorial, ANewPlayerIsLedFromTheHubThroughEveryStage) {
  Saved([](PlayerData&) {});
  // The only scene opened by hand. From here zones and buttons change the scenes, so the record
  // has to carry the stage from one to the next.
  testkit::SceneTest::Open("NewHome");
  RunFor(0.2);
  StandIn("ZoneStory", 2);
  RunFor(1.5);
  ASSERT_EQ(engine->activeSceneName(), "MainWithUI");
  RunFor(0.6);
  EXPECT_EQ(Home()->home(), "dream");
  EXPECT_EQ(Shown(), "0");
  EXPECT_EQ(ReadDialog(), 2);
  StandIn("DreamHome/ZoneRoomRun", 2);
  RunFor(1.5);
  ASSERT_EQ(engine->activeSceneName(), "LevelScene");
  RunFor(2.0);
  ASSERT_EQ(Stage(), 1);
  ReadDialog();
  ReadDialog();
  ClearRoom();
  RunFor(1.0);
  ASSERT_EQ(Stage(), 2);
  ReadDialog();
  // Covers two waits: about 2 s until stage 3, then half a second until its content, whose dialog
  // is read next.
  RunFor(2.6);
  ASSERT_EQ(Stage(), 3);
  ReadDialog();
  Player()->GetComponent<Kavrel::HealthSystem>()->TakeDamage(1000000);
  RunFor(0.5);
  ASSERT_EQ(OnDisk().tutorialStage, 4);
  QueueTap(At("Canvas/PanelGameOver/panel/BtnHome"));
  // Covers the change of scene and the delay of about a second before content 4 shows.
  RunFor(1.3);
  ASSERT_EQ(engine->activeSceneName(), "MainWithUI");
  EXPECT_EQ(Home()->home(), "real");
  EXPECT_EQ(Shown(), "4");
  ReadDialog();
  StandIn("RealHome/ZoneSleep", 3.5);
  ASSERT_EQ(Stage(), 5);
  EXPECT_EQ(Home()->home(), "dream");
  RunFor(1.1);
  EXPECT_EQ(Shown(), "5");
  ReadDialog();
  StandIn("DreamHome/ZoneRoomRun", 2);
  RunFor(1.5);
  ASSERT_EQ(engine->activeSceneName(), "LevelScene");
  // Stage 5 ends on the way into the second room run; no dialog has been read there yet.
  EXPECT_EQ(Stage(), 6);
  RunFor(1.2);
  EXPECT_EQ(Shown(), "6");
  ReadDialog();
  RunFor(1.0);
  EXPECT_EQ(Level()->currentWave, 1) << "the second room run starts its own waves";
  Player()->GetComponent<Kavrel::HealthSystem>()->TakeDamage(1000000);
  RunFor(0.5);
  QueueTap(At("Canvas/PanelGameOver/panel/BtnHome"));
  RunFor(1.3);
  ASSERT_EQ(engine->activeSceneName(), "MainWithUI");
  // Unlike stages 1 to 3, stage 6 survives the return home, so its content shows again in the real
  // home.
  EXPECT_EQ(Stage(), 6);
  EXPECT_EQ(Home()->home(), "real");
  EXPECT_EQ(Shown(), "6");
  ReadDialog();
  StandIn("RealHome/ZoneSleep", 3.5);
  ASSERT_EQ(Stage(), 7);
  RunFor(1.1);
  EXPECT_EQ(Shown(), "7");
  // The keys picked up on the way are not fixed in advance, so the payment is measured as a gain
  // of 2.
  const int keys = record().currency.keys;
  ReadDialog();
  EXPECT_EQ(OnDisk().tutorialStage, 8);
  EXPECT_EQ(OnDisk().currency.keys, keys + 2);
  auto* anim = Kavrel::AnimUnlocked::instance.get();
  for (int i = 0; i < 2; ++i) {
    RunFor(2.2);
    ASSERT_TRUE(anim->waitingForTap());
    QueueTap(&anim->buttonClose->object());
    RunFor(0.7);
  }
  EXPECT_TRUE(Home()->lockedZones().empty());
  EXPECT_EQ(Shown(), "");
}

}  // namespace

namespace {

TEST_F(Tutorial, TheTraceNamesTheDialogOnShowAndWhatTheHandPointsAt) {
  OpenAt("MainWithUI", 0);
  // At 0.02 s no content has come yet. Both keys are still present and hold null.
  EXPECT_EQ(holdout::TutorialTrace(*engine), (Json{{"dialog", nullptr}, {"pointer", nullptr}}));
  RunFor(0.6);
  // The dialog is named after its scene object, "Dialog", not after its id, which is "opening"
  // here.
  EXPECT_EQ(holdout::TutorialTrace(*engine), (Json{{"dialog", "Dialog"}, {"pointer", "BtnNext"}}));
  ReadDialog();
  RunFor(0.1);
  EXPECT_EQ(holdout::TutorialTrace(*engine), (Json{{"dialog", nullptr}, {"pointer", "Joystick"}}))
      << "the hint's hand points at the stick";
}

}  // namespace
