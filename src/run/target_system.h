#pragma once
// Target choice for the player's attacks: every frame the nearest live enemy of the shared enemy
// list closer than `radius` (the weapon's range, set by the attack system), the earlier list entry
// winning a tie. It draws the range ring around the player and puts the target marker, with a
// punch, under the chosen enemy. A dead enemy is never a target: its corpse stays tagged "Enemy"
// until it is removed.
#include <limits>
#include <memory>

#include "combat/player_so.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/fx/line.h"

namespace Kavrel {

class TargetSystem : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.TargetSystem";
  static void Describe(platform::TypeBuilder<TargetSystem>& t);

  platform::Handle<platform::Object> systemTree;
  std::shared_ptr<platform::ObjectList> enemyList;
  platform::Handle<platform::Object> rangeDisplay;
  platform::Handle<platform::Object> targetDisplay;
  platform::Handle<platform::LineRenderer> lineRenderer;
  float radius = 10;
  platform::Handle<platform::Object> currentTarget;
  float currentTargetDistance = std::numeric_limits<float>::infinity();
  int subdivision = 20;
  std::shared_ptr<PlayerSO> playerData;

  void OnWake() override;
  void OnStart() override;
  // The ring and the marker lie in the world; they go with the player when it is put away (into
  // a car) and come back with it.
  void OnEnable() override;
  void OnDisable() override;
  void EveryFrame() override;

  platform::Object* GetTargetDisplay() const { return targetDisplay.get(); }
  void SetTargetDisplay(platform::Object* target);
  void UnsetTargetDisplay();
  // Chooses the target; the nearest enemy and its distance, or none and +∞.
  void EvaluateAllEnemies();
  void DrawLine();

  // The first live object tagged "Enemy" in the engine's tag order (the car turret's aim), held
  // in `held` while it stays live and looked up again once it is not; none without one.
  static platform::Object* FirstLiveEnemy(platform::Handle<platform::Object>& held, platform::Engine& e);
  static constexpr const char* kEnemyTag = "Enemy";

 private:
  bool markerShown_ = false;
};

}  // namespace Kavrel
