/*
 * Gives each effect test an engine of its own, built in the fixture's constructor on the effect
 * tests' content folder, so that a test body can create objects and step frames right away.
 */
#pragma once
// A headless engine on the effect fixtures, and what the effect tests share.
#include <gtest/gtest.h>

#include <filesystem>

#include "temp_folder.h"
#include "platform/core/engine.h"
#include "platform/fx/fx.h"

namespace fxtest {

// Sixty frames make one second, so Frames(30) advances half a second.
constexpr float kDt = 1.0f / 60.0f;

class FxTest : public ::testing::Test {
 protected:
  FxTest() {
    platform::RegisterFxTypes();
    platform::EngineConfig config;
    config.contentRoot = std::filesystem::path(HOLDOUT_SOURCE_DIR) / "tests/fx/content";
    config.dataFolder = testfs::Path("fx");
    engine = std::make_unique<platform::Engine>(config);
  }
  platform::Object* Make(const char* name, platform::Vec3 at = {0, 0, 0}) {
    platform::Object* o = engine->CreateObject(name);
    o->SetPosition(at);
    return o;
  }
  void Frames(int n) { engine->RunFrames(n, kDt); }
  std::unique_ptr<platform::Engine> engine;
};

}  // namespace fxtest
