/*
 * Builds and clears away the world a combat test runs in. SetUp calls Start, which registers the
 * types, empties the log and the data folder, then makes an engine with a DATA store in it. A test
 * may call Start again with other content; store and record() then refer to the new engine, and
 * pointers taken from the old one are dead.
 */
#pragma once
// An engine on the combat test content with a progress store holding a fresh player record.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "temp_folder.h"
#include "combat/combat.h"
#include "combat/register.h"
#include "platform/core/engine.h"
#include "progress/data.h"

namespace combat_test {

inline std::filesystem::path Source(const std::string& rel) {
  return std::filesystem::path(HOLDOUT_SOURCE_DIR) / rel;
}

class CombatTest : public ::testing::Test {
 protected:
  std::filesystem::path folder = testfs::Path(std::string("combat-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::unique_ptr<platform::Engine> engine;
  DATA* store = nullptr;

  void SetUp() override { Start("tests/combat/content"); }
  void TearDown() override {
    engine.reset();
    std::filesystem::remove_all(folder);
  }
  void Start(const std::string& content) {
    holdout::RegisterCombatTypes();
    platform::Register<DATA>();
    platform::Log::SetEnabled(true);
    platform::Log::Clear();
    std::filesystem::remove_all(folder);
    platform::EngineConfig c;
    c.contentRoot = Source(content);
    c.dataFolder = folder;
    // Destroys the old engine before the new one is made, so the two never exist together.
    engine.reset();
    engine = std::make_unique<platform::Engine>(c);
    store = engine->CreateObject("Store")->AddComponent<DATA>();
  }
  PlayerData& record() { return store->playerData; }
};

}  // namespace combat_test
