// The stat sheet: one LoadStats over the game's content, with nothing owned and with every skill
// and talent owned (15 skill lookups and 14 talent lookups, each a cached asset).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "combat/combat.h"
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

}  // namespace
