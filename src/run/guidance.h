#pragma once
// What shows the player the way during a run: the arrow over the player, pointing at the next skill
// chest (tag "LootBox") or, once the helicopter is coming, at the landing zone (tag
// "SaveAreaPoint"), with its distance on the screen; and a screen pointer to the loot box. Each
// holds its goal while it stays there (tagged, active, not destroyed) and looks it up again only
// once it is gone.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/engine_singleton.h"
#include "platform/ui/ui.h"

namespace Kavrel {

// A 3D arrow over the player pointing at the current goal (the loot box, or the landing zone in
// the helicopter phase), with a distance label on the screen.
class Arrow : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.Arrow";
  static void Describe(platform::TypeBuilder<Arrow>& t);
  std::shared_ptr<platform::Sprite> spriteHelicopter, spriteBox;
  float radius = 8;
  platform::Handle<platform::Object> exitGate;  // the goal outside the helicopter phase
  std::vector<std::string> goalTags{"LootBox"};  // tried in order; the first found is the goal
  platform::Handle<platform::Object> player;
  platform::Handle<platform::Text> txtDistance;
  bool isActive = false;

  void Activate();
  void Deactivate();

  void OnEnable() override;
  void OnStart() override;
  void EveryFrame() override;

 private:
  static platform::Task FindPlayerLater(platform::Handle<Arrow> self);
  platform::Handle<platform::Object> landingPoint_;  // the goal of the helicopter phase
};

// A screen-space arrow and distance label for the nearest loot box.
class DistanceReward : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.DistanceReward";
  static void Describe(platform::TypeBuilder<DistanceReward>& t);
  static platform::EngineSingleton<DistanceReward> instance;
  platform::Handle<platform::Text> txtDistance;
  platform::Handle<platform::Object> arrow;
  platform::Handle<platform::Object> rt;

  void OnWake() override { instance = this; }
  void OnStart() override;
  void EveryFrame() override;
  void OnDestroy() override;

 private:
  platform::Handle<platform::Object> box_;
};

// "12.35m": a distance with two decimals.
std::string DistanceText(float metres);

}  // namespace Kavrel
