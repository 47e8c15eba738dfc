// The summoner on the real run "Main": a fresh run is attacked from its first seconds, wherever it
// starts; what the summoner places (zombies, the boss, a car for a wreck) stands on ground the
// horde walks, not past the town's edge nor on the floor a building encloses; and a wrecked car
// comes back as another car of the map near the player.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "combat/health_system.h"
#include "combat/res.h"
#include "engine_fixture.h"
#include "platform/core/engine.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"
#include "platform/physics/vehicle.h"
#include "run/driving.h"
#include "run/zombie_manager.h"
#include "runner.h"
#include "temp_folder.h"
#include "types.h"

using namespace platform;
namespace fs = std::filesystem;
using Kavrel::ZombieManager;

namespace {

constexpr float kDt = 1.0f / 60.0f;
// A place drawn with no ground within two units of it is drawn again, five times at most; the boss
// and a car try again a second later.
constexpr float kGroundReach = 2;
constexpr int kGroundDraws = 5;
constexpr double kRetryAfter = 1;

std::vector<nlohmann::json> Trace(const fs::path& file) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  for (std::string l; std::getline(in, l);) out.push_back(nlohmann::json::parse(l));
  return out;
}

std::string Play(std::vector<std::string> args, const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  args.insert(args.end(), {"--data-dir", (folder / "data").string(), "--content",
                           (fs::path(HOLDOUT_SOURCE_DIR) / "content").string()});
  std::ostringstream out, err;
  EXPECT_EQ(holdout::Main(args, out, err), 0) << err.str();
  return err.str();
}

// ---- A fresh run ----

// No input at all: the player stands where the run put it (the zombies' blows may shove it).
TEST(FreshRun, APlayerStandingStillInMainFightsTheHordeFromTheFirstMinute) {
  const fs::path folder = testfs::Fresh("summoner-still");
  Play({"--headless", "--scene", "Main", "--seconds", "60", "--seed", "4", "--trace", (folder / "t.jsonl").string()},
       folder / "run");
  auto lines = Trace(folder / "t.jsonl");
  ASSERT_GE(lines.size(), 60u);
  EXPECT_GT(lines.front()["horde"]["summoned"].get<int>(), 0) << "summoned in the first second";
  const auto& last = lines.back();
  EXPECT_GT(last["attack"]["dealt"].get<int>(), 0) << "the automatic attack hit the horde";
  EXPECT_GT(last["run"]["kills"].get<int>(), 0);
}

TEST(FreshRun, FromTheHubTheFirstZombiesComeWithinFiveSeconds) {
  const fs::path folder = testfs::Fresh("summoner-hub");
  std::ofstream(folder / "play.txt") << "6 click Canvas/HomeView/BtnPlay\n"
                                        "7 click Canvas/PanelCharacter/Details/Tiles/1_Rookies\n"
                                        "8 click Canvas/PanelCharacter/Details/BtnConfirm\n";
  Play({"--headless", "--seed", "7", "--seconds", "16", "--script", (folder / "play.txt").string(), "--trace",
        (folder / "t.jsonl").string()},
       folder / "run");
  auto lines = Trace(folder / "t.jsonl");
  // The first line of the run is written within its first second.
  auto first = std::find_if(lines.begin(), lines.end(), [](const nlohmann::json& l) { return l["scene"] == "Main"; });
  ASSERT_NE(first, lines.end()) << "the run was reached";
  const double began = (*first)["t"].get<double>() - 1;
  for (auto it = first; it != lines.end(); ++it) {
    if ((*it)["t"].get<double>() > began + 5) break;
    if (it->contains("horde") && (*it)["horde"]["summoned"].get<int>() > 0) return;
  }
  ADD_FAILURE() << "no zombie in the run's first five seconds";
}

// The whole ten-minute run as the bot plays it: no zombie is placed where there is no mesh, so none
// is left standing there asking for a path.
TEST(FreshRun, AnAutoplayedRunPutsEveryZombieOnTheNavigationMesh) {
  const fs::path folder = testfs::Fresh("summoner-autoplay");
  ::testing::internal::CaptureStderr();
  Play({"--autoplay", "--headless", "--quiet", "--verbose", "--seed", "7"}, folder / "run");
  const std::string log = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(log.find("navigation mesh built"), std::string::npos) << "the log was echoed";
  auto count = [&log](const std::string& text) {
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("no navigation mesh near the agent"), 0);
  EXPECT_EQ(count("SetDestination on an agent that is not on a navigation mesh"), 0);
}

// ---- The town ----

