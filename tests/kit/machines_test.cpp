// The outpost's machines on the player's route: logs carried to the sawmill come out as planks at
// its rate, the workbench makes a barricade of two planks and a scrap, the upgrade pad speeds the
// sawmill up for good, and the sellers pay (the image seller when its coin reaches the balance).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/economy.h"
#include "kit/interactables.h"
#include "kit/inventory.h"
#include "kit/processors.h"
#include "kit_fixture.h"
#include "platform/core/services.h"
#include "platform/fx/text3d.h"
#include "platform/physics/collider.h"

namespace kittest {
namespace {

using namespace Pellacore::Tamblewick;
using Processors::Transformers::PickableTransformerMultipleCondition;
using Processors::Transformers::PickableTransformerStockpiler;

class MachineTest : public KitTest {
 protected:
  void Boot() {
    BootYard();
    if (HasFatalFailure()) return;
    carrier = player->GetComponent<Inventory::InventoryManager>();
    sawmill = engine->Find("Sawmill")->GetComponent<PickableTransformerStockpiler>();
    ASSERT_TRUE(carrier && sawmill);
  }
  std::shared_ptr<Pickables::PickableDefinition> Kind(const std::string& name) {
    return engine->assets().Load<Pickables::PickableDefinition>("Kit/Pickables/" + name);
  }
  // Goods straight onto the back, as if gathered.
  void Give(const std::string& name, int n) {
    auto kind = Kind(name);
    for (int i = 0; i < n; ++i) carrier->AddPickable(*kind->Pool->TakeFromPool());
    RunFor(0.4);
  }
  void Stand(const std::string& zone) {
    player->SetPosition(engine->Find(zone)->position());
    RunFor(0.1);
  }
  void Away() {
    player->SetPosition({0, 0, -4.5f});
    RunFor(0.1);
  }
  int Carried(const std::string& name) { return carrier->CountOf(Kind(name)); }

