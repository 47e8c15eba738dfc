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
  // Where a zombie standing at `from` measures its reach to and heads for: the player's position
  // on foot. While the player sits in a car it is the point of the car's outline nearest `from`,
  // drawn in by a walking player's radius and at `from`'s height: a zombie beside the car's door
  // or bumper is as near it as one beside a player on foot, where the car's centre (raised, and
  // further than a strike's reach from most of its outline) would keep it out of range.
  platform::Vec3 ReachPoint(platform::Vec3 from);
  // The player's radius on foot, as the car's outline is drawn in by it.
  static constexpr float kStandInRadius = 0.4f;

  // Whether any of the ball of `radius` about `p` is in the main camera's view, as of the
  // snapshot; everything is without a camera. Sides only: nothing of a map is beyond the far plane.
  bool InView(platform::Vec3 p, float radius);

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
  // The box of the car the player sits in, as of the snapshot: its centre, its turn and its
  // half size drawn in by kStandInRadius (x and z).
  bool inCar_ = false;
  platform::Vec3 carCentre_{0};
  platform::Quat carTurn_{1, 0, 0, 0};
  platform::Vec2 carHalf_{0};
  // The main camera's view as of the snapshot: its place and axes, and the half widths of its
  // view at one unit ahead (perspective) or of its box (orthographic).
  struct View {
    bool any = false, box = false;
    platform::Vec3 at{0}, right{1, 0, 0}, up{0, 1, 0}, ahead{0, 0, 1};
    float halfW = 1, halfH = 1;
    // How far a ball's centre may lie outside a side, per unit of radius: the side's slant.
    float slackW = 1, slackH = 1;
  } view_;
  struct Level {
    int map;
    std::shared_ptr<platform::Asset> asset;
    const IMapLevel* level;
  };
  std::vector<Level> levels_;
};

}  // namespace Kavrel
