#pragma once
// What the tests that play an engine share: running it for a stretch of time, and an engine on a
// content folder, with a data folder of its own under the test process's folder (temp_folder.h),
// that has loaded a scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "temp_folder.h"

namespace testkit {

// The frame time of a headless run.
inline constexpr float kFrame = 1.0f / 60.0f;

// Frames of `dt` until the real (unscaled) time has reached `t`. A time less than a microsecond
// short of it counts as there, so steps whose sum rounds just below `t` take no frame more.
inline void RunTo(platform::Engine& engine, double t, float dt = kFrame) {
  while (engine.time().unscaledTime + 1e-6 < t) engine.Frame(dt);
}

// Frames of `dt` until `seconds` of real time have passed from now.
inline void RunFor(platform::Engine& engine, double seconds, float dt = kFrame) {
  RunTo(engine, engine.time().unscaledTime + seconds, dt);
}

// The same on game time, which the time scale slows (and a scale of 0 stops: then it never ends).
inline void RunForGameTime(platform::Engine& engine, double seconds, float dt = kFrame) {
  double end = engine.time().time + seconds;
  while (engine.time().time + 1e-6 < end) engine.Frame(dt);
}

inline std::string TestName() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

// The game's own content folder.
inline std::filesystem::path GameContent() { return std::filesystem::path(HOLDOUT_SOURCE_DIR) / "content"; }

// An engine's configuration on `content` with the empty data folder `data` of the process folder.
inline platform::EngineConfig Config(const std::filesystem::path& content, const std::string& data) {
  platform::EngineConfig c;
  c.contentRoot = content;
  c.dataFolder = testfs::Fresh(data);
  return c;
}

// The same on the game's own content.
inline platform::EngineConfig GameConfig(const std::string& data) { return Config(GameContent(), data); }

// Loading `path` must be refused with a content error that names its file, the place in it
// (`where`) and says `message`.
inline void ExpectLoadRefused(platform::Engine& engine, const std::string& path, const std::string& where,
                              const std::string& message) {
  SCOPED_TRACE(path);
  try {
    engine.assets().Load(path);
    ADD_FAILURE() << "loaded";
  } catch (const platform::ContentError& e) {
    EXPECT_NE(e.file.find(path + ".json"), std::string::npos) << e.file;
    EXPECT_NE(std::string(e.what()).find(where), std::string::npos) << e.what();
    EXPECT_NE(e.message.find(message), std::string::npos) << e.message;
  }
}

// A test on an engine made from `config`: set the configuration up (and write what the data folder
// should hold) first, then make the engine and load a scene.
class SceneTest : public ::testing::Test {
 public:
  // The engine alone, for a test that adds objects before the scene loads.
  platform::Engine& MakeEngine() {
    engine = std::make_unique<platform::Engine>(config);
    return *engine;
  }
  platform::Engine& Open(const std::string& scene) {
    MakeEngine().LoadSceneNow(scene);
    return *engine;
  }
  void RunFor(double seconds, float dt = kFrame) { testkit::RunFor(*engine, seconds, dt); }

  platform::EngineConfig config;
  std::unique_ptr<platform::Engine> engine;
};

}  // namespace testkit
