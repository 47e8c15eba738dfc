#pragma once
// How combat code reaches the run's components that are built in the folders above it (run/,
// and control/ for the mover): small interfaces those components implement, found with
// GetComponent<I>() on a known object or in the engine's directory (engine.directory().Find<I>(),
// platform/core/directory.h), where the run's components register as they wake. Where none is
// there the step that needs it is skipped, so combat works in any scene. Content still reaches the
// same components by their named operations; these are for code only.
#include <memory>
#include <vector>

#include "platform/core/object.h"
#include "progress/player_data.h"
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

// The zombie summoner (Kavrel.ZombieManager, run/). Called by a car's health when it is wrecked,
// by the driving component, which hands the zombies' attention to the car and back, and by the
// end screen, which stops the horde when the run ends.
class ISummoner {
 public:
  virtual ~ISummoner() = default;
  // A replacement car near the player.
  virtual void SpawnVehicle() = 0;
  // `player`: what the zombies chase and the summoner rings (the car while someone drives it).
  virtual void SetPlayer(platform::Object* target) = 0;
  // What the zombies chase now; none leaves the choice to the object tagged "Player".
  virtual platform::Object* Target() const { return nullptr; }
  // Every zombie of `ZombieList` stops for good: its agent and its navigation agent are switched
  // off. Safe to call again.
  virtual void FreezeZombies() = 0;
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

class WeaponSO;

// The run's weapon slots (Kavrel.GunManager, run/). Called by the stat sheet once it is rebuilt,
// and by the run clock (start, snapshot, resume), the pause panel (its list and the discard), the
// weapon pickup and the end screen.
class IRunWeapons {
 public:
  virtual ~IRunWeapons() = default;
  // Re-reads the sheet's durability bonus into every slot.
  virtual void RefreshAllWeapon() = 0;
  // Starts the slots: a fresh run gets the starter weapon, a resumed one keeps the slots restored
  // into WeaponPlayers() just before.
  virtual void StartGunManager(bool isNewGame) = 0;
  // `weaponPlayers`: the slots in order, the first being the weapon in hand.
  virtual std::vector<WeaponPlayer>& WeaponPlayers() = 0;
  // Equips the first slot again (after a discard).
  virtual void LoadWeaponFirst(bool withEffect) = 0;
  // `TambahSenjata`: adds a weapon as a new slot (a picked-up drop).
  virtual void TambahSenjata(std::shared_ptr<WeaponSO> weapon) = 0;
  // `weaponUsed`: how many weapons this run has held.
  virtual int WeaponUsed() const = 0;
};

// The player's weapon system (Kavrel.WeaponSystem, run/), on the player. Called by a resumed run
// once it has put back the character it was played with.
class IWeaponSystem {
 public:
  virtual ~IWeaponSystem() = default;
  // Reloads the selected character's body and weapon.
  virtual void UpdateCharacter() = 0;
};

// The run manager's broken-weapon notice (Kavrel.GamePlayManager, run/). Called by the run
// weapons when a slot wears out.
class IWeaponBrokenNotice {
 public:
  virtual ~IWeaponBrokenNotice() = default;
  // Slides the notice in with the weapon's icon; a call while it shows is dropped.
  virtual void ShowWeaponBroken(std::shared_ptr<WeaponSO> weaponSO) = 0;
};

// The run's pause (Kavrel.PauseManager and the level-up panel, Kavrel.RewardManager, run/): read
// by the attacks, which stand still while a panel has stopped the game. A scene without one is
// never paused.
class IRunPause {
 public:
  virtual ~IRunPause() = default;
  virtual bool IsPaused() const = 0;
};

// A map's level asset (Kavrel.LevelSO, run/), "Map/Map" + index. Read by an enemy's health and
// its agent.
class IMapLevel {
 public:
  virtual ~IMapLevel() = default;
  // `hpScale`: the map's factor on enemy hit points.
  virtual float HpScale() const = 0;
  // `damageScale`: the map's factor on enemy attack damage.
  virtual float DamageScale() const = 0;
};

// The player's mover (Pellacore.Tamblewick.Actors.TamblewickMover, control/), on the player.
// Called by the player's health at death and by attacks that hold the player still.
class IPlayerMover {
 public:
  virtual ~IPlayerMover() = default;
  virtual void SetCanMove(bool on) = 0;
};

}  // namespace Kavrel
