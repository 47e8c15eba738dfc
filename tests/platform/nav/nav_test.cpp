// Navigation: the mesh from marked geometry, agents that walk around obstacles and stop, switching
// agents off and on, stopping, warping, chasing, and loading from content.
#include <cmath>

#include "physics/physics_fixture.h"
#include "platform/nav/nav.h"

using namespace platform;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class NavTest : public ::testing::Test {
 protected:
  Engine engine{Config()};
  NavServer& nav = engine.ServerOf<NavServer>();
  Object* level = nullptr;

  static EngineConfig Config() {
    RegisterNavTypes();
    return phys::Config();
  }
  void SetUp() override {
    level = engine.CreateObject("Level");
    level->AddComponent<NavMeshSurface>()->cellSize = 0.2f;
    Box("Ground", {0, -0.5f, 0}, {30, 1, 30});
    // A wall across the straight line from (-6, 0, 0) to (6, 0, 0).
    Box("Wall", {0, 1, 0}, {1, 2, 10});
  }
  Object* Box(const std::string& name, Vec3 at, Vec3 size) {
    Object* o = engine.CreateObject(name, level);
    o->SetPosition(at);
    o->AddComponent<BoxCollider>()->size = size;
    return o;
  }
  NavAgent* Agent(Vec3 at, float speed = 4) {
    Object* o = engine.CreateObject("Agent");
    o->SetPosition(at);
    auto* a = o->AddComponent<NavAgent>();
    a->speed = speed;
    a->acceleration = 20;
    return a;
  }
  void Run(float seconds) { engine.RunFrames(static_cast<int>(seconds / kFrame), kFrame); }
  static bool InsideWall(Vec3 p, float radius) { return std::fabs(p.x) < 0.5f + radius * 0.5f && std::fabs(p.z) < 5; }
};

TEST_F(NavTest, AgentWalksAroundTheWallToItsDestinationAndStops) {
  for (float stopping : {0.0f, 2.0f}) {
    SCOPED_TRACE(stopping);
    NavAgent* a = Agent({-6, 0, 0});
    a->stoppingDistance = stopping;
    ASSERT_TRUE(a->isOnNavMesh());
    EXPECT_GT(nav.stats().polygons, 0);
    ASSERT_TRUE(a->SetDestination({6, 0, 0}));
    EXPECT_TRUE(a->pathPending());
    float widest = 0;
    for (int i = 0; i < 60 * 12; ++i) {
      engine.Frame(kFrame);
      Vec3 p = a->object().position();
      ASSERT_FALSE(InsideWall(p, a->radius)) << p.x << " " << p.z << " at frame " << i;
      widest = std::max(widest, std::fabs(p.z));
    }
    EXPECT_GT(widest, 5);  // went round the end of the wall
    Vec3 end = a->object().position();
    // Heights on the mesh are within a cell height of the ground.
    EXPECT_NEAR(a->destination().y, 0, 0.25f);
    float left = glm::distance(end, a->destination());
    EXPECT_LE(left, stopping + 0.35f);
    EXPECT_GE(left, stopping * 0.5f);
    EXPECT_LT(glm::length(a->velocity()), 0.05f);
    EXPECT_FALSE(a->hasPath());
    EXPECT_FALSE(a->pathPending());
    EXPECT_NEAR(a->remainingDistance(), left, 0.1f);
    EXPECT_NEAR(end.y, 0, 0.25f);
    Run(1);
    EXPECT_LT(glm::distance(a->object().position(), end), 0.01f);  // stays stopped
    engine.Destroy(&a->object());
    engine.Frame(kFrame);
  }
}

TEST_F(NavTest, RemainingDistanceFollowsThePathNotTheStraightLine) {
  NavAgent* a = Agent({-3, 0, 0});
  a->SetDestination({3, 0, 0});
  engine.RunFrames(3, kFrame);
  ASSERT_TRUE(a->hasPath());
  // Round the wall's end at z = 5 (plus the agent's clearance) and back: well over 6 m.
  EXPECT_GT(a->remainingDistance(), 10);
  std::vector<Vec3> corners;
  ASSERT_TRUE(nav.FindPath({-3, 0, 0}, {3, 0, 0}, &corners));
  EXPECT_GE(corners.size(), 3u);
  Vec3 onMesh;
  EXPECT_TRUE(nav.SamplePosition({2, 5, 2}, 6, &onMesh));
  EXPECT_NEAR(onMesh.y, 0, 0.25f);
  EXPECT_FALSE(nav.SamplePosition({40, 0, 40}, 2, &onMesh));
}

