// Saving the player record: the whole atomic save, the serialization alone, and a plain in-place
// write of the same bytes for comparison; and reading a record of many keys.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "platform/core/services.h"
#include "progress/player_data.h"

namespace fs = std::filesystem;

namespace {

// A record as full as the game's content makes it: every character, talent, weapon, relic and
// achievement has its entry, the trader its deals, and a run snapshot is stored.
PlayerData FullRecord() {
  PlayerData p = PlayerData::NewPlayer();
  for (int i = 0; i < 6; ++i) p.myCharacters.push_back({std::to_string(i + 1) + "_Character", i == 0});
  for (int i = 0; i < 3; ++i)
    p.dailyDiskon.push_back({"deal" + std::to_string(i), 40, DailyBigDeal::TypePrice::keys, 200,
                             DailyBigDeal::TypePrice::darkness, false, true});
  for (int i = 0; i < 16; ++i) p.myAchivement.push_back({"Achievement " + std::to_string(i), true, true, false, true});
  for (int i = 0; i < 14; ++i) p.myTalent.push_back({std::to_string(i) + "_Talent", false, i % 4});
  for (const char* w : {"BaseballBat", "Uzi", "Pistol", "Rifle", "Shotgun", "AK47", "Sniper"})
    p.myWeapons.push_back({w, false, false});
  for (int i = 0; i < 10; ++i) p.myRelic.push_back({"Relic_" + std::to_string(i), i < 4, i == 0});
  for (int i = 0; i < 15; ++i) p.mySkills.push_back({"Group" + std::to_string(i / 3), "Option" + std::to_string(i), 1 + i % 3});
  for (int i = 0; i < 4; ++i) p.myItems.push_back({"Item" + std::to_string(i), "Item" + std::to_string(i), 1});
  p.inGameSave.isInGame = true;
  p.inGameSave.timeRemaining = 321;
  p.inGameSave.playerPosition = {12.5f, 0.0f, -40.25f};
  p.inGameSave.mySkill = p.mySkills;
  for (int i = 0; i < 4; ++i) p.inGameSave.myGun.push_back({"Uzi", 120, 60, 100, 50});
  p.lifetimeStats.eliminatesEnemy = 123456;
  return p;
}

fs::path BenchFile() {
  fs::path dir = fs::temp_directory_path() / "holdout-bench-save";
  fs::create_directories(dir);
  return dir / "PlayerData.json";
}

void BM_SaveData(benchmark::State& state) {
  PlayerData p = FullRecord();
  fs::path file = BenchFile();
  for (auto _ : state) {
    bool ok = platform::WriteFileAtomic(file, p.ToJson());
    benchmark::DoNotOptimize(ok);
  }
  state.SetLabel(std::to_string(p.ToJson().size()) + " bytes");
}
BENCHMARK(BM_SaveData)->Unit(benchmark::kMicrosecond);

void BM_SerializeRecord(benchmark::State& state) {
  PlayerData p = FullRecord();
  for (auto _ : state) {
    std::string text = p.ToJson();
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_SerializeRecord)->Unit(benchmark::kMicrosecond);

void BM_WriteInPlace(benchmark::State& state) {
  std::string text = FullRecord().ToJson();
  fs::path file = BenchFile();
  for (auto _ : state) {
    FILE* f = std::fopen(file.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}
BENCHMARK(BM_WriteInPlace)->Unit(benchmark::kMicrosecond);

// Reading a record that holds N keys this version does not know (a newer version's, or a damaged
// file's): one pass over the text, so the time grows with N, not with its square.
void BM_LoadRecordKeys(benchmark::State& state) {
  std::string text = FullRecord().ToJson();
  text.pop_back();
  for (int64_t i = 0; i < state.range(0); ++i) text += ",\"k" + std::to_string(i) + "\":" + std::to_string(i);
  text += '}';
  for (auto _ : state) {
    auto p = PlayerData::FromJson(text);
    benchmark::DoNotOptimize(p);
  }
  state.SetLabel(std::to_string(text.size() / 1000) + " kB");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LoadRecordKeys)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
