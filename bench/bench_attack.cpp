// The player's attacks. BM_TargetSearch: one target choice over 1000 live enemies scattered round
// the player, with the line-of-sight ray the attack casts before it strikes. BM_AttackFrame: one
// whole frame of a player firing the AK47 into a crowd of 200 enemies, with shots in flight.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "combat/combat.h"
#include "combat/res.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "progress/data.h"
#include "run/attack_system.h"
#include "run/gun_manager.h"
#include "run/target_system.h"
#include "types.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

// The scene both benchmarks share. The engine owns the objects, so the raw pointers to the player
// and its components are valid only as long as the engine lives.
struct Yard {
  std::unique_ptr<Engine> engine;
  Object* player = nullptr;
  Kavrel::AttackSystem* attack = nullptr;
  Kavrel::TargetSystem* targets = nullptr;

  Yard(int enemies, float spread, const char* weapon) {
    holdout::RegisterAllTypes();
    Log::SetEnabled(false);
    EngineConfig c;
    c.contentRoot = fs::path(HOLDOUT_SOURCE_DIR) / "content";
    c.dataFolder = fs::temp_directory_path() / "holdout-bench-attack";
    // Wiped before the engine is built, so nothing saved by an earlier setup carries over into
    // this one.
    fs::remove_all(c.dataFolder);
    engine = std::make_unique<Engine>(c);
    engine->CreateObject("Store")->AddComponent<DATA>();
    Object* ground = engine->CreateObject("Ground");
    ground->SetPosition({0, -0.5f, 0});
    ground->SetLocalScale({400, 1, 400});
    ground->AddComponent<BoxCollider>();
    Object* slots = engine->CreateObject("GunManager");
    // The object is inactive while the manager is added and given its default weapon, so the field
    // is already set when the object is activated.
    slots->SetActive(false);
    auto* guns = slots->AddComponent<Kavrel::GunManager>();
    guns->defaultWeapon = engine->assets().Load<Kavrel::WeaponSO>("Weapon/Pistol");
    slots->SetActive(true);
    player = engine->Instantiate("Actors/RunPlayer");
    attack = player->GetComponent<Kavrel::AttackSystem>();
    targets = player->GetComponent<Kavrel::TargetSystem>();
    auto list = Kavrel::RES::EnemyList();
    // A golden-angle spiral: evenly spread, the same every run.
    for (int i = 0; i < enemies; ++i) {
      // The square root keeps the crowd about equally dense as the distance grows. With spread 12
      // and 200 enemies, enemy 0 stands at 2, enemy 50 at 2 + 12 * 0.5 = 8, and none reaches 14.
      float r = 2 + spread * std::sqrt(static_cast<float>(i) / static_cast<float>(enemies));
      float a = 2.39996f * static_cast<float>(i);
      Object* o = engine->CreateObject("Enemy" + std::to_string(i));
      o->SetTag("Enemy");
      o->SetLayer(10);
      o->SetPosition({r * std::cos(a), 0, r * std::sin(a)});
      auto* capsule = o->AddComponent<CapsuleCollider>();
      capsule->center = {0, 1, 0};
      capsule->radius = 0.45f;
      capsule->Refresh();
      auto* health = o->AddComponent<Kavrel::HealthSystem>();
      health->destroyOnDeath = false;
      list->Add(o);
    }
    engine->RunFrames(1, 1 / 60.f);
    // Assigned after the first frame, so it replaces whatever list the manager held by then; the
    // manager is started only once the benchmark's weapon is in place.
    guns->weaponPlayers = {{weapon, 100000, 100000, 100000, 100000}};
    guns->StartGunManager(false);
    engine->RunFrames(1, 1 / 60.f);
  }
  ~Yard() {
    // Reset by hand because members are destroyed only after this body: the engine is torn down
    // while logging is still off.
    engine.reset();
    Log::SetEnabled(true);
  }
};

void BM_TargetSearch(benchmark::State& state) {
  Yard y(static_cast<int>(state.range(0)), 40, "Sniper");
  // Puts part of the crowd out of range: 2 + 40 * sqrt(160 / 1000) = 18, so of 1000 enemies those
  // from index 161 on stand farther away than this.
  y.targets->radius = 18;
  for (auto _ : state) {
    // No frame runs inside the loop, so each iteration repeats the search over the same standing
    // crowd.
    y.targets->EvaluateAllEnemies();
    benchmark::DoNotOptimize(y.attack->CanSeeTarget());
    benchmark::DoNotOptimize(y.targets->currentTarget.get());
  }
  state.SetLabel("nearest of " + std::to_string(state.range(0)) + " with the sight ray");
}
BENCHMARK(BM_TargetSearch)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_AttackFrame(benchmark::State& state) {
  Yard y(200, 12, "AK47");
  // Warm up until shots are in the air.
  for (int i = 0; i < 60; ++i) y.engine->Frame(1 / 60.f);
  int frames = 0;
  for (auto _ : state) {
    y.engine->Frame(1 / 60.f);
    ++frames;
  }
  int shots = 0;
  // Counted once after the timed loop, so the figure is the shots present at the end and not an
  // average; bullets already marked destroyed are left out.
  for (auto& o : y.engine->objects()) shots += o->name == "Bullet" && !o->destroyed();
  state.SetLabel("AK47 into 200 enemies, shots in flight");
  state.counters["frames"] = frames;
  state.counters["shotsInFlight"] = shots;
}
BENCHMARK(BM_AttackFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
