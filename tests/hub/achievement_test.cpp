// The achievement screen of the hub and its watcher, on the game's own content ("Achivement/
// Achivement"): the rows in their three groups, the summary, a claim that pays once and unlocks
// its character, the notice once a counter has gone past its target, and the damage the player
// takes counting toward the achievements.
#include <gtest/gtest.h>

#include <string>

#include "combat/health_system.h"
#include "hub/achivement_manager.h"
#include "hub/hub_fixture.h"
#include "hub/new_home.h"

namespace {

using namespace platform;

// Row 7 of the content: "Back Again", fall in battle 10 times, 100 coins; row 1: "Home Run",
// 500 kills, 200 coins and the Slugger.
constexpr int kBackAgain = 7, kHomeRun = 1;

class Achievements : public testkit::HubTest {
 public:
  Achievements() : HubTest("achievements-") {}
  void Open() {
    testkit::SceneTest::Open("NewHome");
    RunFor(0.1);
    screen = AchivementManager::instance;
    watcher = NotifAchivement::instance;
    ASSERT_TRUE(screen && watcher && DATA::d);
    screen->OpenAchivement();
    RunFor(0.3);
    ASSERT_EQ(Kavrel::NewHome::instance->panel(), "achievement");
  }
  Object* Row(int i) { return At("PanelAchivement/Window/List/Content/" + std::to_string(i)); }
  std::string Desc(int i) { return Row(i)->Find("txtDesc")->GetComponent<Text>()->text; }
  std::string Summary() { return screen->txtStatusChallenge->text; }
  bool Claimable(int i) { return Row(i)->Find("BtnClaim")->activeSelf(); }
  MyAchivement& Entry(const std::string& name) { return *DATA::d->FindMyAchivement(name); }
  AchivementManager* screen = nullptr;
  NotifAchivement* watcher = nullptr;
};

TEST_F(Achievements, ANewInstallShowsNothingClaimedAndEveryRowInProgress) {
  Open();
  const size_t total = screen->achivementSOs->Achives.size();
  EXPECT_EQ(Summary(), "Complete 0/" + std::to_string(total));
  EXPECT_EQ(record().myAchivement.size(), total) << "an entry for every achievement";
  EXPECT_EQ(Desc(kBackAgain), "Fall in battle 10 times (0/10)");
  EXPECT_FALSE(screen->isThereCanClaim);
  EXPECT_FALSE(screen->bubbleAchiv->activeSelf());
}

// At and past the target: the row shows the target, a claim button and the hub's bubble; two
// taps in one frame pay once; the row moves to the claimed group and the summary counts it.
TEST_F(Achievements, AClaimPaysOnceMovesTheRowAndCountsIt) {
  for (int died : {10, 25}) {
    SCOPED_TRACE(died);
    engine.reset();
    config = testkit::GameConfig("achievements-claim-" + std::to_string(died));
    Saved([&](PlayerData& r) { r.lifetimeStats.die = died; });
    Open();
    EXPECT_EQ(Desc(kBackAgain), "Fall in battle 10 times (10/10)");
    ASSERT_TRUE(Claimable(kBackAgain));
    EXPECT_EQ(Row(kBackAgain)->siblingIndex(), 0) << "the claimable rows come first";
    EXPECT_TRUE(screen->bubbleAchiv->activeSelf());
    Object* claim = Row(kBackAgain)->Find("BtnClaim");
    QueueTap(claim);
    QueueTap(claim);
    RunFor(0.1);
    EXPECT_EQ(record().currency.coin, 100) << "paid once";
    EXPECT_EQ(OnDisk().currency.coin, 100);
    EXPECT_TRUE(Entry("Back Again").isClaim);
    EXPECT_EQ(Summary(), "Complete 1/" + std::to_string(screen->achivementSOs->Achives.size()));
    EXPECT_TRUE(Row(kBackAgain)->Find("CheckList")->activeSelf());
    EXPECT_FALSE(Claimable(kBackAgain));
    EXPECT_EQ(Row(kBackAgain)->siblingIndex(), static_cast<int>(screen->achivementSOs->Achives.size()) - 1);
    RunFor(0.1);
    EXPECT_FALSE(screen->bubbleAchiv->activeSelf());
    // Called by name again, or for one not complete: nothing more.
    screen->ClaimAchivement(screen->achivementSOs->Achives[kBackAgain]);
    screen->ClaimAchivement(screen->achivementSOs->Achives[kHomeRun]);
    EXPECT_EQ(record().currency.coin, 100);
    EXPECT_FALSE(Entry("Home Run").isClaim);
  }
}

// A reward names the Slugger, whose entry the record lost: it is made, then unlocked.
TEST_F(Achievements, AClaimUnlocksItsCharacterEvenWhenItsEntryWasMissing) {
  Saved([](PlayerData& r) { r.lifetimeStats.eliminatesEnemy = 500; });
  Open();
  EXPECT_EQ(Desc(kHomeRun), "<color=green>Unlock : Character Slugger</color><br>Eliminate 500 zombies (500/500)");
  std::erase_if(record().myCharacters, [](const MyCharacter& c) { return c.ID == "2_Slugger"; });
  QueueTap(Row(kHomeRun)->Find("BtnClaim"));
  RunFor(0.1);
  EXPECT_EQ(record().currency.coin, 200);
  const MyCharacter* slugger = DATA::d->FindMyCharacter("2_Slugger");
  ASSERT_NE(slugger, nullptr);
  EXPECT_TRUE(slugger->isUnlock);
  EXPECT_TRUE(OnDisk().myCharacters.size() >= 7);
}

// The watcher counts a goal met only past its target: at 10 falls nothing, at the first check
// after the 11th the notice slides in, once.
TEST_F(Achievements, TheNoticeComesAtTheFirstCheckPastTheTarget) {
  Saved([](PlayerData& r) { r.lifetimeStats.die = 10; });
  Open();
  Object* notice = watcher->notice.get();
  const float rest = notice->localPosition().x;
  RunFor(2.0);
  EXPECT_FALSE(Entry("Back Again").isAlreadyShowUp);
  EXPECT_FALSE(Entry("Back Again").isActive) << "the watcher clears it at the target";
  record().lifetimeStats.die = 11;
  RunFor(1.05);
  EXPECT_TRUE(Entry("Back Again").isAlreadyShowUp);
  EXPECT_TRUE(OnDisk().myAchivement[kBackAgain].isAlreadyShowUp);
  RunFor(0.5);
  EXPECT_NEAR(notice->localPosition().x, rest - NotifAchivement::kSlide, 0.5f);
  EXPECT_EQ(notice->Find("txtDesc")->GetComponent<Text>()->text, "Back Again");
  RunFor(3.0);
  EXPECT_NEAR(notice->localPosition().x, rest, 0.5f) << "back after two seconds";
  EXPECT_FALSE(watcher->isPauseChecking);
}

// The development switch keeps a completion the watcher would clear, only in a development run.
TEST_F(Achievements, TheCheatSwitchWorksOnlyWithTheDevelopmentKeys) {
  for (bool dev : {false, true}) {
    SCOPED_TRACE(dev ? "--dev" : "without --dev");
    engine.reset();
    config = testkit::GameConfig(std::string("achievements-cheat-") + (dev ? "dev" : "plain"));
    config.developmentKeys = dev;
    Saved([](PlayerData& r) { r.lifetimeStats.die = 10; });
    Open();
    engine->prefs().SetString(NotifAchivement::kCheatKey, NotifAchivement::kCheatValue);
    ASSERT_TRUE(Entry("Back Again").isActive) << "the screen counts 10/10 as complete";
    RunFor(1.1);
    EXPECT_EQ(Entry("Back Again").isActive, dev);
  }
}

// The damage that reaches the player's hit points counts; a miss or a shield charge does not.
TEST_F(Achievements, TheDamageThePlayerTakesCounts) {
  testkit::SceneTest::Open("NewHome");
  RunFor(0.1);
  Object* player = engine->FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  auto* health = player->GetComponent<Kavrel::HealthSystem>();
  ASSERT_NE(health, nullptr);
  ASSERT_TRUE(health->playerData);
  health->playerData->evasion = 0;
  health->playerData->damageReduction = 0.5f;
  health->TakeDamage(10, false, false);
  EXPECT_EQ(record().lifetimeStats.takeDamage, 5) << "after the reduction";
  health->playerData->currentShieldCount = 1;
  health->TakeDamage(10, false, false);
  EXPECT_EQ(record().lifetimeStats.takeDamage, 5) << "the shield took it";
  health->playerData->evasion = 1.1f;
  health->TakeDamage(10, false, false);
  EXPECT_EQ(record().lifetimeStats.takeDamage, 5) << "missed";
  health->playerData->damageReduction = 0;
  health->playerData->evasion = 0;
}

}  // namespace
