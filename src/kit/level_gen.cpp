/*
 * Builds and removes the expedition strip. A trigger the player enters calls Generate, which hides
 * the entrance, places the back portal and chains tiles end to end, each new one at the end point
 * of the last. The placed objects are recorded in _instantiatedLevel, which both blocks a second
 * strip and tells DestroyLevel what to remove. Portals hold the generator and call DestroyLevel
 * when the player touches them, which brings the entrance back for the next use.
 */
#include "kit/level_gen.h"

#include <algorithm>

#include "platform/core/services.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace Pellacore::Tamblewick::LevelGeneration {

using platform::Object;
using platform::Vec3;

namespace {
// Pick returns a reference, so the empty answer needs a string that outlives the call.
const std::string kNone;
const std::string& Pick(const SpawnableGroup& g, platform::Random& random) {
  if (g.Group.empty()) return kNone;
  return g.Group[static_cast<size_t>(random.Index(static_cast<int>(g.Group.size())))];
}
// Half a turn about the vertical axis.
const platform::Quat kHalfTurn = platform::EulerDegrees({0, 180, 0});
}  // namespace

// The tag is looked for on the collider's own object first, then on the body it is attached to, so
// a collider on a child of the player counts too.
Object* PlayerOf(platform::Collider& other) {
  Object* o = &other.object();
  if (o->tag() == "Player") return o;
  if (auto* rb = other.attachedRigidbody(); rb && rb->object().tag() == "Player") return &rb->object();
  return nullptr;
}

void SpawnableGroup::Describe(platform::TypeBuilder<SpawnableGroup>& t) { t.Field("Group", &SpawnableGroup::Group); }

void LevelGeneratorDefinition::Describe(platform::TypeBuilder<LevelGeneratorDefinition>& t) {
  t.Field("_spawnableGroups", &LevelGeneratorDefinition::_spawnableGroups);
  t.Field("levelEndGroup", &LevelGeneratorDefinition::levelEndGroup);
  t.Field("_tile", &LevelGeneratorDefinition::_tile);
}

// Catches at load what would otherwise show up as gaps: an empty group yields an empty path, and
// SpawnGroup places nothing for it.
void LevelGeneratorDefinition::Check(platform::LoadContext& ctx) {
  if (_tile.empty()) ctx.Error("a level needs its tile template (_tile)");
  if (_spawnableGroups.empty()) ctx.Error("a level needs at least one strength of groups (_spawnableGroups)");
  for (size_t i = 0; i < _spawnableGroups.size(); ++i)
    if (_spawnableGroups[i].Group.empty()) ctx.Error("strength " + std::to_string(i) + " has no group");
  if (levelEndGroup.Group.empty()) ctx.Error("a level needs an end group (levelEndGroup)");
}

std::string LevelGeneratorDefinition::GetGroup(int difficulty, platform::Random& random) const {
  // With three strengths, 0 to 2 are valid; anything else gives an empty path.
  if (difficulty < 0 || difficulty >= static_cast<int>(_spawnableGroups.size())) return {};
  return Pick(_spawnableGroups[static_cast<size_t>(difficulty)], random);
}

std::string LevelGeneratorDefinition::GetRandomGroup(int& randomizedValue, platform::Random& random) const {
  // With four strengths MaxLevel is 3 and the draw gives 0, 1 or 2. With a single strength the
  // value is 0, which is then also the maximum. The caller gets the value back to charge it to its
  // budget.
  randomizedValue = MaxLevel() > 0 ? random.Index(MaxLevel()) : 0;
  return GetGroup(randomizedValue, random);
}

std::string LevelGeneratorDefinition::GetLevelEndGroup(platform::Random& random) const {
  return Pick(levelEndGroup, random);
}

void Tile::Describe(platform::TypeBuilder<Tile>& t) {
  t.Field("_spawnRange", &Tile::_spawnRange);
  t.Field("_centerPoint", &Tile::_centerPoint);
  t.Field("_endPoint", &Tile::_endPoint);
  t.Field("_heightOffsetForGroup", &Tile::_heightOffsetForGroup);
}

Vec3 Tile::Center() const { return _centerPoint ? _centerPoint->position() : object().position(); }

Vec3 Tile::GetEndPoint() const { return _endPoint ? _endPoint->position() : object().position(); }

