#include "combat/horde.h"

#include "combat/health_system.h"
#include "combat/links.h"
#include "platform/core/content_error.h"

using namespace platform;

namespace Kavrel {

void HordeServer::FrameStart(const Clock&) { Snapshot(); }

void HordeServer::Snapshot() {
  Engine& e = engine();
  frame_ = e.time().frameCount;
  Object* player = player_.get();
  if (!player || player->destroyed() || !player->CompareTag("Player")) player = e.FindWithTag("Player");
  if (player != player_.get()) {
    player_ = player;
    playerHealth_ = player ? player->GetComponent<HealthSystem>() : nullptr;
  }
  // While the player drives, the summoner points the horde at the car.
  auto* summoner = e.directory().Find<ISummoner>(Reach::Active);
  Object* target = summoner ? summoner->Target() : nullptr;
  if (!target || !target->activeInHierarchy()) target = player;
  position_ = target ? target->position() : Vec3(0);
  HealthSystem* health = playerHealth_.get();
  alive_ = !health || health->health > 0;
}

Object* HordeServer::Player() {
  Refresh();
  return player_.get();
}

Vec3 HordeServer::PlayerPosition() {
  Refresh();
  return position_;
}

bool HordeServer::PlayerAlive() {
  Refresh();
  return alive_;
}

const IMapLevel* HordeServer::MapLevel(int map) {
  for (auto& l : levels_)
    if (l.map == map) return l.level;
  const std::string path = "Map/Map" + std::to_string(map);
  std::shared_ptr<Asset> asset;
  try {
    asset = engine().assets().Load(path);
  } catch (const ContentError& err) {
    Log::Error(std::string("enemies: the map asset cannot be used: ") + err.what());
  }
  const IMapLevel* level = dynamic_cast<const IMapLevel*>(asset.get());
  if (!asset) Log::Warning("enemies: no map asset \"" + path + "\"; enemies are not scaled by it");
  else if (!level) Log::Warning("enemies: \"" + path + "\" is not a map level; enemies are not scaled by it");
  levels_.push_back({map, asset, level});
  return level;
}

void HordeServer::SceneChanged(const std::string&) {
  player_.reset();
  playerHealth_.reset();
  frame_ = -1;
  levels_.clear();
}

}  // namespace Kavrel
