// The unlock presentation: the map or difficulty a victory left pending, played as the hub opens
// (the difficulty first, the flag cleared on disk as it starts), the close button that takes one
// tap a step, and the story's weapon-and-relic presentation with its keys, in the hub and in the
// story home, which has no tutorial to hand over to yet.
#include <gtest/gtest.h>

#include <string>

#include "hub/anim_unlocked.h"
#include "hub/hub_fixture.h"
#include "progress/currency_ui.h"

namespace {

using namespace platform;
using Kavrel::AnimUnlocked;

// The tutorial's side of the feature presentation: how often it was told to open the dream menu.
class CountingMenu : public Component, public Kavrel::IDreamMenu {
 public:
  static constexpr const char* kTypeName = "UnlockTest.Menu";
  void OnWake() override { engine().directory().Register<Kavrel::IDreamMenu>(*this); }
  void OnDestroy() override { engine().directory().Leave<Kavrel::IDreamMenu>(*this); }
  void EnableDreamMenu() override { ++enabled; }
  int enabled = 0;
};

class Unlock : public testkit::HubTest {
 public:
  Unlock() : HubTest("unlock-") {}
  void Open(const std::string& scene = "NewHome") {
    testkit::SceneTest::Open(scene);
    RunFor(0.1);
    anim = AnimUnlocked::instance;
    ASSERT_TRUE(anim && DATA::d);
  }
  std::string Ribbon() { return anim->ribbon->children()[0]->GetComponent<Text>()->text; }
  std::string Caption() { return anim->txtUnlocked->GetComponent<Text>()->text; }
  bool OverlayUp() { return anim->animUnlocked->blocksRaycasts; }
  void Tap(int taps = 1) {
    for (int i = 0; i < taps; ++i) QueueTap(At("AnimUnlocked/Overlay/ButtonClose"));
    RunFor(0.1);
  }
  AnimUnlocked* anim = nullptr;
};

TEST_F(Unlock, ANewMapIsShownWithItsNumberAndItsFlagIsClearedOnDiskAsItStarts) {
  Saved([](PlayerData& r) {
    r.unlockedNewMap = true;
    r.playerMap = 1;
  });
  Open();
  EXPECT_EQ(Ribbon(), "MAP II");
  EXPECT_EQ(Caption(), "<color=yellow>Unlocked</color> ");
  EXPECT_EQ(anim->shown(), "Map");
  EXPECT_TRUE(OverlayUp());
  EXPECT_FALSE(OnDisk().unlockedNewMap) << "cleared before the close";
  EXPECT_FALSE(anim->waitingForTap()) << "the lock shakes first";
  RunFor(2.1);
  ASSERT_TRUE(anim->waitingForTap());
  Tap(2);
  EXPECT_EQ(anim->shown(), "");
  EXPECT_FALSE(OverlayUp());
  EXPECT_FALSE(anim->waitingForTap());
}

TEST_F(Unlock, BothFlagsShowTheDifficultyAndTheMapWaitsForTheNextStart) {
  Saved([](PlayerData& r) {
    r.unlockedNewMap = true;
    r.unlockedNewDifficulty = true;
    r.difficulty = 1;
  });
  Open();
  EXPECT_EQ(anim->shown(), "Difficulty");
  EXPECT_EQ(Ribbon(), CurrencyUI::DifficultyName(1));
  EXPECT_EQ(Caption(), "<color=yellow>Difficulty </color>Unlocked");
  const PlayerData disk = OnDisk();
  EXPECT_FALSE(disk.unlockedNewDifficulty);
  EXPECT_TRUE(disk.unlockedNewMap);
  engine.reset();
  Open();
  EXPECT_EQ(anim->shown(), "Map");
  EXPECT_FALSE(OnDisk().unlockedNewMap);
}

TEST_F(Unlock, AHubStartWithoutFlagsShowsNothing) {
  Open();
  EXPECT_EQ(anim->shown(), "");
  EXPECT_FALSE(OverlayUp());
  EXPECT_EQ(anim->animUnlocked->alpha, 0);
}

// The story's presentation: the weapon, then the relic; a double tap at the weapon's close runs
// the relic step once and does not end it. The 2 keys come with the step from stage 7 to 8 only.
TEST_F(Unlock, TheFeaturesPresentWeaponThenRelicAndGrantTheirKeysOnce) {
  struct Case {
    const char* scene;
    int stage;
    int keys;
  };
  for (const Case& c : {Case{"NewHome", 7, 2}, Case{"NewHome", 8, 0}, Case{"MainWithUI", 7, 2}}) {
    SCOPED_TRACE(std::string(c.scene) + " stage " + std::to_string(c.stage));
    engine.reset();
    config = testkit::GameConfig(std::string("unlock-features-") + c.scene + std::to_string(c.stage));
    Saved([&](PlayerData& r) { r.tutorialStage = c.stage; });
    Open(c.scene);
    // The home's start replays stage 7 from the real home (7 -> 6); sleeping there brings it back.
    record().tutorialStage = c.stage;
    anim->Unlock();
    RunFor(0.1);
    EXPECT_EQ(Ribbon(), "New Feature");
    EXPECT_EQ(record().currency.keys, c.keys);
    EXPECT_EQ(OnDisk().currency.keys, c.keys);
    EXPECT_EQ(anim->shown(), "Weapon");
    RunFor(2.1);
    EXPECT_EQ(Caption(), "<color=yellow>Weapon</color> Unlocked");
    ASSERT_TRUE(anim->waitingForTap());
    Tap(2);
    RunFor(0.6);
    EXPECT_EQ(anim->shown(), "Relic") << "a second tap did not skip the relic";
    RunFor(2.1);
    EXPECT_EQ(Caption(), "<color=yellow>Relic</color> Unlocked");
    ASSERT_TRUE(anim->waitingForTap());
    auto* menu = engine->CreateObject("Tutorial")->AddComponent<CountingMenu>();
    Tap(2);
    RunFor(0.7);
    EXPECT_EQ(anim->shown(), "");
    EXPECT_FALSE(OverlayUp());
    // The home carries its own tutorial, which is told first (the story's tests follow it there).
    if (std::string(c.scene) != "MainWithUI") {
      EXPECT_EQ(menu->enabled, 1) << "the tutorial is told once, however often the close was tapped";
    }
    // Again: the presentation, without the keys.
    anim->Unlock();
    RunFor(0.1);
    EXPECT_EQ(record().currency.keys, c.keys);
    EXPECT_EQ(record().tutorialStage, c.stage == 7 ? 8 : c.stage);
  }
}

}  // namespace