// "Main" with its real summoner, whose timed work the tests do themselves: the first refill is
// cleared away, so the tests feed the draws of each summon.
class Town : public testkit::SceneTest {
 protected:
  Town() {
    holdout::RegisterAllTypes();
    config = testkit::GameConfig("summoner-" + testkit::TestName());
    Open("Main");
    Frame();
    summoner = ZombieManager::instance;
    player = engine->FindWithTag("Player");
    root = engine->Find("Zombies");
  }
  void SetUp() override {
    ASSERT_TRUE(summoner && player && root);
    summoner->CancelInvoke();
    ClearHorde();
  }
  void Frame() { engine->Frame(kDt); }
  void ClearHorde() {
    for (Object* z : root->children()) engine->Destroy(z);
    Frame();
    ASSERT_EQ(summoner->alive(), 0);
  }
  // The player stands at `at` (on the ground), facing `yaw` degrees about y (0 faces +z).
  void Stand(Vec3 at, float yaw = 0) {
    auto* body = player->GetComponent<Rigidbody>();
    const Quat turn = glm::angleAxis(glm::radians(yaw), Vec3(0, 1, 0));
    body->SetPosition(at);
    body->SetRotation(turn);
    body->SetVelocity(Vec3(0));
    player->SetPosition(at);
    player->SetRotation(turn);
    Frame();
  }
  void Feed(std::initializer_list<double> values) { engine->random().Feed(values); }
  NavServer& nav() { return engine->ServerOf<NavServer>(); }
  // Ground an agent at the player's feet can walk to.
  bool Walkable(Vec3 p) {
    Vec3 near;
    return nav().SamplePosition(p, 0.5f, &near) && nav().Reachable(player->position(), near);
  }
  static float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
  std::vector<Object*> Cars() { return engine->FindAllWithTag("Car"); }

  ZombieManager* summoner = nullptr;
  Object* player = nullptr;
  Object* root = nullptr;
};

TEST_F(Town, ASummonedZombieIsDrawnAgainUntilItStandsOnGroundTheHordeWalks) {
  const Vec3 p(10, 0, -5);
  Stand(p);
  const Vec3 hall(-1.70f, 0, 30.10f), pastTheEdge(49, 0, -5), road(10, 0, -40);
  ASSERT_FALSE(Walkable(hall)) << "the hall's walls enclose an island of mesh";
  ASSERT_TRUE(nav().SamplePosition(hall, 0.5f, nullptr));
  ASSERT_FALSE(nav().SamplePosition(pastTheEdge, kGroundReach, nullptr));
  ASSERT_TRUE(Walkable(road));
  // Minute 0: six zombies of the first template. Each draw of a place is a direction (dx, dz) and
  // a distance.
  // The first: into the hall, past the town's edge, onto the road; then its turn and speed.
  Feed({0, -3, 9, 37, 9, 0, 39, 0, -9, 35, 90, 0.5});
  // The second: past the edge five times, and left out, with no turn or speed drawn.
  Feed({0});
  for (int i = 0; i < kGroundDraws; ++i) Feed({9, 0, 39});
  // The other four: the road at once.
  for (int i = 0; i < 4; ++i) Feed({0, 0, -9, 35, 0, 0});
  const int before = summoner->summoned;
  summoner->SummonZombie();
  EXPECT_EQ(engine->random().fedLeft(), 0u) << "every fed draw was taken, and no more";
  ASSERT_EQ(root->children().size(), 5u);
  EXPECT_EQ(summoner->summoned - before, 5);
  Object* first = root->children().front();
  EXPECT_NEAR(first->position().x, road.x, 1e-3);
  EXPECT_NEAR(first->position().z, road.z, 1e-3);
  EXPECT_NEAR(first->eulerAngles().y, 90, 1e-2);
  Frame();
  for (Object* z : root->children()) {
    EXPECT_TRUE(z->GetComponent<NavAgent>()->isOnNavMesh()) << z->name;
    EXPECT_TRUE(Walkable(z->position()));
  }
}