Object* Tile::SpawnGroup(const std::string& group) {
  if (group.empty()) return nullptr;
  platform::Random& random = engine().random();
  // The range is a half extent around the centre, and its y runs along the world's z: a range of
  // (3, 5) gives x from -3 to 3 and z from -5 to 5.
  const float x = random.Range(-_spawnRange.x, _spawnRange.x);
  const float z = random.Range(-_spawnRange.y, _spawnRange.y);
  // Made as a child of the tile, so it goes when the tile is destroyed and needs no entry in the
  // strip's list.
  Object* o = engine().Instantiate(group, &object());
  if (!o) return nullptr;
  o->SetPosition(Center() + Vec3{x, _heightOffsetForGroup, z});
  o->SetRotation(kHalfTurn);
  return o;
}

Object* Tile::SpawnPortal(const std::string& portal, const std::shared_ptr<LevelGenerator>& blg) {
  Object* o = engine().Instantiate(portal, &object());
  if (!o) return nullptr;
  o->SetPosition(Center() + Vec3{0, _heightOffsetForGroup, 0});
  o->SetRotation(platform::Quat(1, 0, 0, 0));
  // This is the far portal, so it teleports; the back portal gets false in Generate.
  if (auto* p = o->GetComponent<Portal>()) p->Initialize(blg, true);
  return o;
}

void LevelGenerator::Describe(platform::TypeBuilder<LevelGenerator>& t) {
  t.Field("_data", &LevelGenerator::_data);
  t.Field("_townPortal", &LevelGenerator::_townPortal);
}

std::shared_ptr<LevelGenerator> LevelGenerator::Self(platform::Engine& engine) {
  return engine.assets().Load<LevelGenerator>(path);
}

bool LevelGenerator::HasStrip() {
  // Entries whose objects went with their scene are dropped here, so an old strip cannot block the
  // next one.
  std::erase_if(_instantiatedLevel, [](auto& h) { return !h || h->destroyed(); });
  return !_instantiatedLevel.empty();
}

int LevelGenerator::Tiles() {
  // Called only to prune, so the loop can dereference each handle. Objects without a Tile
  // component, such as a plain portal, are not counted. A full strip with tileLength 5 has 8
  // tiles: the empty first one, five with groups, the end group's and the portal's.
  HasStrip();
  int n = 0;
  for (auto& h : _instantiatedLevel) n += h->GetComponent<Tile>() != nullptr;
  return n;
}

bool LevelGenerator::Generate(platform::Engine& engine, int level, int difficulty, int tileLength,
                              Vec3 tileStartingPoint, Vec3 backPortalPoint, Object* levelEntrance) {
  // The refusals come before any change, so a failed call leaves the entrance visible and the
  // scene as it was.
  if (HasStrip()) return false;
  if (level < 0 || level >= static_cast<int>(_data.size()) || !_data[static_cast<size_t>(level)]) {
    platform::Log::Error("no strip of level " + std::to_string(level));
    return false;
  }
  // Remembered so that DestroyLevel can show it again.
  _levelEntrance = levelEntrance;
  if (levelEntrance) levelEntrance->SetActive(false);
  if (Object* back = engine.Instantiate(_townPortal)) {
    back->SetPosition(tileStartingPoint + backPortalPoint);
    back->SetRotation(platform::Quat(1, 0, 0, 0));
    if (auto* p = back->GetComponent<Portal>()) p->Initialize(Self(engine), false);
    // The back portal is no child of a tile, so it needs its own entry to be removed with the
    // strip.
    _instantiatedLevel.push_back(back);
  }
  SpawnLevel(engine, *_data[static_cast<size_t>(level)], difficulty, tileLength, tileStartingPoint);
  return true;
}

Tile* LevelGenerator::PlaceTile(platform::Engine& engine, const LevelGeneratorDefinition& d, Vec3 at) {
  Object* o = engine.Instantiate(d.GetTile());
  if (!o) return nullptr;
  o->SetPosition(at);
  o->SetRotation(platform::Quat(1, 0, 0, 0));
  // Recorded before the Tile component is looked up, so a template without one is still cleaned
  // up. The null result then ends the strip early.
  _instantiatedLevel.push_back(o);
  return o->GetComponent<Tile>();
}

