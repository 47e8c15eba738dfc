#include "combat/horde.h"

#include "combat/health_system.h"
#include "combat/links.h"
#include "progress/run_clock.h"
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
  // While the player drives, the summoner points the horde at the car.
  if (!summoner_) summoner_ = dynamic_cast<Component*>(e.FindObjectOfType<ISummoner>());
  auto* summoner = dynamic_cast<ISummoner*>(summoner_.get());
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

IRunClock* HordeServer::RunClock() {
  Engine& e = engine();
  if (Component* c = clock_.get(); c && !c->destroyed() && c->isActiveAndEnabled()) return dynamic_cast<IRunClock*>(c);
  clock_.reset();
  if (clockMissed_ == e.time().frameCount) return nullptr;
  IRunClock* found = e.FindObjectOfType<IRunClock>();
  clock_ = dynamic_cast<Component*>(found);
  clockMissed_ = found ? -1 : e.time().frameCount;
  return found;
}

const IMapLevel* HordeServer::MapLevel(int map) {
  for (auto& l : levels_)
    if (l.map == map) return l.level;
  const std::string path = "Map/Map" + std::to_string(map);
  auto loaded = engine().assets().TryLoad<IMapLevel>(path);
  if (loaded.why == LoadWhy::Broken) Log::Error("enemies: the map asset cannot be used: " + loaded.message);
  if (loaded.why == LoadWhy::Missing)
    Log::Warning("enemies: no map asset \"" + path + "\"; enemies are not scaled by it");
  if (loaded.why == LoadWhy::WrongType)
    Log::Warning("enemies: \"" + path + "\" is a " + loaded.message +
                 ", not a map level; enemies are not scaled by it");
  const IMapLevel* level = loaded.asset.get();
  levels_.push_back({map, std::dynamic_pointer_cast<Asset>(loaded.asset), level});
  return level;
}

template <class I>
I* HordeServer::FindKept(Kept& kept, bool includeInactive) {
  Engine& e = engine();
  if (Component* c = kept.component.get();
      c && !c->destroyed() && !c->object().destroyed() && (includeInactive || c->object().activeInHierarchy()))
    return static_cast<I*>(kept.found);
  kept = Kept{{}, nullptr, kept.missed};
  if (kept.missed == e.time().frameCount) return nullptr;
  I* found = e.FindObjectOfType<I>(includeInactive);
  kept.component = dynamic_cast<Component*>(found);
  kept.found = found;
  kept.missed = found ? -1 : e.time().frameCount;
  return found;
}

IRunEnd* HordeServer::RunEnd() { return FindKept<IRunEnd>(runEnd_, true); }
IRunWeapons* HordeServer::RunWeapons() { return FindKept<IRunWeapons>(runWeapons_, false); }

void HordeServer::SceneChanged(const std::string&) {
  runEnd_ = {};
  runWeapons_ = {};
  player_.reset();
  summoner_.reset();
  playerHealth_.reset();
  clock_.reset();
  clockMissed_ = -1;
  frame_ = -1;
  levels_.clear();
}

}  // namespace Kavrel
