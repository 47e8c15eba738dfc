/*
 * Plays full-screen unlock presentations as chains of timed coroutines and tweens over cards that
 * rest hidden at zero scale. OnStart finds and hides the children, then starts the difficulty or
 * map card if the player record has a flag pending; Unlock starts the weapon card, whose tap leads
 * on to the relic card. Both routes pass through ShowCard and ShakeLock into Present, which opens
 * the lock and then arms the close button through OnTap with the step that follows. The weapon and
 * relic cards return to positions recorded by FindChildren, so it has to run before any flight.
 */
#include "hub/anim_unlocked.h"

#include "hub/screen_parts.h"
#include "platform/core/services.h"
#include "progress/currency_ui.h"
#include "progress/data.h"
#include "progress/sound.h"
#include "run/level.h"

namespace Kavrel {
using namespace platform;

EngineSingleton<AnimUnlocked> AnimUnlocked::instance;

// The ribbon, the cards, the caption and the close button are not registered here; FindChildren
// looks them up by name at start.
void AnimUnlocked::Describe(TypeBuilder<AnimUnlocked>& t) {
  t.Field("animUnlocked", &AnimUnlocked::animUnlocked);
  t.Field("weaponTarget", &AnimUnlocked::weaponTarget);
  t.Field("relicTarget", &AnimUnlocked::relicTarget);
  t.Operation("Unlock", &AnimUnlocked::Unlock);
  t.Operation("TapUnlockRelic", &AnimUnlocked::TapUnlockRelic);
  t.Operation("Close", &AnimUnlocked::Close);
}

// Another instance may have taken the slot in its OnWake, so the slot is cleared only while it
// still holds this one.
void AnimUnlocked::OnDestroy() {
  if (instance == this) instance = nullptr;
}

namespace {
// Map indices count from zero, so playerMap 1 gives "MAP II"; an index outside 0 to 2 gives an
// empty ribbon.
const char* MapRibbon(int map) {
  switch (map) {
    case 0: return "MAP I";
    case 1: return "MAP II";
    case 2: return "MAP III";
  }
  return "";
}
// The kill comes first because the tap hint may still carry an endless pulse, which would compete
// with the new scale tween.
void PopIn(Object* o) {
  if (!o) return;
  tween::Kill(o);
  tween::Scale(*o, 1.0f, AnimUnlocked::kPopSeconds).SetEase(Ease::InExpo);
}
// Hides by zero scale and leaves the active state alone, so PopIn or ShowCard can bring the object
// back by scale. A tween left running would overwrite the zero.
void HideNow(Object* o) {
  if (!o) return;
  tween::Kill(o);
  o->SetLocalScale(Vec3(0));
}
}  // namespace

void AnimUnlocked::FindChildren() {
  Object* root = animUnlocked ? &animUnlocked->object() : &object();
  ribbon = root->Find("Ribbon");
  weapon = root->Find("Weapon");
  relic = root->Find("Relic");
  map = root->Find("Map");
  difficulty = root->Find("Difficulty");
  txtUnlocked = root->Find("txtUnlocked");
  tap = root->Find("tap");
  Object* close = root->Find("ButtonClose");
  buttonClose = close ? close->GetComponent<Button>() : nullptr;
  Object* burst = root->Find("BurstAnim");
  burstAnim = burst ? burst->GetComponent<UiParticleEmitter>() : nullptr;
  // The rest positions are taken while the cards are still in place; read after a flight, they
  // would hold the target's position instead.
  if (weapon) weaponHome_ = weapon->localPosition();
  if (relic) relicHome_ = relic->localPosition();
}

void AnimUnlocked::OnStart() {
  FindChildren();
  hubparts::HideGroup(animUnlocked.get());
  HideCaption();
  for (Object* card : {weapon.get(), relic.get(), map.get(), difficulty.get()}) HideCard(card);
  if (buttonClose) buttonClose->interactable = false;

  DATA* store = DATA::d;
  if (!store) return;
  PlayerData& r = store->playerData;
  // With both flags set only the difficulty plays: unlockedNewMap stays true in the record and
  // gets its turn at the next hub start.
  if (r.unlockedNewDifficulty) {
    SetRibbon(CurrencyUI::DifficultyName(r.difficulty));
    // The caption is set here because this route hands Present an empty one, which leaves the text
    // as it is. HideCaption changes only scale, so the text survives it.
    SetCaption("<color=yellow>Difficulty </color>Unlocked");
    RunAnimUnlockMapOrDiff("diff");
    r.unlockedNewDifficulty = false;
    store->SaveData();
  } else if (r.unlockedNewMap) {
    SetRibbon(MapRibbon(r.playerMap));
    SetCaption("<color=yellow>Unlocked</color> ");
    RunAnimUnlockMapOrDiff("map");
    r.unlockedNewMap = false;
    store->SaveData();
  }
}

void AnimUnlocked::SetRibbon(const std::string& text) {
  if (!ribbon || ribbon->children().empty()) return;
  if (auto* t = ribbon->children()[0]->GetComponent<Text>()) t->text = text;
}

void AnimUnlocked::SetCaption(const std::string& text) {
  if (auto* t = txtUnlocked ? txtUnlocked->GetComponent<Text>() : nullptr) t->text = text;
}

// Any word other than "map" plays the difficulty card.
void AnimUnlocked::RunAnimUnlockMapOrDiff(const std::string& what) {
  if (what == "map") {
    isMapAnim = true;
    if (map) {
      const int at = DATA::d ? DATA::d->playerData.playerMap : 0;
      // Without a level for this index, the card keeps the sprite it already has.
      if (auto level = LevelSO::ForMap(engine(), at))
        if (auto* image = map->GetComponent<Image>()) image->sprite = level->icon;
    }
    AnimUnlockMapDifficulty(map.get());
  } else {
    isDifficultyAnim = true;
    AnimUnlockMapDifficulty(difficulty.get());
  }
}

void AnimUnlocked::FadeOverlay(bool in) {
  if (animUnlocked) hubparts::FadeGroup(*animUnlocked, in, kFadeSeconds);
}

void AnimUnlocked::HideCaption() {
  HideNow(ribbon.get());
  HideNow(txtUnlocked.get());
  HideNow(tap.get());
}

void AnimUnlocked::PopInCaption() {
  PopIn(ribbon.get());
  PopIn(txtUnlocked.get());
  PopIn(tap.get());
}

// Undoes what an earlier showing left behind. After Open the lock is enlarged, turned and faded to
// alpha 0, so without the reset a second showing would start with no visible lock.
void AnimUnlocked::ShowCard(Object& card) {
  tween::Kill(&card);
  card.SetLocalScale(Vec3(1));
  // Locked: the card dark under its lock until it opens.
  if (auto* image = card.GetComponent<Image>()) image->color = Color{0.3f, 0.3f, 0.35f, 1};
  if (Object* lock = card.Find("Lock")) {
    tween::Kill(lock);
    lock->SetLocalScale(Vec3(1));
    lock->SetLocalRotation(Quat{1, 0, 0, 0});
    if (auto* group = lock->GetComponent<CanvasGroup>()) {
      // Open starts the fade on the CanvasGroup, so it is killed there, apart from the lock's own
      // shake and scale tweens.
      tween::Kill(group);
      group->alpha = 1;
    }
  }
  for (const char* star : {"Star", "Star1", "Star2"}) HideNow(card.Find(star));
  shown_ = card.name;
}

void AnimUnlocked::HideCard(Object* card) {
  if (!card) return;
  HideNow(card);
  // The stars twinkle in endless loops, so hiding the card alone would leave their tweens running.
  for (const char* star : {"Star", "Star1", "Star2"})
    if (Object* s = card->Find(star)) tween::Kill(s);
  // Hiding a card that is not the one on show must not clear the name of the one that is.
  if (shown_ == card->name) shown_.clear();
}

void AnimUnlocked::ShakeLock(Object& card) {
  Object* lock = card.Find("Lock");
  if (!lock) return;
  // Shake and growth both last 2 s, but Present calls Open after 1500 ms, so the lock is still
  // moving when its 0.2 s fade begins.
  tween::ShakeRotation(*lock, Vec3(0, 0, kShakeDegrees), kShakeSeconds, kShakeVibrato, kShakeRandomness, true);
  tween::Scale(*lock, kLockScale, kShakeSeconds).SetEase(Ease::InExpo);
}

void AnimUnlocked::Open(Object& card) {
  PlaySound("Unlocked");
  if (burstAnim) burstAnim->Play();
  if (auto* image = card.GetComponent<Image>()) image->color = Color{1, 1, 1, 1};
  if (Object* lock = card.Find("Lock"))
    if (auto* group = lock->GetComponent<CanvasGroup>()) {
      tween::Kill(group);
      tween::Fade(*group, 0, kLockFadeSeconds);
    }
}

void AnimUnlocked::Stars(Object& card) {
  for (const char* name : {"Star", "Star1", "Star2"})
    if (Object* star = card.Find(name)) {
      tween::Kill(star);
      star->SetLocalScale(Vec3(0));
      tween::Scale(*star, 1.0f, kStarSeconds).SetLoops(-1, LoopType::Yoyo);
    }
}

void AnimUnlocked::OnTap(std::function<void()> next) {
  if (!buttonClose) return;
  buttonClose->onClick.RemoveAllListeners();
  buttonClose->interactable = true;
  waiting_ = true;
  Handle<AnimUnlocked> self = this;
  // The step sits behind a shared pointer, so every copy of the listener sees the same state and
  // finds it empty once the tap is taken.
  auto once = std::make_shared<std::function<void()>>(std::move(next));
  buttonClose->onClick.AddListener([self, once] {
    if (!self || !*once) return;
    // The tap is taken: the handler goes before the next step runs, so a second tap runs nothing.
    auto run = std::move(*once);
    *once = nullptr;
    // The button is switched off before the step runs, so it stays dead through a card's flight
    // until a later OnTap arms it again.
    self->waiting_ = false;
    if (self->buttonClose) {
      self->buttonClose->onClick.RemoveAllListeners();
      self->buttonClose->interactable = false;
    }
    run();
  });
}

// A card's presentation once it is on show with its lock shaking: it opens, the caption and the
// stars come, and after a moment the close button takes the tap of `step` (0 map or difficulty,
// 1 the weapon feature, 2 the relic feature).
Task AnimUnlocked::Present(Handle<AnimUnlocked> self, Handle<Object> card, std::string caption, int step) {
  // The component or the card may be destroyed during a wait, so both handles are tested after
  // each one. The caption is passed by value because the coroutine outlives the caller's string.
  co_await WaitMs(kShakeMs);
  if (!self || !card) co_return;
  self->Open(*card);
  if (!caption.empty()) self->SetCaption(caption);
  self->PopInCaption();
  self->Stars(*card);
  co_await WaitMs(kAfterOpenMs);
  if (!self || !card) co_return;
  if (self->tap) tween::Scale(*self->tap, kTapScale, kTapSeconds).SetLoops(-1, LoopType::Yoyo);
  Object* gg = card.get();
  if (step == 0)
    self->OnTap([self, gg] {
      if (self) self->CloseAnim(gg);
    });
  else if (step == 1)
    self->OnTap([self] {
      if (self) self->TapUnlockRelic();
    });
  else
    self->OnTap([self] {
      if (self) self->Close();
    });
}

void AnimUnlocked::AnimUnlockMapDifficulty(Object* gg) {
  if (!gg) return;
  FadeOverlay(true);
  HideCaption();
  ShowCard(*gg);
  ShakeLock(*gg);
  // Nothing awaits the task: this call returns while the presentation goes on by its own timers.
  Present(this, gg, "", 0);
}

void AnimUnlocked::CloseAnim(Object* gg) {
  PlaySound("Click");
  HideCaption();
  HideCard(gg);
  FadeOverlay(false);
  isMapAnim = isDifficultyAnim = false;
}

void AnimUnlocked::Unlock() {
  FadeOverlay(true);
  HideNow(ribbon.get());
  SetRibbon("New Feature");
  HideNow(txtUnlocked.get());
  HideNow(tap.get());
  // The features' keys come with the story's step to the last stage, once.
  if (DATA* store = DATA::d; store && store->playerData.tutorialStage == kFeatureStage) {
    // The stage and the keys go into the same save, so the record does not hold one without the
    // other.
    store->playerData.tutorialStage = kFeatureStage + 1;
    store->playerData.ModifyKeys(kFeatureKeys);
    if (CurrencyUI::currencyUI) CurrencyUI::currencyUI->Refresh();
    store->SaveData();
  }
  // The reward is handled before this test, so a scene without a weapon card still grants it.
  if (!weapon) return;
  weapon->SetLocalPosition(weaponHome_);
  ShowCard(*weapon);
  ShakeLock(*weapon);
  Present(this, weapon, "<color=yellow>Weapon</color> Unlocked", 1);
}

void AnimUnlocked::TapUnlockRelic() {
  if (weapon && weaponTarget) {
    tween::Kill(weapon.get());
    // The flight's 0.5 s here and the 500 ms wait in FlyWeaponThenRelic are separate constants;
    // change them together, or the card vanishes early or lingers at the target.
    tween::Move(*weapon, weaponTarget->position(), kFlySeconds).SetEase(Ease::InExpo);
  }
  HideCaption();
  FlyWeaponThenRelic(this);
}

Task AnimUnlocked::FlyWeaponThenRelic(Handle<AnimUnlocked> self) {
  co_await WaitMs(kFlyMs);
  if (!self) co_return;
  // HideCard kills the flight tween before the position is reset; in the other order a flight not
  // quite finished could pull the card away again.
  self->HideCard(self->weapon.get());
  if (self->weapon) self->weapon->SetLocalPosition(self->weaponHome_);
  if (!self->relic) co_return;
  self->relic->SetLocalPosition(self->relicHome_);
  self->ShowCard(*self->relic);
  self->ShakeLock(*self->relic);
  Present(self, self->relic, "<color=yellow>Relic</color> Unlocked", 2);
}

void AnimUnlocked::Close() {
  PlaySound("Click");
  HideCaption();
  if (relic && relicTarget) {
    tween::Kill(relic.get());
    tween::Move(*relic, relicTarget->position(), kFlySeconds).SetEase(Ease::InExpo);
  }
  FlyRelicAndEnd(this);
}

Task AnimUnlocked::FlyRelicAndEnd(Handle<AnimUnlocked> self) {
  co_await WaitMs(kFlyMs);
  if (!self) co_return;
  self->HideCard(self->relic.get());
  if (self->relic) self->relic->SetLocalPosition(self->relicHome_);
  // The overlay fades only after the relic has landed and been hidden, so the flight is seen in
  // full.
  self->FadeOverlay(false);
  // The tutorial opens the dream home's menu; without one in the scene the presentation just ends.
  if (IDreamMenu* menu = self->engine().directory().Find<IDreamMenu>()) menu->EnableDreamMenu();
}

}  // namespace Kavrel
