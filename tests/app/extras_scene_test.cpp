// The run's small extras where they stand in the game's scenes: the practice yard is a development
// room that starts over after a death.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

}  // namespace
