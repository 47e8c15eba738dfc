// Whether the kit's pools pay for the run's churn: eight shots (the run's bullet template, with its
// body, collider and trail) made and gone each frame, by copying the template and destroying the
// copies, or by taking them from a pool and giving them back.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "combat/projectile_mover.h"
#include "kit/pools.h"
#include "platform/core/engine.h"
#include "types.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

constexpr const char* kShot = "Weapon/Projectile/Bullet";
constexpr int kShots = 8;

struct ShotPool : Pellacore::Tamblewick::Pools::ObjectPool<Qel_ProjectileMover> {};

std::unique_ptr<Engine> ShotEngine() {
  holdout::RegisterAllTypes();
  EngineConfig c;
  c.contentRoot = fs::path(HOLDOUT_SOURCE_DIR) / "content";
  c.dataFolder = fs::temp_directory_path() / "holdout-bench-data";
  auto e = std::make_unique<Engine>(c);
  e->CreateObject("Ground");
  return e;
}

void BM_ShotsCopiedAndDestroyed(benchmark::State& state) {
  auto e = ShotEngine();
  Object* root = e->assets().LoadTemplate(kShot)->root();
  std::vector<Object*> shots;
  for (auto _ : state) {
    for (int i = 0; i < kShots; ++i) shots.push_back(e->Instantiate(*root, Vec3(float(i), 1, 0), Quat{1, 0, 0, 0}));
    e->Frame(1.0f / 60);
    for (Object* s : shots) e->Destroy(s);
    shots.clear();
    e->Frame(1.0f / 60);
  }
  state.SetItemsProcessed(state.iterations() * kShots);
}
BENCHMARK(BM_ShotsCopiedAndDestroyed);

void BM_ShotsFromAPool(benchmark::State& state) {
  auto e = ShotEngine();
  auto pool = std::make_shared<ShotPool>();
  pool->Behaviour = kShot;
  pool->MaxSize = 2 * kShots;
  std::vector<Qel_ProjectileMover*> shots;
  for (auto _ : state) {
    for (int i = 0; i < kShots; ++i) {
      Qel_ProjectileMover* s = pool->TakeFromPool();
      s->object().SetPosition(Vec3(float(i), 1, 0));
      shots.push_back(s);
    }
    e->Frame(1.0f / 60);
    for (auto* s : shots) pool->PutBackToPool(s);
    shots.clear();
    e->Frame(1.0f / 60);
  }
  state.SetItemsProcessed(state.iterations() * kShots);
}
BENCHMARK(BM_ShotsFromAPool);

}  // namespace
