#pragma once
// The zombie summoner of the timed run: rings the player with ordinary zombies in numbers that
// grow with the minutes survived, adds armed zombies every three minutes from the third map on,
// brings the map's boss at ten minutes, pulls stragglers back in front of the player, and replaces
// a wrecked car. All of it runs on game-time invocations started at the first frame, so it stands
// still while a panel holds the time, and none of it does anything once the run is over.
//
// Without a run clock in the scene the minutes survived are counted from the summoner's start.
//
// Whatever it places stands on the ground the horde walks: the point of the navigation mesh
// nearest to the drawn place, within a small reach, that the mesh joins to the player (the town
// ends in the open, and its buildings enclose islands of mesh). A place without one is drawn
// again, a few times; then the zombie is left out, and the boss or a replacement car tries again a
// second later. Without a navigation mesh in the scene the drawn places are taken as they are.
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
  // From a drawn place to the ground taken for it; how many places one summon draws before it is
  // left out; and the seconds after which the boss or a car that found no ground tries again.
  static constexpr float kGroundReach = 2;
  static constexpr int kGroundDraws = 5;
  static constexpr float kRetryAfter = 1;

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
  // The ground taken for a drawn place (above); false when there is none.
  bool Ground(platform::Vec3 at, platform::Vec3* ground);
  // Whether the ground around `at` is free of walls and buildings for `radius` (a car's footprint).
  bool Roomy(platform::Vec3 at, float radius);
  // A ring point (or an ordinary zombie's place) on the ground, drawn at most kGroundDraws times.
  bool RingGround(float height, platform::Vec3* at);
  bool SummonGround(platform::Vec3* at);
  platform::Quat RandomYaw();
  platform::Object* Place(const platform::Template& t, platform::Vec3 at, platform::Quat turn, bool parented);
  double startedAt_ = 0;
  float timeGame_ = 0;
  bool warnedCollection_ = false;
};

}  // namespace Kavrel
