#pragma once
// How combat code reaches the run's components that are built in the folders above it (run/,
// and control/ for the mover): small interfaces those components implement, found with
// GetComponent<I>() on a known object or engine.FindObjectOfType<I>() in the scene. Where none is
// there the step that needs it is skipped, so combat works in any scene. Content still reaches the
// same components by their named operations; these are for code only.
#include "platform/core/object.h"
#include "progress/run_clock.h"

namespace Kavrel {

// The end screen (Kavrel.GameoverManager, run/). Called by the player's death (health), the
// helicopter timeout (run clock) and the landing zone.
class IRunEnd {
 public:
  virtual ~IRunEnd() = default;
  // Ends the run as a victory or a defeat; a repeated call only stops the zombies again.
  virtual void Gameover(bool isWin) = 0;
  // The run has ended (`isGameover`).
  virtual bool IsGameover() const = 0;
};

// The zombie summoner (Kavrel.ZombieManager, run/). Called by a car's health when it is wrecked.
class ISummoner {
 public:
  virtual ~ISummoner() = default;
  // A replacement car near the player.
  virtual void SpawnVehicle() = 0;
};

// The brain of an enemy (Kavrel.EnemyAgent, run/), on the enemy's object. Called by the hit box
// (player hits) and by the enemy's health (its base hit points and its death).
class IEnemyAgent {
 public:
  virtual ~IEnemyAgent() = default;
  // `maxHP`: the base hit points, before the map and difficulty scale them.
  virtual int MaxHP() const = 0;
  // A player's hit: adds the first-hit bonus and passes it to the enemy's health.
  virtual void TakeDamage(int damage, bool critical) = 0;
  // The enemy's health has died: the agent stops and leaves the live list.
  virtual void Die() = 0;
};

// The player's car driving (Kavrel.Driving, run/), on the player's child "Driving", which may be
// inactive while its player sits in a car. Called by a car's health when the car is wrecked.
class IDriver {
 public:
  virtual ~IDriver() = default;
  virtual bool IsDriving() const = 0;
  // The car being driven or last in reach; none when there is none.
  virtual platform::Object* Car() const = 0;
  // Leaves the car.
  virtual void ExitDrive() = 0;
};

// A car's driving extension (Kavrel.ControllerExtention, run/), on every car. Called by the car's
// health and the driving component.
class ICar {
 public:
  virtual ~ICar() = default;
  // The driver's object, none while nobody drives.
  virtual platform::Object* getPlayer() const = 0;
  // Swaps the intact model for the wrecked one.
  virtual void ExplodedCar() = 0;
};

// The player's attack system (Kavrel.AttackSystem), on the player. Called by the mover's dash.
class IPlayerAttack {
 public:
  virtual ~IPlayerAttack() = default;
  // A hit box of the weapon in use, holding damage and crit, removed after hitTime seconds.
  virtual platform::Object* SpawnHitBox(int damage, float hitTime, bool crit) = 0;
};

// The run's weapon slots (Kavrel.GunManager, run/). Called by the stat sheet once it is rebuilt.
class IRunWeapons {
 public:
  virtual ~IRunWeapons() = default;
  // Re-reads the sheet's durability bonus into every slot.
  virtual void RefreshAllWeapon() = 0;
};

// A map's level asset (Kavrel.LevelSO, run/), "Map/Map" + index. Read by an enemy's health.
class IMapLevel {
 public:
  virtual ~IMapLevel() = default;
  // `hpScale`: the map's factor on enemy hit points.
  virtual float HpScale() const = 0;
};

// The player's mover (Pellacore.Tamblewick.Actors.TamblewickMover, control/), on the player.
// Called by the player's health at death and by attacks that hold the player still.
class IPlayerMover {
 public:
  virtual ~IPlayerMover() = default;
  virtual void SetCanMove(bool on) = 0;
};

}  // namespace Kavrel
