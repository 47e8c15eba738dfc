#pragma once
// The expedition strip: walking into an entrance builds a straight row of ground tiles ahead, an
// empty one first, then tiles that each carry a group of content whose strength follows a
// difficulty budget, a tile with the level's end group and a last tile with the portal home. A
// back portal beside the start leaves without moving the player; the far one takes the player to
// the world's origin. Either removes the strip and shows the entrance again.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace Pellacore::Tamblewick::LevelGeneration {

// Marks a group template.
class Group : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.LevelGeneration.Group";
  static void Describe(platform::TypeBuilder<Group>&) {}
};

// Interchangeable group templates of one strength.
struct SpawnableGroup {
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.LevelGeneration.SpawnableGroup";
  static void Describe(platform::TypeBuilder<SpawnableGroup>& t);
  std::vector<std::string> Group;  // template paths
};

class LevelGeneratorDefinition : public platform::Asset {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.LevelGeneration.LevelGeneratorDefinition";
  static void Describe(platform::TypeBuilder<LevelGeneratorDefinition>& t);
  std::vector<SpawnableGroup> _spawnableGroups;  // index: strength
  SpawnableGroup levelEndGroup;
  std::string _tile;  // template path

  int MaxLevel() const { return static_cast<int>(_spawnableGroups.size()) - 1; }
  const std::string& GetTile() const { return _tile; }
  // A template of that strength; empty when none is authored for it.
  std::string GetGroup(int difficulty, platform::Random& random) const;
  // A strength from 0 to MaxLevel - 1 (never MaxLevel) and a template of it.
  std::string GetRandomGroup(int& randomizedValue, platform::Random& random) const;
  std::string GetLevelEndGroup(platform::Random& random) const;
  void Check(platform::LoadContext& ctx) override;
};

class LevelGenerator;

class Tile : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.LevelGeneration.Tile";
  static void Describe(platform::TypeBuilder<Tile>& t);
  platform::Vec2 _spawnRange{0};
  platform::Handle<platform::Object> _centerPoint, _endPoint;
  float _heightOffsetForGroup = 0;

  platform::Object* SpawnGroup(const std::string& group);
  platform::Object* SpawnPortal(const std::string& portal, const std::shared_ptr<LevelGenerator>& blg);
  platform::Vec3 GetEndPoint() const;

 private:
  platform::Vec3 Center() const;
};

class LevelGenerator : public platform::Asset {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.LevelGeneration.LevelGenerator";
  static void Describe(platform::TypeBuilder<LevelGenerator>& t);
  std::vector<std::shared_ptr<LevelGeneratorDefinition>> _data;  // index: level
  std::string _townPortal;  // template path
  platform::Handle<platform::Object> _levelEntrance;
  // Every tile and portal of the current strip (the groups go with their tiles). A strip freed with
  // its scene leaves at the next look.
  std::vector<platform::Handle<platform::Object>> _instantiatedLevel;

  // Ignored (false) while a strip exists: a second strip would take the entrance it hid with it.
  bool Generate(platform::Engine& engine, int level, int difficulty, int tileLength, platform::Vec3 tileStartingPoint,
                platform::Vec3 backPortalPoint, platform::Object* levelEntrance);
  void DestroyLevel(platform::Engine& engine);
  bool HasStrip();
  // The tiles of the current strip.
  int Tiles();

 private:
  void SpawnLevel(platform::Engine& engine, const LevelGeneratorDefinition& d, int difficulty, int tileLength,
                  platform::Vec3 start);
  Tile* PlaceTile(platform::Engine& engine, const LevelGeneratorDefinition& d, platform::Vec3 at);
  // This asset as the store holds it, for the portals to call back.
  std::shared_ptr<LevelGenerator> Self(platform::Engine& engine);
};

class Portal : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.LevelGeneration.Portal";
  static void Describe(platform::TypeBuilder<Portal>& t);
  std::shared_ptr<LevelGenerator> _levelGenerator;
  bool _shouldTeleport = false;

  void Initialize(const std::shared_ptr<LevelGenerator>& blg, bool shouldTeleport);
  void OnTriggerEnter(platform::Collider& other) override;
};

class LevelGenerationTrigger : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.LevelGeneration.LevelGenerationTrigger";
  static void Describe(platform::TypeBuilder<LevelGenerationTrigger>& t);
  std::shared_ptr<LevelGenerator> _levelGenerator;
  platform::Handle<platform::Object> _levelStartingPoint;
  platform::Vec3 _backPortalSpawnPoint{0};  // from the starting point
  int _level = 0;
  int _difficulty = 0;
  int _tileLength = 0;
  // When given, the budgets of successive strips in turn (one strength a use), instead of _difficulty.
  std::vector<int> _difficultyPerUse;
  int _uses = 0;

  int NextDifficulty() const;
  void OnTriggerEnter(platform::Collider& other) override;
};

// The player (by its tag) behind a collider, or none.
platform::Object* PlayerOf(platform::Collider& other);

}  // namespace Pellacore::Tamblewick::LevelGeneration
