#pragma once
// A headless engine on the renderer's fixture content, and a small scene builder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/core/engine.h"
#include "platform/render/render.h"

namespace rendertest {

constexpr float kDt = 1.0f / 60.0f;

inline platform::EngineConfig Config() {
  platform::RegisterRenderTypes();
  platform::EngineConfig config;
  config.contentRoot = std::filesystem::path(HOLDOUT_SOURCE_DIR) / "tests/render/content";
  config.dataFolder = std::filesystem::temp_directory_path() / "holdout-render-test";
  config.screenSize = {320, 180};
  return config;
}

class RenderTest : public ::testing::Test {
 protected:
  RenderTest() : engine(std::make_unique<platform::Engine>(Config())) {}

  platform::Object* Make(const char* name, platform::Vec3 at = {0, 0, 0}) {
    platform::Object* o = engine->CreateObject(name);
    o->SetPosition(at);
    return o;
  }
  platform::MeshRenderer* Box(const char* name, platform::Vec3 at, platform::Color color,
                              platform::PrimitiveMesh mesh = platform::PrimitiveMesh::Box) {
    auto* r = Make(name, at)->AddComponent<platform::MeshRenderer>();
    r->mesh = mesh;
    r->color = color;
    return r;
  }
  // A camera tagged "MainCamera" at `at` looking at `target`.
  platform::Object* CameraAt(platform::Vec3 at, platform::Vec3 target) {
    platform::Object* cam = Make("Main Camera", at);
    cam->tag = "MainCamera";
    cam->LookAt(target);
    return cam;
  }
  platform::RenderWorld& world() { return engine->ServerOf<platform::RenderWorld>(); }
  platform::FrameData Collect() {
    platform::FrameData f;
    auto view = platform::FindView(*engine, engine->screenSize());
    EXPECT_TRUE(view.has_value());
    if (view) world().Collect(*view, f);
    return f;
  }

  std::unique_ptr<platform::Engine> engine;
};

}  // namespace rendertest
