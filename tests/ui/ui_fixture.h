#pragma once
// A headless engine with a screen-space canvas, and helpers to build UI elements and feed the
// pointer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "temp_folder.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace uitest {

using namespace platform;

inline EngineConfig Config(Vec2 screen = {1920, 1080}) {
  EngineConfig c;
  c.contentRoot = std::filesystem::path(HOLDOUT_SOURCE_DIR) / "tests/ui/content";
  c.dataFolder = testfs::Path("ui");
  c.screenSize = screen;
  return c;
}

constexpr float kDt = 1.0f / 60.0f;

class UiTest : public ::testing::Test {
 protected:
  explicit UiTest(Vec2 screen = {1920, 1080}) : engine(Config(screen)) {
    canvasObject = engine.CreateObject("Canvas");
    canvas = canvasObject->AddComponent<Canvas>();
    canvasObject->AddComponent<RectTransform>();
  }

  // An element with a rect: centred anchors unless told otherwise.
  RectTransform* Element(const std::string& name, Object* parent, Vec2 pos, Vec2 size,
                         Vec2 anchorMin = {0.5f, 0.5f}, Vec2 anchorMax = {0.5f, 0.5f}) {
    Object* o = engine.CreateObject(name, parent ? parent : canvasObject);
    auto* rt = o->AddComponent<RectTransform>();
    rt->SetAnchorMin(anchorMin);
    rt->SetAnchorMax(anchorMax);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return rt;
  }
  // An element with an image (a raycast target).
  Image* Panel(const std::string& name, Object* parent, Vec2 pos, Vec2 size) {
    return Element(name, parent, pos, size)->object().AddComponent<Image>();
  }

  void Down(Vec2 p, int touch = -1) { Queue(touch < 0 ? InputEvent::PointerDown : InputEvent::TouchDown, p, touch); }
  void Move(Vec2 p, int touch = -1) { Queue(touch < 0 ? InputEvent::PointerMove : InputEvent::TouchMove, p, touch); }
  void Up(Vec2 p, int touch = -1) { Queue(touch < 0 ? InputEvent::PointerUp : InputEvent::TouchUp, p, touch); }
  void Frame() { engine.Frame(kDt); }
  // A press and a release in one frame, as the headless runner's click gives them.
  void Click(Vec2 p) {
    Down(p);
    Up(p);
    Frame();
  }

  Engine engine;
  Object* canvasObject = nullptr;
  Canvas* canvas = nullptr;

 private:
  void Queue(InputEvent::Kind k, Vec2 p, int touch) {
    InputEvent e{k, {}, p};
    e.touch = touch < 0 ? 0 : touch;
    engine.input().Queue(e);
  }
};

// The screen centre of a 1920x1080 screen: where centred elements with no offset sit.
inline Vec2 Centre() { return {960, 540}; }

}  // namespace uitest
