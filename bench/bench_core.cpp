// The engine core: the per-frame dispatch, template copies and scene loads.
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

}  // namespace

BENCHMARK_MAIN();
