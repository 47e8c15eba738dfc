#pragma once
// What the player collects or walks into during a run: the skill and weapon chests, a dropped
// weapon, a health pickup and the helicopter's landing zone. Each measures the straight-line
// distance from the player (tag "Player") once a frame; "within" is strictly below the radius.
// The player object is inactive while it drives: each holds it meanwhile and takes it as outside,
// and looks it up again only once it is gone (HeldPlayer). Nothing here acts once the run is over.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine_singleton.h"
#include "platform/ui/ui.h"
#include "progress/weapon_drop.h"

namespace Kavrel {

// Standing within `radius` fills `cooldown` in `waitTime` seconds; leaving empties it.
struct ZoneFill {
  bool coolingDown = false;
  float fill = 0;
  // One frame: true when the fill has reached 1.
  bool Step(bool inside, float waitTime, float dt);
};

}  // namespace Kavrel

// A skill or weapon chest.
class Reward3D : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Reward3D";
  static void Describe(platform::TypeBuilder<Reward3D>& t);

  static constexpr float kSkillWait = 0.1f, kWeaponWait = 1;
  static constexpr float kReopenSeconds = 180;
  static constexpr float kThreeWeapons = 0.7f;

  static platform::EngineSingleton<Reward3D> list;
  bool isWeaponBox = false;
  std::vector<std::string> AllSkill;
  std::vector<std::string> remainingSkill;
  std::vector<std::string> currentSkill;
  std::vector<std::string> AllWeapon;
  std::vector<std::string> remainingWeapon;
  std::vector<std::string> currentWeapon;
  platform::Handle<platform::Object> groupLoading;
  platform::Handle<platform::Image> cooldown;
  bool coolingDown = false;
  float waitTime = 1;
  float radius = 3;
  platform::Handle<platform::Object> player;

  void OnWake() override { list = this; }
  void OnEnable() override;
  void EveryFrame() override;
  void OnDestroy() override;

 private:
  void Open();
  Kavrel::ZoneFill fill_;
};

namespace Kavrel {

class RandomWeapon : public platform::Component, public IWeaponPickup {
 public:
  static constexpr const char* kTypeName = "Kavrel.RandomWeapon";
  static void Describe(platform::TypeBuilder<RandomWeapon>& t);
  static constexpr int kMaxWeapons = 4;

  std::string id;
  int currentAmmo = 0;
  float radius = 3;
  bool isClaim = false;
  platform::Handle<platform::Object> player;
  bool isCanTake = false;

  void SetId(std::string weapon) override { id = std::move(weapon); }
  void OnEnable() override;
  void EveryFrame() override;

 private:
  static platform::Task Appear(platform::Handle<RandomWeapon> self);
  void Claim();
};

class Healing : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.Healing";
  static void Describe(platform::TypeBuilder<Healing>& t);
  float radius = 3;
  bool isClaim = false;
  platform::Handle<platform::Object> player;
  bool isCanTake = false;

  void OnEnable() override;
  void EveryFrame() override;

 private:
  static platform::Task Appear(platform::Handle<Healing> self);
};

// The helicopter's landing zone: standing in it for `waitTime` seconds wins the run.
class SaveArea : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.SaveArea";
  static void Describe(platform::TypeBuilder<SaveArea>& t);
  static platform::EngineSingleton<SaveArea> save;
  platform::Handle<platform::Object> groupLoading;
  platform::Handle<platform::Image> cooldown;
  bool coolingDown = false;
  float waitTime = 3;
  float radius = 9;
  platform::Handle<platform::Object> player;

  void OnWake() override { save = this; }
  void OnEnable() override;
  void EveryFrame() override;
  void OnDestroy() override;

 private:
  ZoneFill fill_;
};

}  // namespace Kavrel
