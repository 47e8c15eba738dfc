// The outpost's economy on the player's route: the boot scene loads the yard, the player gathers
// at a tree, carries the logs on the back and sells them at the market; the money is saved.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kit/gathering.h"
#include "kit/interactables.h"
#include "kit/inventory.h"
#include "kit_fixture.h"

namespace kittest {
namespace {

using namespace Pellacore::Tamblewick;

class OutpostTest : public KitTest {
 protected:
  void Boot() {
    Open("OutpostBoot");
    RunFor(3);
    ASSERT_EQ(engine->activeSceneName(), "Outpost");
    player = engine->FindWithTag("Player");
    ASSERT_TRUE(player);
    carrier = player->GetComponent<Inventory::InventoryManager>();
    ASSERT_TRUE(carrier);
  }
  void Place(platform::Vec3 at) {
    player->SetPosition(at);
    RunFor(0.1);
  }
  std::shared_ptr<Pickables::PickableDefinition> Kind(const char* path) {
    return engine->assets().Load<Pickables::PickableDefinition>(path);
  }
  platform::Object* player = nullptr;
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
  while (engine->time().time - start < 8 && (strikes.size() < 4 || engine->time().time < strikes[3] + 1)) {
    testkit::RunFor(*engine, testkit::kFrame);
    carried.push_back({engine->time().time, carrier->CountOf(log)});
    if (tree->_currentHitPoint != last) {
      last = tree->_currentHitPoint;
      strikes.push_back(engine->time().time);
    }
  }
  ASSERT_EQ(strikes.size(), 4u);
  EXPECT_NEAR(strikes[1] - strikes[0], 1.0, 0.02) << "one strike a second";
  EXPECT_TRUE(tree->Depleted);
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
    EXPECT_EQ(at(strikes[c.strike] + 0.68), c.before) << "strike " << c.strike + 1;
    EXPECT_EQ(at(strikes[c.strike] + 0.72), c.after) << "strike " << c.strike + 1;
  }
  EXPECT_EQ(Int("Kit/Carried/Logs")->RuntimeValue(), 6) << "the kind's counter follows what is carried";
  // 0.5 s shrinking, 3 s away, 1 s growing: whole again 4.5 s after the last strike.
  testkit::RunFor(*engine, strikes[3] + 4.4 - engine->time().time);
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
  engine->NotifyQuit();
  engine.reset();

  Boot();
  EXPECT_EQ(Int("Kit/Money")->RuntimeValue(), before + 12) << "the money came back from gamedata.json";
  EXPECT_EQ(Int("Kit/Carried/Logs")->RuntimeValue(), 0) << "carried goods are not saved, nor their count";
}

}  // namespace
}  // namespace kittest
