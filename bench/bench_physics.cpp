// Physics and navigation: a physics step with many bodies, a crowd update with many agents on a
// town-sized map, and single ray casts among hundreds of colliders.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>

#include "physics_workloads.h"

using namespace platform;

namespace {

using workload::Config;
using workload::StaticBox;

// Each family runs a fixed number of iterations: the crowd's cost changes as the horde packs
// together, so a figure must not depend on how many iterations the library picks. Every engine
// benchmark has a twin on the bare library with the same workload (bench/physics_workloads.h);
// scripts/bench --compare prints their ratios.
constexpr int kPhysicsIterations = 200;
constexpr int kCrowdIterations = 120;

template <class World>
void PhysicsStep(benchmark::State& state) {
  World world(static_cast<int>(state.range(0)));
  for (int i = 0; i < 100; ++i) world.Step();
  for (auto _ : state) world.Step();
  state.counters["contacts"] = world.contactPairs();
}
void BM_PhysicsStep(benchmark::State& state) { PhysicsStep<workload::EnginePhysics>(state); }
void BM_PhysicsStepRaw(benchmark::State& state) { PhysicsStep<workload::RawPhysics>(state); }
BENCHMARK(BM_PhysicsStep)->Arg(100)->Arg(500)->Arg(1000)->Arg(2000)->Iterations(kPhysicsIterations)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepRaw)->Arg(100)->Arg(500)->Arg(1000)->Arg(2000)->Iterations(kPhysicsIterations)->Unit(benchmark::kMicrosecond);

template <class Crowd>
void CrowdUpdate(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Crowd crowd(n);
  for (int i = 0; i < workload::CrowdWarmUp(n); ++i) crowd.Update();
  for (auto _ : state) crowd.Update();
  state.counters["agents"] = crowd.agents();
}
void BM_CrowdUpdate(benchmark::State& state) { CrowdUpdate<workload::EngineCrowd>(state); }
void BM_CrowdUpdateRaw(benchmark::State& state) { CrowdUpdate<workload::RawCrowd>(state); }
BENCHMARK(BM_CrowdUpdate)->Arg(100)->Arg(1000)->Arg(2000)->Iterations(kCrowdIterations)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrowdUpdateRaw)->Arg(100)->Arg(1000)->Arg(2000)->Iterations(kCrowdIterations)->Unit(benchmark::kMicrosecond);

// What switching obstacle avoidance off for agents more than 15 m from the player would save, on
// the bare library (separation still keeps them apart): to compare with BM_CrowdUpdateRaw.
void BM_CrowdUpdateRawFarAgentsSeparateOnly(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  workload::RawCrowd crowd(n, 15);
  for (int i = 0; i < workload::CrowdWarmUp(n); ++i) crowd.Update();
  for (auto _ : state) crowd.Update();
  state.counters["agents"] = crowd.agents();
}
BENCHMARK(BM_CrowdUpdateRawFarAgentsSeparateOnly)->Arg(1000)->Arg(2000)->Iterations(kCrowdIterations)->Unit(benchmark::kMicrosecond);

// One ray of up to 30 m among 500 colliders scattered over the town; reports the time per ray.
void BM_Raycast(benchmark::State& state) {
  Engine engine(Config());
  PhysicsServer& physics = engine.ServerOf<PhysicsServer>();
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> where(-75, 75), turn(0, 6.2832f);
  for (int i = 0; i < 500; ++i) StaticBox(engine, nullptr, {where(rng), 1, where(rng)}, {2, 2, 2});
  physics.SyncTransforms();
  std::vector<std::pair<Vec3, Vec3>> rays;
  for (int i = 0; i < 1024; ++i) {
    float a = turn(rng);
    rays.push_back({{where(rng), 0.5f, where(rng)}, {std::cos(a), 0, std::sin(a)}});
  }
  size_t i = 0;
  int hits = 0;
  for (auto _ : state) {
    auto& [origin, dir] = rays[i++ & 1023];
    RaycastHit hit;
    hits += physics.Raycast(origin, dir, &hit, 30) ? 1 : 0;
    benchmark::DoNotOptimize(hit);
  }
  state.counters["hitRate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kNanosecond);

}  // namespace
