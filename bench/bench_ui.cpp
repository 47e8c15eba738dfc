// The UI server: laying out a list of rows, and routing a click through a screen full of
// elements (the hit test walks every graphic in draw order).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

using namespace platform;

namespace {

// A scroll list of N rows, each a button with an icon and two texts.
Engine* MakeList(int rows, Button*& last) {
  EngineConfig c;
  c.contentRoot = std::filesystem::path(HOLDOUT_SOURCE_DIR) / "bench/content";
  c.dataFolder = std::filesystem::temp_directory_path() / "holdout-bench-data";
  // The caller owns this engine: both benchmarks wrap the returned pointer in a unique_ptr.
  auto* engine = new Engine(c);
  Object* canvas = engine->CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  Object* content = engine->CreateObject("Content", canvas);
  auto* crt = content->AddComponent<RectTransform>();
  crt->SetSizeDelta({800, 0});
  auto* group = content->AddComponent<VerticalLayoutGroup>();
  group->spacing = 4;
  group->childControlWidth = true;
  group->childForceExpandHeight = false;
  content->AddComponent<ContentSizeFitter>();
  for (int i = 0; i < rows; ++i) {
    Object* row = engine->CreateObject("Row" + std::to_string(i), content);
    row->AddComponent<RectTransform>()->SetSizeDelta({800, 90});
    row->AddComponent<Image>();
    // Overwritten on each pass, so it ends as the last row's button; with zero rows the caller's
    // pointer stays as it was.
    last = row->AddComponent<Button>();
    for (const char* child : {"Icon", "txtTitle", "txtDesc"}) {
      Object* o = engine->CreateObject(child, row);
      o->AddComponent<RectTransform>()->SetSizeDelta({200, 40});
      // The first letter picks the component: "Icon" gets an Image that takes no raycasts, the two
      // txt names get a Text. 50 rows thus hold 100 texts.
      if (child[0] == 'I') o->AddComponent<Image>()->raycastTarget = false;
      else o->AddComponent<Text>()->text = "<color=red>Level 3</color> -> Level 4";
    }
  }
  // BM_UiClick reads a screen position without a layout call of its own, so this frame has to come
  // first.
  engine->Frame(1 / 60.f);
  return engine;
}

void BM_UiLayout(benchmark::State& state) {
  Button* last = nullptr;
  std::unique_ptr<Engine> engine(MakeList(static_cast<int>(state.range(0)), last));
  UiServer& ui = engine->ServerOf<UiServer>();
  // Nothing changes between passes, so this times layout over an unchanged tree.
  for (auto _ : state) ui.UpdateLayout();
  // An item is a whole row with its three children, not a single element.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UiLayout)->Arg(50)->Arg(200);

void BM_UiClick(benchmark::State& state) {
  Button* last = nullptr;
  std::unique_ptr<Engine> engine(MakeList(static_cast<int>(state.range(0)), last));
  int clicks = 0;
  last->onClick.AddListener([&clicks] { ++clicks; });
  UiServer& ui = engine->ServerOf<UiServer>();
  Vec2 at = last->object().GetComponent<RectTransform>()->ScreenCenter();
  for (auto _ : state) {
    // Press and release at the same point make one click, so an iteration covers two routed
    // events.
    ui.Route({InputEvent::PointerDown, {}, at});
    ui.Route({InputEvent::PointerUp, {}, at});
  }
  // Each iteration must add exactly one click; otherwise the time would be for events that missed
  // the button.
  if (clicks != static_cast<int>(state.iterations())) state.SkipWithError("the click went astray");
}
BENCHMARK(BM_UiClick)->Arg(50)->Arg(200);

}  // namespace
