/*
 * Moves the hub between its home, talent and character views by sliding panels between their
 * resting places and local zero, fading the home controls and switching the character stage.
 * OnStart has to run before any slide, since it records the resting places that GoHome returns to.
 * GoCharacter is the entry to play: with no unfinished run it goes straight to CancelToContinue,
 * otherwise it asks, with ContinueLastBattle and CancelToContinue as the two answers. The methods
 * that change the view set open_ last, and panel() reports it.
 */
#include "hub/new_home.h"

#include "combat/res.h"
#include "hub/character_manager.h"
#include "hub/new_talent_manager.h"
#include "platform/core/services.h"
#include "progress/currency_ui.h"
#include "progress/data.h"
#include "progress/notice.h"
#include "progress/sound.h"
#include "run/level.h"

namespace Kavrel {
using namespace platform;

platform::EngineSingleton<NewHome> NewHome::instance;

void NewHome::Describe(TypeBuilder<NewHome>& t) {
  t.Field("panelCharacter", &NewHome::panelCharacter);
  t.Field("panelTalent", &NewHome::panelTalent);
  t.Field("txtNameMap", &NewHome::txtNameMap);
  t.Field("imgMap", &NewHome::imgMap);
  t.Field("txtDifficulty", &NewHome::txtDifficulty);
  t.Field("btnHome", &NewHome::btnHome);
  t.Field("btnTalent", &NewHome::btnTalent);
  t.Field("btnActive", &NewHome::btnActive);
  t.Field("btnNonactive", &NewHome::btnNonactive);
  t.Field("homeView", &NewHome::homeView);
  t.Field("settingsGear", &NewHome::settingsGear);
  t.Operation("GoHome", &NewHome::GoHome);
  t.Operation("GoTalent", &NewHome::GoTalent);
  t.Operation("GoCharacter", &NewHome::GoCharacter);
  t.Operation("CancelToContinue", &NewHome::CancelToContinue);
  t.Operation("ContinueLastBattle", &NewHome::ContinueLastBattle);
}

const char* NewHome::PanelName(Panel panel) {
  switch (panel) {
    case Panel::home: return "home";
    case Panel::talent: return "talent";
    case Panel::character: return "character";
    case Panel::armoury: return "armoury";
    case Panel::relic: return "relic";
    case Panel::trader: return "trader";
    case Panel::achievement: return "achievement";
  }
  return "home";
}

// A newer hub may already have registered itself in OnWake, so only the one still registered
// clears the pointer.
void NewHome::OnDestroy() {
  if (instance == this) instance = nullptr;
}

namespace {
void Click() { PlaySound("Click"); }

// Stops the panel's running tween first, so a quick change of view leaves a single move that
// starts from wherever the panel is at that moment.
void Slide(const Handle<Object>& panel, Vec3 to) {
  if (!panel) return;
  tween::Kill(panel.get());
  tween::LocalMove(*panel, to, NewHome::kMoveSeconds).SetEase(Ease::OutQuad);
}
}  // namespace

void NewHome::OnStart() {
  // Read before anything slides: taken later, these could be a position halfway through a move,
  // and GoHome would park the panels there.
  if (panelCharacter) localPanelCharacter = panelCharacter->localPosition();
  if (panelTalent) localPanelTalent = panelTalent->localPosition();

  if (auto sheet = RES::PlayerData()) sheet->isDriving = false;
  engine().time().timeScale = 1;
  engine().input().SetUpdateMode(InputUpdateMode::PhysicsStep);

  SwitchMusic("SFX/Gameplay/ThemeHome");

  DATA* store = DATA::d;
  // Maps count from 0 in the record and from 1 on the label, so playerMap 2 reads "3. " and the
  // level's name. Without a store the hub shows map 0 and difficulty 0.
  const int map = store ? store->playerData.playerMap : 0;
  if (auto level = LevelSO::ForMap(engine(), map)) {
    if (txtNameMap) txtNameMap->text = std::to_string(map + 1) + ". " + level->nama;
    if (imgMap) imgMap->sprite = level->icon;
  } else {
    // A record from a later version may name a map this content lacks; the label says so.
    Log::Warning("No level asset for map " + std::to_string(map));
    if (txtNameMap) txtNameMap->text = std::to_string(map + 1) + ". ?";
  }

  if (txtDifficulty) txtDifficulty->text = CurrencyUI::DifficultyName(store ? store->playerData.difficulty : 0);
  if (CurrencyUI::currencyUI) CurrencyUI::currencyUI->SetDiffStatus(false);

  // Only the skills are emptied here; inGameSave stays as it is, because GoCharacter reads it to
  // decide whether to offer the unfinished run.
  if (store) {
    store->playerData.mySkills.clear();
    store->SaveData();
  }
}

void NewHome::SelectTab(Button* selected, Button* other) {
  auto style = [this](Button* tab, bool on) {
    if (!tab) return;
    if (auto* bg = tab->object().GetComponent<Image>()) bg->sprite = on ? btnActive : btnNonactive;
    if (Object* icon = tab->object().Find("Image")) {
      // The move runs on the icon object and the resize on its RectTransform, so each target has
      // its own tween to stop.
      tween::Kill(icon);
      if (on) tween::LocalMoveY(*icon, kSelectedIconHeight, kMoveSeconds);
      else tween::LocalMove(*icon, Vec3(0), kMoveSeconds);
      if (auto* rect = icon->GetComponent<RectTransform>()) {
        tween::Kill(rect);
        float size = on ? kSelectedIconSize : kUnselectedIconSize;
        tween::Size(*rect, Vec2(size, size), kMoveSeconds);
      }
    }
    if (Object* label = tab->object().Find("txt")) label->SetActive(on);
  };
  style(selected, true);
  style(other, false);
}

// Input switches at once while the alpha takes kMoveSeconds to follow, so controls that are fading
// out no longer take taps.
void NewHome::ShowHomeView(bool shown) {
  for (CanvasGroup* view : {homeView.get(), settingsGear.get()}) {
    if (!view) continue;
    tween::Kill(view);
    tween::Fade(*view, shown ? 1.0f : 0.0f, kMoveSeconds);
    view->interactable = shown;
    view->blocksRaycasts = shown;
  }
}

void NewHome::GoHome() {
  Click();
  Slide(panelCharacter, localPanelCharacter);
  Slide(panelTalent, localPanelTalent);
  SelectTab(btnHome.get(), btnTalent.get());
  ShowHomeView(true);
  if (CharacterManager::instance) CharacterManager::instance->ShowStage(false);
  open_ = Panel::home;
}

void NewHome::GoTalent() {
  Click();
  // Rebuilt on each visit, so the prices, marks and badge follow the coins the player has now.
  if (NewTalentManager::instance) NewTalentManager::instance->InitALL();
  Slide(panelTalent, Vec3(0));
  SelectTab(btnTalent.get(), btnHome.get());
  ShowHomeView(true);
  if (CharacterManager::instance) CharacterManager::instance->ShowStage(false);
  open_ = Panel::talent;
}

void NewHome::GoCharacter() {
  DATA* store = DATA::d;
  // No store counts as no unfinished run, and the character panel opens without a question.
  if (!store || !store->playerData.inGameSave.isInGame) {
    CancelToContinue();
    return;
  }
  if (!Notice::notice) {
    // Without the panel to ask, the unfinished run is kept rather than thrown away.
    Log::Warning("No notice panel to ask about the unfinished battle; resuming it");
    ContinueLastBattle();
    return;
  }
  // The answer comes later, when this hub may be gone; the handle then tests false and the
  // callback does nothing.
  Handle<NewHome> self = this;
  Notice::notice->NotifUpConfirmRefund(
      "Notice!", "Continue unfinished battle?",
      [self] {
        if (self) self->ContinueLastBattle();
      },
      [self] {
        if (self) self->CancelToContinue();
      },
      "Confirm");
}

void NewHome::ContinueLastBattle() {
  Click();
  engine().LoadScene("Main");
}

void NewHome::CancelToContinue() {
  // The unfinished run is dropped and saved before the panel opens, so going back home without
  // confirming a character does not bring it back.
  if (DATA* store = DATA::d) {
    store->playerData.inGameSave = InGameSave();
    store->SaveData();
  }
  Click();
  Slide(panelCharacter, Vec3(0));
  ShowHomeView(false);
  // The tiles are rebuilt before the stage is shown. No tab is restyled here, as the tab bar is
  // put away with the home view.
  if (CharacterManager::instance) {
    CharacterManager::instance->InitChar();
    CharacterManager::instance->ShowStage(true);
  }
  open_ = Panel::character;
}

}  // namespace Kavrel
