// The crowd's push-apart pass on its own: which agents overlap, how far each is pushed, and that
// the grid finds every overlapping pair wherever the agents stand.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/nav/push_apart.h"

using namespace platform;

namespace {

ApartAgent At(float x, float z, float radius = 0.5f, float y = 0, float height = 2) {
  return ApartAgent{Vec3(x, y, z), radius, height, true};
}

std::vector<Vec2> Pushes(const std::vector<ApartAgent>& agents) {
  std::vector<Vec2> push;
  ApartGrid grid;
  PushApart(agents, push, grid);
  return push;
}

struct Case {
  const char* name;
  std::vector<ApartAgent> agents;
  std::vector<Vec2> push;
};

TEST(PushApart, EachOverlappingPairPartsByAQuarterOfItsOverlapEach) {
  ApartAgent absent = At(0.3f, 0);
  absent.present = false;
  const Case cases[] = {
      {"two overlapping part along the line between them", {At(0, 0), At(0.6f, 0)}, {{-0.1f, 0}, {0.1f, 0}}},
      {"the same along z", {At(2, 1), At(2, 1.6f)}, {{0, -0.1f}, {0, 0.1f}}},
      {"touching is not overlapping", {At(0, 0), At(1, 0)}, {{0, 0}, {0, 0}}},
      {"apart is left alone", {At(0, 0), At(0, 3)}, {{0, 0}, {0, 0}}},
      {"one standing above the other's head is left alone", {At(0, 0), At(0.2f, 0, 0.5f, 2)}, {{0, 0}, {0, 0}}},
      {"heights that overlap count", {At(0, 0), At(0.6f, 0, 0.5f, 1.9f)}, {{-0.1f, 0}, {0.1f, 0}}},
      {"an absent agent neither pushes nor is pushed", {At(0, 0), absent}, {{0, 0}, {0, 0}}},
      // Three in one cell: the pushes add up (0 gets 0.2 + 0.15, 2 likewise, 1 is pushed both
      // ways) and a total is held to half a radius.
      {"three in a cell", {At(0, 0), At(0.2f, 0), At(0.4f, 0)}, {{-0.25f, 0}, {0, 0}, {0.25f, 0}}},
      // Cells are one widest agent (1) wide: these pairs stand in two cells each.
      {"across a cell boundary", {At(0.9f, 0), At(1.1f, 0)}, {{-0.2f, 0}, {0.2f, 0}}},
      {"across the origin", {At(-0.1f, 0.95f), At(0.1f, 0.95f)}, {{-0.2f, 0}, {0.2f, 0}}},
      // Diagonally 0.1414 apart: a push of (1 - 0.1414) / 4 along the diagonal.
      {"across a corner", {At(0.95f, 0.95f), At(1.05f, 1.05f)}, {{-0.151777f, -0.151777f}, {0.151777f, 0.151777f}}},
      // Radii 0.2 and 1: overlap 0.6, a push of 0.15 each, the small one held to 0.1.
      {"a small agent is held to half its radius", {At(0, 0, 0.2f), At(0.6f, 0, 1)}, {{-0.1f, 0}, {0.15f, 0}}},
  };
  for (const Case& c : cases) {
    auto push = Pushes(c.agents);
    ASSERT_EQ(push.size(), c.push.size()) << c.name;
    for (size_t i = 0; i < push.size(); ++i) {
      EXPECT_NEAR(push[i].x, c.push[i].x, 1e-5f) << c.name << ", agent " << i;
      EXPECT_NEAR(push[i].y, c.push[i].y, 1e-5f) << c.name << ", agent " << i;
    }
  }
}

TEST(PushApart, TwoOnOnePointPartInADirectionFixedByTheirIndices) {
  auto here = Pushes({At(3, 3), At(3, 3)});
  auto there = Pushes({At(-40, 7), At(-40, 7)});
  EXPECT_NEAR(glm::length(here[0]), 0.25f, 1e-5f) << "a quarter of the whole reach, at the limit";
  EXPECT_NEAR(here[0].x, -here[1].x, 1e-6f);
  EXPECT_NEAR(here[0].y, -here[1].y, 1e-6f);
  EXPECT_EQ(here, there) << "the direction is not taken from where they stand";
  auto later = Pushes({At(0, 50), At(3, 3), At(3, 3)});
  EXPECT_NE(later[1], here[0]) << "other indices, another direction";
  EXPECT_NEAR(glm::length(later[1]), 0.25f, 1e-5f);
}

// Every pair compared with every other: the grid must find the same pairs wherever the agents
// stand (the sums may differ in their last bits, added in another order).
std::vector<Vec2> EveryPair(const std::vector<ApartAgent>& agents) {
  std::vector<Vec2> push(agents.size(), Vec2(0));
  for (size_t i = 0; i < agents.size(); ++i)
    for (size_t k = i + 1; k < agents.size(); ++k) {
      const ApartAgent &a = agents[i], &b = agents[k];
      if (!a.present || !b.present || (!a.moved && !b.moved)) continue;
      if (std::fabs(a.position.y - b.position.y) >= (a.height + b.height) * 0.5f) continue;
      Vec2 d(a.position.x - b.position.x, a.position.z - b.position.z);
      const float reach = a.radius + b.radius, dist = glm::length(d);
      if (dist >= reach) continue;
      d = dist > 1e-4f ? d / dist : Vec2(std::cos(2.3999632f * (i * 31 + k)), std::sin(2.3999632f * (i * 31 + k)));
      push[i] += d * ((reach - dist) * 0.25f);
      push[k] -= d * ((reach - dist) * 0.25f);
    }
  for (size_t i = 0; i < push.size(); ++i) {
    const float most = agents[i].radius * 0.5f, len = glm::length(push[i]);
    if (len > most) push[i] *= most / len;
  }
  return push;
}

TEST(PushApart, TheGridFindsTheSamePairsAsComparingEveryPair) {
  std::mt19937 gen(11);
  std::uniform_real_distribution<float> spot(-6, 6), size(0.2f, 0.6f), coin(0, 1);
  for (int round = 0; round < 5; ++round) {
    std::vector<ApartAgent> agents;
    for (int i = 0; i < 300; ++i) {
      ApartAgent a = At(spot(gen), spot(gen), size(gen), coin(gen) < 0.1f ? 3.0f : 0.0f);
      a.present = coin(gen) > 0.05f;
      a.moved = coin(gen) > 0.5f;
      agents.push_back(a);
    }
    ApartGrid grid;  // reused across calls, as the server does
    std::vector<Vec2> push;
    PushApart(agents, push, grid);
    PushApart(agents, push, grid);
    auto expected = EveryPair(agents);
    int pushed = 0;
    for (size_t i = 0; i < agents.size(); ++i) {
      EXPECT_NEAR(push[i].x, expected[i].x, 1e-4f) << "round " << round << ", agent " << i;
      EXPECT_NEAR(push[i].y, expected[i].y, 1e-4f) << "round " << round << ", agent " << i;
      pushed += push[i] != Vec2(0);
    }
    EXPECT_GT(pushed, 100) << "a crowd packed enough to overlap";
  }
}

// Agents that have not moved are left alone by each other, never by one that moved.
TEST(PushApart, TwoStillAgentsAreLeftAloneAndOneMovedIntoIsPushed) {
  const auto still = [](float x, float z) {
    ApartAgent a = At(x, z);
    a.moved = false;
    return a;
  };
  const Case cases[] = {
      {"two still ones that overlap", {still(0, 0), still(0.6f, 0)}, {{0, 0}, {0, 0}}},
      {"a still one walked into", {still(0, 0), At(0.6f, 0)}, {{-0.1f, 0}, {0.1f, 0}}},
      {"the same the other way round", {At(0, 0), still(0.6f, 0)}, {{-0.1f, 0}, {0.1f, 0}}},
      // The middle one, still, is pushed by the one that moved only.
      {"a still heap walked into", {still(-0.6f, 0), still(0, 0), At(0.6f, 0)}, {{0, 0}, {-0.1f, 0}, {0.1f, 0}}},
      {"two still on one point", {still(3, 3), still(3, 3)}, {{0, 0}, {0, 0}}},
  };
  for (const Case& c : cases) {
    auto push = Pushes(c.agents);
    for (size_t i = 0; i < push.size(); ++i) {
      EXPECT_NEAR(push[i].x, c.push[i].x, 1e-5f) << c.name << ", agent " << i;
      EXPECT_NEAR(push[i].y, c.push[i].y, 1e-5f) << c.name << ", agent " << i;
    }
  }
}

TEST(PushApart, AnAgentCountsAsMovedOnceItHasMovedAFiftiethOfItsRadius) {
  Vec3 looked(1e30f);
  EXPECT_TRUE(MovedSinceLooked(Vec3(1, 0, 1), 0.5f, looked)) << "never looked at";
  EXPECT_EQ(looked, Vec3(1, 0, 1));
  // Creeping 0.004 a frame: still for two frames, moved at the third (0.012 >= 0.01).
  EXPECT_FALSE(MovedSinceLooked(Vec3(1.004f, 0, 1), 0.5f, looked));
  EXPECT_FALSE(MovedSinceLooked(Vec3(1.008f, 0, 1), 0.5f, looked));
  EXPECT_TRUE(MovedSinceLooked(Vec3(1.012f, 0, 1), 0.5f, looked));
  EXPECT_EQ(looked, Vec3(1.012f, 0, 1));
  EXPECT_TRUE(MovedSinceLooked(Vec3(1.03f, 0, 1), 0.5f, looked)) << "a walker's frame at a metre a second";
  EXPECT_TRUE(MovedSinceLooked(Vec3(1.06f, 0.1f, 1), 0.5f, looked)) << "up a step";
}

TEST(PushApart, FewerThanTwoAgentsOrNoneOnTheMeshPushNothing) {
  EXPECT_TRUE(Pushes({}).empty());
  EXPECT_EQ(Pushes({At(0, 0)}), std::vector<Vec2>{Vec2(0)});
  ApartAgent a = At(0, 0), b = At(0.1f, 0);
  a.present = b.present = false;
  EXPECT_EQ(Pushes({a, b}), (std::vector<Vec2>{Vec2(0), Vec2(0)}));
}

}  // namespace
