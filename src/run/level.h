#pragma once
// Map assets: one level asset per map index ("Map/Map" + index), enemy collections, and the
// authored wave table of a map.
#include <memory>
#include <string>
#include <vector>

#include "combat/links.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/ui/sprite.h"

namespace Kavrel {

class LevelSO : public platform::Asset, public IMapLevel {
 public:
  static constexpr const char* kTypeName = "Kavrel.LevelSO";
  static void Describe(platform::TypeBuilder<LevelSO>& t);
  std::string nama;
  std::shared_ptr<platform::Sprite> icon;
  float hpScale = 1;
  float damageScale = 1;
  int totalMenit = 0;   // minutes announced at the start of a timed run
  float timeGame = 0;   // seconds on the timed run's clock
  int MapCount = 0;     // rooms of a room run
  int maxEnemy = 0;

  float HpScale() const override { return hpScale; }
  float DamageScale() const override { return damageScale; }

  // The level of a map index; none if that map has no asset.
  static std::shared_ptr<LevelSO> ForMap(platform::Engine& engine, int mapIndex);
};

class EnemyCollectionSO : public platform::Asset {
 public:
  static constexpr const char* kTypeName = "Kavrel.EnemyCollectionSO";
  static void Describe(platform::TypeBuilder<EnemyCollectionSO>& t);
  std::vector<std::shared_ptr<platform::Template>> enemys;
};

struct EnemyWave {
  static constexpr const char* kTypeName = "Kavrel.EnemyWave";
  static void Describe(platform::TypeBuilder<EnemyWave>& t);
  std::vector<std::shared_ptr<platform::Template>> enemys;
};

// Authored waves of a map; nothing reads them at run time.
class MapDetails : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.MapDetails";
  static void Describe(platform::TypeBuilder<MapDetails>& t);
  std::vector<EnemyWave> wave;
};

}  // namespace Kavrel
