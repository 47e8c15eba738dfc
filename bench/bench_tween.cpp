// The tween runner: one step of N live tweens. Time / N is the cost of one tween per frame.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/core/engine.h"
#include "platform/tween/tween.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

EngineConfig TweenBenchConfig() {
  EngineConfig c;
  c.contentRoot = fs::path(HOLDOUT_SOURCE_DIR) / "bench/content";
  c.dataFolder = fs::temp_directory_path() / "holdout-bench-data";
  return c;
}

// A mix like a busy screen: moves, scales, punches and custom values, all endless so that every
// tween stays live while it is measured.
void BM_TweenUpdate(benchmark::State& state) {
  Engine engine(TweenBenchConfig());
  TweenServer& server = engine.ServerOf<TweenServer>();
  const int n = static_cast<int>(state.range(0));
  std::vector<float> values(size_t(n), 0.0f);
  for (int i = 0; i < n; ++i) {
    Object* o = engine.CreateObject("T");
    switch (i % 4) {
      case 0: tween::Move(*o, Vec3(float(i), 1, 0), 1.0f).SetLoops(-1, LoopType::Yoyo); break;
      case 1: tween::Scale(*o, Vec3(2), 0.5f).SetEase(Ease::OutBack).SetLoops(-1, LoopType::Restart); break;
      case 2: tween::PunchScale(*o, Vec3(0.1f), 0.5f).SetLoops(-1); break;
      default: {
        float* v = &values[size_t(i)];
        tween::To(
            o, [v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 0.7f)
            .SetLoops(-1, LoopType::Yoyo);
      }
    }
  }
  server.Step(1 / 60.f, 1 / 60.f);
  for (auto _ : state) server.Step(1 / 60.f, 1 / 60.f);
  benchmark::DoNotOptimize(values.data());
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["ns_per_tween"] =
      benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TweenUpdate)->Arg(1000)->Arg(10000);

}  // namespace
