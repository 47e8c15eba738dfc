// One autoplay session from launch, headless, through the executable's own entry: the splash, the
// hub's buttons, the character, and eleven minutes of the run's scene (a ten-minute run and a
// margin). What the run holds grows with the game; so does this figure.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "runner.h"

namespace fs = std::filesystem;

namespace {

void BM_AutoplayRun(benchmark::State& state) {
  const fs::path data = fs::temp_directory_path() / ("holdout-bench-autoplay-" + std::to_string(::getpid()));
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(data);  // every session starts as a first launch
    state.ResumeTiming();
    std::ostringstream out, err;
    int code = holdout::Main({"--headless", "--quiet", "--autoplay", "--seed", "1", "--seconds", "660", "--data-dir",
                              data.string(), "--content", (fs::path(HOLDOUT_SOURCE_DIR) / "content").string()},
                             out, err);
    if (code != 0) state.SkipWithError(err.str().c_str());
  }
  fs::remove_all(data);
  state.counters["game_s"] = 660;
}
BENCHMARK(BM_AutoplayRun)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
