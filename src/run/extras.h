#pragma once
// Small pieces that dress a scene: a day and night that dims the ambient light and switches the
// lamps, and the scenery of the current map.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine_singleton.h"
#include "platform/core/task.h"
#include "platform/render/lights.h"
#include "platform/ui/ui.h"
#include "run/attack_system.h"
#include "run/interaction_zone.h"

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

// A circle that plays one pose on the player who has stood in it long enough.
class AnimationZone : public InteractionZone {
 public:
  static constexpr const char* kTypeName = "Kavrel.AnimationZone";
  static void Describe(platform::TypeBuilder<AnimationZone>& t);

  std::string animationName;
  float fadeTime = 0.3f;
  bool loop = false;  // authored, not read

 protected:
  void DoAction() override;
};

// A circle that plays a row of poses on the player, each held for its clip's length plus
// `offsetTime`.
class ComboZone : public InteractionZone {
 public:
  static constexpr const char* kTypeName = "Kavrel.ComboZone";
  static void Describe(platform::TypeBuilder<ComboZone>& t);

  std::vector<ComboList> comboList;
  float fadeTime = 0.3f;
  float offsetTime = 0;
  bool loop = false;  // authored, not read

  // Fills in every entry's wait from the animator's clips. An entry no clip is named after cannot
  // be timed: it is logged and left out of the returned row.
  std::vector<ComboList> TimedEntries(const platform::Animator& animator);

 protected:
  void DoAction() override;

 private:
  static platform::Task Play(platform::Handle<ComboZone> self, platform::Handle<platform::Animator> animator,
                             std::vector<ComboList> steps);
};

// The player's animator: on the player object or under it.
platform::Animator* PlayerAnimator(platform::Object* player);

// A marker hovering over whatever the horde chases (the player, or the car while driving), turning
// slowly so that it catches the eye.
class ContinousRotate : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.ContinousRotate";
  static void Describe(platform::TypeBuilder<ContinousRotate>& t);

  static constexpr float kHeight = 1.7f, kDegreesPerSecond = 50;

  void EveryFrame() override;
};

// A development room starts over by itself 3 s after the player dies, once.
class Devroom : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.Devroom";
  static void Describe(platform::TypeBuilder<Devroom>& t);

  static constexpr int kReloadAfterMs = 3000;
  bool triggered = false;

  void OnStart() override;
  void EveryFrame() override;

 private:
  static platform::Task ReloadLater(platform::Handle<Devroom> self);
  std::shared_ptr<PlayerSO> playerData;
};

}  // namespace Kavrel
