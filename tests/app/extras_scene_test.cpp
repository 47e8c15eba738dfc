// The run's small extras where they stand in the game's scenes: the practice yard is a development
// room that starts over after a death, and every pose or combo move authored in a scene is one the
// player can play.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "combat/health_system.h"
#include "combat/player_so.h"
#include "combat/res.h"
#include "engine_fixture.h"
#include "platform/core/engine.h"
#include "platform/core/services.h"
#include "run/extras.h"
#include "types.h"

namespace {

using namespace platform;

// The practice yard is a development room: a death there starts it over 3 s later, once.
class DevroomYard : public testkit::SceneTest {
 protected:
  DevroomYard() {
    holdout::RegisterAllTypes();
    config = testkit::Config(std::filesystem::path(HOLDOUT_SOURCE_DIR) / "tests/fixtures/yard",
                             "devroom-" + testkit::TestName());
    Open("PracticeYard");
    // The game's services switch the log off when they wake; the test reads it.
    Log::SetEnabled(true);
    Log::Clear();
  }
  int Reloads() const {
    int n = 0;
    for (const std::string& line : Log::lines()) n += line.find("dev room: the player died") != std::string::npos;
    return n;
  }
};

TEST_F(DevroomYard, ReloadsOnceThreeSecondsAfterThePlayerDies) {
  RunFor(2);
  EXPECT_EQ(Reloads(), 0) << "a live player keeps the room";
  Object* player = engine->FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  auto* health = player->GetComponent<Kavrel::HealthSystem>();
  ASSERT_NE(health, nullptr);
  Handle<Object> room = engine->Find("Devroom");
  ASSERT_TRUE(room);
  health->TakeDamage(100000);
  EXPECT_LE(Kavrel::RES::PlayerData()->currentHealth, 0);
  RunFor(2.9);
  EXPECT_EQ(Reloads(), 0) << "not before 3 s";
  EXPECT_TRUE(room) << "the same room until then";
  RunFor(0.3);
  EXPECT_EQ(Reloads(), 1);
  EXPECT_FALSE(room) << "the room was built afresh";
  Object* fresh = engine->FindWithTag("Player");
  ASSERT_NE(fresh, nullptr);
  EXPECT_GT(Kavrel::RES::PlayerData()->currentHealth, 0) << "the new player is alive";
  Log::SetEnabled(true);  // the new room's services switched it off again
  RunFor(5);
  EXPECT_EQ(Reloads(), 1) << "the dead frames before the reload asked for it once";
  EXPECT_FALSE(engine->Find("Devroom")->GetComponent<Kavrel::Devroom>()->triggered);
}

// A combo or pose circle whose move is not one of the player's clips cannot be timed or played: for
// the authored scenes that is caught here, against the player's controller.
TEST(PoseCircles, EveryAuthoredMoveIsAStateAndAClipOfThePlayer) {
  const std::filesystem::path content = testkit::GameContent();
  std::ifstream controllerFile(content / "resources/Anim/Player.json");
  const auto controller = nlohmann::json::parse(controllerFile);
  std::set<std::string> states;
  std::vector<std::string> clips;
  for (const auto& st : controller["states"]) states.insert(st["name"].get<std::string>());
  for (const auto& c : controller["clips"]) clips.push_back(c["name"].get<std::string>());
  auto playable = [&](const std::string& move) {
    bool clip = false;
    for (const std::string& c : clips) clip = clip || c.find(move) != std::string::npos;
    return clip && states.count(move) > 0;
  };
  int moves = 0;
  std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& j,
                                                                            const std::string& scene) {
    if (j.is_object()) {
      const std::string type = j.value("type", "");
      if (type == "Kavrel.AnimationZone") {
        ++moves;
        EXPECT_TRUE(playable(j.value("animationName", ""))) << scene << ": " << j.value("animationName", "");
      }
      if (type == "Kavrel.ComboZone")
        for (const auto& entry : j["comboList"]) {
          ++moves;
          EXPECT_TRUE(playable(entry.value("animationName", ""))) << scene << ": " << entry.value("animationName", "");
        }
      for (const auto& [key, value] : j.items()) walk(value, scene);
    } else if (j.is_array()) {
      for (const auto& value : j) walk(value, scene);
    }
  };
  for (const auto& file : std::filesystem::directory_iterator(content / "scenes")) {
    if (file.path().extension() != ".json") continue;
    std::ifstream in(file.path());
    walk(nlohmann::json::parse(in), file.path().filename().string());
  }
  EXPECT_GE(moves, 5) << "the home's stretch and its four warm-up moves at least";
}

}  // namespace
