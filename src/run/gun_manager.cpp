/*
 * Keeps the list of weapon copies for a run, draws it as a row of buttons, puts the equipped
 * weapon into the player's hands and fires the turret of a car. Adding, discarding or breaking a
 * slot ends in LoadWeaponFirst, which rebuilds the row and equips slot 0 where needed. Equip and
 * EquipDefault set current_ and hand the weapon to WeaponSystem, which records it in the stat
 * sheet. For a resumed run, weaponPlayers has to be filled before StartGunManager(false), which
 * only trims it.
 */
#include "run/gun_manager.h"

#include <algorithm>
#include <unordered_map>

#include "combat/projectile_mover.h"
#include "combat/res.h"
#include "platform/anim/animation.h"
#include "platform/core/math.h"
#include "platform/fx/particles.h"
#include "platform/render/model.h"
#include "platform/render/renderers.h"
#include "platform/tween/tween.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "progress/data.h"
#include "progress/sound.h"
#include "progress/run_clock.h"
#include "run/run_player.h"
#include "run/target_system.h"

using namespace platform;

namespace Kavrel {

EngineSingleton<GunManager> GunManager::instance;
EngineSingleton<WeaponSystem> WeaponSystem::instance;

// ---- The character ----

std::shared_ptr<CharacterSO> SelectedCharacter(Engine& engine) {
  const std::string selected = DATA::d ? DATA::d->playerData.selectedCharacter : std::string();
  auto loaded = engine.assets().TryLoad<CharacterSO>(CharacterSO::PathFor(selected));
  // A missing asset is a warning, a broken or mistyped one an error. The run goes on without a
  // character: StarterWeapon falls back to the stat sheet and UpdateCharacter leaves the model as
  // it is.
  if (loaded.why == LoadWhy::Missing) Log::Warning("No character asset at " + loaded.path);
  if (loaded.why == LoadWhy::Broken)
    Log::Error("the character \"" + CharacterSO::NameFor(selected) + "\" cannot be used: " + loaded.message);
  if (loaded.why == LoadWhy::WrongType)
    Log::Error("the character \"" + CharacterSO::NameFor(selected) + "\" cannot be used: " + loaded.Reason());
  return loaded.asset;
}

// ---- GunManager ----

void GunManager::Describe(TypeBuilder<GunManager>& t) {
  t.Field("defaultWeapon", &GunManager::defaultWeapon);
  t.Field("slotTemplate", &GunManager::slotTemplate);
  t.Field("content", &GunManager::content);
  t.Field("iconBGActive", &GunManager::iconBGActive);
  t.Field("iconBGUnactive", &GunManager::iconBGUnactive);
  t.Field("startWithoutRunClock", &GunManager::startWithoutRunClock);
  t.Operation("UpdateCurrent", &GunManager::UpdateCurrent);
  t.Operation("RefreshAllWeapon", &GunManager::RefreshAllWeapon);
  t.Operation("LoadWeaponFirst", &GunManager::LoadWeaponFirst);
  t.Operation("StartGunManager", &GunManager::StartGunManager);
}

void GunManager::OnWake() {
  instance = this;
  engine().directory().Register<IRunWeapons>(*this);
  sheet_ = RES::PlayerData();
}

void GunManager::OnDestroy() {
  if (instance == this) instance = nullptr;
  engine().directory().Leave<IRunWeapons>(*this);
}

void GunManager::OnStart() {
  // isFirstInit guards against a start that came before this one: starting again as a new game
  // would wipe the slots already set up.
  if (startWithoutRunClock && !isFirstInit && !engine().directory().Find<IRunClock>(Reach::Active))
    StartGunManager(true);
}

// Slots store this name as idName, and GetWeaponSO puts "Weapon/" in front of it to load the asset
// again. A weapon with no path falls back to nama.
std::string GunManager::AssetName(const WeaponSO& weapon) {
  const std::string& p = weapon.path;
  size_t slash = p.find_last_of('/');
  std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  return name.empty() ? weapon.nama : name;
}

// With durability 0.25, a weapon of 30 gets 7.5, rounded to 8, and one of 50 gets 12.5, rounded to
// 12. Without a sheet the bonus is 0.
int GunManager::Bonus(int a) const {
  float durability = sheet_ ? sheet_->durability : 0;
  return RoundHalfEven(static_cast<double>(durability) * a);
}

std::shared_ptr<WeaponSO> GunManager::GetWeaponSO(const std::string& nama) const {
  // A name without an asset reads as none, which the callers cope with; a broken or mistyped
  // asset is a content fault worth a line.
  auto loaded = engine().assets().TryLoad<WeaponSO>("Weapon/" + nama);
  if (loaded.why == LoadWhy::Broken)
    Log::Error("GunManager: the weapon \"Weapon/" + nama + "\" cannot be used: " + loaded.message);
  if (loaded.why == LoadWhy::WrongType) Log::Error("GunManager: the weapon cannot be used: " + loaded.Reason());
  return loaded.asset;
}

// The reference points into weaponPlayers, so it must not be kept across a call that adds or
// removes a slot.
WeaponPlayer& GunManager::currentWeapon() {
  if (current_ >= 0 && static_cast<size_t>(current_) < weaponPlayers.size())
    return weaponPlayers[static_cast<size_t>(current_)];
  return defaultWeaponPlayer;
}

std::shared_ptr<WeaponSO> GunManager::StarterWeapon() {
  if (auto character = SelectedCharacter(engine()))
    if (character->starterWeapon) return character->starterWeapon;
  // No character to ask: the run starts with the stat sheet's weapon, or the default one.
  if (sheet_ && sheet_->weapon) return sheet_->weapon;
  return defaultWeapon;
}

void GunManager::StartGunManager(bool isNewGame) {
  // The count starts afresh on a resumed run too: it becomes 1 below for the weapon in hand, and
  // each pickup adds one.
  weaponUsed = 0;
  if (defaultWeapon) {
    defaultWeaponPlayer.idName = AssetName(*defaultWeapon);
    defaultWeaponPlayer.ammoDurability = defaultWeaponPlayer.currentAmmo = defaultWeapon->ammoDurability;
    defaultWeaponPlayer.ammoDurabilityAsli = defaultWeaponPlayer.currentAmmoAsli = defaultWeapon->ammoDurability;
  }
  isFirstInit = true;
  if (isNewGame) {
    weaponPlayers.clear();
    // With no starter at all the list stays empty and LoadWeaponFirst turns to the default weapon.
    if (auto starter = StarterWeapon()) {
      int a = starter->ammoDurability;
      // The starter begins without the stat sheet's bonus, unlike a weapon from TambahSenjata, so
      // all four numbers are the asset's own.
      weaponPlayers.push_back({AssetName(*starter), a, a, a, a});
    }
  } else {
    KeepUsableSlots();
  }
  weaponUsed += 1;
  // A resumed run with no slot left holds the default weapon (LoadWeaponFirst equips it).
  current_ = -1;
  if (!weaponPlayers.empty()) Equip(0);
  LoadWeaponFirst(false);
}

void GunManager::KeepUsableSlots() {
  std::unordered_map<std::string, bool> known;
  std::vector<std::string> gone;
  size_t kept = 0, read = 0;
  // Packs the usable slots to the front in one pass: read walks the list, kept counts what stays.
  // For A, X, B with X unknown, X is noted in gone, B moves from index 2 to 1, and the list is cut
  // to 2.
  for (; read < weaponPlayers.size() && kept < static_cast<size_t>(kMaxSlots); ++read) {
    const std::string& name = weaponPlayers[read].idName;
    auto [at, fresh] = known.try_emplace(name, false);
    // The answer is kept per name, so several copies of one weapon load its asset once here and a
    // broken one is logged once by this loop. Copies of the same weapon are still separate slots.
    if (fresh) at->second = GetWeaponSO(name) != nullptr;
    if (!at->second) {
      gone.push_back(name);
      continue;
    }
    // A slot already in its place is left alone, since moving a string onto itself may lose its
    // contents.
    if (kept != read) weaponPlayers[kept] = std::move(weaponPlayers[read]);
    ++kept;
  }
  // A damaged record could hold a great many names; the log line stays short. Eight dropped slots
  // give five names "and 3 more".
  constexpr size_t kNamesTold = 5;
  if (!gone.empty()) {
    std::string line =
        "GunManager: " + std::to_string(gone.size()) + " saved slot(s) dropped, of no weapon in the game:";
    for (size_t i = 0; i < gone.size() && i < kNamesTold; ++i) line += " \"" + gone[i] + "\"";
    if (gone.size() > kNamesTold) line += " and " + std::to_string(gone.size() - kNamesTold) + " more";
    Log::Warning(line);
  }
  // The loop stops early only when kMaxSlots good slots are found. Six good ones leave read at 4,
  // so 2 are reported; those past the limit are not looked up at all.
  if (read < weaponPlayers.size())
    Log::Warning("GunManager: " + std::to_string(weaponPlayers.size() - read) + " saved slot(s) dropped past the " +
                 std::to_string(kMaxSlots) + " a run holds");
  weaponPlayers.resize(kept);
}

// kMaxSlots is not checked here, so the caller has to do so before adding.
void GunManager::TambahSenjata(std::shared_ptr<WeaponSO> weaponSO) {
  if (!weaponSO) return;
  int a = weaponSO->ammoDurability;
  int raised = a + Bonus(a);
  // The first two numbers carry the bonus, the last two the asset's own durability. For 100 and a
  // sheet durability of 0.25 that is 125, 125, 100, 100.
  weaponPlayers.push_back({AssetName(*weaponSO), raised, raised, a, a});
  // False keeps the weapon in hand, unless the player held the default: then current_ is -1 and
  // slot 0 is equipped.
  LoadWeaponFirst(false);
  weaponUsed += 1;
}

// The slot must be a valid index, as it is not checked here. A name that no longer loads gives a
// null weapon, which empties the hands.
void GunManager::Equip(int slot) {
  current_ = slot;
  auto weapon = GetWeaponSO(weaponPlayers[static_cast<size_t>(slot)].idName);
  // With no WeaponSystem awake, the weapon goes straight into the stat sheet, from which
  // WeaponSystem::OnStart takes it up.
  if (WeaponSystem* hands = WeaponSystem::instance) hands->ChangeWeapon(weapon);
  else if (sheet_ && weapon) sheet_->weapon = weapon;
}

void GunManager::EquipDefault() {
  // At -1 currentWeapon gives defaultWeaponPlayer, and UpdateCurrent returns at once, so the
  // default weapon cannot break there.
  current_ = -1;
  if (WeaponSystem* hands = WeaponSystem::instance) hands->ChangeWeapon(defaultWeapon);
  else if (sheet_ && defaultWeapon) sheet_->weapon = defaultWeapon;
}

void GunManager::SetBar(Object* button, const WeaponPlayer& slot) {
  // A null button or one without this child is passed over, so UpdateCurrent may hand in an empty
  // currentTransform.
  Object* bar = button ? button->Find("Active/Slider") : nullptr;
  auto* slider = bar ? bar->GetComponent<Slider>() : nullptr;
  if (!slider) return;
  slider->maxValue = static_cast<float>(slot.ammoDurability);
  slider->SetValueWithoutNotify(static_cast<float>(slot.currentAmmo));
}

// Rebuilds the whole row from weaponPlayers. isUpdated true forces slot 0 into the hands, as after
// a break; false keeps the equipped slot if it is still a valid one.
void GunManager::LoadWeaponFirst(bool isUpdated) {
  Engine& e = engine();
  if (Object* holder = content.get())
    for (Object* child : holder->children()) e.Destroy(child);
  // It pointed at one of the buttons just destroyed.
  currentTransform.reset();
  if (weaponPlayers.empty()) {
    EquipDefault();
    return;
  }
  // The equipped slot may have been dropped from the list: slot 0 takes its place.
  const bool lost = current_ < 0 || static_cast<size_t>(current_) >= weaponPlayers.size();
  if (weaponPlayers.size() == 1 || isUpdated || lost) Equip(0);
  // Comes after the equipping, so a scene without a button row still gets its weapon.
  if (!slotTemplate || !slotTemplate->root() || !content) return;
  for (size_t i = 0; i < weaponPlayers.size(); ++i) {
    const WeaponPlayer& slot = weaponPlayers[i];
    Object* button = e.Instantiate(*slotTemplate->root(), content.get());
    button->name = "Slot" + std::to_string(i);
    auto weapon = GetWeaponSO(slot.idName);
    if (Object* icon = button->Find("Image"))
      if (auto* image = icon->GetComponent<Image>(); image && weapon) image->sprite = weapon->icon;
    if (Object* name = button->Find("txtName"))
      if (auto* text = name->GetComponent<Text>(); text && weapon) text->text = weapon->nama;
    SetBar(button, slot);
    const bool active = static_cast<int>(i) == current_;
    if (auto* bg = button->GetComponent<Image>()) bg->sprite = active ? iconBGActive : iconBGUnactive;
    if (auto* click = button->GetComponent<Button>()) {
      // The listener can outlive both the manager and the button, so it holds handles and tests
      // them. The index stays right because adding or removing a slot rebuilds the row with new
      // listeners.
      Handle<GunManager> self = this;
      Handle<Object> b = button;
      const int index = static_cast<int>(i);
      click->onClick.AddListener([self, b, index] {
        if (self && b) self->Click(index, b.get());
      });
    }
    if (active) {
      tween::Scale(*button, kActiveScale, kScaleSeconds);
      currentTransform = button;
    }
  }
}

// Restyles the buttons in place instead of rebuilding the row, which would destroy the very button
// being clicked.
void GunManager::Click(int slot, Object* gg) {
  if (slot < 0 || static_cast<size_t>(slot) >= weaponPlayers.size()) return;
  PlaySound("WeaponEquip");
  Equip(slot);
  currentTransform = gg;
  StabilizeAll(gg);
}

void GunManager::StabilizeAll(Object* gg) {
  if (Object* holder = content.get())
    for (Object* button : holder->children()) {
      // The row may still list buttons that LoadWeaponFirst has destroyed.
      if (button->destroyed()) continue;
      if (auto* bg = button->GetComponent<Image>()) bg->sprite = iconBGUnactive;
      tween::Kill(*button);
      tween::Scale(*button, 1.0f, kScaleSeconds);
    }
  if (!gg) return;
  if (auto* bg = gg->GetComponent<Image>()) bg->sprite = iconBGActive;
  // The loop above has just started shrinking this button along with the others; that tween must
  // end before the growing one starts.
  tween::Kill(*gg);
  tween::Scale(*gg, kActiveScale, kScaleSeconds);
}

// Call it after the equipped slot's currentAmmo has been lowered: it takes nothing off itself, but
// redraws the bar and removes the slot at zero.
void GunManager::UpdateCurrent() {
  if (current_ < 0 || static_cast<size_t>(current_) >= weaponPlayers.size()) return;
  WeaponPlayer& slot = weaponPlayers[static_cast<size_t>(current_)];
  SetBar(currentTransform.get(), slot);
  if (slot.currentAmmo > 0) return;
  Engine& e = engine();
  PlaySound("WeaponDestroy");
  auto weapon = GetWeaponSO(slot.idName);
  // Uses the weapon looked up before the erase below, after which slot no longer refers to the
  // broken copy.
  if (auto* notice = e.directory().Find<IWeaponBrokenNotice>(Reach::Active)) notice->ShowWeaponBroken(weapon);
  weaponPlayers.erase(weaponPlayers.begin() + current_);
  current_ = -1;
  LoadWeaponFirst(true);
}

void GunManager::DiscardSlot(int slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= weaponPlayers.size()) return;
  weaponPlayers.erase(weaponPlayers.begin() + slot);
  // Slots behind the removed one move down by one. With slot 2 equipped, dropping slot 0 makes it
  // slot 1, still the same weapon; dropping slot 2 leaves -1 and LoadWeaponFirst takes slot 0.
  if (slot == current_) current_ = -1;
  else if (slot < current_) current_ -= 1;
  LoadWeaponFirst(false);
}

