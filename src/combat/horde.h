#pragma once
// What every enemy of a horde reads each frame, found once for all of them: the player (the
// object tagged "Player", which is the summoner's player), where it stands and whether it lives,
// and the map's scale factors. A thousand zombies asking the scene the same questions every frame is the cost
// this keeps away. The run's other parts (its clock, its end, its weapon slots) are in the
// engine's directory.
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"

namespace Kavrel {

class HealthSystem;
class IMapLevel;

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
  // Its position (the car's while it drives) and whether its health is above 0, as of the frame's
  // start or, once physics has stepped, its latest step: a zombie sees the player where the bodies
  // last put it, and every zombie of a frame's update sees the same one.
  platform::Vec3 PlayerPosition();
  bool PlayerAlive();

  // The level asset "Map/Map" + map, loaded once; none (with a log line, once) when it is
  // missing or not a level, and then enemies are not scaled by it.
  const IMapLevel* MapLevel(int map);

  // Take the snapshot of the player: at the frame's start (a frame at time scale 0 steps no
  // physics), then again after each physics step, since the player's body moves in it.
  void FrameStart(const platform::Clock&) override;
  void PhysicsStep(const platform::Clock&, float) override { Snapshot(); }
  void SceneChanged(const std::string&) override;

 private:
  // The snapshot; a question in a frame that has none yet (the server was made during it, or the
  // scene changed) takes it then.
  void Snapshot();
  void Refresh() {
    if (frame_ != engine().time().frameCount) Snapshot();
  }
  platform::Handle<platform::Object> player_;
  platform::Handle<HealthSystem> playerHealth_;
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
