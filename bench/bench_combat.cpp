// The stat sheet: one LoadStats over the game's content, with nothing owned and with every skill
// and talent owned (15 skill lookups and 14 talent lookups, each a cached asset). A horde dying in
// one frame: each death finds the run clock among the scene's objects.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "combat/combat.h"
#include "combat/links.h"
#include "combat/register.h"
#include "platform/core/engine.h"
#include "progress/data.h"
#include "types.h"

namespace fs = std::filesystem;

namespace {

struct SheetBench {
  std::unique_ptr<platform::Engine> engine;
  DATA* store = nullptr;
  std::shared_ptr<Kavrel::PlayerSO> sheet;

  explicit SheetBench(bool ownEverything) {
    holdout::RegisterAllTypes();  // the sheet's weapon brings models and shots of other modules
    platform::Log::SetEnabled(false);
    platform::EngineConfig c;
    c.contentRoot = fs::path(HOLDOUT_SOURCE_DIR) / "content";
    c.dataFolder = fs::temp_directory_path() / "holdout-bench-combat";
    fs::remove_all(c.dataFolder);
    engine = std::make_unique<platform::Engine>(c);
    store = engine->CreateObject("Store")->AddComponent<DATA>();
    sheet = Kavrel::RES::PlayerData();
    if (!ownEverything) return;
    for (const char* group : {"Anger", "Calm", "Courage", "Determination", "Joy"})
      if (auto g = engine->assets().Load<Kavrel::SkillSO>(std::string("Skill/") + group))
        for (auto& o : g->skillOptions) store->playerData.mySkills.push_back({group, o.nama, 3});
    for (auto& path : engine->assets().PathsUnder("Talents"))
      store->playerData.myTalent.push_back({path.substr(path.find('/') + 1), true, 3});
  }
  ~SheetBench() { platform::Log::SetEnabled(true); }
};

void BM_LoadStats(benchmark::State& state) {
  SheetBench b(state.range(0) != 0);
  if (!b.sheet) return state.SkipWithError("no stat sheet in the content");
  for (auto _ : state) {
    b.sheet->LoadStats();
    benchmark::DoNotOptimize(b.sheet->maxHealth);
  }
  state.SetLabel(state.range(0) ? "15 skills and 14 talents owned" : "nothing owned");
}
BENCHMARK(BM_LoadStats)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The run clock as health sees it; it only counts.
struct CountingClock : platform::Component, Kavrel::IRunClock {
  static constexpr const char* kTypeName = "Bench.RunClock";
  void OnWake() override { engine().directory().Register<Kavrel::IRunClock>(*this); }
  int coins = 0, kills = 0;
  bool HitAndDeathEffects() const override { return false; }
  void AddCoinGain(int c) override { coins += c; }
  void AddEnemyCount(int n) override { kills += n; }
  platform::Object* CarCamera() const override { return nullptr; }
  float GetTimeRemain() const override { return 0; }
  void SetRemainingTime(float) override {}
  void RefreshAllVehicle() override {}
};

// N enemies with health die from one hit each in one frame. With the second argument 1 the run
// clock is the scene's last object, so every search for it passes the whole horde; with 0 it comes
// first, as in the game's scene. The store saves no file in between, so the figure is the deaths'.
void BM_DeathRunClockSearch(benchmark::State& state) {
  SheetBench b(false);
  const int n = static_cast<int>(state.range(0));
  const bool clockLast = state.range(1) != 0;
  b.store->object().SetActive(false);
  auto* clock = b.engine->CreateObject("GamePlay")->AddComponent<CountingClock>();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Kavrel::HealthSystem*> horde;
    for (int i = 0; i < n; ++i) {
      platform::Object* o = b.engine->CreateObject("Zombie");
      o->SetTag("Enemy");
      horde.push_back(o->AddComponent<Kavrel::HealthSystem>());
    }
    if (clockLast) {  // the clock moves behind the new horde
      b.engine->Destroy(&clock->object());
      b.engine->Frame(1.0f / 60);
      clock = b.engine->CreateObject("GamePlay")->AddComponent<CountingClock>();
    }
    b.engine->Frame(1.0f / 60);
    state.ResumeTiming();
    for (auto* h : horde) h->TakeDamage(1000000);
    state.PauseTiming();
    b.engine->Frame(1.0f / 60);
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(clock->kills);
}
BENCHMARK(BM_DeathRunClockSearch)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMillisecond);

}  // namespace