void GunManager::RefreshAllWeapon() {
  for (WeaponPlayer& slot : weaponPlayers) {
    // Starting from the asset's own durability keeps the bonus from piling up: 100 with 0.25 gives
    // 125 however often this runs. The ammo left and the bars are not touched.
    slot.ammoDurability = slot.ammoDurabilityAsli;
    slot.ammoDurability += Bonus(slot.ammoDurability);
  }
}

// ---- WeaponSystem ----

void WeaponSystem::Describe(TypeBuilder<WeaponSystem>& t) {
  t.Field("rightHand", &WeaponSystem::rightHand);
  t.Field("leftHand", &WeaponSystem::leftHand);
  t.Field("body3d", &WeaponSystem::body3d);
  t.Operation("UpdateCharacter", &WeaponSystem::UpdateCharacter);
}

void WeaponSystem::OnWake() {
  instance = this;
  playerData = RES::PlayerData();
}

void WeaponSystem::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void WeaponSystem::OnStart() {
  // Takes up what Equip or EquipDefault left in the sheet before this component was there. An
  // empty sheet weapon leaves the hands empty.
  if (playerData) ChangeWeapon(playerData->weapon);
  UpdateCharacter();
}

void WeaponSystem::UpdateCharacter() {
  auto character = SelectedCharacter(engine());
  if (character && character->mesh && body3d) body3d->SetModel(character->mesh);
}

