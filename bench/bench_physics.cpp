// Physics and navigation: a physics step with many bodies, a crowd update with many agents on a
// town-sized map, and single ray casts among hundreds of colliders.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>

#include "platform/core/engine.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

EngineConfig BenchConfig() {
  RegisterPhysicsTypes();
  RegisterNavTypes();
  EngineConfig c;
  c.contentRoot = fs::path(HOLDOUT_SOURCE_DIR) / "bench/content";
  c.dataFolder = fs::temp_directory_path() / "holdout-bench-data";
  return c;
}

Object* StaticBox(Engine& e, Object* parent, Vec3 at, Vec3 size) {
  Object* o = e.CreateObject("Box", parent);
  o->SetPosition(at);
  o->AddComponent<BoxCollider>()->size = size;
  return o;
}

// N bodies on a ground plane: half kinematic capsules walking small circles (zombies on their
// agents), half dynamic boxes sliding on the ground, their velocities set every step as the
// player mover and the shots do. The motion repeats, so every step costs about the same.
void BM_PhysicsStep(benchmark::State& state) {
  Engine engine(BenchConfig());
  PhysicsServer& physics = engine.ServerOf<PhysicsServer>();
  const int n = static_cast<int>(state.range(0));
  const int side = static_cast<int>(std::ceil(std::sqrt(n / 2.0)));
  StaticBox(engine, nullptr, {0, -0.5f, 0}, {side * 3.0f + 20, 1, side * 3.0f + 20});
  std::vector<Object*> walkers;
  std::vector<Rigidbody*> sliders;
  for (int i = 0; i < n; ++i) {
    float x = (i / 2 % side - side / 2.0f) * 3, z = (i / 2 / side - side / 2.0f) * 3;
    Object* o = engine.CreateObject(i % 2 ? "Crate" : "Walker");
    o->SetLayer(i % 2 ? 0 : 10);
    if (i % 2) {
      o->SetPosition({x + 1.5f, 0.5f, z});
      o->AddComponent<BoxCollider>();
      auto* rb = o->AddComponent<Rigidbody>();
      rb->constraints.bits = kFreezeRotation;
      sliders.push_back(rb);
    } else {
      o->SetPosition({x, 1, z});
      o->AddComponent<CapsuleCollider>()->radius = 0.4f;
      o->AddComponent<Rigidbody>()->isKinematic = true;
      walkers.push_back(o);
    }
  }
  float t = 0;
  auto step = [&] {
    t += 0.02f;
    for (size_t i = 0; i < walkers.size(); ++i) {
      float a = 2 * t + static_cast<float>(i);
      walkers[i]->Translate(Vec3(std::cos(a), 0, std::sin(a)) * 0.02f);  // a 0.5 m circle
    }
    for (size_t i = 0; i < sliders.size(); ++i) {
      float a = 2 * t + static_cast<float>(i);
      Vec3 v = sliders[i]->velocity();
      sliders[i]->SetVelocity({-std::sin(a) * 1.2f, v.y, std::cos(a) * 1.2f});  // a 0.6 m circle
    }
    physics.PhysicsStep(0.02f);
  };
  for (int i = 0; i < 100; ++i) step();
  for (auto _ : state) step();
  state.counters["contacts"] = physics.stats().contactPairs;
}
BENCHMARK(BM_PhysicsStep)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

// A 150 x 150 town: ground and a grid of buildings with streets between them.
Object* Town(Engine& engine) {
  Object* level = engine.CreateObject("Town");
  auto* surface = level->AddComponent<NavMeshSurface>();
  surface->cellSize = 0.3f;
  surface->maxAgents = 2048;
  StaticBox(engine, level, {0, -0.5f, 0}, {150, 1, 150});
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> size(6, 12);
  for (int gx = -3; gx <= 3; ++gx)
    for (int gz = -3; gz <= 3; ++gz) {
      if (gx == 0 && gz == 0) continue;  // the square in the middle
      StaticBox(engine, level, {gx * 20.0f, 3, gz * 20.0f}, {size(rng), 6, size(rng)});
    }
  return level;
}

// N agents chasing a target that circles the town's square, each told the target's position
// every frame, as zombies are. One iteration is one navigation update (1/60 s).
void BM_CrowdUpdate(benchmark::State& state) {
  Engine engine(BenchConfig());
  Town(engine);
  NavServer& nav = engine.ServerOf<NavServer>();
  const int n = static_cast<int>(state.range(0));
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> where(-70, 70);
  std::vector<NavAgent*> agents;
  for (int i = 0; i < n; ++i) {
    Object* o = engine.CreateObject("Zombie");
    Vec3 p;
    do p = {where(rng), 0, where(rng)};
    while (!nav.SamplePosition(p, 0.5f, nullptr));
    o->SetPosition(p);
    agents.push_back(o->AddComponent<NavAgent>());
  }
  engine.time().deltaTime = 1 / 60.0f;
  float t = 0;
  auto update = [&] {
    t += 1 / 60.0f;
    Vec3 target{std::cos(t * 0.5f) * 6, 0, std::sin(t * 0.5f) * 6};
    for (NavAgent* a : agents) a->SetDestination(target);
    nav.FrameEnd();
  };
  // The crowd starts at most eight new path searches a frame; measure once every agent is chasing.
  for (int i = 0; i < 120 + n / 4; ++i) update();
  for (auto _ : state) update();
  state.counters["agents"] = nav.stats().agents;
}
BENCHMARK(BM_CrowdUpdate)->Arg(100)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

// One ray of up to 30 m among 500 colliders scattered over the town; reports the time per ray.
void BM_Raycast(benchmark::State& state) {
  Engine engine(BenchConfig());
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
