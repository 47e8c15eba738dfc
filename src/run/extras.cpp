/*
 * Runs a set of independent scene components: the day cycle, the map's scenery, the item bag,
 * zones that pose the player, a hovering marker and a reload after death. The day cycle and the
 * reload prepare in OnStart what their EveryFrame reads. The scenery and the bag take their data
 * from the save record at DATA::d and cope when there is none. The row of poses and the reload
 * span time, so they run as coroutines on handles, checked again before an object is used after a
 * wait.
 */
#include "run/extras.h"

#include <cmath>

#include "combat/item_so.h"
#include "combat/res.h"
#include "platform/core/directory.h"
#include "platform/core/services.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_tweens.h"
#include "progress/data.h"

namespace Kavrel {
using namespace platform;

EngineSingleton<EnviManager> EnviManager::instance;

void LightManager::Describe(TypeBuilder<LightManager>& t) {
  // A day of no length cannot be divided into light; authored content has to give it one.
  t.Field("minute", &LightManager::minute, 0.01f, 1e6f);
  t.Field("ambient", &LightManager::ambient);
}

void LightManager::OnStart() {
  // Written as a negated test so that a NaN, which fails every comparison, is refused along with
  // zero and negatives.
  if (!(minute > 0)) {
    // A day with no length cannot be divided into light: the content has to say how long it is.
    Log::Error("LightManager on \"" + object().name + "\": minute must be above 0");
    SetEnabled(false);
    return;
  }
  lightObject.clear();
  for (LightObject* lamp : engine().FindObjectsOfType<LightObject>(true)) lightObject.push_back(&lamp->object());
  // Brightness steps lost per second on a 0 to 255 scale. With minute = 1 this is 255 / 60 = 4.25,
  // so after 30 s the light is (255 - 127.5) / 255 = 0.5.
  ratio = 255 / (minute * 60);
  if (!ambient) ambient = engine().FindObjectOfType<AmbientLight>();
  started_ = true;
}

void LightManager::EveryFrame() {
  // Until OnStart has run to its end, ratio is still 0 and the lamps are not collected.
  if (!started_) return;
  currentTime += engine().time().deltaTime;
  if (currentTime >= minute * 60) {
    // The clock restarts from 0 and drops the overshoot, so a half can last up to a frame longer
    // than authored.
    currentTime = 0;
    ampm = ampm == "pm" ? "am" : "pm";
  }
  light = (255 - currentTime * ratio) / 255;
  // The "am" half mirrors the falling curve: 15 s into a 60 s half, "pm" gives 0.75 and "am" 0.25.
  // Both are near 0 at the change from "pm" to "am", so the light does not jump.
  if (ampm == "am") light = 1 - light;
  const bool dark = light < 0.5f;
  // Set every frame, so a lamp switched by other code is overruled on the next one. Lamps
  // destroyed since OnStart are skipped.
  for (auto& lamp : lightObject)
    if (lamp) lamp->SetActive(dark);
  if (turnLight) turnLight(dark);
  if (ambient) ambient->color = Color{light, light, light, 1};
}

void EnviManager::Describe(TypeBuilder<EnviManager>& t) { t.Field("parentEnvi", &EnviManager::parentEnvi); }

void EnviManager::OnDestroy() {
  // Cleared only while it still points here, so a newer manager that has taken the place keeps it.
  if (instance == this) instance = nullptr;
}

// The map is read once, at the start; without a save record the first child, map 0, is shown.
void EnviManager::OnStart() {
  if (!parentEnvi) return;
  const int map = DATA::d ? DATA::d->playerData.playerMap : 0;
  const auto& kids = parentEnvi->children();
  for (Object* c : kids) c->SetActive(false);
  // A map past the authored variants shows no scenery rather than another map's.
  if (map >= 0 && map < static_cast<int>(kids.size())) kids[static_cast<size_t>(map)]->SetActive(true);
}

void InventoryManager::Describe(TypeBuilder<InventoryManager>& t) {
  t.Field("rowTemplate", &InventoryManager::rowTemplate);
  t.Field("content", &InventoryManager::content);
  t.Field("inventoryPanel", &InventoryManager::inventoryPanel);
  t.Field("detailItem", &InventoryManager::detailItem);
  t.Field("invButton", &InventoryManager::invButton);
  t.Operation("OpenInventory", &InventoryManager::OpenInventory);
  t.Operation("CloseInventory", &InventoryManager::CloseInventory);
  t.Operation("CloseDetail", &InventoryManager::CloseDetail);
}

std::shared_ptr<ItemSO> InventoryManager::LoadItem(Engine& e, const std::string& id) {
  // The ID comes from the save file: it may only name an asset directly in the item folder.
  const bool plain = !id.empty() && id != "." && id != ".." && id.find_first_of("/\\") == std::string::npos &&
                     id.find('\0') == std::string::npos;
  if (!plain) {
    Log::Warning("item bag: refused the item ID \"" + id + "\"");
    return nullptr;
  }
  // The ID is joined to the folder only after the check: "Sword" becomes "Item/Sword", while
  // "../Sword" has already been refused for its slash.
  auto loaded = e.assets().TryLoad<ItemSO>("Item/" + id);
  if (!loaded) {
    Log::Warning("item bag: no item \"" + id + "\": " + loaded.Reason());
    return nullptr;
  }
  return loaded.asset;
}

namespace {
// Stops a running fade first, so that two do not pull on the same alpha. Input switches at once
// rather than when the fade ends: a closing panel takes no clicks while it is still visible.
void FadeGroup(CanvasGroup& group, float to, float seconds) {
  tween::Kill(&group);
  tween::Fade(group, to, seconds);
  group.blocksRaycasts = to > 0;
  group.interactable = to > 0;
}
}  // namespace

void InventoryManager::OpenInventory() {
  if (inventoryPanel) {
    FadeGroup(*inventoryPanel, 1, kFadeSeconds);
    // The slide is keyed on the object and the fade on its CanvasGroup, so each needs its own
    // Kill.
    tween::Kill(&inventoryPanel->object());
    tween::LocalMoveX(inventoryPanel->object(), 0, kFadeSeconds);
  }
  if (!content) return;
  // The old slots go before the record and template are checked, so a missing one leaves the bag
  // empty instead of showing stale items.
  for (Object* slot : content->children()) engine().Destroy(slot);
  if (!DATA::d || !rowTemplate || !rowTemplate->root()) return;
  Handle<InventoryManager> self = this;
  for (const MyItem& item : DATA::d->playerData.myItems) {
    std::shared_ptr<ItemSO> asset = LoadItem(engine(), item.ID);
    // An item whose asset cannot be loaded gets no slot; the rest of the bag still appears.
    if (!asset) continue;
    Object* slot = engine().Instantiate(*rowTemplate->root(), content.get());
    slot->SetLocalScale(Vec3(1));
    slot->SetLocalPosition(Vec3(0));
    if (Object* icon = slot->Find("Icon"))
      if (auto* image = icon->GetComponent<Image>()) image->sprite = asset->icon;
    if (Object* label = slot->Find("txt"))
      if (auto* text = label->GetComponent<Text>()) text->text = "Lv. " + std::to_string(item.level);
    if (auto* button = slot->GetComponent<Button>()) {
      // The listener keeps handles, so a click after the bag or the slot is gone does nothing. It
      // shares ownership of the sprite, which therefore stays alive as long as the listener.
      Handle<Object> at = slot;
      std::shared_ptr<Sprite> sprite = asset->icon;
      button->onClick.AddListener([self, at, sprite] {
        if (self && at) self->OpenDetail(at.get(), sprite);
      });
    }
  }
}

// The slots stay in place until the next OpenInventory rebuilds them.
void InventoryManager::CloseInventory() {
  if (!inventoryPanel) return;
  FadeGroup(*inventoryPanel, 0, kFadeSeconds);
  tween::Kill(&inventoryPanel->object());
  tween::LocalMoveX(inventoryPanel->object(), kHiddenX, kFadeSeconds);
}

// The detail moves to the clicked slot; with a null slot it opens where it last stood.
void InventoryManager::OpenDetail(Object* slot, std::shared_ptr<Sprite> icon) {
  if (!detailItem) return;
  if (slot) detailItem->object().SetPosition(slot->position());
  FadeGroup(*detailItem, 1, kFadeSeconds);
  if (Object* image = detailItem->object().Find("Image"))
    if (auto* picture = image->GetComponent<Image>()) picture->sprite = std::move(icon);
}

void InventoryManager::CloseDetail() {
  if (detailItem) FadeGroup(*detailItem, 0, kFadeSeconds);
}

Animator* PlayerAnimator(Object* player) {
  if (!player) return nullptr;
  if (auto* own = player->GetComponent<Animator>()) return own;
  return player->GetComponentInChildren<Animator>();
}

void AnimationZone::Describe(TypeBuilder<AnimationZone>& t) {
  DescribeZone(t);
  t.Field("animationName", &AnimationZone::animationName);
  t.Field("fadeTime", &AnimationZone::fadeTime);
  t.Field("loop", &AnimationZone::loop);
}

void AnimationZone::DoAction() {
  // The zone's own action and bookkeeping come first; the pose is the dressing on top.
  Handle<Object> player = otherObject;
  // The player's handle is taken before this call, so the pose does not depend on what the base
  // action leaves in otherObject.
  InteractionZone::DoAction();
  if (Animator* animator = PlayerAnimator(player.get())) animator->CrossFade(animationName, fadeTime);
}

void ComboZone::Describe(TypeBuilder<ComboZone>& t) {
  DescribeZone(t);
  t.Field("comboList", &ComboZone::comboList);
  t.Field("fadeTime", &ComboZone::fadeTime);
  t.Field("offsetTime", &ComboZone::offsetTime);
  t.Field("loop", &ComboZone::loop);
}

std::vector<ComboList> ComboZone::TimedEntries(const Animator& animator) {
  std::vector<ComboList> timed;
  const RuntimeController* controller = animator.runtimeController().get();
  for (ComboList& entry : comboList) {
    // Without a controller no clip is found, so every entry is logged and skipped.
    const AnimClip* clip = controller ? controller->FindClipContaining(entry.animationName) : nullptr;
    if (!clip) {
      Log::Error("ComboZone on \"" + object().name + "\": the player has no clip \"" + entry.animationName +
                 "\"; the entry is skipped");
      continue;
    }
    // Worked out afresh from the clip each time, so repeated runs do not add up: a 1.2 s clip with
    // an offset of 0.3 gives 1.5 s.
    entry.waitTime = clip->length + offsetTime;
    timed.push_back(entry);
  }
  return timed;
}

void ComboZone::DoAction() {
  Handle<Object> player = otherObject;
  InteractionZone::DoAction();
  Animator* animator = PlayerAnimator(player.get());
  if (!animator) return;
  // The steps are passed by value because the coroutine outlives this call and must own its row.
  Play(this, animator, TimedEntries(*animator));
}

Task ComboZone::Play(Handle<ComboZone> self, Handle<Animator> animator, std::vector<ComboList> steps) {
  for (const ComboList& step : steps) {
    // The player (or the zone) may be gone by the next pose: the row ends with them.
    if (!self || !animator) co_return;
    animator->CrossFade(step.animationName, self->fadeTime);
    // A wait of 1.5 s becomes 1500 ms. A negative offset longer than the clip would give a
    // negative wait, which is held at 0.
    co_await WaitMs(static_cast<int>(std::lround(std::max(0.0f, step.waitTime) * 1000)));
  }
}

void ContinousRotate::Describe(TypeBuilder<ContinousRotate>&) {}

void ContinousRotate::EveryFrame() {
  ISummoner* summoner = engine().directory().Find<ISummoner>();
  // With no summoner or no target the marker stays where it is and only turns.
  if (Object* over = summoner ? summoner->Target() : nullptr)
    object().SetPosition(over->position() + Vec3(0, kHeight, 0));
  // Scaled by the frame's time, so the speed does not depend on the frame rate: a 0.02 s frame
  // turns it 1 degree.
  const float turn = glm::radians(kDegreesPerSecond * engine().time().deltaTime);
  object().SetLocalRotation(object().localRotation() * glm::angleAxis(turn, Vec3(0, 1, 0)));
}

void Devroom::Describe(TypeBuilder<Devroom>&) {}

void Devroom::OnStart() { playerData = RES::PlayerData(); }

void Devroom::EveryFrame() {
  if (triggered || !playerData || playerData->currentHealth > 0) return;
  // Set before the coroutine starts, so later frames cannot queue a second reload. Health regained
  // during the wait does not cancel the first.
  triggered = true;
  ReloadLater(this);
}

Task Devroom::ReloadLater(Handle<Devroom> self) {
  // Taken while self is known to be alive, since the caller passes itself.
  Engine* engine = &self->engine();
  co_await WaitMs(kReloadAfterMs);
  // A room left before then (its marker gone with it) is not dragged back.
  if (!self) co_return;
  Log::Info("dev room: the player died, reloading \"" + engine->activeSceneName() + "\"");
  engine->LoadScene(engine->activeSceneName());
}

}  // namespace Kavrel
