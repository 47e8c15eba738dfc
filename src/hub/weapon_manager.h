#pragma once
// The armoury of the hub: a row per weapon of its authored list with the weapon's price in keys.
// Paying the price makes the weapon the equipped one, which goes to the player's weapon holder
// and the stat sheet. The entries live in the record's `myWeapons`, which a timed run empties as it
// starts, so the list starts over (its first weapon equipped) after every run.
//
// A purchase happens at most once a frame and only from rows of the latest rebuild that have been
// laid out: a second tap in the same frame, a tap that lands on a row from before a rebuild, on a
// row made in that very frame, or on the screen after it closed buys nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "combat/weapon_so.h"
#include "platform/core/engine_singleton.h"
#include "platform/core/task.h"
#include "platform/ui/ui.h"
#include "progress/player_data.h"

namespace Kavrel {

class WeaponManager : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.WeaponManager";
  static void Describe(platform::TypeBuilder<WeaponManager>& t);

  static constexpr float kRowWidth = 750, kRowHeight = 120, kExpandedHeight = 240;
  static constexpr float kExpandSeconds = 0.2f, kFadeSeconds = 0.2f;
  static constexpr int kStartDelayMs = 50;

  static platform::EngineSingleton<WeaponManager> Instance;
  // One row, kept inactive: children "Button" (with "txtPrice" and "Icon"), "txtDesc" (shown
  // while the row is expanded), and "Weapon" (its icon), "txtName", "txtStats" when the row has them.
  platform::Handle<platform::Object> weaponTemplate;
  platform::Handle<platform::Object> content;
  // The armoury's weapons; the first is free and equipped for a new player.
  std::vector<std::shared_ptr<WeaponSO>> weaponSOs;
  std::shared_ptr<platform::Sprite> tandaTanya;
  // The equipped weapon beside the list (optional).
  platform::Handle<platform::Image> imgEquipped;
  platform::Handle<platform::Text> txtEquipped;

  // Adds an entry for every weapon of the list without one (the first one active and equipped);
  // saves in every case.
  void InitMyWeapon();
  // Rebuilds the rows, one per entry whose weapon is in the list (an entry without its weapon is
  // skipped and stays in the record).
  void Init();
  // Expands `per`, the row of `weapon`, after collapsing every row; none only collapses.
  void Click(MyWeapon* weapon, platform::Object* per, bool withMusic);
  void StabilkanSemua();
  // Pays `price` keys for `ww` and equips it; the weapon already equipped costs nothing.
  void Unlock(MyWeapon& w, int price, std::shared_ptr<WeaponSO> ww);
  void Equip(MyWeapon& weapon, std::shared_ptr<WeaponSO> weaponSO);
  void Unequip(MyWeapon& weapon);
  // The last weapon of the list named `id`, or none.
  static std::shared_ptr<WeaponSO> FindWeaponSOByID(const std::string& id,
                                                    const std::vector<std::shared_ptr<WeaponSO>>& weaponSOs);

  // The screen, opened by its zone in the yard and closed by its close button.
  void OpenArmoury();
  void CloseArmoury();
  bool IsOpen() const;

  void OnWake() override { Instance = this; }
  void OnStart() override;
  void OnDestroy() override;

 private:
  static platform::Task StartAfterDelay(platform::Handle<WeaponManager> self);
  // A row's buy button: refused unless it is a row of the latest rebuild, laid out, on an open
  // screen, in a frame without a purchase yet.
  void Buy(const std::string& id, uint64_t rowsVersion);
  void HandToHolder(const std::shared_ptr<WeaponSO>& weapon);
  void ShowEquipped();
  platform::CanvasGroup* screen() const;
  uint64_t rowsVersion_ = 0;
  int64_t rowsFrame_ = -1;
  int64_t purchaseFrame_ = -1;
};

}  // namespace Kavrel
