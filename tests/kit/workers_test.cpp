// The outpost's hired hands on the player's route: the hire pad hires a worker that walks between
// its stops on the navigation mesh, stands at each (the zones trade with it only then) and is
// hired again after a restart.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kit/interactables.h"
#include "kit/inventory.h"
#include "kit/workers.h"
#include "kit_fixture.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_surface.h"
#include "platform/physics/collider.h"

namespace kittest {
namespace {

using namespace Pellacore::Tamblewick;

class WorkersTest : public KitTest {
 protected:
  void Boot() {
    BootYard();
    // An ASSERT that fails inside BootYard returns from that function alone, so the failure has to
    // be asked for here before going on.
    if (HasFatalFailure()) return;
    manager = engine->assets().Load<Workers::WorkerManager>("Kit/Workers/Manager");
    ASSERT_TRUE(manager);
  }
  void Restart() {
    // The quit must come before the reset, since it writes the save file that the next engine
    // restores from. Pointers to workers, pads and the player from before the restart are dead
    // afterwards.
    engine->NotifyQuit();
    engine.reset();
    Boot();
  }
  // The hire pad paid in full by the player standing on it.
  void Hire() {
    auto* pad = engine->Find("HirePad")->GetComponent<Interactables::Unlocker>();
    ASSERT_TRUE(pad);
    // Exactly the price, so a full payment leaves Money at 0 and nothing towards a second worker.
    Int("Kit/Money")->RuntimeValue(pad->_requiredResource);
    player->SetPosition(pad->object().position());
    RunFor(2.5);
    // Steps off the pad, so that it does not go on trading with the player during the rest of the
    // test.
    player->SetPosition({0, 0, -3});
    RunFor(0.1);
  }
  std::shared_ptr<Workers::WorkerManager> manager;
};

TEST_F(WorkersTest, PayingTheHirePadHiresAWorkerThatWalksToItsLoadStopAndStandsThere) {
  Boot();
  EXPECT_FALSE(platform::Log::Contains("off the navigation mesh")) << "the yard's route lies on its mesh";
  EXPECT_TRUE(manager->Employees().empty());
  Hire();
  ASSERT_EQ(manager->Employees().size(), 1u);
  EXPECT_EQ(Int("Kit/Money")->RuntimeValue(), 0);
  Workers::WorkerMover* w = manager->Employees()[0].get();
  const platform::Vec3 start = w->object().position();
  EXPECT_FALSE(w->IsInteractable()) << "walking";
  RunFor(1);
  EXPECT_GT(glm::distance(w->object().position(), start), 1.0f) << "it walks";
  // From the post to the tree takes a few seconds; it stands there its load time, chopping.
  for (int i = 0; i < 200 && w->_stops == 0; ++i) RunFor(0.1);
  ASSERT_EQ(w->_stops, 1);
  EXPECT_TRUE(w->IsInteractable());
  EXPECT_LT(glm::distance(w->object().position(), w->_loadPoint), 0.5f);
  auto* carrier = w->object().GetComponent<Inventory::InventoryManager>();
  // Stops half a second before the load time ends, while the worker must still be standing; the
  // one second after the check carries it past the end.
  RunFor(w->_loadTime - 0.5);
  EXPECT_GT(carrier->_inventoryVisible.Count(), 0) << "the tree's logs reach its back while it stands";
  RunFor(1);
  EXPECT_FALSE(w->IsInteractable()) << "on to the market";
}

TEST_F(WorkersTest, AWorkerArrivesWhateverItsStoppingDistanceAndWhereverItIsSent) {
  Boot();
  // An island of the mesh, out of reach of the yard's ground (which ends at 20).
  platform::Object* island = engine->CreateObject("Island");
  // The box is 6 wide and 1 high, so it spans x from 24 to 30 with its top at y = 0: level with
  // the yard's ground but 4 away from its edge.
  island->SetPosition({27, -0.5f, 0});
  island->AddComponent<platform::BoxCollider>()->size = {6, 1, 6};
  island->AddComponent<platform::NavMeshSurface>()->BuildNavMesh();
  RunFor(0.05);
  struct Case {
    const char* name;
    float stoppingDistance;
    platform::Vec3 load;
  };
  const Case cases[] = {
      {"no stopping distance", 0, {-4, 0, -4}},
      {"a tenth", 0.1f, {-4, 0, -4}},
      {"half a metre", 0.5f, {-4, 0, -4}},
      {"a point far off the mesh", 0, {200, 0, 200}},
      {"a point on the mesh out of reach", 0.1f, {27, 0, 0}},
  };
  for (const Case& c : cases) {
    // The arguments are the load point, the unload point, the seconds at each and the place where
    // the worker starts.
    Workers::WorkerMover* w = manager->AssignEmployee(*engine, c.load, {3, 0, 0}, 1, 1, {0, 0, 0});
    ASSERT_TRUE(w) << c.name;
    w->_navMeshAgent->stoppingDistance = c.stoppingDistance;
    // Gives the worker up to 25 s and ends early at its first stop. One that waited for an exact
    // arrival at an unreachable point would still have 0 stops here and fail the next check.
    for (int i = 0; i < 250 && w->_stops == 0; ++i) RunFor(0.1);
    EXPECT_EQ(w->_stops, 1) << c.name;
    EXPECT_FALSE(w->_isCurrentDestinationLoad) << c.name << ": next, the unload point";
    // Freed before the next row, so that workers do not pile up and the list can be checked for
    // emptiness at the end.
    engine->Destroy(&w->object());
    RunFor(0.05);
  }
  EXPECT_TRUE(manager->Employees().empty()) << "freed workers leave the list";
  EXPECT_TRUE(platform::Log::Contains("off the navigation mesh"));
}

TEST_F(WorkersTest, AWorkerStandsItsTimeAtEachStopAndPausingAtAStopDoesNotHoldItThere) {
  Boot();
  Workers::WorkerMover* w = manager->AssignEmployee(*engine, {-3, 0, -5}, {3, 0, -5}, 2, 2, {-3, 0, -4});
  ASSERT_TRUE(w);
  // The steps are 0.05 s, so the arrival is noticed at most that much late. The 1.9 s below then
  // ends at 1.95 s or sooner, still inside the 2 s stand.
  for (int i = 0; i < 100 && w->_stops == 0; ++i) RunFor(0.05);
  ASSERT_EQ(w->_stops, 1);
  RunFor(1.9);
  EXPECT_TRUE(w->IsInteractable()) << "still standing its 2 s";
  // The pause comes shortly before the stand ends, and the 0.2 s that follows runs past that end.
  manager->PauseAll();
  RunFor(0.2);
  EXPECT_FALSE(w->IsInteractable()) << "the resume it had due still comes";
  for (int i = 0; i < 200 && w->_stops == 1; ++i) RunFor(0.05);
  EXPECT_EQ(w->_stops, 2);
  EXPECT_LT(glm::distance(w->object().position(), w->_unloadPoint), 0.5f);
}

TEST_F(WorkersTest, AHiredWorkerIsHiredAgainAfterARestart) {
  Boot();
  Hire();
  ASSERT_EQ(manager->Employees().size(), 1u);
  EXPECT_EQ(Int("Kit/Pads/HireTimes")->RuntimeValue(), 1);
  Restart();
  EXPECT_EQ(manager->Employees().size(), 1u) << "the pad's replay hires it again";
  EXPECT_EQ(Int("Kit/Money")->RuntimeValue(), 0) << "and charges nothing";
  auto* pad = engine->Find("HirePad")->GetComponent<Interactables::Unlocker>();
  EXPECT_EQ(pad->_collectedResource, 0) << "the next worker costs the full price";
  ASSERT_FALSE(manager->Employees().empty());
  // Fetched anew from the new manager, as the worker hired before the restart went with its
  // engine.
  Workers::WorkerMover* w = manager->Employees()[0].get();
  const platform::Vec3 start = w->object().position();
  RunFor(1);
  EXPECT_GT(glm::distance(w->object().position(), start), 1.0f) << "and it walks its route";
}

}  // namespace
}  // namespace kittest
