/*
 * Gives render tests a fresh engine with a small screen, plus helpers that put boxes, a camera and
 * UI elements into its scene with one call. The engine owns what the helpers create, so the
 * returned pointers are valid only while it lives. UI helpers share one canvas, made when first
 * needed, and Collect gathers the frame's draw data as the main camera sees it.
 */
#pragma once
// A headless engine on the renderer's fixture content, and a small scene builder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "temp_folder.h"
#include "platform/core/engine.h"
#include "platform/fx/fx.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace rendertest {

constexpr float kDt = 1.0f / 60.0f;

inline platform::EngineConfig Config() {
  // Types are registered before the engine is built from this configuration, so its content and
  // the helpers can use them.
  platform::RegisterRenderTypes();
  platform::EngineConfig config;
  config.contentRoot = std::filesystem::path(HOLDOUT_SOURCE_DIR) / "tests/render/content";
  config.dataFolder = testfs::Path("render");
  // The same 16:9 shape as the canvas's reference size, at a sixth of its width and height.
  config.screenSize = {320, 180};
  return config;
}

class RenderTest : public ::testing::Test {
 protected:
  // Built in the constructor and not in SetUp, so a derived fixture can override SetUp and use the
  // engine without calling the base.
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
    cam->SetTag("MainCamera");
    // Turned only after Make has placed it, since the direction depends on the camera's position.
    cam->LookAt(target);
    return cam;
  }
  // A screen-space canvas at the 1920x1080 reference resolution, made on first use.
  platform::Object* CanvasObject() {
    if (!canvas_) {
      canvas_ = Make("Canvas");
      canvas_->AddComponent<platform::Canvas>();
      canvas_->AddComponent<platform::RectTransform>();
    }
    return canvas_;
  }
  // A UI element on the canvas (or under `parent`) with centred anchors, at `pos` canvas units
  // from the centre of its parent.
  platform::RectTransform* Element(const char* name, platform::Vec2 pos, platform::Vec2 size,
                                   platform::Object* parent = nullptr) {
    // Without a parent the element goes on the shared canvas, which this creates if the test has
    // none yet.
    platform::Object* o = engine->CreateObject(name, parent ? parent : CanvasObject());
    auto* rt = o->AddComponent<platform::RectTransform>();
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return rt;
  }
  platform::Image* Panel(const char* name, platform::Vec2 pos, platform::Vec2 size, platform::Color color,
                         platform::Object* parent = nullptr) {
    auto* img = Element(name, pos, size, parent)->object().AddComponent<platform::Image>();
    img->color = color;
    return img;
  }
  platform::Text* Label(const char* name, platform::Vec2 pos, platform::Vec2 size, std::string text,
                        float fontSize, platform::Object* parent = nullptr) {
    auto* t = Element(name, pos, size, parent)->object().AddComponent<platform::Text>();
    t->text = std::move(text);
    t->fontSize = fontSize;
    return t;
  }

  platform::RenderWorld& world() { return engine->ServerOf<platform::RenderWorld>(); }
  platform::FrameData Collect() {
    platform::FrameData f;
    auto view = platform::FindView(*engine, engine->screenSize());
    // EXPECT and not ASSERT, because gtest's fatal checks cannot be used in a function that
    // returns a value. Without a camera the test is marked failed and gets empty frame data.
    EXPECT_TRUE(view.has_value());
    if (view) world().Collect(*view, f);
    return f;
  }

  std::unique_ptr<platform::Engine> engine;

 private:
  platform::Object* canvas_ = nullptr;
};

}  // namespace rendertest