void WeaponSystem::ChangeWeapon(std::shared_ptr<WeaponSO> weapon) {
  Engine& e = engine();
  // The old holders go even when the new weapon is null. Switching them off first hides the old
  // model at once, whenever the destroying takes effect.
  for (Handle<Object>* holder : {&rightHandTemp, &leftHandTemp}) {
    if (Object* o = holder->get()) {
      o->SetActive(false);
      e.Destroy(o);
    }
    holder->reset();
  }
  if (!weapon) return;
  auto makeHolder = [&](const Handle<Object>& hand, const char* name) -> Object* {
    // A hand that is not set is replaced by this object. The holder sits at the hand's origin
    // without a turn, so weaponPosition and weaponRotation are measured from the hand itself.
    Object* o = e.CreateObject(name, hand ? hand.get() : &object());
    o->SetLocalPosition(Vec3(0));
    o->SetLocalRotation(Quat{1, 0, 0, 0});
    return o;
  };
  rightHandTemp = makeHolder(rightHand, "RightHandWeapon");
  leftHandTemp = makeHolder(leftHand, "LeftHandWeapon");
  // The range is worked out from AuthoredRange each time, not added to the last value, because the
  // asset is shared: 10 with an extra 2 stays 12 however often the weapon is taken up.
  if (playerData) {
    playerData->weapon = weapon;
    // The talent's extra range belongs to whichever weapon is taken up.
    weapon->range = weapon->AuthoredRange() + static_cast<float>(playerData->tambahanRange);
  }
  // A weapon without an override leaves the controller of the previous one in place.
  if (auto* animator = object().GetComponentInChildren<Animator>(true); animator && weapon->animatorOverride)
    animator->SetController(weapon->animatorOverride);
  if (!weapon->weaponModel || !weapon->weaponModel->root()) return;
  // A weapon with both flags gets two models, one in each hand; with neither flag it has a holder
  // but no model.
  for (auto [flag, holder] : {std::pair{weapon->rightHand, rightHandTemp.get()}, std::pair{weapon->leftHand, leftHandTemp.get()}}) {
    if (!flag || !holder) continue;
    Object* model = e.Instantiate(*weapon->weaponModel->root(), holder);
    model->SetLocalPosition(weapon->weaponPosition);
    model->SetLocalRotation(EulerDegrees(weapon->weaponRotation));
  }
}