// A closed box leaves two islands on the mesh: its roof, and the floor it encloses (the ground
// under it has the box's height above it). Neither can be walked to from outside.
TEST_F(NavTest, ReachableTellsTheGroundAnAgentCanWalkToFromIslands) {
  Box("Room", {9, 1.5f, 9}, {6, 3, 6});
  nav.Invalidate();
  Vec3 floor, roof;
  ASSERT_TRUE(nav.SamplePosition({9, 0, 9}, 0.5f, &floor)) << "the floor inside the box is mesh";
  ASSERT_TRUE(nav.SamplePosition({9, 3, 9}, 0.5f, &roof));
  EXPECT_NEAR(roof.y, 3, 0.25f);
  struct Case {
    const char* name;
    Vec3 from, to;
    bool reachable;
  } cases[] = {
      {"around the wall", {-6, 0, 0}, {6, 0, 0}, true},
      {"beside itself", {-6, 0, 0}, {-6, 0, 0.5f}, true},
      {"inside the box", {-6, 0, 0}, floor, false},
      {"onto its roof", {-6, 0, 0}, roof, false},
      {"out of the box", floor, {6, 0, 0}, false},
      {"across the box's floor", {7.5f, 0, 7.5f}, {10.5f, 0, 10.5f}, true},
      {"off the mesh", {-6, 0, 0}, {40, 0, 40}, false},
      {"from off the mesh", {40, 0, 40}, {-6, 0, 0}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(nav.Reachable(c.from, c.to), c.reachable) << c.name;
}

TEST_F(NavTest, AgentSwitchedOffKeepsItsPlaceAndRejoinsAtTheNearestPointOfTheMesh) {
  NavAgent* a = Agent({-6, 0, -8});
  ASSERT_TRUE(a->SetDestination({6, 0, -8}));
  Run(1);
  Object& o = a->object();
  Vec3 mid = o.position();
  EXPECT_GT(mid.x, -5);
  a->SetEnabled(false);
  EXPECT_EQ(nav.stats().agents, 0);
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_FALSE(a->SetDestination({0, 0, 0}));
  Run(1);
  EXPECT_EQ(o.position(), mid);
  // Moved by game code while off, above the ground and past its edge.
  o.SetPosition({18, 3, -8});
  Run(0.5f);
  EXPECT_EQ(o.position(), Vec3(18, 3, -8));
  a->SetEnabled(true);
  ASSERT_TRUE(a->isOnNavMesh());
  Vec3 back = o.position();
  EXPECT_NEAR(back.y, 0, 0.25f);
  EXPECT_LT(back.x, 15.01f);
  EXPECT_GT(back.x, 14);
  EXPECT_NEAR(back.z, -8, 0.05f);
  ASSERT_TRUE(a->SetDestination({-6, 0, -8}));
  Run(6);
  EXPECT_LT(glm::distance(o.position(), Vec3(-6, 0, -8)), 0.4f);
}

TEST_F(NavTest, StoppedAgentKeepsItsDestinationAndWalksOnWhenReleased) {
  NavAgent* a = Agent({-6, 0, -8}, 3);
  a->SetDestination({6, 0, -8});
  Run(1);
  a->isStopped = true;
  Run(1);  // slows at 20 m/s²
  Vec3 held = a->object().position();
  Run(1);
  EXPECT_LT(glm::distance(a->object().position(), held), 0.01f);
  EXPECT_EQ(a->destination().x, 6);
  a->isStopped = false;
  a->speed = 6;  // changed fields take effect at once
  Run(0.5f);
  EXPECT_GT(glm::length(a->velocity()), 5);
  Run(3);
  EXPECT_LT(glm::distance(a->object().position(), Vec3(6, 0, -8)), 0.4f);
}

TEST_F(NavTest, WarpResetTimeScaleAndMovingTargets) {
  NavAgent* a = Agent({-6, 0, -8});
  a->SetDestination({6, 0, -8});
  Run(0.5f);
  ASSERT_TRUE(a->Warp({-10, 0, 10}));
  Vec3 warped = a->object().position();
  EXPECT_NEAR(warped.x, -10, 1e-3);
  EXPECT_NEAR(warped.z, 10, 1e-3);
  EXPECT_NEAR(warped.y, 0, 0.25f);
  EXPECT_FALSE(a->hasPath());
  EXPECT_EQ(a->remainingDistance(), 0);
  Run(0.5f);
  EXPECT_LT(glm::distance(a->object().position(), Vec3(-10, 0, 10)), 0.3f);

  a->SetDestination({10, 0, 10});
  Run(0.5f);
  Vec3 frozen = a->object().position();
  engine.time().timeScale = 0;
  Run(1);
  EXPECT_EQ(a->object().position(), frozen);
  engine.time().timeScale = 1;

  // A target that moves every frame, the way zombies follow the player.
  Vec3 target{10, 0, 10};
  for (int i = 0; i < 60 * 8; ++i) {
    target = {10 * std::cos(i * 0.004f), 0, 10};
    if (i > 60 * 6) target = {10, 0, -10 + (i - 360) * 0.01f};
    a->SetDestination(target);
    engine.Frame(kFrame);
  }
  EXPECT_GT(a->remainingDistance(), glm::distance(a->object().position(), target) - 0.5f);
  Run(6);  // 19 m behind at 4 m/s
  EXPECT_LT(glm::distance(a->object().position(), target), 0.4f);
  a->ResetPath();
  EXPECT_EQ(a->remainingDistance(), 0);
}

TEST_F(NavTest, TheCrowdGrowsPastItsAuthoredSize) {
  level->GetComponent<NavMeshSurface>()->maxAgents = 64;
  std::vector<NavAgent*> agents;
  for (int i = 0; i < 100; ++i) agents.push_back(Agent({-12 + (i % 10) * 0.9f, 0, -12 + (i / 10) * 0.9f}));
  EXPECT_EQ(nav.stats().agents, 100);
  EXPECT_GE(nav.stats().capacity, 100);
  std::vector<Vec3> starts;
  for (auto* a : agents) {
    EXPECT_TRUE(a->SetDestination({12, 0, 12}));
    starts.push_back(a->object().position());
  }
  Run(2);
  for (size_t i = 0; i < agents.size(); ++i) EXPECT_GT(glm::distance(agents[i]->object().position(), starts[i]), 1);
}

TEST_F(NavTest, SceneMeshIsBuiltAtLoadFromTheMarkedGeometry) {
  Log::Clear();
  engine.LoadSceneNow("NavYard");
  engine.Frame(kFrame);
  EXPECT_TRUE(Log::Contains("navigation mesh built in"));
  EXPECT_EQ(nav.stats().builds, 1);  // the fixture's level went with the old scene, unbuilt
  auto* walker = engine.Find("Walker")->GetComponent<NavAgent>();
  EXPECT_FLOAT_EQ(walker->speed, 4);
  EXPECT_EQ(walker->avoidance, AvoidanceQuality::Medium);
  ASSERT_TRUE(walker->isOnNavMesh());
  // The dynamic crate is not ground: the mesh is walkable under it.
  Vec3 p;
  ASSERT_TRUE(nav.SamplePosition({5, 0, 5}, 0.3f, &p));
  EXPECT_NEAR(p.y, 0, 0.25f);
  ASSERT_TRUE(walker->SetDestination({6, 0, 0}));
  Run(8);
  EXPECT_LT(glm::distance(walker->object().position(), Vec3(6, 0, 0)), 0.5f + 0.3f);
}

}  // namespace

// A horde pressing on one point, the way zombies press on the player: each frame every agent is
// sent to the point, and those within striking distance stand still. The library's crowd alone
// (keepAgentsApart off) leaves 438 of these 600 standing inside another, on a few spots; with the
// push-apart pass about 30 are, for a moment, where the press is thickest.
TEST_F(NavTest, AHordePressingOnOnePointDoesNotHeapUp) {
  Object* wall = engine.Find("Level/Wall");
  ASSERT_NE(wall, nullptr);
  engine.Destroy(wall);
  nav.Invalidate();
  engine.Frame(kFrame);
  std::vector<NavAgent*> agents;
  const int n = 600;
  for (int i = 0; i < n; ++i) {
    float a = static_cast<float>(i) * 2.3999632f, r = 4 + static_cast<float>(i % 10);
    NavAgent* agent = Agent({std::cos(a) * r, 0, std::sin(a) * r}, 3);
    agent->radius = 0.45f;
    agents.push_back(agent);
  }
  const Vec3 goal{0, 0, 0};
  for (int frame = 0; frame < 8 * 60; ++frame) {
    for (NavAgent* a : agents) {
      Vec3 p = a->object().position();
      a->isStopped = glm::distance(Vec2(p.x, p.z), Vec2(goal.x, goal.z)) <= 1.6f;
      if (!a->isStopped) a->SetDestination(goal);
    }
    engine.Frame(kFrame);
  }
  int stacked = 0;
  for (size_t i = 0; i < agents.size(); ++i)
    for (size_t j = 0; j < agents.size(); ++j) {
      Vec3 p = agents[i]->object().position(), q = agents[j]->object().position();
      if (i != j && glm::distance(Vec2(p.x, p.z), Vec2(q.x, q.z)) < 0.3f) {
        ++stacked;
        break;
      }
    }
  EXPECT_LT(stacked, n / 10) << "agents standing inside one another";
}

// Two agents put on one point with nowhere to go: the crowd alone leaves them as one for good.
TEST_F(NavTest, TwoAgentsPutOnOnePointPartWithNowhereToGo) {
  NavAgent* a = Agent({-8, 0, 6});
  NavAgent* b = Agent({-8, 0, 6});
  Run(1);
  Vec3 p = a->object().position(), q = b->object().position();
  EXPECT_GT(glm::distance(Vec2(p.x, p.z), Vec2(q.x, q.z)), (a->radius + b->radius) * 0.9f);
}

// Agents stepped every 4th frame are spread over the frames, one quarter of them a frame, and
// walk as far as those stepped every frame, each of their steps taking the time of four frames.
TEST_F(NavTest, AgentsSteppedLessOftenTakeTurnsAndWalkAsFar) {
  // In lanes that stop short of the wall.
  std::vector<NavAgent*> slow, full;
  for (int i = 0; i < 8; ++i) {
    const float z = -12 + static_cast<float>(i) * 3;
    slow.push_back(Agent({-14, 0, z}, 2));
    full.push_back(Agent({-14, 0, z + 1.5f}, 2));
  }
  for (NavAgent* a : slow) a->stepEvery = 4;
  for (size_t i = 0; i < slow.size(); ++i) {
    slow[i]->SetDestination(slow[i]->object().position() + Vec3(10, 0, 0));
    full[i]->SetDestination(full[i]->object().position() + Vec3(10, 0, 0));
  }
  engine.RunFrames(8, kFrame);  // every agent has taken the slower rate at its first turn
  std::vector<Vec3> before(slow.size());
  for (int frame = 0; frame < 4 * 30; ++frame) {
    for (size_t i = 0; i < slow.size(); ++i) before[i] = slow[i]->object().position();
    engine.Frame(kFrame);
    int moved = 0;
    for (size_t i = 0; i < slow.size(); ++i) moved += slow[i]->object().position() != before[i];
    ASSERT_EQ(moved, 2) << "a quarter of them each frame, at frame " << frame;
  }
  for (size_t i = 0; i < slow.size(); ++i) {
    const float walked = slow[i]->object().position().x + 14, walkedFull = full[i]->object().position().x + 14;
    EXPECT_GT(walkedFull, 3) << "walking at 2 m/s for two seconds and more";
    // Up to three frames behind (0.1 m at 2 m/s), never ahead by more than the same.
    EXPECT_NEAR(walked, walkedFull, 0.12f) << "agent " << i;
  }
  // Back to every frame: all of them move on every frame again.
  for (NavAgent* a : slow) a->stepEvery = 1;
  engine.RunFrames(4, kFrame);
  for (size_t i = 0; i < slow.size(); ++i) before[i] = slow[i]->object().position();
  engine.Frame(kFrame);
  for (size_t i = 0; i < slow.size(); ++i) EXPECT_NE(slow[i]->object().position(), before[i]) << "agent " << i;
}
