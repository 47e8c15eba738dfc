#pragma once
// Small pieces that dress a scene: a day and night that dims the ambient light and switches the
// lamps, and the scenery of the current map.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine_singleton.h"
#include "platform/render/lights.h"
#include "platform/ui/ui.h"

namespace Kavrel {

// A lamp the day and night switches on after dusk; it has no behaviour of its own.
class LightObject : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.LightObject";
  static void Describe(platform::TypeBuilder<LightObject>&) {}
};

// The scene starts in full light ("pm"), darkens over `minute` minutes (the lamps come on below
// half light), then the "am" half brightens again, and round.
class LightManager : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.LightManager";
  static void Describe(platform::TypeBuilder<LightManager>& t);

  float minute = 1;
  float currentTime = 0;
  float light = 1;
  std::string ampm = "pm";
  float ratio = 0;
  std::vector<platform::Handle<platform::Object>> lightObject;
  std::function<void(bool)> turnLight;
  // The light it dims; the scene's first ambient light when none is authored.
  platform::Handle<platform::AmbientLight> ambient;

  void OnStart() override;
  void EveryFrame() override;

 private:
  bool started_ = false;
};

// Shows only the scenery child of `parentEnvi` that belongs to the current map.
class EnviManager : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.EnviManager";
  static void Describe(platform::TypeBuilder<EnviManager>& t);

  static platform::EngineSingleton<EnviManager> instance;
  platform::Handle<platform::Object> parentEnvi;

  void OnWake() override { instance = this; }
  void OnStart() override;
  void OnDestroy() override;
};

class ItemSO;

// The item bag: a slot for each item of the record, with its icon and "Lv. " + level; a slot
// opens the item's detail.
class InventoryManager : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.InventoryManager";
  static void Describe(platform::TypeBuilder<InventoryManager>& t);

  std::shared_ptr<platform::Template> rowTemplate;
  platform::Handle<platform::Object> content;
  platform::Handle<platform::CanvasGroup> inventoryPanel;
  platform::Handle<platform::CanvasGroup> detailItem;
  platform::Handle<platform::Button> invButton;

  static constexpr float kFadeSeconds = 0.2f, kHiddenX = -900;

  void OpenInventory();
  void CloseInventory();
  void OpenDetail(platform::Object* slot, std::shared_ptr<platform::Sprite> icon);
  void CloseDetail();
  // The item asset of a record's ID, or none (with a log line) for an ID that is not a plain name
  // in the item folder or names no item.
  static std::shared_ptr<ItemSO> LoadItem(platform::Engine& e, const std::string& id);
};

}  // namespace Kavrel
