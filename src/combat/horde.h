#pragma once
// What every enemy of a horde reads each frame, found once for all of them: the player (the
// object tagged "Player", which is the summoner's player), where it stands and whether it lives,
// and the map's scale factors. A thousand zombies asking the scene the same questions every frame is the cost
// this keeps away.
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"

namespace Kavrel {

class HealthSystem;
class IMapLevel;
class IRunClock;
class IRunEnd;
class IRunWeapons;

class HordeServer : public platform::Server {
 public:
  static HordeServer& Of(platform::Engine& e) { return e.ServerOf<HordeServer>(); }

  // Animator names every enemy uses.
  static constexpr const char* kMoveParam = "Move";
  static constexpr const char* kAttackParam = "Attack";
  static constexpr const char* kDamagedParam = "Damaged";
  static constexpr const char* kCastState = "Cast";

  // The player, or none; looked up at most once a frame.
  platform::Object* Player();
  // Its position and whether its health is above 0, as of the frame's first question.
  platform::Vec3 PlayerPosition();
  bool PlayerAlive();

  // The scene's run clock, or none; a missing one is looked for again at most once a frame, so
  // a frame in which hundreds of zombies die searches the scene once, not at every death.
  IRunClock* RunClock();
  // The scene's run end (inactive ones count) and its weapon slots (active only), as
  // FindObjectOfType finds them; the one found is kept while it stays there, and a missing one is
  // looked for again at most once a frame. Every pickup on the ground asks both every frame.
  IRunEnd* RunEnd();
  IRunWeapons* RunWeapons();

  // The level asset "Map/Map" + map, loaded once; none (with a log line, once) when it is
  // missing or not a level, and then enemies are not scaled by it.
  const IMapLevel* MapLevel(int map);

  void SceneChanged(const std::string&) override;

 private:
  void Refresh();
  platform::Handle<platform::Object> player_;
  platform::Handle<platform::Component> summoner_;  // the scene's ISummoner, when there is one
  platform::Handle<HealthSystem> playerHealth_;
  platform::Handle<platform::Component> clock_;
  int64_t clockMissed_ = -1;
  struct Kept {
    platform::Handle<platform::Component> component;
    void* found = nullptr;  // the interface of `component`, saving a cast at every question
    int64_t missed = -1;
  };
  template <class I>
  I* FindKept(Kept& kept, bool includeInactive);
  Kept runEnd_, runWeapons_;
  int64_t frame_ = -1;
  platform::Vec3 position_{0};
  bool alive_ = true;
  struct Level {
    int map;
    std::shared_ptr<platform::Asset> asset;
    const IMapLevel* level;
  };
  std::vector<Level> levels_;
};

}  // namespace Kavrel
