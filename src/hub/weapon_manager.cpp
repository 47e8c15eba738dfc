/*
 * Keeps the armoury list in step with the record's `myWeapons` and turns taps on it into
 * selection, payment and equipping. After a short delay at start, missing entries are added and
 * the rows built; from then on a change of the equipped weapon goes through the record first, then
 * a save, then a full rebuild by `Init`. A purchase runs from a row's button through `Buy`,
 * `Unlock` and `Equip`, which share the row version and the frame numbers to turn down stale or
 * repeated taps. The screen's `interactable` flag doubles as its open state.
 */
#include "hub/weapon_manager.h"

#include "combat/res.h"
#include "control/input_channel.h"
#include "hub/new_home.h"
#include "hub/screen_parts.h"
#include "platform/core/services.h"
#include "progress/currency_ui.h"
#include "progress/data.h"
#include "progress/notice.h"
#include "progress/number_text.h"
#include "progress/sound.h"
#include "run/gun_manager.h"

namespace Kavrel {
using namespace platform;

EngineSingleton<WeaponManager> WeaponManager::Instance;

// The row taps are not listed among the operations, because `Init` attaches them in code to each
// row it makes.
void WeaponManager::Describe(TypeBuilder<WeaponManager>& t) {
  t.Field("weaponTemplate", &WeaponManager::weaponTemplate);
  t.Field("content", &WeaponManager::content);
  t.Field("weaponSOs", &WeaponManager::weaponSOs);
  t.Field("tandaTanya", &WeaponManager::tandaTanya);
  t.Field("imgEquipped", &WeaponManager::imgEquipped);
  t.Field("txtEquipped", &WeaponManager::txtEquipped);
  t.Operation("InitMyWeapon", &WeaponManager::InitMyWeapon);
  t.Operation("Init", &WeaponManager::Init);
  t.Operation("StabilkanSemua", &WeaponManager::StabilkanSemua);
  t.Operation("OpenArmoury", &WeaponManager::OpenArmoury);
  t.Operation("CloseArmoury", &WeaponManager::CloseArmoury);
}

// Clears the shared pointer only while it still names this object, so a newer manager that has
// already registered itself in `OnWake` stays reachable.
void WeaponManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

namespace {
using hubparts::ImageAt;
using hubparts::RemoveChildren;
using hubparts::TextAt;
// Builds the one-line summary of a row. A durability of `kNeverWears` or more reads "Never wears";
// a smaller one, say 30, reads "30 uses".
std::string Stats(WeaponSO& w) {
  std::string s = "Damage " + std::to_string(w.damage) + "   Range " + ShortestNumber(w.AuthoredRange()) + "   ";
  return s + (w.ammoDurability >= GunManager::kNeverWears ? "Never wears" : std::to_string(w.ammoDurability) + " uses");
}
}  // namespace

// Hides the screen at once, without a fade, so `IsOpen` is false until `OpenArmoury` runs.
void WeaponManager::OnStart() {
  if (CanvasGroup* group = screen()) {
    group->alpha = 0;
    group->interactable = false;
    group->blocksRaycasts = false;
  }
  StartAfterDelay(this);
}

// Takes a handle and not `this`, because the manager or the store can be gone once the wait ends;
// both are tested before use.
Task WeaponManager::StartAfterDelay(Handle<WeaponManager> self) {
  co_await WaitMs(kStartDelayMs);
  if (!self || !DATA::d) co_return;
  // This pointer goes into the `myWeapons` vector, so it must be used before `InitMyWeapon`, whose
  // `push_back` can move the entries.
  MyWeapon* equipped = nullptr;
  for (MyWeapon& w : DATA::d->playerData.myWeapons)
    if (w.isEquip) equipped = &w;
  if (equipped) {
    if (auto weapon = FindWeaponSOByID(equipped->ID, self->weaponSOs)) self->HandToHolder(weapon);
  }
  self->InitMyWeapon();
  self->Init();
}

// Goes through the whole list without stopping at a hit, so a later duplicate replaces an earlier
// one. Empty slots are passed over.
std::shared_ptr<WeaponSO> WeaponManager::FindWeaponSOByID(const std::string& id,
                                                          const std::vector<std::shared_ptr<WeaponSO>>& weaponSOs) {
  std::shared_ptr<WeaponSO> found;
  for (auto& w : weaponSOs)
    if (w && w->nama == id) found = w;
  return found;
}

void WeaponManager::HandToHolder(const std::shared_ptr<WeaponSO>& weapon) {
  // The hub's player carries no weapon holder; the run's does, and reads the sheet as it starts.
  if (WeaponSystem* hands = WeaponSystem::instance) hands->ChangeWeapon(weapon);
  // Set whether or not a holder exists, since the sheet is how the choice made in the hub reaches
  // the run.
  if (auto sheet = RES::PlayerData()) sheet->weapon = weapon;
}

void WeaponManager::InitMyWeapon() {
  DATA* store = DATA::d;
  if (!store) return;
  for (size_t i = 0; i < weaponSOs.size(); ++i) {
    // A name that occurs twice in the list still gets one entry, because the second pass finds the
    // entry added by the first.
    if (!weaponSOs[i] || store->FindMyWeapon(weaponSOs[i]->nama)) continue;
    // Tied to slot 0 of the list, not to the first entry added: if only the weapon of slot 2 lacks
    // an entry, it is added neither active nor equipped.
    const bool first = i == 0;
    store->playerData.myWeapons.push_back(MyWeapon{weaponSOs[i]->nama, first, first});
  }
  store->SaveData();
}

void WeaponManager::Init() {
  RemoveChildren(content.get());
  // Raised before the early return below, so listeners of the removed rows hold an old number even
  // when no new rows are built.
  ++rowsVersion_;
  rowsFrame_ = engine().time().frameCount;
  ShowEquipped();
  DATA* store = DATA::d;
  if (!store || !weaponTemplate || !content) return;
  IconManager* icons = IconManager::Instance;
  for (const MyWeapon& entry : store->playerData.myWeapons) {
    auto weapon = FindWeaponSOByID(entry.ID, weaponSOs);
    if (!weapon) {
      // A weapon this content no longer has (a newer version's, or one taken out): no row, and the
      // entry stays in the record for the version that knows it.
      Log::Warning("Armoury: no weapon \"" + entry.ID + "\" in the list; its entry is kept");
      continue;
    }
    Object* row = engine().Instantiate(*weaponTemplate, content.get());
    row->name = entry.ID;
    row->SetLocalScale(Vec3(1));
    row->SetActive(true);
    if (auto* rect = row->GetComponent<RectTransform>()) rect->SetSize(Vec2(kRowWidth, kRowHeight));
    if (Object* desc = row->Find("txtDesc")) {
      desc->SetActive(false);
      if (auto* t = desc->GetComponent<Text>()) t->text = weapon->desc;
    }
    if (Text* name = TextAt(row, "txtName")) name->text = weapon->nama;
    if (Text* stats = TextAt(row, "txtStats")) stats->text = Stats(*weapon);
    // A weapon without an icon shows the `tandaTanya` sprite instead.
    if (Image* icon = ImageAt(row, "Weapon")) icon->sprite = weapon->icon ? weapon->icon : tandaTanya;
    if (Object* equippedMark = row->Find("Equipped")) equippedMark->SetActive(entry.isEquip);

    Object* buy = row->Find("Button");
    if (Text* price = TextAt(buy, "txtPrice")) price->text = entry.isEquip ? "EQUIPPED" : std::to_string(weapon->price);
    if (Object* key = buy ? buy->Find("Icon") : nullptr) {
      key->SetActive(!entry.isEquip);
      if (auto* image = key->GetComponent<Image>(); image && icons) image->sprite = icons->keys;
    }

    // The listeners below hold handles and a copy of the id, never the entry's address: the vector
    // may have moved its entries by the time of the tap, so the entry is looked up again.
    Handle<WeaponManager> self = this;
    Handle<Object> r = row;
    const std::string id = entry.ID;
    if (auto* click = row->GetComponent<Button>())
      click->onClick.AddListener([self, r, id] {
        if (!self || !DATA::d) return;
        if (MyWeapon* w = DATA::d->FindMyWeapon(id)) self->Click(w, r.get(), true);
      });
    if (auto* button = buy ? buy->GetComponent<Button>() : nullptr) {
      // Nothing to buy for the weapon in hand.
      button->interactable = !entry.isEquip;
      // Copied into the listener as the number of this rebuild. A row built at version 4 still
      // sends 4 after the next `Init` has made it 5, and `Buy` refuses it.
      const uint64_t version = rowsVersion_;
      button->onClick.AddListener([self, id, version] {
        if (self) self->Buy(id, version);
      });
    }
  }
}

void WeaponManager::ShowEquipped() {
  std::shared_ptr<WeaponSO> weapon;
  if (DATA::d)
    for (const MyWeapon& w : DATA::d->playerData.myWeapons)
      if (w.isEquip) weapon = FindWeaponSOByID(w.ID, weaponSOs);
  if (imgEquipped) {
    imgEquipped->sprite = weapon ? weapon->icon : tandaTanya;
  }
  if (txtEquipped) txtEquipped->text = weapon ? weapon->nama : "-";
}

// Puts the rows back to their collapsed size with the description hidden.
void WeaponManager::StabilkanSemua() {
  if (!content) return;
  for (Object* row : content->children()) {
    if (row->destroyed()) continue;
    if (auto* rect = row->GetComponent<RectTransform>()) {
      // A running expansion has to stop first, or it would go on resizing the row after the reset
      // below.
      tween::Kill(rect);
      rect->SetSize(Vec2(kRowWidth, kRowHeight));
    }
    if (Object* desc = row->Find("txtDesc")) desc->SetActive(false);
  }
}

// Collapsing comes before expanding, so at most one row stays open. Tapping the open row does not
// close it: it snaps to 120 high and grows to 240 again.
void WeaponManager::Click(MyWeapon* weapon, Object* per, bool withMusic) {
  if (withMusic) PlaySound("ClickTalent");
  StabilkanSemua();
  if (!weapon || !per) return;
  if (auto* rect = per->GetComponent<RectTransform>())
    tween::Size(*rect, Vec2(kRowWidth, kExpandedHeight), kExpandSeconds);
  if (Object* desc = per->Find("txtDesc")) desc->SetActive(true);
}

void WeaponManager::Buy(const std::string& id, uint64_t rowsVersion) {
  const int64_t frame = engine().time().frameCount;
  // A row from before the last rebuild, or one built in this very frame (not laid out yet, so the
  // tap was aimed at what stood there before), or a tap on a screen that has closed.
  if (rowsVersion != rowsVersion_ || frame == rowsFrame_ || !IsOpen()) return;
  DATA* store = DATA::d;
  MyWeapon* entry = store ? store->FindMyWeapon(id) : nullptr;
  auto weapon = FindWeaponSOByID(id, weaponSOs);
  if (!entry || !weapon) return;
  Unlock(*entry, weapon->price, weapon);
}

// The checks run before anything changes, so a refused purchase costs nothing and does not use up
// the frame's one purchase.
void WeaponManager::Unlock(MyWeapon& w, int price, std::shared_ptr<WeaponSO> ww) {
  DATA* store = DATA::d;
  if (!store || !ww) return;
  const int64_t frame = engine().time().frameCount;
  if (frame == purchaseFrame_) return;  // one purchase a frame, however many taps reached it
  if (w.isEquip) return;  // already in hand: nothing to pay for
  // A balance equal to the price is enough: 10 keys pay for a price of 10 and leave 0, while 9
  // bring up the notice.
  if (store->playerData.currency.keys < price) {
    if (Notice::notice) Notice::notice->NotifUp("Notice!", "Your keys is not enough!");
    return;
  }
  // Recorded before the equip and the rebuilds, so another tap handled later in this frame is
  // turned away.
  purchaseFrame_ = frame;
  PlaySound("UnlockWeapon");
  // Charged before the equip saves, so no saved record holds the weapon without the payment.
  store->playerData.ModifyKeys(-price);
  Equip(w, ww);
  if (CurrencyUI::currencyUI) CurrencyUI::currencyUI->Refresh();
  // Must follow `Equip`: adding entries can move the vector's contents, after which `w` may no
  // longer refer to a valid entry.
  InitMyWeapon();
  Init();
}

// Expects `weapon` to be an element of the record's `myWeapons`. The loop clears every flag, its
// own included, so the flag is set after the loop and exactly one entry ends up equipped.
void WeaponManager::Equip(MyWeapon& weapon, std::shared_ptr<WeaponSO> weaponSO) {
  DATA* store = DATA::d;
  if (!store) return;
  PlaySound("Equip");
  for (MyWeapon& w : store->playerData.myWeapons) w.isEquip = false;
  weapon.isEquip = true;
  store->SaveData();
  HandToHolder(weaponSO);
  // Comes last so that the rows and the equipped panel are drawn from the new flags.
  Init();
}

// Leaves no entry equipped if this was the one in hand; the rebuild then shows "-" as the equipped
// name.
void WeaponManager::Unequip(MyWeapon& weapon) {
  DATA* store = DATA::d;
  if (!store) return;
  PlaySound("Unequip");
  weapon.isEquip = false;
  if (WeaponSystem* hands = WeaponSystem::instance) hands->ChangeWeapon(nullptr);
  store->SaveData();
  Init();
}

CanvasGroup* WeaponManager::screen() const { return object().GetComponent<CanvasGroup>(); }

bool WeaponManager::IsOpen() const {
  CanvasGroup* group = screen();
  return group && group->interactable;
}

void WeaponManager::OpenArmoury() {
  CanvasGroup* group = screen();
  if (!group || group->interactable) return;
  PlaySound("Click");
  // Stops a closing fade that may still be running, so two fades do not pull `alpha` in opposite
  // directions.
  tween::Kill(group);
  tween::Fade(*group, 1, kFadeSeconds);
  // Switched at once and not at the end of the fade, so a second call during the fade returns
  // early.
  group->interactable = true;
  group->blocksRaycasts = true;
  StabilkanSemua();
  // The input channel stays inactive while the screen is open; `CloseArmoury` is the counterpart
  // that turns it on again.
  if (auto input = Pellacore::Tamblewick::Actors::InputChannel::Shared()) input->IsActive = false;
  if (NewHome::instance) NewHome::instance->ShowScreen(NewHome::Panel::armoury);
}

void WeaponManager::CloseArmoury() {
  CanvasGroup* group = screen();
  // A screen that is not open is left alone, so a stray close neither reactivates the input
  // channel nor calls `GoHome`.
  if (!group || !group->interactable) return;
  tween::Kill(group);
  tween::Fade(*group, 0, kFadeSeconds);
  // Buying ends here, while the rows are still fading out, because `Buy` asks `IsOpen`.
  group->interactable = false;
  group->blocksRaycasts = false;
  if (auto input = Pellacore::Tamblewick::Actors::InputChannel::Shared()) input->IsActive = true;
  // GoHome plays the click and brings the home view back.
  if (NewHome::instance) NewHome::instance->GoHome();
}

}  // namespace Kavrel