// ---- Gun, the car turret ----

void Gun::Describe(TypeBuilder<Gun>& t) {
  t.Field("fireRate", &Gun::fireRate, 0.0f, 3600.0f);
  t.Field("blastfx", &Gun::blastfx);
  t.Field("hitFx", &Gun::hitFx);
  t.Field("bullet", &Gun::bullet);
  t.Field("firepoint", &Gun::firepoint);
}

void Gun::OnStart() {
  Engine& e = engine();
  Object* point = firepoint ? firepoint.get() : &object();
  if (blastfx && blastfx->root()) {
    // One flash is made here under the fire point and replayed for each shot, instead of a new one
    // every time.
    Object* flash = e.Instantiate(*blastfx->root(), point->position(), Quat{1, 0, 0, 0}, point);
    flash->SetLocalScale(flash->localScale() * kEffectScale);
    flash->SetActive(false);
    blastfxInstance = flash;
  }
  if (hitFx && hitFx->root()) {
    Object* fx = e.Instantiate(*hitFx->root());
    fx->SetLocalScale(fx->localScale() * kEffectScale);
    fx->SetActive(false);
    hitFxInstance = fx;
  }
  // The first shot comes a full interval after the start, not at once.
  currtentRate = fireRate;
}

void Gun::EveryFrame() {
  auto* car = object().GetComponentInParent<ICar>();
  // The countdown stands still while nobody is in the car and goes on from there.
  if (!car || !car->getPlayer()) return;
  Engine& e = engine();
  currtentRate -= e.time().deltaTime;
  if (currtentRate >= 0) return;
  // fireRate is the seconds between shots: at 0.3 and frames of 0.016 the gun fires on the 19th
  // frame. The reset comes before the search, so with no enemy about the next search also waits a
  // full interval.
  currtentRate = fireRate;
  Object* enemy = TargetSystem::FirstLiveEnemy(target_, e);
  if (!enemy) return;
  Object* point = firepoint ? firepoint.get() : &object();
  // Aimed before the bullet is made, since the bullet takes over the point's rotation.
  point->LookAt(enemy->position());
  if (Object* flash = blastfxInstance.get()) {
    flash->SetActive(true);
    if (auto* particles = flash->GetComponent<ParticleSystem>()) particles->Play();
  }
  if (!bullet || !bullet->root()) return;
  Object* shot = e.Instantiate(*bullet->root(), point->position(), point->rotation());
  // A bullet made without a parent flies once it is given its speed.
  if (auto* flight = shot->GetComponent<Qel_ProjectileMover>()) {
    flight->speed = flight->oroginalSpeed;
    if (flight->sc) flight->sc->SetEnabled(true);
    if (flight->ps) flight->ps->Play();
  }
  // Removes the bullet after its lifetime, so that shots which hit nothing do not pile up.
  e.Destroy(shot, kBulletLifetime);
}

}  // namespace Kavrel
