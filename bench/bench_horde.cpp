// The horde: one whole headless engine frame of "Main" with N walkers chasing the player (agents,
// bodies, animators, health bars, their strikes), measured once the horde has closed in; and 500
// zombies killed in one frame through the whole death path (health, rewards, the agent's death),
// with the record's saves on the disk and without them.
// The player cannot die here, so the horde keeps pressing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>

#include "combat/combat.h"
#include "platform/core/engine.h"
#include "platform/core/services.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics_server.h"
#include "progress/data.h"
#include "progress/run_clock.h"
#include "run/zombie_manager.h"
#include "types.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

constexpr float kDt = 1 / 60.0f;

// The run clock of "Main" is not built yet; a stand-in in its place (before the horde in the
// scene's order) takes the kill and coin counts that every death reports.
class BenchClock : public Component, public Kavrel::IRunClock {
 public:
  static constexpr const char* kTypeName = "Bench.RunClock";
  void OnWake() override { engine().directory().Register<Kavrel::IRunClock>(*this); }
  int kills = 0, coins = 0;
  bool HitAndDeathEffects() const override { return false; }
  void AddCoinGain(int c) override { coins += c; }
  void AddEnemyCount(int n) override { kills += n; }
  Object* CarCamera() const override { return nullptr; }
  float GetTimeRemain() const override { return 600; }
  void SetRemainingTime(float) override {}
  void RefreshAllVehicle() override {}
};

struct Horde {
  std::unique_ptr<Engine> engine;
  Object* player = nullptr;
  Object* root = nullptr;
  std::shared_ptr<Template> walker;
  std::vector<Object*> zombies;

  Horde() {
    holdout::RegisterAllTypes();
    Log::SetEnabled(false);
    EngineConfig c;
    c.contentRoot = fs::path(HOLDOUT_SOURCE_DIR) / "content";
    // The record is written at every coin drop; in memory, the figure is the game's work rather
    // than the disk's flush.
    const fs::path memory = "/dev/shm";
    c.dataFolder = (fs::is_directory(memory) ? memory : fs::temp_directory_path()) / "holdout-bench-horde";
    fs::remove_all(c.dataFolder);
    engine = std::make_unique<Engine>(c);
    Register<BenchClock>();
    engine->LoadSceneNow("Main");
    engine->CreateObject("GamePlayManager")->AddComponent<BenchClock>();
    engine->Frame(kDt);
    player = engine->FindWithTag("Player");
    root = engine->Find("Zombies");
    walker = engine->assets().Load<Template>("Enemy/Walker");
    // The summoner's own refills would add to the measured horde: its first, on the first frame, goes.
    if (Kavrel::ZombieManager* summoner = Kavrel::ZombieManager::instance) summoner->CancelInvoke();
    if (root)
      for (Object* z : root->children()) engine->Destroy(z);
    engine->Frame(kDt);
    if (auto* health = player ? player->GetComponent<Kavrel::HealthSystem>() : nullptr) {
      health->maxHealth = 1 << 30;
      health->rawHealth = health->health = health->maxHealth;
    }
  }
  ~Horde() { Log::SetEnabled(true); }

  bool ok() const { return player && root && walker && walker->root(); }

  // N walkers on rings 10 to 34 units around the player, as the summoner places them.
  void Summon(int n) {
    const Vec3 centre = player->position();
    for (int i = 0; i < n; ++i) {
      float a = static_cast<float>(i) * 2.3999632f;  // the golden angle spreads them evenly
      float r = 10 + static_cast<float>(i % 25);
      Vec3 at = centre + Vec3(std::cos(a) * r, 0, std::sin(a) * r);
      Object* z = engine->Instantiate(*walker->root(), at, Quat{1, 0, 0, 0});
      z->SetParent(root, true);
      zombies.push_back(z);
    }
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame(kDt);
  }
};

void BM_HordeFrame(benchmark::State& state) {
  Horde h;
  if (!h.ok()) return state.SkipWithError("Main has no player or zombie root, or there is no walker");
  h.Summon(static_cast<int>(state.range(0)));
  h.Frames(60 * 12);  // twelve seconds: the horde has reached the player and packs around it
  for (auto _ : state) h.engine->Frame(kDt);
  state.counters["alive"] = static_cast<double>(Kavrel::RES::EnemyList()->items.size());
  const NavStats& ns = h.engine->ServerOf<NavServer>().stats();
  state.counters["inCrowd"] = ns.agents;
  // The agents the crowd stepped in the last frame (far ones out of view take turns), and those
  // the push-apart pass compared (the others stood still).
  state.counters["stepped"] = ns.stepped;
  state.counters["apartCompared"] = ns.apartCompared;
  // How well the horde keeps its spacing: walkers standing inside another walker, which a crowd
  // does when its agents stop seeing their nearest neighbours. And the pairs the physics keeps.
  int stacked = 0;
  std::vector<Vec2> at;
  for (auto* a : h.engine->FindObjectsOfType<Kavrel::EnemyAgent>()) at.emplace_back(a->object().position().x, a->object().position().z);
  for (size_t i = 0; i < at.size(); ++i)
    for (size_t j = 0; j < at.size(); ++j)
      if (i != j && glm::distance(at[i], at[j]) < 0.3f) {
        ++stacked;
        break;
      }
  state.counters["stacked"] = stacked;
  const PhysicsStats& ps = h.engine->ServerOf<PhysicsServer>().stats();
  state.counters["contactPairs"] = ps.contactPairs;
  state.counters["triggerPairs"] = ps.triggerPairs;
  state.counters["btPairs"] = ps.broadphasePairs;
}
BENCHMARK(BM_HordeFrame)->Arg(250)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->MinTime(2);

// With `disk` false the record's writes reach no file (a no-op in the disk's place): the difference
// between the two is what the saves of the coin drops cost the frame.
void HordeDeath(benchmark::State& state, bool disk) {
  Horde h;
  if (!h.ok()) return state.SkipWithError("Main has no player or zombie root, or there is no walker");
  if (!disk) SetFileWriteStandIn([](const fs::path&, std::string_view) { return true; });
  struct GiveBack {
    ~GiveBack() { SetFileWriteStandIn({}); }
  } giveBack;
  const int n = static_cast<int>(state.range(0));
  double hits = 0, frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    h.zombies.clear();
    h.Summon(n);
    h.Frames(3);
    std::vector<Kavrel::EnemyAgent*> agents;
    for (Object* z : h.zombies) agents.push_back(z->GetComponent<Kavrel::EnemyAgent>());
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    for (Kavrel::EnemyAgent* a : agents) a->TakeDamage(1 << 20, false);
    auto t1 = std::chrono::steady_clock::now();
    h.engine->Frame(kDt);
    auto t2 = std::chrono::steady_clock::now();
    state.PauseTiming();
    hits += std::chrono::duration<double, std::milli>(t1 - t0).count();
    frames += std::chrono::duration<double, std::milli>(t2 - t1).count();
    h.Frames(60 * 3);  // the bodies go away
    state.ResumeTiming();
  }
  // Where the time goes: the killing hits themselves, and the frame that follows them.
  state.counters["hitsMs"] = hits / static_cast<double>(state.iterations());
  state.counters["frameMs"] = frames / static_cast<double>(state.iterations());
}
void BM_HordeDeath(benchmark::State& state) { HordeDeath(state, true); }
BENCHMARK(BM_HordeDeath)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(20);
void BM_HordeDeathNoDisk(benchmark::State& state) { HordeDeath(state, false); }
BENCHMARK(BM_HordeDeathNoDisk)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