  Inventory::InventoryManager* carrier = nullptr;
  PickableTransformerStockpiler* sawmill = nullptr;
};

TEST_F(MachineTest, LogsCarriedFromTheTreeToTheSawmillComeBackAsPlanksOnTheBack) {
  Boot();
  // The route: gather at a tree, walk into the sawmill's intake, then into its output.
  player->SetPosition(engine->Find("Tree1")->position() + platform::Vec3{1.3f, 0, 0});
  RunFor(5);
  ASSERT_EQ(Carried("Log"), 6);
  Stand("Sawmill/Intake");
  RunFor(2);
  EXPECT_EQ(Carried("Log"), 0) << "the intake takes every log while the input pile has room";
  Away();
  RunFor(6 * 1.5 + 1);
  Stand("Sawmill/Output");
  RunFor(2);
  EXPECT_EQ(Carried("Plank"), 6);
  EXPECT_EQ(Int("Kit/Carried/Planks")->RuntimeValue(), 6);
}

TEST_F(MachineTest, TheSawmillsRateFollowsItsLevel) {
  struct Case {
    int level;
    double secondsPerLog;
    int planksPerLog;
  };
  // The authored table: 1.5 s a log, then 1.5x faster, then two planks a log, then 3x faster.
  for (Case c : {Case{0, 1.5, 1}, Case{1, 1.0, 1}, Case{2, 1.0, 2}, Case{3, 0.5, 2}}) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    Boot();
    for (int i = 0; i < c.level; ++i) sawmill->Upgrade();
    std::vector<std::pair<double, int>> made;
    sawmill->Converted.Subscribe([&](int n) { made.push_back({engine->time().time, n}); });
    Give("Log", 3);
    Stand("Sawmill/Intake");
    RunFor(1 + 3 * c.secondsPerLog + 0.5);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_NEAR(made[2].first - made[1].first, c.secondsPerLog, 0.05);
    for (auto& [time, n] : made) EXPECT_EQ(n, c.planksPerLog);
    engine.reset();
  }
}

TEST_F(MachineTest, TheWorkbenchMakesABarricadeOnlyOfTwoPlanksAndAScrap) {
  struct Case {
    int planks, scrap;
    int barricades;
    const char* shown;  // the monitor's rows afterwards: planks, scrap
    int planksNeeded;
  };
  // Planks go in first: a third plank only goes in once a batch is made and planks are asked again.
  for (Case c : {Case{2, 1, 1, "2 1", 2}, Case{1, 1, 0, "1 0", 1}, Case{3, 1, 1, "1 1", 1}, Case{4, 2, 2, "2 1", 2}}) {
    SCOPED_TRACE(std::to_string(c.planks) + " planks, " + std::to_string(c.scrap) + " scrap");
    Boot();
    auto* bench = engine->Find("Workbench")->GetComponent<PickableTransformerMultipleCondition>();
    Give("Plank", c.planks);
    Give("Scrap", c.scrap);
    Stand("Workbench/Intake");
    RunFor(3);
    EXPECT_EQ(Carried("Plank") + Carried("Scrap"), 0);
    auto row = [&](const char* name) {
      return engine->Find(std::string("Workbench/Needs/") + name)
          ->GetComponent<Processors::Transformers::ConditionMonitorEntity>()
          ->Shown();
    };
    EXPECT_EQ(row("Planks") + " " + row("Scrap"), c.shown);
    Stand("Workbench/Output");
    RunFor(2);
    EXPECT_EQ(Carried("Barricade"), c.barricades);
    EXPECT_EQ(bench->Needed(Kind("Plank")), c.planksNeeded);
    engine.reset();
  }
}

TEST_F(MachineTest, TheUpgradePadSpeedsTheSawmillUpAndTheLevelSurvivesARestart) {
  Boot();
  auto* pad = engine->Find("SawmillPad")->GetComponent<Interactables::Unlocker>();
  Int("Kit/Money")->RuntimeValue(40);
  Stand("SawmillPad");
  RunFor(3);
  EXPECT_EQ(sawmill->Level(), 1);
  EXPECT_FLOAT_EQ(sawmill->WorkTime(), 1.0f);
  EXPECT_EQ(Int("Kit/Money")->RuntimeValue(), 0);
  EXPECT_EQ(pad->_requiredResource, 60) << "the next level's price";
  EXPECT_EQ(pad->_collectedResource, 10) << "the rest of the balance went towards it";
  engine->NotifyQuit();
  engine.reset();

  Boot();
  pad = engine->Find("SawmillPad")->GetComponent<Interactables::Unlocker>();
  EXPECT_EQ(sawmill->Level(), 1) << "replayed from gamedata.json";
  EXPECT_FLOAT_EQ(sawmill->WorkTime(), 1.0f);
  EXPECT_EQ(pad->_requiredResource, 60);
  EXPECT_EQ(pad->_collectedResource, 10);
  EXPECT_EQ(engine->Find("SawmillPad/Level")->GetComponent<platform::Text3D>()->text, "LV 2");
}

TEST_F(MachineTest, ALevelBeyondTheTableHoldsTheLastLevelInsteadOfIndexingPastIt) {
  Boot();
  for (int i = 0; i < 6; ++i) sawmill->Upgrade();
  EXPECT_EQ(sawmill->Level(), 3);
  EXPECT_FLOAT_EQ(sawmill->WorkTime(), 0.5f);
  sawmill->_workSpeedMultiplier = 9;  // a save from a longer table
  sawmill->OnStart();
  EXPECT_EQ(sawmill->Level(), 3);
}

// ---- Sellers: the text seller with its lid, the image seller with its flying coins ----

TEST_F(MachineTest, TheSalvageChestOpensItsLidAndPaysWithARisingNumber) {
  Boot();
  platform::Object* hinge = engine->Find("SalvageChest/Hinge");
  Give("Barricade", 2);
  const int before = Int("Kit/Money")->RuntimeValue();
  Stand("SalvageChest");
  RunFor(0.6);
  EXPECT_NEAR(hinge->localEulerAngles().x, 90, 1) << "open while the player stands in it";
  bool rising = false;
  for (int i = 0; i < 90; ++i) {
    testkit::RunFor(*engine, testkit::kFrame);
    for (auto* t : engine->FindObjectsOfType<platform::Text3D>())
      rising |= t->object().name.starts_with("FloatingText") && t->text == "15";
  }
  EXPECT_TRUE(rising) << "each sale shows its amount";
  EXPECT_EQ(Int("Kit/Money")->RuntimeValue(), before + 30);
  Away();
  RunFor(0.6);
  EXPECT_NEAR(hinge->localEulerAngles().x, 0, 1);
}

TEST_F(MachineTest, TheTradersMoneyArrivesWithEachCoinAndAtOnceWithoutADisplay) {
  for (bool display : {true, false}) {
    SCOPED_TRACE(display ? "with the balance display" : "without it");
    Boot();
    auto* target = engine->Find("Canvas/Money")->GetComponent<Economy::ResourceTargetImage>();
    ASSERT_TRUE(target);
    if (!display) target->SetEnabled(false);
    auto money = Int("Kit/Money");
    const int before = money->RuntimeValue();
    std::vector<int> seen;
    money->ValueChanged.Subscribe([&](const int& v) { seen.push_back(v); });
    Give("Plank", 2);
    Stand("Trader");
    // Each plank lands after 0.4 s; its coin flies 1.3 x 0.6 s more.
    RunFor(0.15 + 0.4 + 0.05);
    EXPECT_EQ(money->RuntimeValue(), display ? before : before + 4) << "the first plank has landed";
    RunFor(2);
    EXPECT_EQ(money->RuntimeValue(), before + 8);
    EXPECT_EQ(seen, (std::vector<int>{before + 4, before + 8})) << "one rise per coin";
    EXPECT_EQ(target->Punches(), display ? 2 : 0);
    engine.reset();
  }
}

TEST_F(MachineTest, NailsFromTheInvisibleSpawnerGoIntoThePocketAndSellAtTheTrader) {
  Boot();
  RunFor(1.5 * 8 + 0.5);  // the box's pile of 8 fills and waits
  Stand("NailBox/Output");
  RunFor(2);
  const int nails = Carried("Nails");
  EXPECT_GE(nails, 8) << "the full pile, and what the box made meanwhile";
  EXPECT_EQ(Int("Kit/Carried/Nails")->RuntimeValue(), nails);
  EXPECT_EQ(carrier->_inventoryVisible.Count(), 0) << "nails are counted, not carried on the back";
  const int before = Int("Kit/Money")->RuntimeValue();
  Stand("Trader");
  RunFor(4);
  EXPECT_EQ(Carried("Nails"), 0);
  EXPECT_EQ(Int("Kit/Money")->RuntimeValue(), before + nails);
}

// ---- Faults ----

TEST_F(MachineTest, AMonitorWithTooFewRowsGivesUpAndNeverListens) {
  Boot();
  auto* bench = engine->Find("Workbench")->GetComponent<PickableTransformerMultipleCondition>();
  platform::Object& o = *engine->CreateObject("ShortMonitor");
  o.SetActive(false);
  auto* m = o.AddComponent<Processors::Transformers::MultipleConditionMonitor>();
  m->_pickableTransformerMultipleCondition = bench;
  m->_inputs = {
      engine->Find("Workbench/Needs/Planks")->GetComponent<Processors::Transformers::ConditionMonitorEntity>()};
  engine->Find("Workbench")->GetComponent<Processors::Transformers::MultipleConditionMonitor>()->SetEnabled(false);
  platform::Log::Clear();
  o.SetActive(true);
  RunFor(0.1);
  EXPECT_TRUE(m->GaveUp());
  EXPECT_TRUE(platform::Log::Contains("Not enough text fields to monitor!"));
  EXPECT_FALSE(bench->Collected.HasSubscribers()) << "a monitor that gave up stays inert";
  Give("Plank", 1);
  Stand("Workbench/Intake");
  RunFor(1);
  EXPECT_EQ(bench->Needed(Kind("Plank")), 1);
}

TEST_F(MachineTest, ACarrierThatEntersAgainKeepsOneTransfer) {
  Boot();
  auto* intake = engine->Find("Sawmill/Intake")->GetComponent<Interactables::InventoryCollectingZone>();
  Give("Log", 4);
  Stand("Sawmill/Intake");
  // A second enter with no exit between (a second collider, a body that was switched off and on).
  intake->OnTriggerEnter(*player->GetComponent<platform::Collider>());
  EXPECT_EQ(intake->_carriers.size(), 1u);
  RunFor(0.5);
  // One log per 0.2 s from the first frame inside, not two.
  EXPECT_LE(4 - Carried("Log"), 3);
}

}  // namespace
}  // namespace kittest
