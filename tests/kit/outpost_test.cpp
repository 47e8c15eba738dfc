// The outpost's economy on the player's route: the boot scene loads the yard, the player gathers
// at a tree, carries the logs on the back and sells them at the market; the money is saved.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kit/gathering.h"
#include "kit/interactables.h"
#include "kit/inventory.h"
#include "kit/pools.h"
#include "kit_fixture.h"
#include "platform/fx/text3d.h"

namespace kittest {
namespace {

using namespace Pellacore::Tamblewick;

// Boots the yard and holds the player's inventory. The engine owns its objects, so the raw
// pointers here and in the tests dangle once it is reset; a test that restarts must call Boot
// again and look up its components anew.
class OutpostTest : public KitTest {
 protected:
  void Boot() {
    BootYard();
    // A failed assertion in BootYard returns from that function only. Without this check the next
    // line could go through a null player.
    if (HasFatalFailure()) return;
    carrier = player->GetComponent<Inventory::InventoryManager>();
    ASSERT_TRUE(carrier);
  }
  // The 0.1 s lets the engine notice the new position, and it counts towards the timings: Place
  // followed by RunFor(0.75) is 0.85 s at the new spot.
  void Place(platform::Vec3 at) {
    player->SetPosition(at);
    RunFor(0.1);
  }
  // A root by name, active or not.
  platform::Object* Object(std::string_view name) {
    // Goes through the engine's whole list, so it also returns roots that are switched off. The
    // first match wins, and an unknown name gives null, which the callers do not check.
    for (auto& o : engine->objects())
      if (!o->parent() && o->name == name) return o.get();
    return nullptr;
  }
  std::shared_ptr<Pickables::PickableDefinition> Kind(const char* path) {
    return engine->assets().Load<Pickables::PickableDefinition>(path);
  }
  Inventory::InventoryManager* carrier = nullptr;
};

TEST_F(OutpostTest, TheAxeStrikesTheTreeAndTheLogsReachTheBackAfterTheirWait) {
  Boot();
  auto* tree = engine->Find("Tree1")->GetComponent<Gathering::GatherableSource>();
  ASSERT_TRUE(tree);
  auto log = Kind("Kit/Pickables/Log");
  Place(tree->object().position() + platform::Vec3{1.3f, 0, 0});
  // Strikes of 10 against thresholds (10,1), (10,2), (20,3): goods after strikes 1, 2 and 4.
  std::vector<double> strikes;
  std::vector<std::pair<double, int>> carried;  // time, logs on the back
  int last = tree->_currentHitPoint;
  const double start = engine->time().time;
  // Stops one second after the fourth strike, long enough to record the 0.7 s wait of its goods,
  // or after 8 s if the strikes never come. The size is tested first, so strikes[3] is read only
  // once it exists.
  while (engine->time().time - start < 8 && (strikes.size() < 4 || engine->time().time < strikes[3] + 1)) {
    // One frame at a time, so a strike or an arriving log is dated to within a frame.
    testkit::RunFor(*engine, testkit::kFrame);
    carried.push_back({engine->time().time, carrier->CountOf(log)});
    if (tree->_currentHitPoint != last) {
      last = tree->_currentHitPoint;
      strikes.push_back(engine->time().time);
    }
  }
  // Fatal, because the lines below index all four strikes.
  ASSERT_EQ(strikes.size(), 4u);
  EXPECT_NEAR(strikes[1] - strikes[0], 1.0, 0.02) << "one strike a second";
  EXPECT_TRUE(tree->Depleted);
  // The count in the last sample taken at or before t. Samples are in time order, so later ones
  // overwrite earlier ones; before the first sample the answer is 0.
  auto at = [&](double t) {
    int n = 0;
    for (auto& [time, count] : carried)
      if (time <= t) n = count;
    return n;
  };
  struct Case {
    size_t strike;
    int before, after;
  };
  // Just before and just after each wait of 0.7 s ends.
  for (Case c : {Case{0, 0, 1}, Case{1, 1, 3}, Case{2, 3, 3}, Case{3, 3, 6}}) {
    // The thresholds add up to 10, 20 and 40 points. Strike 3 only reaches 30 and yields nothing,
    // hence 3 before and after; strike 4 reaches 40 and its three logs make 6.
    EXPECT_EQ(at(strikes[c.strike] + 0.68), c.before) << "strike " << c.strike + 1;
    EXPECT_EQ(at(strikes[c.strike] + 0.72), c.after) << "strike " << c.strike + 1;
  }
  EXPECT_EQ(Int("Kit/Carried/Logs")->RuntimeValue(), 6) << "the kind's counter follows what is carried";
  // 0.5 s shrinking, 3 s away, 1 s growing: whole again 4.5 s after the last strike.
  testkit::RunFor(*engine, strikes[3] + 4.4 - engine->time().time);
  // Checked at 4.4 s and again at 4.6 s, on either side of the 4.5 s.
  EXPECT_TRUE(tree->Depleted);
  testkit::RunFor(*engine, 0.2);
  EXPECT_FALSE(tree->Depleted);
  EXPECT_EQ(tree->_currentHitPoint, 0);
}

TEST_F(OutpostTest, LogsSoldAtTheMarketAreMoneyThatIsThereAfterARestart) {
  Boot();
  auto* tree = engine->Find("Tree1")->GetComponent<Gathering::GatherableSource>();
  Place(tree->object().position() + platform::Vec3{1.3f, 0, 0});
  RunFor(5);
  auto log = Kind("Kit/Pickables/Log");
  ASSERT_EQ(carrier->CountOf(log), 6);
  const int before = Int("Kit/Money")->RuntimeValue();
  Place(engine->Find("Market")->position() + platform::Vec3{0, 0, -0.5f});
  RunFor(3);
  EXPECT_EQ(carrier->CountOf(log), 0);
  EXPECT_EQ(Int("Kit/Money")->RuntimeValue(), before + 6 * 2) << "a log sells for 2";
  EXPECT_EQ(Int("Kit/Carried/Logs")->RuntimeValue(), 0);
  // Quit is announced while the engine still exists. The next Boot uses the same config and so the
  // same data folder, which is how the money can come back.
  engine->NotifyQuit();
  engine.reset();

  Boot();
  EXPECT_EQ(Int("Kit/Money")->RuntimeValue(), before + 12) << "the money came back from gamedata.json";
  EXPECT_EQ(Int("Kit/Carried/Logs")->RuntimeValue(), 0) << "carried goods are not saved, nor their count";
}

// ---- The fence pad: paying stands still, a count that never spends more than the balance ----

class PadTest : public OutpostTest {
 protected:
  // Boots, then overrides the pad's price and reuse on the live component. The listener belongs to
  // this engine's pad, so after a restart with plain Boot the fired count no longer moves.
  void Pad(int price, bool multiple = false) {
    Boot();
    pad = engine->Find("FencePad")->GetComponent<Interactables::Unlocker>();
    ASSERT_TRUE(pad);
    pad->_requiredResource = price;
    pad->_workMultipleTimes = multiple;
    pad->_onUnlocked.AddListener([this] { ++fired; });
    money = Int("Kit/Money");
  }
  void Enter() { Place(pad->object().position() + platform::Vec3{0, 0, 0.2f}); }
  void Leave() { Place({0, 0, 0}); }
  std::string Count() { return engine->Find("FencePad/Count")->GetComponent<platform::Text3D>()->text; }
  Interactables::Unlocker* pad = nullptr;
  std::shared_ptr<Data::IntVariable> money;
  int fired = 0;
};

TEST_F(PadTest, APartPaymentIsKeptAndTheRestIsPaidOnTheNextVisit) {
  Pad(100);
  money->RuntimeValue(30);
  Enter();
  RunFor(0.75);  // the count of 30 takes 0.6 s
  EXPECT_EQ(money->RuntimeValue(), 0);
  EXPECT_EQ(pad->_collectedResource, 30);
  EXPECT_EQ(Count(), "70");
  EXPECT_FLOAT_EQ(pad->Fill(), 0.3f);
  EXPECT_EQ(fired, 0);
  Leave();
  money->RuntimeValue(200);
  Enter();
  // The remaining 70 take 1.4 s. With the 0.1 s in Enter this is 1.3 s, just short of firing; the
  // next second passes it, and 200 - 70 leaves 130.
  RunFor(1.2);
  EXPECT_EQ(fired, 0) << "30 to 100 takes the rest of the 2 s";
  RunFor(1.0);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(money->RuntimeValue(), 130);
  EXPECT_FALSE(pad->object().activeSelf()) << "a single-use pad goes";
  EXPECT_TRUE(Object("Fence")->activeSelf());
}

TEST_F(PadTest, AMultiUsePadWithNoNewPriceIsPaidAgainForEachFiring) {
  Pad(100, true);
  money->RuntimeValue(250);
  Enter();
  // 250 pays 100 twice and leaves 50 towards a third firing. That is 5 s of counting, so the pad
  // has stopped for lack of money well before the 8 s are over.
  RunFor(8);
  EXPECT_EQ(fired, 2) << "no firing for free";
  EXPECT_EQ(money->RuntimeValue(), 0);
  EXPECT_EQ(pad->_collectedResource, 50);
  EXPECT_EQ(Count(), "50");
}

TEST_F(PadTest, APadOfPriceZeroFiresOnceWithAFullBar) {
  // Collected over required would be 0 / 0 here, so the full bar has to be a case of its own.
  Pad(0);
  money->RuntimeValue(10);
  Enter();
  RunFor(1);
  EXPECT_EQ(fired, 1);
  EXPECT_FLOAT_EQ(pad->Fill(), 1.0f);
  EXPECT_EQ(money->RuntimeValue(), 10);
}

TEST_F(PadTest, WhatWasPaidAndBoughtIsThereAfterARestart) {
  Pad(20);
  money->RuntimeValue(8);
  Enter();
  RunFor(1);
  EXPECT_EQ(Count(), "12");
  engine->NotifyQuit();
  engine.reset();
  // Boot and not Pad, so the price is not set by hand again: the 12 still due must come from what
  // the pad has after loading.
  Boot();
  pad = engine->Find("FencePad")->GetComponent<Interactables::Unlocker>();
  EXPECT_EQ(pad->_collectedResource, 8) << "no paying twice";
  EXPECT_EQ(Count(), "12");
  money = Int("Kit/Money");
  money->RuntimeValue(50);
  Place(pad->object().position());
  RunFor(3);
  EXPECT_EQ(money->RuntimeValue(), 38);
  engine->NotifyQuit();
  engine.reset();
  Boot();
  EXPECT_TRUE(Object("Fence")->activeSelf()) << "the pad replays what it unlocked";
  // Object is needed here, as the spent pad is switched off.
  EXPECT_FALSE(Object("FencePad")->activeSelf());
  EXPECT_EQ(Int("Kit/Money")->RuntimeValue(), 38);
}

// ---- The pickaxe: bought once, owned after a restart, never charged again ----

TEST_F(OutpostTest, ThePickaxeBoughtStaysBoughtAndIsNotChargedAgain) {
  Boot();
  auto* seller = engine->Find("PickaxeShop")->GetComponent<Interactables::GatheringToolSeller>();
  ASSERT_TRUE(seller);
  auto money = Int("Kit/Money");
  // One below the price of 30, then exactly 30, to pin down both sides of the comparison.
  money->RuntimeValue(29);
  seller->Buy();
  EXPECT_EQ(money->RuntimeValue(), 29) << "too little money";
  money->RuntimeValue(30);
  seller->Buy();
  EXPECT_EQ(money->RuntimeValue(), 0) << "a balance equal to the price buys";
  money->RuntimeValue(100);
  seller->Buy();
  EXPECT_EQ(money->RuntimeValue(), 100) << "an owned tool is not sold again";
  EXPECT_TRUE(List("Kit/OwnedTools")->Contains(seller->_gatheringToolDefinition->DatabaseIndex));
  engine->NotifyQuit();
  engine.reset();
  Boot();
  // The seller went with the old engine, so the pickaxe's index is written out.
  EXPECT_TRUE(List("Kit/OwnedTools")->Contains(1));
  EXPECT_TRUE(engine->Find("PickaxeShop")->Find("Sold")->activeSelf());
  EXPECT_FALSE(engine->Find("PickaxeShop")->Find("Label")->activeSelf());
}

// ---- The back: a grid that closes its gaps ----

TEST_F(OutpostTest, TheBackStackFillsItsGridAndClosesAGapToTheNewPlaces) {
  Boot();
  auto pool = engine->assets().Load<Pools::PickablePool>("Kit/Pools/Log");
  auto& back = carrier->_inventoryVisible;
  const int capacity = back._rowColumnHeight.GetCapacity();
  std::vector<Pickables::Pickable*> goods;
  // No time runs in this loop, so the goods are all still on their way when one is taken below.
  // After good i the back holds i + 1, and there is room for another only while that is below
  // capacity.
  for (int i = 0; i < capacity; ++i) {
    goods.push_back(pool->TakeFromPool());
    carrier->AddPickable(*goods.back());
    EXPECT_EQ(carrier->CanTakePickable(goods.back()->Definition()), i + 1 < capacity) << i;
  }
  // Taken while the others still fly in: each above moves to the place of its new index.
  back.TakePickable(*goods[1]);
  RunFor(0.5);
  for (int i = 0; i < back.Count(); ++i) {
    const platform::Vec3 want = Helpers::TamblewickHelper::GetPoint(i, back._rowColumnHeight);
    const platform::Vec3 got = back.Pickables[static_cast<size_t>(i)]->object().localPosition();
    EXPECT_NEAR(got.y, want.y, 1e-4) << i;
    EXPECT_NEAR(got.x, want.x, 1e-4) << i;
  }
  // The good was taken from the back directly and not through the carrier, yet the counter must
  // follow.
  EXPECT_EQ(Int("Kit/Carried/Logs")->RuntimeValue(), capacity - 1);
  // The last of a kind goes first; a good freed behind the stack's back is skipped.
  EXPECT_EQ(carrier->TakePickable(goods[1]->Definition()), goods.back());
  engine->Destroy(&goods[2]->object());
  RunFor(0.05);
  // Three are gone: goods[1], the last one and the destroyed goods[2]. This needs a capacity of at
  // least 4, or goods[2] would be the last one.
  EXPECT_EQ(back.Count(), capacity - 3);
}

}  // namespace
}  // namespace kittest
