#pragma once
// The zombie summoner of the timed run: rings the player with ordinary zombies in numbers that
// grow with the minutes survived, adds armed zombies every three minutes from the third map on,
// brings the map's boss at ten minutes, pulls stragglers back in front of the player, and replaces
// a wrecked car. All of it runs on game-time invocations started at the first frame, so it stands
// still while a panel holds the time, and none of it does anything once the run is over.
//
// Without a run clock in the scene the minutes survived are counted from the summoner's start.
#include <memory>
#include <vector>

#include "combat/links.h"
#include "platform/core/assets.h"
#include "platform/core/engine.h"
#include "platform/core/engine_singleton.h"

namespace Kavrel {

class ZombieManager : public platform::Component, public ISummoner {
 public:
  static constexpr const char* kTypeName = "Kavrel.ZombieManager";
  static void Describe(platform::TypeBuilder<ZombieManager>& t);
  static platform::EngineSingleton<ZombieManager> instance;

  static constexpr float kWeaponizedPeriod = 180;
  static constexpr float kBossAt = 600;
  static constexpr float kLeashOnFoot = 45, kLeashDriving = 75;
  static constexpr float kReturnOnFoot = 30, kReturnDriving = 50;
  static constexpr int kWeaponizedMinMap = 2;
  static constexpr float kBossAnimatorSpeed = 0.75f;
  static constexpr float kCarHeight = 0.35f;
  static constexpr int kEnemyLayer = 10;

  std::shared_ptr<platform::ObjectList> ZombieList;
  int minZombie = 3;
  int maxZombie = 6;
  std::vector<std::shared_ptr<platform::Template>> zombieTemplates;
  std::vector<std::shared_ptr<platform::Template>> weaponizeZombies;
  std::vector<std::shared_ptr<platform::Template>> bossZombies;
  std::vector<std::shared_ptr<platform::Template>> vehicles;
  platform::Handle<platform::Object> player;
  platform::Handle<platform::Object> zombieRoot;
  platform::Handle<platform::Object> driving;  // the player's child "Driving"
  int zombieCollection = 1;

  // What the trace shows: every zombie this summoner made, and whether the boss came.
  int summoned = 0;
  bool bossSummoned = false;

  // The refill row for m whole minutes survived: the threshold, the refill and how many leading
  // templates are eligible (`collection` is left as it is where the table keeps it).
  static void RefillFor(int minutes, int playerMap, int& minCount, int& maxCount, int& collection);

  void OnWake() override;
  void OnStart() override;
  void OnDestroy() override;

  void SummonZombie();
  void CheckZombiesLocation();
  void SummonWeponizeZombie();
  void SummonBossZombie();
  void SpawnVehicle() override;
  // The object the horde chases: the car while the player drives, the player on foot.
  void SetPlayer(platform::Object* target) override { player = target; }
  platform::Object* Target() const override { return player.get(); }
  void FreezeZombies() override;

  // Whole minutes survived, from the run clock (or from the summoner's start without one).
  int MinutesSurvived() const;
  bool RunOver() const;
  bool IsDriving() const;
  int alive() const;

 private:
  // The player's position plus the ring offset, and a whole-degree yaw.
  platform::Vec3 RingPoint(float height);
  platform::Quat RandomYaw();
  platform::Object* Place(const platform::Template& t, platform::Vec3 at, platform::Quat turn, bool parented);
  double startedAt_ = 0;
  float timeGame_ = 0;
  bool warnedCollection_ = false;
};

}  // namespace Kavrel
