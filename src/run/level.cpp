/*
 * Ties the authored field names of the map assets to their members and loads the level asset that
 * belongs to a map index.
 */
#include "run/level.h"

namespace Kavrel {
using namespace platform;

void LevelSO::Describe(TypeBuilder<LevelSO>& t) {
  t.Field("nama", &LevelSO::nama);
  t.Field("icon", &LevelSO::icon);
  t.Field("hpScale", &LevelSO::hpScale);
  t.Field("damageScale", &LevelSO::damageScale);
  t.Field("totalMenit", &LevelSO::totalMenit);
  t.Field("timeGame", &LevelSO::timeGame);
  t.Field("MapCount", &LevelSO::MapCount);
  t.Field("maxEnemy", &LevelSO::maxEnemy);
}

// The index is appended in plain decimal without padding, so map 3 loads "Map/Map3" and map 12
// loads "Map/Map12".
std::shared_ptr<LevelSO> LevelSO::ForMap(Engine& engine, int mapIndex) {
  return engine.assets().Load<LevelSO>("Map/Map" + std::to_string(mapIndex));
}

void EnemyCollectionSO::Describe(TypeBuilder<EnemyCollectionSO>& t) { t.Field("enemys", &EnemyCollectionSO::enemys); }
void EnemyWave::Describe(TypeBuilder<EnemyWave>& t) { t.Field("enemys", &EnemyWave::enemys); }
void MapDetails::Describe(TypeBuilder<MapDetails>& t) { t.Field("wave", &MapDetails::wave); }

}  // namespace Kavrel
