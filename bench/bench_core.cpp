// The engine core: the per-frame dispatch, template copies, scene loads and finding by tag.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/core/engine.h"
#include "types.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class Ticker : public Component {
 public:
  static constexpr const char* kTypeName = "Bench.Ticker";
  Handle<Object> target;
  int ticks = 0;
  static void Describe(TypeBuilder<Ticker>& t) { t.Field("target", &Ticker::target); }
  void EveryFrame() override { ++ticks; }
};

EngineConfig Config(const fs::path& content) {
  Register<Ticker>();
  EngineConfig c;
  c.contentRoot = content;
  c.dataFolder = fs::temp_directory_path() / "holdout-bench-data";
  return c;
}

const fs::path kBenchContent = fs::path(HOLDOUT_SOURCE_DIR) / "bench/content";
const fs::path kGameContent = fs::path(HOLDOUT_SOURCE_DIR) / "content";

// One frame of N objects, each with one trivial per-frame component: time / N is the cost of one
// component call.
void BM_FrameLoop(benchmark::State& state) {
  Engine engine(Config(kBenchContent));
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) engine.CreateObject("T")->AddComponent<Ticker>();
  engine.Frame(1 / 60.f);
  for (auto _ : state) engine.Frame(1 / 60.f);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameLoop)->Arg(1000)->Arg(10000);

// A 20-object template with inner references, copied and destroyed.
void BM_InstantiateTemplate(benchmark::State& state) {
  Engine engine(Config(kBenchContent));
  Template* t = engine.assets().LoadTemplate("Bench/Squad20");
  if (!t || t->objects.size() != 20) {
    state.SkipWithError("Bench/Squad20 must hold 20 objects");
    return;
  }
  for (auto _ : state) {
    Object* o = engine.Instantiate(*t->root());
    benchmark::DoNotOptimize(o);
    state.PauseTiming();
    engine.Destroy(o);
    engine.Frame(1 / 60.f);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InstantiateTemplate)->Unit(benchmark::kMicrosecond);

// The largest scene of the game's content: read, built, made live.
void BM_SceneLoad(benchmark::State& state) {
  holdout::RegisterAllTypes();
  std::string largest;
  uintmax_t size = 0;
  for (auto& e : fs::directory_iterator(kGameContent / "scenes"))
    if (e.path().filename() != "build.json" && e.file_size() > size) {
      size = e.file_size();
      largest = e.path().stem().string();
    }
  Engine engine(Config(kGameContent));
  for (auto _ : state) {
    engine.LoadSceneNow(largest);
    state.PauseTiming();
    engine.Frame(1 / 60.f);
    state.ResumeTiming();
  }
  state.SetLabel(largest + " (" + std::to_string(engine.objects().size()) + " objects)");
}
BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMillisecond);


class Part : public Component {
 public:
  static constexpr const char* kTypeName = "Bench.Part";
  static void Describe(TypeBuilder<Part>&) {}
};
class PartB : public Part {
 public:
  static constexpr const char* kTypeName = "Bench.PartB";
  static void Describe(TypeBuilder<PartB>&) {}
};
class PartC : public Part {
 public:
  static constexpr const char* kTypeName = "Bench.PartC";
  static void Describe(TypeBuilder<PartC>&) {}
};

// 10000 handles to components, half of whose targets are gone, each resolved once: the cost of
// the check every game component makes before using a reference.
void BM_HandleResolve(benchmark::State& state) {
  Register<Part>();
  Engine engine(Config(kBenchContent));
  constexpr int kCount = 10000;
  std::vector<Handle<Part>> handles;
  handles.reserve(kCount);
  std::vector<Object*> doomed;
  for (int i = 0; i < kCount; ++i) {
    Object* o = engine.CreateObject("H");
    handles.emplace_back(o->AddComponent<Part>());
    if (i % 2) doomed.push_back(o);
  }
  for (Object* o : doomed) engine.Destroy(o);
  engine.Frame(1 / 60.f);
  for (auto _ : state) {
    int live = 0;
    for (auto& h : handles) live += h.get() != nullptr;
    benchmark::DoNotOptimize(live);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_HandleResolve);

// N objects with three components each, made and destroyed within one frame (a horde's wave).
void BM_ObjectChurn(benchmark::State& state) {
  Register<Part>();
  Register<PartB>();
  Register<PartC>();
  Engine engine(Config(kBenchContent));
  const int n = static_cast<int>(state.range(0));
  std::vector<Object*> made;
  made.reserve(static_cast<size_t>(n));
  for (auto _ : state) {
    made.clear();
    for (int i = 0; i < n; ++i) {
      Object* o = engine.CreateObject("C");
      o->AddComponent<Part>();
      o->AddComponent<PartB>();
      o->AddComponent<PartC>();
      made.push_back(o);
    }
    for (Object* o : made) engine.Destroy(o);
    engine.Frame(1 / 60.f);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ObjectChurn)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One search by tag among N objects of which only the newest carries the tag (the player, say,
// searched for by many components each frame).
void BM_FindWithTag(benchmark::State& state) {
  Engine engine(Config(kBenchContent));
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) engine.CreateObject("O");
  engine.CreateObject("Player")->SetTag("Player");
  engine.Frame(1 / 60.f);
  for (auto _ : state) benchmark::DoNotOptimize(engine.FindWithTag("Player"));
}
BENCHMARK(BM_FindWithTag)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
