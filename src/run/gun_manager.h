#pragma once
// The run's weapon slots and what the player holds.
//
// GunManager (one per run) keeps the slots: the copies of weapons the player carries, each wearing
// down by one per use and breaking at zero. It shows a button per slot with a durability bar (the
// equipped one grows to 1.2), equips a slot on a click, adds picked-up weapons with the stat
// sheet's durability bonus, and when the equipped copy breaks equips the next one, or the default
// weapon when none is left. Weapons whose asset durability is 1000 or more never wear.
//
// WeaponSystem (on the player) puts the weapon in use into the player's hands, swaps the animation
// set and makes it the stat sheet's weapon. Gun is the turret on some cars, firing at the first
// enemy while someone drives.
#include <memory>
#include <string>
#include <vector>

#include "combat/character_so.h"
#include "combat/links.h"
#include "combat/player_so.h"
#include "combat/weapon_so.h"
#include "platform/core/engine.h"
#include "platform/core/engine_singleton.h"
#include "platform/render/renderers.h"
#include "platform/ui/sprite.h"
#include "progress/player_data.h"

namespace Kavrel {

class GunManager : public platform::Component, public IRunWeapons {
 public:
  static constexpr const char* kTypeName = "Kavrel.GunManager";
  static void Describe(platform::TypeBuilder<GunManager>& t);
  static constexpr int kMaxSlots = 4;  // the pickups' limit
  static constexpr int kNeverWears = 1000;
  static constexpr float kActiveScale = 1.2f, kScaleSeconds = 0.2f;

  static platform::EngineSingleton<GunManager> instance;

  std::vector<WeaponPlayer> weaponPlayers;
  std::shared_ptr<WeaponSO> defaultWeapon;
  int weaponUsed = 0;
  std::shared_ptr<platform::Template> slotTemplate;
  platform::Handle<platform::Object> content;
  std::shared_ptr<platform::Sprite> iconBGActive, iconBGUnactive;
  bool isFirstInit = false;
  platform::Handle<platform::Object> currentTransform;
  WeaponPlayer defaultWeaponPlayer;
  // Starts the slots itself on its first frame when the scene has no run clock to do it.
  bool startWithoutRunClock = true;

  void OnWake() override;
  void OnStart() override;
  void OnDestroy() override;

  void StartGunManager(bool isNewGame) override;
  void TambahSenjata(std::shared_ptr<WeaponSO> weaponSO) override;
  std::vector<WeaponPlayer>& WeaponPlayers() override { return weaponPlayers; }
  int WeaponUsed() const override { return weaponUsed; }
  // Equips slot `slot` (a button's click); the button becomes the active one.
  void Click(int slot, platform::Object* gg);
  void StabilizeAll(platform::Object* gg);
  void LoadWeaponFirst(bool isUpdated) override;
  void UpdateCurrent();
  void RefreshAllWeapon() override;
  std::shared_ptr<WeaponSO> GetWeaponSO(const std::string& nama) const;
  // Removes a slot (the pause screen's drop) and rebuilds the buttons; dropping the equipped slot
  // equips slot 0, or the default weapon when none is left.
  void DiscardSlot(int slot);

  // The equipped slot, or `defaultWeaponPlayer` while no slot is equipped.
  WeaponPlayer& currentWeapon();
  // Its index in `weaponPlayers`; -1 for the default weapon.
  int currentIndex() const { return current_; }
  // round(durability × a), halves to even.
  int Bonus(int a) const;
  // The asset name of a weapon ("Weapon/AK47" is "AK47").
  static std::string AssetName(const WeaponSO& weapon);

 private:
  void Equip(int slot);
  void EquipDefault();
  // A resumed run's slots come from the record, which may be damaged or older than the content:
  // a slot whose weapon is not in the game could be neither held nor shown (the hands and the
  // weapon in use would part), and slots past the run's limit would each be built as a button
  // whenever the row changes. Both are dropped, each kind with a log line.
  void KeepUsableSlots();
  void SetBar(platform::Object* button, const WeaponPlayer& slot);
  std::shared_ptr<WeaponSO> StarterWeapon();
  std::shared_ptr<PlayerSO> sheet_;
  int current_ = -1;
};

class WeaponSystem : public platform::Component, public IWeaponSystem {
 public:
  static constexpr const char* kTypeName = "Kavrel.WeaponSystem";
  static void Describe(platform::TypeBuilder<WeaponSystem>& t);
  static platform::EngineSingleton<WeaponSystem> instance;

  std::shared_ptr<PlayerSO> playerData;
  platform::Handle<platform::Object> rightHand, leftHand;
  platform::Handle<platform::ModelRenderer> body3d;
  platform::Handle<platform::Object> rightHandTemp, leftHandTemp;

  void OnWake() override;
  void OnStart() override;
  void OnDestroy() override;
  void ChangeWeapon(std::shared_ptr<WeaponSO> weapon);
  void UpdateCharacter() override;
};

// The character asset of the progress record's selection ("1_Rookies" when there is none yet);
// none, with a log line, when it is missing or broken.
std::shared_ptr<CharacterSO> SelectedCharacter(platform::Engine& engine);

class Gun : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.Gun";
  static void Describe(platform::TypeBuilder<Gun>& t);
  static constexpr float kEffectScale = 3, kBulletLifetime = 3;

  float fireRate = 0.3f;
  std::shared_ptr<platform::Template> blastfx, hitFx, bullet;
  platform::Handle<platform::Object> blastfxInstance, hitFxInstance;
  float currtentRate = 0;
  platform::Handle<platform::Object> firepoint;

  void OnStart() override;
  void EveryFrame() override;

 private:
  platform::Handle<platform::Object> target_;  // the first enemy, held while it stays
};

}  // namespace Kavrel
