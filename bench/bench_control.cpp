// The player control: one engine frame of the game's player template on flat ground while the hub
// feeds it a turning stick (mover, body, animator and the physics step it runs), with its health
// and shield. With the argument 1 the player also takes a hit every frame and heals it back: three
// shield charges recharging every half second swallow some hits, the rest roll evasion and raise
// floating numbers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "combat/combat.h"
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
  Object* player = engine.Instantiate("Actors/Player");
  if (!player) {
    state.SkipWithError("no player template");
    return;
  }
  auto hub = Pellacore::Tamblewick::Actors::InputChannel::Shared();
  for (int i = 0; i < 30; ++i) engine.Frame(1 / 60.f);
  const bool hit = state.range(0) != 0;
  auto* health = player->GetComponent<Kavrel::HealthSystem>();
  auto* shield = player->GetComponent<Kavrel::Shield>();
  if (hit && (!health || !shield)) {
    state.SkipWithError("the player template has no health or shield");
    Log::SetEnabled(true);
    return;
  }
  if (hit) {
    Kavrel::RES::PlayerData()->maxShieldCount = 3;
    shield->shieldCoolDown = 0.5f;
    shield->init();
  }
  float angle = 0;
  for (auto _ : state) {
    angle += 0.01f;
    hub->OnJoystickUpdated({std::cos(angle), std::sin(angle)});
    if (hit) {
      health->TakeDamage(1);
      health->RestoreHeal(1);
    }
    engine.Frame(1 / 60.f);
  }
  benchmark::DoNotOptimize(player->position());
  state.SetLabel(hit ? "hit and healed every frame" : "walking");
  Log::SetEnabled(true);
}
BENCHMARK(BM_PlayerFrame)->Arg(0)->Arg(1);

}  // namespace
