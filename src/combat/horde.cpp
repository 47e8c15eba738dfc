#include "combat/horde.h"

#include "combat/health_system.h"
#include "platform/core/content_error.h"

using namespace platform;

namespace Kavrel {

void HordeServer::Refresh() {
  Engine& e = engine();
  if (frame_ == e.time().frameCount) return;
  frame_ = e.time().frameCount;
  Object* player = player_.get();
  if (!player || player->destroyed() || !player->CompareTag("Player")) player = e.FindWithTag("Player");
  if (player != player_.get()) {
    player_ = player;
    playerHealth_ = player ? player->GetComponent<HealthSystem>() : nullptr;
  }
  position_ = player ? player->position() : Vec3(0);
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

float HordeServer::MapScale(int map, std::string_view field) {
  for (auto& s : scales_)
    if (s.map == map && s.field == field) return s.value;
  float value = 1;
  const std::string path = "Map/Map" + std::to_string(map);
  std::shared_ptr<Asset> level;
  try {
    level = engine().assets().Load(path);
  } catch (const ContentError& err) {
    Log::Error(std::string("enemies: the map asset cannot be used: ") + err.what());
  }
  const FieldInfo* f = level && level->type && level->type->selfOfAsset ? level->type->FindField(field) : nullptr;
  if (f) {
    Json j = f->write(level->type->selfOfAsset(level.get()));
    if (j.is_number()) value = j.get<float>();
  } else {
    Log::Warning("enemies: no " + std::string(field) + " in \"" + path + "\"; enemies are not scaled by it");
  }
  scales_.push_back({map, std::string(field), value});
  return value;
}

void HordeServer::SceneChanged(const std::string&) {
  player_.reset();
  playerHealth_.reset();
  frame_ = -1;
  scales_.clear();
}

}  // namespace Kavrel
