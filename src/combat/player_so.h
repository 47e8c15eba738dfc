#pragma once
// The stat sheet ("Manager/PlayerData"): the player's fighting values, one shared instance that the
// mover, attacks, health, shield, enemies, weapon slots and vehicles all read. LoadStats rebuilds
// the derived values from the run's picked skills and the talents bought in the hub.
#include <memory>

#include "combat/weapon_so.h"
#include "platform/core/reflect.h"

namespace Kavrel {

class PlayerSO : public platform::Asset {
 public:
  static constexpr const char* kTypeName = "Kavrel.PlayerSO";
  static void Describe(platform::TypeBuilder<PlayerSO>& t);

  int maxHealth = 50;
  float moveSpeed = 10;
  std::shared_ptr<WeaponSO> weapon;  // the weapon in use; the weapon switcher writes it
  bool isDriving = false;
  float criticalChance = 0;
  float criticalDamage = 0;  // 1.5 once built with no bonuses
  float attackSpeed = 0;     // from skills
  float attackSpeed1 = 0;    // from talents
  float healthMaxBoost = 0;
  float damageReduction = 0;
  float lifesteal = 0;
  float evasion = 0;
  float movementSpeed = 0;
  float explosiveDamage = 0;
  bool explosiveStatus = false;
  float slowEnemyAttackSpeed = 0;  // 0 when the skill is not owned: readers take 0 as 1
  float damageBoost = 0;           // from skills
  float damageBoost1 = 0;          // from the talent "4_Enhanced Arsenal"
  float durability = 0;
  float doubleAttackChance = 0;
  float comboMasteryChance = 0;
  float berserkChance = 0;
  int maxShieldCount = 0;
  int armorPlayer = 0;
  int currentHealth = 0;  // mirrored from the player's health every frame
  int currentShieldCount = 0;
  float currentShadowStepDamage = 0;
  bool canMove = false;
  bool shield = false;
  bool doubleAttack = false;
  bool berserk = false;
  float increaseFirstDamage = 0;
  float recovery = 0;
  int tambahanRange = 0;
  float handling = 0;
  float speedVehicle = 0;
  int luck = 0;
  int wisdom = 0;
  float healPerLevel = 0;
  float lastStand = 0;
  bool isLastStandActive = false;
  float rageMastery = 0;
  bool isFatefulActive = false;
  int fatefulCount = 0;
  float shadowStepDamage = 1;

  // Rebuilds the derived values from the progress store's owned skills and talents, then asks the
  // run's weapon slots and vehicles to take them. Running it again with the same skills and
  // talents gives the same sheet. An owned skill or talent whose asset is missing is left out,
  // with a log line that names it.
  void LoadStats();
};

// The skill options the stat sheet reads, by the name content gives them.
namespace option {
inline constexpr const char* kCritChance = "Crit Chance +5%";
inline constexpr const char* kCritDamage = "Crit Damage +25%";
inline constexpr const char* kDurability = "Durability";
inline constexpr const char* kAttackSpeed = "Attack Speed +5%";
inline constexpr const char* kMovementSpeed = "Movement Speed +5%";
inline constexpr const char* kMaxHP = "Max HP +10%";
inline constexpr const char* kDamageReduction = "Damage Reduction +10%";
inline constexpr const char* kShield = "Shield";
inline constexpr const char* kLifesteal = "Lifesteal on Hit";
inline constexpr const char* kEvasion = "Evasion +10%";
inline constexpr const char* kExplosive = "Explosive +10%";
inline constexpr const char* kSlowEnemyAttack = "Slow enemy attack speed";
inline constexpr const char* kDamage = "Damage 10%";
inline constexpr const char* kDoubleAttack = "Double Attack";
inline constexpr const char* kBerserk = "Berserk";
}  // namespace option

// The talents the stat sheet reads, by asset name ("Talents/" + id).
namespace talent {
inline constexpr const char* kFortifiedEndurance = "1_Fortified Endurance";
inline constexpr const char* kRapidRecovery = "2_Rapid Recovery Protocols";
inline constexpr const char* kVampiricUpgrades = "3_Vampiric Upgrades";
inline constexpr const char* kEnhancedArsenal = "4_Enhanced Arsenal";
inline constexpr const char* kSalvageMagnetism = "5_Salvage Magnetism";
inline constexpr const char* kTurbochargedOffense = "6_Turbocharged Offense";
inline constexpr const char* kSniperSystems = "7_Sniper Systems";
inline constexpr const char* kPrecisionStriking = "8_Precision Striking";
inline constexpr const char* kCriticalOnslaught = "9_Critical Onslaught";
inline constexpr const char* kReinforcedDefenses = "10_Reinforced Defenses";
inline constexpr const char* kAgileManeuvers = "11_Agile Maneuvers";
inline constexpr const char* kVelocityOverdrive = "12_Velocity Overdrive";
inline constexpr const char* kFortunesFavor = "13_Fortune's Favor";
inline constexpr const char* kWisdomAmplification = "14_Wisdom Amplification";
}  // namespace talent

}  // namespace Kavrel