// Each tile draws a random strength below the maximum m until the remaining budget needs m on
// every tile left; from then on tiles get m. With m 2, three tiles and difficulty 5: 5 < 6, so
// draw, say, 1; then 4 < 4 fails and the last two tiles get 2 each, 5 in all. Drawing 0 first
// would total only 4, so the budget steers the sum without fixing it, and it may also end below
// zero.
void LevelGenerator::SpawnLevel(platform::Engine& engine, const LevelGeneratorDefinition& d, int difficulty,
                                int tileLength, Vec3 start) {
  platform::Random& random = engine.random();
  const int m = d.MaxLevel();
  int budget = difficulty, remaining = tileLength;
  // The starting tile gets no group. When tileLength is 0, the end tile and the portal tile follow
  // it directly.
  Tile* tile = PlaceTile(engine, d, start);
  for (int i = 0; i < tileLength && tile; ++i) {
    tile = PlaceTile(engine, d, tile->GetEndPoint());
    if (!tile) break;
    if (budget < remaining * m) {
      int r = 0;
      std::string g = d.GetRandomGroup(r, random);
      tile->SpawnGroup(g);
      budget -= r;
    } else {
      tile->SpawnGroup(d.GetGroup(m, random));
      budget -= m;
    }
    --remaining;
  }
  if (!tile) return;
  tile = PlaceTile(engine, d, tile->GetEndPoint());
  if (!tile) return;
  tile->SpawnGroup(d.GetLevelEndGroup(random));
  tile = PlaceTile(engine, d, tile->GetEndPoint());
  if (tile) tile->SpawnPortal(_townPortal, Self(engine));
}

void LevelGenerator::DestroyLevel(platform::Engine& engine) {
  if (_levelEntrance) _levelEntrance->SetActive(true);
  for (auto& h : _instantiatedLevel)
    if (h && !h->destroyed()) engine.Destroy(h.get());
  // Emptying the list is what lets Generate build again.
  _instantiatedLevel.clear();
}

void Portal::Describe(platform::TypeBuilder<Portal>& t) {
  t.Field("_levelGenerator", &Portal::_levelGenerator);
  t.Field("_shouldTeleport", &Portal::_shouldTeleport);
}

void Portal::Initialize(const std::shared_ptr<LevelGenerator>& blg, bool shouldTeleport) {
  _levelGenerator = blg;
  _shouldTeleport = shouldTeleport;
}

void Portal::OnTriggerEnter(platform::Collider& other) {
  Object* player = PlayerOf(other);
  if (!player || !_levelGenerator) return;
  if (_shouldTeleport) {
    // The body carries the player: a transform moved alone is put back by the next physics step.
    if (auto* rb = player->GetComponent<platform::Rigidbody>()) {
      rb->SetPosition(Vec3{0});
      // Stops the player from carrying its speed on from the strip to the origin.
      rb->SetVelocity(Vec3{0});
    } else {
      player->SetPosition(Vec3{0});
    }
  }
  // Kept last because a strip's portal is itself among the objects this destroys, directly or with
  // its tile.
  _levelGenerator->DestroyLevel(engine());
}

void LevelGenerationTrigger::Describe(platform::TypeBuilder<LevelGenerationTrigger>& t) {
  t.Field("_levelGenerator", &LevelGenerationTrigger::_levelGenerator);
  t.Field("_levelStartingPoint", &LevelGenerationTrigger::_levelStartingPoint);
  t.Field("_backPortalSpawnPoint", &LevelGenerationTrigger::_backPortalSpawnPoint);
  t.Field("_level", &LevelGenerationTrigger::_level, 0, 1000);
  t.Field("_difficulty", &LevelGenerationTrigger::_difficulty);
  t.Field("_tileLength", &LevelGenerationTrigger::_tileLength, 0, 1000);
  t.Field("_difficultyPerUse", &LevelGenerationTrigger::_difficultyPerUse);
}

int LevelGenerationTrigger::NextDifficulty() const {
  if (_difficultyPerUse.empty()) return _difficulty;
  // The list repeats: with budgets 1, 3 and 6, the fourth strip (_uses is 3) gets 1 again.
  return _difficultyPerUse[static_cast<size_t>(_uses) % _difficultyPerUse.size()];
}

void LevelGenerationTrigger::OnTriggerEnter(platform::Collider& other) {
  if (!PlayerOf(other) || !_levelGenerator) return;
  const Vec3 start = _levelStartingPoint ? _levelStartingPoint->position() : object().position();
  // A use counts only when a strip was built, so a refused call does not skip a budget. This
  // trigger's object is passed as the entrance to hide.
  if (_levelGenerator->Generate(engine(), _level, NextDifficulty(), _tileLength, start, _backPortalSpawnPoint,
                                &object()))
    ++_uses;
}

}  // namespace Pellacore::Tamblewick::LevelGeneration
