#include "run/extras.h"

#include "combat/item_so.h"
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
  if (!(minute > 0)) {
    // A day with no length cannot be divided into light: the content has to say how long it is.
    Log::Error("LightManager on \"" + object().name + "\": minute must be above 0");
    SetEnabled(false);
    return;
  }
  lightObject.clear();
  for (LightObject* lamp : engine().FindObjectsOfType<LightObject>(true)) lightObject.push_back(&lamp->object());
  ratio = 255 / (minute * 60);
  if (!ambient) ambient = engine().FindObjectOfType<AmbientLight>();
  started_ = true;
}

void LightManager::EveryFrame() {
  if (!started_) return;
  currentTime += engine().time().deltaTime;
  if (currentTime >= minute * 60) {
    currentTime = 0;
    ampm = ampm == "pm" ? "am" : "pm";
  }
  light = (255 - currentTime * ratio) / 255;
  if (ampm == "am") light = 1 - light;
  const bool dark = light < 0.5f;
  for (auto& lamp : lightObject)
    if (lamp) lamp->SetActive(dark);
  if (turnLight) turnLight(dark);
  if (ambient) ambient->color = Color{light, light, light, 1};
}

void EnviManager::Describe(TypeBuilder<EnviManager>& t) { t.Field("parentEnvi", &EnviManager::parentEnvi); }

void EnviManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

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
  auto loaded = e.assets().TryLoad<ItemSO>("Item/" + id);
  if (!loaded) {
    Log::Warning("item bag: no item \"" + id + "\": " + loaded.Reason());
    return nullptr;
  }
  return loaded.asset;
}

namespace {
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
    tween::Kill(&inventoryPanel->object());
    tween::LocalMoveX(inventoryPanel->object(), 0, kFadeSeconds);
  }
  if (!content) return;
  for (Object* slot : content->children()) engine().Destroy(slot);
  if (!DATA::d || !rowTemplate || !rowTemplate->root()) return;
  Handle<InventoryManager> self = this;
  for (const MyItem& item : DATA::d->playerData.myItems) {
    std::shared_ptr<ItemSO> asset = LoadItem(engine(), item.ID);
    if (!asset) continue;
    Object* slot = engine().Instantiate(*rowTemplate->root(), content.get());
    slot->SetLocalScale(Vec3(1));
    slot->SetLocalPosition(Vec3(0));
    if (Object* icon = slot->Find("Icon"))
      if (auto* image = icon->GetComponent<Image>()) image->sprite = asset->icon;
    if (Object* label = slot->Find("txt"))
      if (auto* text = label->GetComponent<Text>()) text->text = "Lv. " + std::to_string(item.level);
    if (auto* button = slot->GetComponent<Button>()) {
      Handle<Object> at = slot;
      std::shared_ptr<Sprite> sprite = asset->icon;
      button->onClick.AddListener([self, at, sprite] {
        if (self && at) self->OpenDetail(at.get(), sprite);
      });
    }
  }
}

void InventoryManager::CloseInventory() {
  if (!inventoryPanel) return;
  FadeGroup(*inventoryPanel, 0, kFadeSeconds);
  tween::Kill(&inventoryPanel->object());
  tween::LocalMoveX(inventoryPanel->object(), kHiddenX, kFadeSeconds);
}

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

}  // namespace Kavrel
