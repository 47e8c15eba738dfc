#pragma once
// The player's shield: charge objects orbiting the player, one per charge on the stat sheet
// (`currentShieldCount` of `maxShieldCount`). A charge swallows a whole hit on the player or on the
// car being driven (HealthSystem spends it); every `shieldCoolDown` seconds of game time a tick
// refills all charges at once. Breaking the last charge shows the shatter effect for a second.
#include <memory>

#include "combat/player_so.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/engine_singleton.h"

namespace Kavrel {

class Shield : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.Shield";
  static void Describe(platform::TypeBuilder<Shield>& t);

  static constexpr float kShatterSeconds = 1;

  // The one shield of the scene, set at its start.
  static platform::EngineSingleton<Shield> instance;

  bool shield = false;  // at least one charge is up
  std::shared_ptr<platform::Template> objectShield;  // one charge
  std::shared_ptr<platform::Template> shatter;       // the effect of the last charge breaking
  platform::Handle<platform::Object> shatterObject;  // its instance, made at start
  float shieldCoolDown = 10;
  double timeCooldown = 0;                  // game time of the next recharge tick
  platform::Handle<platform::Object> shieldPos;  // holds the charges; leaves the player at start
  float shieldScale = 1;
  float shatterScale = 1;
  platform::Handle<platform::Object> curShield;
  // The charge holder follows the player's position (not its turns) and spins at this rate, in
  // degrees a second, so the charges orbit.
  float orbitSpeed = 120;
  std::shared_ptr<PlayerSO> playerData;

  void OnStart() override;
  void EveryFrame() override;
  void OnDestroy() override;

  // Refills the charges to the maximum and makes the missing charge objects.
  void init();
  // Spends one charge.
  void DecreseShield();
  void showShatter();
  void HideShatter();

  // Charge objects under the holder.
  int chargeObjects() const;

 private:
  platform::Object* Charge(bool first) const;
  void RemoveCharge(platform::Object* charge);
};

}  // namespace Kavrel