TEST_F(Town, AStragglerGoesBehindThePlayerWhereTheTownEndsAhead) {
  struct Case {
    const char* name;
    float yaw;  // 90 faces +x, towards the east wall
  } cases[] = {{"facing the edge", 90}, {"facing the town", -90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearHorde();
    const Vec3 p(38, 0, 0);
    Stand(p, c.yaw);
    Object* straggler = engine->Instantiate("Enemy/Walker");
    straggler->SetPosition({-9, 0, 0});  // 47 away
    Object* near = engine->Instantiate("Enemy/Walker");
    near->SetPosition({0, 0, 10});  // 39 away
    Frame();
    const Vec3 nearAt = near->position();
    summoner->CheckZombiesLocation();
    EXPECT_NEAR(straggler->position().x, p.x - 30, 1e-3) << "30 units from the player, inside the town";
    EXPECT_NEAR(straggler->position().z, p.z, 1e-3);
    EXPECT_EQ(near->position(), nearAt) << "within the leash";
    Frame();
    EXPECT_TRUE(straggler->GetComponent<NavAgent>()->isOnNavMesh());
    engine->Destroy(straggler);
    engine->Destroy(near);
  }
}

TEST_F(Town, TheBossWaitsForGroundToStandOn) {
  Stand({40, 0, 40});  // the north-east corner: most ring offsets lie past the walls
  for (int i = 0; i < kGroundDraws; ++i) Feed({0, 27, 0, 27});
  summoner->SummonBossZombie();
  EXPECT_FALSE(summoner->bossSummoned);
  EXPECT_EQ(engine->Find("Zombies/Boss"), nullptr);
  EXPECT_TRUE(summoner->IsInvoking("SummonBossZombie")) << "it tries again";
  // From the middle of the town every ring offset is open ground.
  Stand({0, 0, 0});
  testkit::RunForGameTime(*engine, kRetryAfter + 0.05, kDt);
  ASSERT_TRUE(summoner->bossSummoned);
  Object* boss = engine->Find("Zombies/Boss");
  ASSERT_NE(boss, nullptr);
  EXPECT_TRUE(Walkable(boss->position()));
  EXPECT_GE(std::fabs(boss->position().x), 24.9f);
  EXPECT_GE(std::fabs(boss->position().z), 24.9f);
}

// A car wrecked in the run (by its own health, as a crash does) is replaced by the real summoner: a
// car of the map's list at the ring offset from the player, turned at random, that the player can
// walk up to and drive.
TEST_F(Town, AWreckedCarIsReplacedByAnotherOfTheMapsCarsNearThePlayer) {
  const Vec3 p(0, 0, 0);
  Stand(p);
  testkit::RunFor(*engine, 1.0, kDt);  // the cars settle on their wheels
  ASSERT_EQ(Cars().size(), 4u);
  Object* van = engine->Find("Van");
  ASSERT_NE(van, nullptr);
  ASSERT_EQ(summoner->vehicles.size(), 4u) << "the map authors its cars";
  // The fourth car (the truck), 27 along +x (r <= 50), 28 along -z (r > 50), turned 90 degrees.
  Feed({3, 0, 27, 99, -28, 90});
  van->GetComponent<Kavrel::HealthSystem>()->Die();
  EXPECT_EQ(engine->random().fedLeft(), 0u);
  ASSERT_EQ(Cars().size(), 5u) << "the wreck burns beside its replacement";
  Object* truck = Cars().back();
  EXPECT_EQ(truck->name, "Truck");
  EXPECT_NEAR(truck->position().x, p.x + 27, 1e-3);
  EXPECT_NEAR(truck->position().y, p.y + ZombieManager::kCarHeight, 0.1f);
  EXPECT_NEAR(truck->position().z, p.z - 28, 1e-3);
  EXPECT_NEAR(truck->eulerAngles().y, 90, 1e-2);
  EXPECT_EQ(truck->parent(), nullptr);
  testkit::RunFor(*engine, 10.5, kDt);
  EXPECT_EQ(engine->Find("Van"), nullptr) << "the wreck is gone";
  EXPECT_EQ(Cars().size(), 4u);
  auto* vc = truck->GetComponent<VehicleController>();
  ASSERT_TRUE(vc && vc->ready());
  EXPECT_EQ(vc->groundedWheels(), static_cast<int>(vc->wheels.size())) << "resting on its wheels";
  EXPECT_TRUE(truck->GetComponent<Kavrel::HealthSystem>()->alive());
  // The player walks up to it and can drive it.
  auto* driving = player->Find("Driving")->GetComponent<Kavrel::Driving>();
  const Vec3 at = truck->position();
  Stand({at.x - 2.6f, 0.05f, at.z}, 0);
  testkit::RunFor(*engine, 0.2, kDt);
  EXPECT_TRUE(driving->carNearBy);
  EXPECT_EQ(driving->car.get(), truck);
  driving->Drive();
  EXPECT_TRUE(driving->IsDriving());
}

TEST_F(Town, AReplacementCarIsDrawnAgainWhereItHasNoRoom) {
  const Vec3 p(-10, 0, 0);
  Stand(p);
  // 28 along +x and 29 along +z: open ground, but a concrete wall runs a unit to the north.
  const Vec3 byTheWall(18, 0, 29), open(-38, 0, -28);
  ASSERT_TRUE(Walkable(byTheWall));
  ASSERT_TRUE(Walkable(open));
  Feed({0, 0, 28, 0, 29, 99, -28, 99, -28, 45});
  summoner->SpawnVehicle();
  EXPECT_EQ(engine->random().fedLeft(), 0u);
  Object* hatchback = Cars().back();
  EXPECT_EQ(hatchback->name, "Hatchback");
  EXPECT_NEAR(hatchback->position().x, open.x, 1e-3);
  EXPECT_NEAR(hatchback->position().z, open.z, 1e-3);
  EXPECT_NEAR(hatchback->eulerAngles().y, 45, 1e-2);

  // In the north-east corner, five ring offsets past the walls: no car yet, and another try soon.
  const size_t cars = Cars().size();
  Stand({40, 0, 40});
  Feed({1});
  for (int i = 0; i < kGroundDraws; ++i) Feed({0, 27, 0, 27});
  summoner->SpawnVehicle();
  EXPECT_EQ(engine->random().fedLeft(), 0u);
  EXPECT_EQ(Cars().size(), cars);
  EXPECT_TRUE(summoner->IsInvoking("SpawnVehicle"));
}

}  // namespace
