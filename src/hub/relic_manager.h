#pragma once
// The relic screen of the hub: every relic of the folder "Relic" as a tile (a black silhouette
// titled "??????" while it is locked), a paid draw that unlocks one of the relics still locked
// with a spinning reveal, and the detail panel that equips or unequips an unlocked relic (one at a
// time). Relics only show in the hub; no combat value is built from them.
//
// The draw charges only when there is a locked relic to draw, draws among the relics locked at
// that moment with the game's seeded generator, and runs once at a time: from the tap until the
// reveal has closed, another tap draws nothing.
#include <memory>
#include <string>
#include <vector>

#include "combat/relic_so.h"
#include "platform/core/engine_singleton.h"
#include "platform/core/task.h"
#include "platform/ui/ui.h"
#include "progress/player_data.h"

namespace Kavrel {

class RelicManager : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Kavrel.RelicManager";
  static void Describe(platform::TypeBuilder<RelicManager>& t);

  static constexpr int kPrice = 50;  // gold souls a draw
  static constexpr const char* kFolder = "Relic";
  static constexpr const char* kLockedTitle = "??????";
  static constexpr float kFadeSeconds = 0.2f, kSpinSeconds = 2, kSpinDegrees = 3240;
  static constexpr float kFlySeconds = 0.4f, kCloseFadeSeconds = 0.1f;
  static constexpr int kRevealPauseMs = 200, kSpinMs = 2000, kFlyMs = 400;

  static platform::EngineSingleton<RelicManager> Instance;
  // One tile, kept inactive: children "Icon", "Equip" (the equipped marker) and "txtTitle".
  platform::Handle<platform::Object> relicTemplate;
  platform::Handle<platform::Object> content;
  // The draw button; children "txtCostUnlock" and "Icon".
  platform::Handle<platform::Button> btnUnlock;
  // The detail panel and what it shows; its button's child "txt" reads "Equip" or "Unequip".
  platform::Handle<platform::CanvasGroup> panel;
  platform::Handle<platform::Text> txtTitle, txtDesc;
  platform::Handle<platform::Image> icon;
  platform::Handle<platform::Button> btnEquip;
  // The reveal: children "BG" (a canvas group, with "txt"), "Group" (the card: "Relic/txtTitle",
  // "Relic/Icon", "Cover"), "Anim" (a burst) and "ButtonClose".
  platform::Handle<platform::CanvasGroup> animGacha;
  // The gold-soul balance beside the draw button (the currency bar does not show it).
  platform::Handle<platform::Text> txtGoldSoul;

  std::vector<std::shared_ptr<RelicSO>> relicSOs;
  std::vector<std::shared_ptr<RelicSO>> yangBelumDidapat;  // locked at the last Init
  std::shared_ptr<RelicSO> pilihan;  // the relic drawn last
  platform::Vec3 posGroup{0};
  bool isShow = false;  // a draw's reveal is up, from the tap until it has closed

  // The asset name of a relic ("Relic/Hawk Eye" is "Hawk Eye"): its entry's ID and its tile's name.
  static std::string AssetName(const RelicSO& relic);

  void InitMyRelic();
  void Init();
  void Click(std::shared_ptr<RelicSO> r);
  void Equip(MyRelic& mr);
  void Unequip(MyRelic& mr);
  // The paid draw and its reveal.
  void UnlockRelic();
  // Closes the reveal once it has shown the relic; the card flies to its tile.
  void CloseAnim();
  // The relics whose entries are locked now, in folder order.
  std::vector<std::shared_ptr<RelicSO>> LockedNow() const;

  // The screen, opened by its zone in the yard and closed by its close button; ClosePanel closes
  // the detail panel without a change.
  void OpenRelic();
  void CloseRelic();
  void ClosePanel();
  bool IsOpen() const;
  // The reveal has shown the relic and waits for its close button.
  bool revealShown() const { return revealShown_; }

  void OnWake() override { Instance = this; }
  void OnStart() override;
  void OnDestroy() override;

 private:
  static platform::Task Reveal(platform::Handle<RelicManager> self);
  static platform::Task FlyBack(platform::Handle<RelicManager> self);
  void ShowPanel(bool shown);
  platform::Object* Gacha(std::string_view path) const;
  platform::CanvasGroup* screen() const;
  bool revealShown_ = false;
  bool closing_ = false;
};

}  // namespace Kavrel
