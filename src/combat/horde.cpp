/*
 * Answers the horde's shared questions from one snapshot of the chase target, the main camera's
 * view and the car's outline, so answers given between two snapshots agree with each other.
 * Queries other than MapLevel() go through Refresh(), which takes a snapshot only when the frame
 * count has changed. Map levels sit apart, in a list kept until the scene changes.
 */
#include "combat/horde.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

#include "combat/health_system.h"
#include "combat/links.h"
#include "platform/camera/camera.h"
#include "platform/physics/collider.h"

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
  // This is the player's own health even when the target is a car; a player without the component
  // counts as alive.
  alive_ = !health || health->health > 0;
  view_ = View{};
  if (Camera* cam = Camera::Main(e)) {
    const Object& o = cam->object();
    view_.any = true;
    view_.box = cam->orthographic;
    view_.at = o.position();
    view_.right = o.right();
    view_.up = o.up();
    view_.ahead = o.forward();
    // Half the view's height at one unit ahead: 90 degrees gives tan(45) = 1. The clamp keeps the
    // half angle short of 90, where the tangent blows up.
    view_.halfH = cam->orthographic ? cam->orthographicSize
                                    : std::tan(glm::radians(std::clamp(cam->fieldOfView, 1.0f, 179.0f)) * 0.5f);
    view_.halfW = view_.halfH * cam->aspect();
    if (!view_.box) {
      // At halfW 1 the side slants by 45 degrees, so a ball of radius 1 still touches the view
      // with its centre 1.41 outside, measured sideways.
      view_.slackW = std::sqrt(1 + view_.halfW * view_.halfW);
      view_.slackH = std::sqrt(1 + view_.halfH * view_.halfH);
    }
  }
  // The car the target is, or the one the player sits in (parented to it).
  inCar_ = false;
  for (Object* o = target; o; o = o->parent()) {
    if (!o->CompareTag("Car")) continue;
    if (auto* box = o->GetComponent<BoxCollider>()) {
      const Vec3 half = box->size * o->lossyScale() * 0.5f;
      inCar_ = true;
      carCentre_ = o->TransformPoint(box->center);
      carTurn_ = o->rotation();
      // A half width of 1.0 becomes 0.6. The floor of 0 keeps the clamp bounds in ReachPoint()
      // from crossing on a narrow car.
      carHalf_ = {std::max(half.x - kStandInRadius, 0.0f), std::max(half.z - kStandInRadius, 0.0f)};
    }
    break;
  }
}

Vec3 HordeServer::ReachPoint(Vec3 from) {
  Refresh();
  if (!inCar_) return position_;
  Vec3 local = glm::inverse(carTurn_) * (from - carCentre_);
  // With carHalf_ {0.6, 2}, a local (3, 1, 1) becomes (0.6, 0, 1); a point already inside keeps
  // its x and z.
  local = {std::clamp(local.x, -carHalf_.x, carHalf_.x), 0, std::clamp(local.z, -carHalf_.y, carHalf_.y)};
  Vec3 at = carCentre_ + carTurn_ * local;
  at.y = from.y;
  return at;
}

bool HordeServer::InView(Vec3 p, float radius) {
  Refresh();
  if (!view_.any) return true;
  const Vec3 d = p - view_.at;
  const float x = std::fabs(glm::dot(d, view_.right)), y = std::fabs(glm::dot(d, view_.up)),
              z = glm::dot(d, view_.ahead);
  if (view_.box) return x <= view_.halfW + radius && y <= view_.halfH + radius;
  if (z < -radius) return false;
  return x <= z * view_.halfW + radius * view_.slackW && y <= z * view_.halfH + radius * view_.slackH;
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
  auto loaded = engine().assets().TryLoad<IMapLevel>(path);
  if (loaded.why == LoadWhy::Broken) Log::Error("enemies: the map asset cannot be used: " + loaded.message);
  if (loaded.why == LoadWhy::Missing)
    Log::Warning("enemies: no map asset \"" + path + "\"; enemies are not scaled by it");
  if (loaded.why == LoadWhy::WrongType)
    Log::Warning("enemies: \"" + path + "\" is a " + loaded.message +
                 ", not a map level; enemies are not scaled by it");
  const IMapLevel* level = loaded.asset.get();
  // A failed load is stored too, with a null level, so it is not retried or logged again until the
  // scene changes. The shared pointer keeps the asset alive behind the raw one.
  levels_.push_back({map, std::dynamic_pointer_cast<Asset>(loaded.asset), level});
  return level;
}

void HordeServer::SceneChanged(const std::string&) {
  player_.reset();
  playerHealth_.reset();
  frame_ = -1;
  levels_.clear();
}

}  // namespace Kavrel
