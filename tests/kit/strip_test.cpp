// The expedition strip: the Woods gate builds a row of tiles with groups by a strength budget, a
// strip at a time; the far portal takes the player's body to the origin and removes the strip,
// the back portal removes it without moving the player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/level_gen.h"
#include "kit_fixture.h"
#include "platform/physics/rigidbody.h"

namespace kittest {
namespace {

using namespace Pellacore::Tamblewick;
using LevelGeneration::LevelGenerator;

class StripTest : public KitTest {
 protected:
  void Boot() {
    BootYard();
    if (HasFatalFailure()) return;
    generator = engine->assets().Load<LevelGenerator>("Kit/Strip/Generator");
    ASSERT_TRUE(generator);
    entrance = engine->Find("WoodsGate/Entrance");
    ASSERT_TRUE(entrance);
    start = engine->Find("WoodsGate/Start")->position();
  }
  // The player's body put at a place, as a walk there would.
  void Put(platform::Vec3 at) {
    player->GetComponent<platform::Rigidbody>()->SetPosition(at);
    RunFor(0.3);
  }
  // The group names on each tile, in order along the strip.
  std::vector<std::string> Groups() {
    std::vector<std::string> out;
    for (auto& h : generator->_instantiatedLevel) {
      if (!h || !h->GetComponent<LevelGeneration::Tile>()) continue;
      std::string names;
      for (platform::Object* c : h->children())
        if (c->GetComponent<LevelGeneration::Group>() || c->GetComponent<LevelGeneration::Portal>()) names += c->name;
      out.push_back(names);
    }
    return out;
  }
  LevelGeneration::Portal* Far() {
    for (auto* p : engine->FindObjectsOfType<LevelGeneration::Portal>())
      if (p->_shouldTeleport) return p;
    return nullptr;
  }
  platform::Object* entrance = nullptr;
  platform::Vec3 start{0};
  std::shared_ptr<LevelGenerator> generator;
};

TEST_F(StripTest, TheBudgetPicksEachTilesStrengthAndTheEndAndPortalTilesFollow) {
  Boot();
  // Strengths 0..3 (M = 3): Bushes; Rocks or Stumps; DeadTree; Grove. The end group: Camp.
  struct Case {
    int difficulty, length;
    std::vector<std::string> groups;  // "*" where the strength is drawn
  };
  const Case cases[] = {
      {12, 4, {"", "Grove", "Grove", "Grove", "Grove", "Camp", "Portal"}},
      {13, 2, {"", "Grove", "Grove", "Camp", "Portal"}},
      {0, 3, {"", "*", "*", "*", "Camp", "Portal"}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(generator->Generate(*engine, 0, c.difficulty, c.length, start, {-1.9f, 0, 1.2f}, entrance));
    RunFor(0.05);
    EXPECT_EQ(generator->Tiles(), c.length + 3) << c.difficulty;
    const std::vector<std::string> got = Groups();
    ASSERT_EQ(got.size(), c.groups.size());
    for (size_t i = 0; i < got.size(); ++i) {
      if (c.groups[i] == "*") EXPECT_NE(got[i], "Grove") << "a drawn strength is below M, tile " << i;
      else EXPECT_EQ(got[i], c.groups[i]) << c.difficulty << ", tile " << i;
    }
    generator->DestroyLevel(*engine);
    RunFor(0.05);
    EXPECT_EQ(generator->Tiles(), 0);
  }
}

TEST_F(StripTest, TheGateBuildsOneStripAtATimeAndTheFarPortalTakesThePlayerToTheOrigin) {
  Boot();
  Put(entrance->position());
  ASSERT_EQ(generator->Tiles(), 7) << "length 4: the empty tile, four, the end and the portal tile";
  EXPECT_FALSE(entrance->activeSelf()) << "the entrance hides while its strip stands";
  const auto first = generator->_instantiatedLevel;
  // A second strip is refused: it would take the hidden entrance with it for ever.
  EXPECT_FALSE(generator->Generate(*engine, 0, 12, 4, start + platform::Vec3{0, 0, 50}, {}, nullptr));
  EXPECT_EQ(generator->_instantiatedLevel.size(), first.size());
  LevelGeneration::Portal* far = Far();
  ASSERT_TRUE(far);
  Put(far->object().position());
  RunFor(1);
  EXPECT_LT(glm::length(player->position()), 0.3f) << "the body moved, not only the transform";
  EXPECT_LT(glm::length(player->GetComponent<platform::Rigidbody>()->position()), 0.3f);
  EXPECT_EQ(generator->Tiles(), 0);
  EXPECT_TRUE(entrance->activeSelf());
}

TEST_F(StripTest, TheBackPortalRemovesTheStripWithoutMovingThePlayerAndEachUseIsStronger) {
  Boot();
  std::vector<int> groves;
  for (int use = 0; use < 3; ++use) {
    Put(entrance->position());
    ASSERT_EQ(generator->Tiles(), 7) << use;
    int n = 0;
    for (auto& g : Groups()) n += g == "Grove";
    groves.push_back(n);
    LevelGeneration::Portal* back = nullptr;
    for (auto* p : engine->FindObjectsOfType<LevelGeneration::Portal>())
      if (!p->_shouldTeleport) back = p;
    ASSERT_TRUE(back);
    const platform::Vec3 at = back->object().position();
    Put(at);
    EXPECT_LT(glm::distance(player->position(), at), 0.5f) << "the back portal leaves the player where it is";
    EXPECT_EQ(generator->Tiles(), 0);
    EXPECT_TRUE(entrance->activeSelf());
    Put({0, 0, 0});
  }
  EXPECT_EQ(groves.back(), 4) << "the third strength, 12, is all strength 3";
  EXPECT_LE(groves[0], groves[2]);
}

}  // namespace
}  // namespace kittest
