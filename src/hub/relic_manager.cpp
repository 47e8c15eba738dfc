/*
 * Runs the relic grid, the detail panel and the paid draw on top of the player's record. Start-up
 * loads the relic assets, gives each one an entry in the record and builds the tiles; the asset
 * name ties asset, entry and tile together. Changes go to the record and are saved first, then
 * Init rebuilds the grid from it. A draw passes through UnlockRelic, Reveal, CloseAnim and FlyBack
 * in that order, and the flags isShow, revealShown_ and closing_ keep a tap from starting a step
 * early or twice.
 */
#include "hub/relic_manager.h"

#include "control/input_channel.h"
#include "hub/new_home.h"
#include "hub/screen_parts.h"
#include "platform/core/services.h"
#include "progress/currency_ui.h"
#include "progress/data.h"
#include "progress/notice.h"
#include "progress/sound.h"

namespace Kavrel {
using namespace platform;

EngineSingleton<RelicManager> RelicManager::Instance;

void RelicManager::Describe(TypeBuilder<RelicManager>& t) {
  t.Field("relicTemplate", &RelicManager::relicTemplate);
  t.Field("content", &RelicManager::content);
  t.Field("btnUnlock", &RelicManager::btnUnlock);
  t.Field("panel", &RelicManager::panel);
  t.Field("txtTitle", &RelicManager::txtTitle);
  t.Field("txtDesc", &RelicManager::txtDesc);
  t.Field("icon", &RelicManager::icon);
  t.Field("btnEquip", &RelicManager::btnEquip);
  t.Field("animGacha", &RelicManager::animGacha);
  t.Field("txtGoldSoul", &RelicManager::txtGoldSoul);
  t.Operation("InitMyRelic", &RelicManager::InitMyRelic);
  t.Operation("Init", &RelicManager::Init);
  t.Operation("UnlockRelic", &RelicManager::UnlockRelic);
  t.Operation("CloseAnim", &RelicManager::CloseAnim);
  t.Operation("OpenRelic", &RelicManager::OpenRelic);
  t.Operation("CloseRelic", &RelicManager::CloseRelic);
  t.Operation("ClosePanel", &RelicManager::ClosePanel);
}

void RelicManager::OnDestroy() {
  // Cleared only while it still points here, so a manager that woke later keeps its registration.
  if (Instance == this) Instance = nullptr;
}

namespace {
using hubparts::FadeGroup;
using hubparts::HideGroup;
using hubparts::ImageAt;
using hubparts::RemoveChildren;
using hubparts::SetActiveAt;
using hubparts::TextAt;
}  // namespace

// Takes what follows the last slash: "a/b/c" gives "c", and a path without a slash is used whole.
// An empty result, as from "Relic/", falls back to the relic's nama.
std::string RelicManager::AssetName(const RelicSO& relic) {
  const std::string& p = relic.path;
  size_t slash = p.find_last_of('/');
  std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  return name.empty() ? relic.nama : name;
}

Object* RelicManager::Gacha(std::string_view path) const {
  return animGacha ? animGacha->object().Find(path) : nullptr;
}

CanvasGroup* RelicManager::screen() const { return object().GetComponent<CanvasGroup>(); }

// FadeGroup sets interactable at once, so the screen counts as open from the start of its fade in
// and as closed from the start of its fade out.
bool RelicManager::IsOpen() const {
  CanvasGroup* group = screen();
  return group && group->interactable;
}

void RelicManager::OnStart() {
  HideGroup(screen());
  HideGroup(panel.get());
  HideGroup(animGacha.get());
  SetActiveAt(animGacha ? &animGacha->object() : nullptr, "ButtonClose", false);
  if (Object* bgText = Gacha("BG/txt")) bgText->SetActive(false);

  // Loaded before the two calls below, since both walk relicSOs.
  relicSOs = engine().assets().LoadAll<RelicSO>(kFolder);
  InitMyRelic();
  Init();
  if (btnUnlock) {
    Object& b = btnUnlock->object();
    // The label is written from the same constant that UnlockRelic charges, so the shown and the
    // paid price agree.
    if (Text* cost = TextAt(&b, "txtCostUnlock")) cost->text = std::to_string(kPrice);
    if (Image* soul = ImageAt(&b, "Icon"); soul && IconManager::Instance) soul->sprite = IconManager::Instance->coin;
  }
  // The card's resting place, taken before any reveal has moved it; FlyBack puts the card back
  // here.
  if (Object* group = Gacha("Group")) posGroup = group->localPosition();
}

// Adds a locked, unequipped entry for each relic the record lacks. Entries already there keep
// their state, so running it again changes nothing, and a newly added asset simply gets its own
// entry.
void RelicManager::InitMyRelic() {
  DATA* store = DATA::d;
  if (!store) return;
  for (auto& relic : relicSOs) {
    const std::string id = AssetName(*relic);
    if (!store->FindMyRelic(id)) store->playerData.myRelic.push_back(MyRelic{id, false, false});
  }
  store->SaveData();
}

// Reads the record itself rather than yangBelumDidapat, which is only as fresh as the last Init. A
// relic without an entry is left out, because there would be nothing to mark as unlocked.
std::vector<std::shared_ptr<RelicSO>> RelicManager::LockedNow() const {
  std::vector<std::shared_ptr<RelicSO>> out;
  DATA* store = DATA::d;
  if (!store) return out;
  for (auto& relic : relicSOs) {
    MyRelic* entry = store->FindMyRelic(AssetName(*relic));
    if (entry && !entry->isUnlock) out.push_back(relic);
  }
  return out;
}

// Rebuilds the whole grid from the record, so it can be called after any change. Without a store
// the grid stays empty and the draw button is disabled.
void RelicManager::Init() {
  yangBelumDidapat.clear();
  RemoveChildren(content.get());
  DATA* store = DATA::d;
  if (store && txtGoldSoul) txtGoldSoul->text = std::to_string(store->playerData.currency.goldSoul);
  if (store && relicTemplate && content) {
    for (auto& relic : relicSOs) {
      const std::string id = AssetName(*relic);
      MyRelic* entry = store->FindMyRelic(id);
      const bool unlocked = entry && entry->isUnlock;
      Object* tile = engine().Instantiate(*relicTemplate, content.get());
      // FlyBack finds the drawn relic's tile by this name.
      tile->name = id;
      tile->SetLocalScale(Vec3(1));
      // The template is kept inactive, so its copy has to be switched on.
      tile->SetActive(true);
      Image* image = ImageAt(tile, "Icon");
      if (image) image->sprite = relic->icon;
      SetActiveAt(tile, "Equip", entry && entry->isEquip);
      Text* title = TextAt(tile, "txtTitle");
      auto* button = tile->GetComponent<Button>();
      if (unlocked) {
        if (title) title->text = relic->nama;
        if (image) image->color = Color{1, 1, 1, 1};
        if (button) {
          // The listener holds a handle, tested when the tap comes, and a shared pointer that
          // keeps the relic alive as long as the button.
          Handle<RelicManager> self = this;
          button->onClick.AddListener([self, relic] {
            if (self) self->Click(relic);
          });
        }
      } else {
        if (title) title->text = kLockedTitle;
        if (image) image->color = Color{0, 0, 0, 1};
        if (button) button->interactable = false;
        yangBelumDidapat.push_back(relic);
      }
    }
  }
  // Nothing left to draw: the draw is not offered.
  if (btnUnlock) btnUnlock->interactable = !yangBelumDidapat.empty();
}

void RelicManager::ShowPanel(bool shown) {
  if (panel) FadeGroup(*panel, shown, kFadeSeconds);
}

void RelicManager::Click(std::shared_ptr<RelicSO> r) {
  DATA* store = DATA::d;
  if (!r || !store) return;
  const std::string id = AssetName(*r);
  MyRelic* entry = store->FindMyRelic(id);
  // The record is asked again at the tap; a relic that is not unlocked opens no panel.
  if (!entry || !entry->isUnlock) return;
  PlaySound("ClickTalent");
  ShowPanel(true);
  if (txtTitle) txtTitle->text = r->nama;
  if (icon) icon->sprite = r->icon;
  if (txtDesc) txtDesc->text = r->desc;
  if (!btnEquip) return;
  const bool equipped = entry->isEquip;
  if (Text* label = TextAt(&btnEquip->object(), "txt")) label->text = equipped ? "Unequip" : "Equip";
  // The panel's one button is bound anew for every relic shown: the handler of the relic shown
  // before must not run as well.
  btnEquip->onClick.RemoveAllListeners();
  Handle<RelicManager> self = this;
  // Captures the ID rather than the entry pointer, which may no longer be valid when the button is
  // tapped. The action is fixed at the moment the panel opens, matching its label.
  btnEquip->onClick.AddListener([self, id, equipped] {
    if (!self || !DATA::d) return;
    MyRelic* mr = DATA::d->FindMyRelic(id);
    if (!mr) return;
    if (equipped) self->Unequip(*mr);
    else self->Equip(*mr);
  });
}

void RelicManager::Equip(MyRelic& mr) {
  DATA* store = DATA::d;
  if (!store) return;
  // Clearing comes first: this keeps at most one relic equipped, and in the reverse order the loop
  // would also clear the entry just set.
  for (MyRelic& r : store->playerData.myRelic) r.isEquip = false;
  mr.isEquip = true;
  PlaySound("EquipRelic");
  store->SaveData();
  ShowPanel(false);
  Init();
}

void RelicManager::Unequip(MyRelic& mr) {
  DATA* store = DATA::d;
  if (!store) return;
  mr.isEquip = false;
  PlaySound("UnequipRelic");
  store->SaveData();
  ShowPanel(false);
  Init();
}

void RelicManager::ClosePanel() {
  if (!panel || !panel->interactable) return;
  PlaySound("Click");
  ShowPanel(false);
}

// Every check comes before the charge, so a refused draw costs nothing. Payment and unlock are
// then saved before the animation starts, so the result does not depend on the reveal being
// watched to its end.
void RelicManager::UnlockRelic() {
  DATA* store = DATA::d;
  // One draw at a time: until its reveal has closed, the grid and the pool have not caught up.
  if (!store || isShow) return;
  auto pool = LockedNow();
  if (pool.empty()) {
    // Every relic is owned: nothing to pay for.
    Log::Info("RelicManager: every relic is unlocked; no draw");
    if (btnUnlock) btnUnlock->interactable = false;
    return;
  }
  // The exact price is enough: a balance of 50 passes and leaves 0, while 49 is refused.
  if (store->playerData.currency.goldSoul < kPrice) {
    if (Notice::notice) Notice::notice->NotifUp("Notice!", "Your gold soul is not enough!");
    return;
  }
  isShow = true;
  store->playerData.ModifyGoldSoul(-kPrice);
  if (CurrencyUI::currencyUI) CurrencyUI::currencyUI->Refresh();
  if (txtGoldSoul) txtGoldSoul->text = std::to_string(store->playerData.currency.goldSoul);

  // The pool was found non-empty above, so there is an index to draw.
  pilihan = pool[static_cast<size_t>(engine().random().Index(static_cast<int>(pool.size())))];
  if (MyRelic* entry = store->FindMyRelic(AssetName(*pilihan))) entry->isUnlock = true;
  store->SaveData();

  if (Text* title = TextAt(Gacha("Group"), "Relic/txtTitle")) title->text = pilihan->nama;
  if (Image* image = ImageAt(Gacha("Group"), "Relic/Icon")) image->sprite = pilihan->icon;
  if (animGacha) FadeGroup(*animGacha, true, kFadeSeconds);
  if (Object* bg = Gacha("BG"))
    if (auto* group = bg->GetComponent<CanvasGroup>()) {
      tween::Kill(group);
      tween::Fade(*group, 1, kFadeSeconds);
    }
  Reveal(this);
}

// Static and given a handle, because the manager may be destroyed during a wait; the handle is
// tested after each one before it is used.
Task RelicManager::Reveal(Handle<RelicManager> self) {
  co_await WaitMs(kRevealPauseMs);
  if (!self) co_return;
  if (Object* group = self->Gacha("Group")) {
    tween::Kill(group);
    // 3240 degrees are nine full turns (9 x 360), so the card ends facing the way it started. The
    // relative, beyond-360 mode keeps the turns from collapsing into none.
    tween::LocalRotate(*group, Vec3(0, kSpinDegrees, 0), kSpinSeconds, RotateMode::Beyond360)
        .SetRelative(true)
        .SetEase(Ease::OutCirc);
    tween::LocalMove(*group, Vec3(0), kSpinSeconds).SetEase(Ease::OutCirc);
  }
  // 2000 ms matches the two-second spin, so the cover comes off as the card stops.
  co_await WaitMs(kSpinMs);
  if (!self) co_return;
  PlaySound("UnlockRelic");
  SetActiveAt(self->Gacha("Group"), "Cover", false);
  if (Object* burst = self->Gacha("Anim"))
    if (auto* emitter = burst->GetComponent<UiParticleEmitter>()) emitter->Play();
  if (Object* close = self->Gacha("ButtonClose")) close->SetActive(true);
  if (Object* bgText = self->Gacha("BG/txt")) bgText->SetActive(true);
  // From here CloseAnim accepts a tap.
  self->revealShown_ = true;
}

// Ignores taps before the relic is shown and after the first accepted one. isShow stays set until
// FlyBack has finished, so no new draw can begin meanwhile.
void RelicManager::CloseAnim() {
  if (!isShow || !revealShown_ || closing_) return;
  closing_ = true;
  revealShown_ = false;
  // Rebuilds the grid now, so the drawn relic has its unlocked tile before FlyBack looks for it.
  Init();
  PlaySound("ClickTalent");
  if (Object* burst = Gacha("Anim"))
    if (auto* emitter = burst->GetComponent<UiParticleEmitter>()) emitter->Stop();
  if (Object* bg = Gacha("BG")) {
    if (auto* group = bg->GetComponent<CanvasGroup>()) {
      tween::Kill(group);
      tween::Fade(*group, 0, kFadeSeconds);
    }
    SetActiveAt(bg, "txt", false);
  }
  // Tapped once: the button goes with the reveal.
  if (Object* close = Gacha("ButtonClose")) close->SetActive(false);
  FlyBack(this);
}

Task RelicManager::FlyBack(Handle<RelicManager> self) {
  co_await WaitMs(kRevealPauseMs);
  if (!self) co_return;
  Object* group = self->Gacha("Group");
  // With no tile to fly to, the move is skipped but the clean-up below still runs.
  Object* tile = self->content && self->pilihan ? self->content->Find(AssetName(*self->pilihan)) : nullptr;
  if (group && tile) {
    tween::Kill(group);
    tween::Move(*group, tile->position(), kFlySeconds);
  }
  co_await WaitMs(kFlyMs);
  if (!self) co_return;
  if (self->animGacha) FadeGroup(*self->animGacha, false, kCloseFadeSeconds);
  if (Object* card = self->Gacha("Group")) {
    // The flight is stopped before the card is reset, or a tween still running could move it away
    // again. Position, rotation and cover are restored for the next draw.
    tween::Kill(card);
    card->SetLocalPosition(self->posGroup);
    card->SetLocalRotation(Quat{1, 0, 0, 0});
    SetActiveAt(card, "Cover", true);
  }
  // Released last: this lets UnlockRelic draw again and CloseRelic close the screen.
  self->isShow = false;
  self->closing_ = false;
}

void RelicManager::OpenRelic() {
  CanvasGroup* group = screen();
  if (!group || group->interactable) return;
  PlaySound("Click");
  FadeGroup(*group, true, kFadeSeconds);
  // The balance and entries may have changed while the screen was closed, so the grid is rebuilt
  // on opening.
  Init();
  if (auto input = Pellacore::Tamblewick::Actors::InputChannel::Shared()) input->IsActive = false;
  if (NewHome::instance) NewHome::instance->ShowScreen(NewHome::Panel::relic);
}

void RelicManager::CloseRelic() {
  CanvasGroup* group = screen();
  // The reveal holds the screen until it has closed.
  if (!group || !group->interactable || isShow) return;
  FadeGroup(*group, false, kFadeSeconds);
  // An open detail panel is closed too, so it is not still up when the screen next opens.
  if (panel && panel->interactable) FadeGroup(*panel, false, kFadeSeconds);
  if (auto input = Pellacore::Tamblewick::Actors::InputChannel::Shared()) input->IsActive = true;
  // GoHome plays the click and brings the home view back.
  if (NewHome::instance) NewHome::instance->GoHome();
}

}  // namespace Kavrel
