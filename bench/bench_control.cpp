// The player control: one engine frame of the game's player template on flat ground while the hub
// feeds it a turning stick (mover, body, animator and the physics step it runs).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "combat/res.h"
#include "control/control.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "types.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

void BM_PlayerFrame(benchmark::State& state) {
  holdout::RegisterAllTypes();
  Log::SetEnabled(false);
  EngineConfig config;
  config.contentRoot = fs::path(HOLDOUT_SOURCE_DIR) / "content";
  config.dataFolder = fs::temp_directory_path() / "holdout-bench-control";
  Engine engine(config);
  Object* ground = engine.CreateObject("Ground");
  ground->SetPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>()->size = {1000, 1, 1000};
  Object* player = engine.Instantiate("Characters/Player");
  if (!player) {
    state.SkipWithError("no player template");
    return;
  }
  auto hub = Kavrel::RES::InputChannel();
  for (int i = 0; i < 30; ++i) engine.Frame(1 / 60.f);
  float angle = 0;
  for (auto _ : state) {
    angle += 0.01f;
    hub->OnJoystickUpdated({std::cos(angle), std::sin(angle)});
    engine.Frame(1 / 60.f);
  }
  benchmark::DoNotOptimize(player->position());
  Log::SetEnabled(true);
}
BENCHMARK(BM_PlayerFrame);

}  // namespace
