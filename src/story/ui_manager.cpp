/*
 * Home scene logic that other code reaches through one shared instance and through the operations
 * bound in Describe. On start it restores time scale and stats in whatever scene it sits, then, in
 * the home alone, clears the run's leftovers from the record before saving it. Panels and home
 * changes share one input channel, so whatever switches input off has to be paired with the call
 * that switches it back on. Home changes run as a coroutine guarded by `transition`. The tutorial
 * moves along here too: 4 to 5 and 6 to 7 on a home change, 5 to 6 on leaving for the room run.
 */
#include "story/ui_manager.h"

#include "combat/res.h"
#include "control/humanoid_animation.h"
#include "control/mover.h"
#include "hub/new_talent_manager.h"
#include "platform/anim/animation.h"
#include "platform/tween/tween.h"
#include "platform/ui/ui_tweens.h"
#include "progress/currency_ui.h"
#include "progress/data.h"
#include "progress/kits.h"
#include "progress/sound.h"
#include "run/interaction_zone.h"
#include "story/place.h"
#include "story/tutorial.h"

namespace Kavrel {
using namespace platform;
using Pellacore::Tamblewick::Actors::HumanoidAnimationManager;
using Pellacore::Tamblewick::Actors::InputChannel;
using Pellacore::Tamblewick::Actors::TamblewickMover;

EngineSingleton<UIManager> UIManager::Instance;

void UIManager::Describe(TypeBuilder<UIManager>& t) {
  t.Field("inputChannel", &UIManager::inputChannel);
  t.Field("RealHome", &UIManager::RealHome);
  t.Field("DreamHome", &UIManager::DreamHome);
  t.Field("player", &UIManager::player);
  t.Field("vcam", &UIManager::vcam);
  t.Field("botcam", &UIManager::botcam);
  t.Field("talentPanel", &UIManager::talentPanel);
  t.Field("devArea", &UIManager::devArea);
  t.Field("zones", &UIManager::zones);
  t.Field("pendingZones", &UIManager::pendingZones);
  t.Operation("ShowPanel", &UIManager::ShowPanel);
  t.Operation("HidePanel", &UIManager::HidePanel);
  t.Operation("GoToScene", &UIManager::GoToScene);
  t.Operation("ForceDream", &UIManager::ForceDream);
  t.Operation("toDreamHome", &UIManager::toDreamHome);
  t.Operation("NextWithTutorial", &UIManager::NextWithTutorial);
  t.Operation("OpenTalent", &UIManager::OpenTalent);
  t.Operation("CloseTalent", &UIManager::CloseTalent);
}

namespace {
void SaveRecord() {
  if (DATA::d) DATA::d->SaveData();
}
// Without a record the stage reads as 0, so GoToScene does not advance the tutorial.
int Stage() { return DATA::d ? DATA::d->playerData.tutorialStage : 0; }
void Badge(bool on) {
  if (CurrencyUI::currencyUI) CurrencyUI::currencyUI->SetDiffStatus(on);
}
}  // namespace

// Clears the pointer only while it still names this object: if another home has already woken and
// taken Instance, that one stays.
void UIManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void UIManager::OnStart() {
  Engine& e = engine();
  if (!inputChannel) inputChannel = InputChannel::Shared();
  // The rest position has to be read before the first OpenTalent moves the panel, since
  // CloseTalent slides it back to this point.
  if (talentPanel) talentRest_ = talentPanel->localPosition();
  if (devArea && !e.config().developmentKeys) devArea->SetActive(false);
  for (auto& zone : pendingZones)
    if (zone) SetZoneLocked(*zone, true);
  e.time().timeScale = 1;
  auto sheet = RES::PlayerData();
  if (sheet) sheet->LoadStats();
  if (e.activeSceneName() != "MainWithUI") return;
  SwitchMusic("SFX/Gameplay/ThemeHome");
  if (DATA* store = DATA::d) {
    PlayerData& record = store->playerData;
    record.rewardChosen = PlayerData::RewardChosen::none;
    record.mySkills.clear();
    if (record.isDead) {
      // Cleared before SaveRecord below, so the same death is not handled again the next time the
      // home opens.
      record.isDead = false;
      // A death in the first room run sends the tutorial back to the dream home's start, which
      // lands the player there itself: no wake-up in the real home to race it.
      if (HomeRestartStage(record.tutorialStage) != 0) toDreamHome(false);
    }
  }
  if (sheet) {
    sheet->isLastStandActive = false;
    sheet->isFatefulActive = false;
  }
  SaveRecord();
  Badge(false);
}

void UIManager::EveryFrame() {
  if (!engine().input().GetKeyDown("Escape") || !player) return;
  PlaceAt(*player, Vec3(0));
}

void UIManager::ShowPanel(Object* panel) {
  // Input goes off before the panel is looked at, and HidePanel turns it on in the same way, so
  // the two stay paired even for a null panel.
  if (inputChannel) inputChannel->IsActive = false;
  if (!panel) return;
  if (auto* group = panel->GetComponent<CanvasGroup>()) {
    // A fade still running from the opposite call would pull the alpha the other way.
    tween::Kill(group);
    tween::Fade(*group, 1, kFadeSeconds);
    group->blocksRaycasts = true;
    group->interactable = true;
  }
  shown_ = panel->name;
}

void UIManager::HidePanel(Object* panel) {
  if (inputChannel) inputChannel->IsActive = true;
  if (!panel) return;
  if (auto* group = panel->GetComponent<CanvasGroup>()) {
    tween::Kill(group);
    tween::Fade(*group, 0, kFadeSeconds);
    // Clicks are refused at once rather than after the 0.2 s fade, so a panel on its way out
    // cannot be pressed.
    group->blocksRaycasts = false;
    group->interactable = false;
  }
  // With A shown and then B, hiding A leaves B's name in place.
  if (shown_ == panel->name) shown_.clear();
}

void UIManager::OpenTalent() {
  PlaySound("Click");
  if (NewTalentManager::instance) NewTalentManager::instance->InitALL();
  if (inputChannel) inputChannel->IsActive = false;
  if (talentPanel) {
    tween::Kill(talentPanel.get());
    tween::LocalMove(*talentPanel, Vec3(0), kFadeSeconds);
    shown_ = talentPanel->name;
  }
}

void UIManager::CloseTalent() {
  PlaySound("Click");
  if (inputChannel) inputChannel->IsActive = true;
  if (talentPanel) {
    tween::Kill(talentPanel.get());
    tween::LocalMove(*talentPanel, talentRest_, kFadeSeconds);
    if (shown_ == talentPanel->name) shown_.clear();
  }
}

void UIManager::GoToScene(std::string sceneName) {
  // The stage is saved before the load starts, so the next scene finds 6 in the record.
  if (sceneName == "LevelScene" && Stage() == 5 && DATA::d) {
    DATA::d->playerData.tutorialStage = 6;
    SaveRecord();
  }
  PlaySound("Click");
  if (TovikKits::k) TovikKits::k->LoadWithLoadingScreen(sceneName);
  else engine().LoadScene(sceneName);
}

void UIManager::Pose(std::string_view state) {
  if (!player) return;
  if (auto* animator = player->GetComponentInChildren<Animator>(true)) animator->CrossFade(state, 0);
}

void UIManager::ShowHome(bool dream) {
  if (RealHome) RealHome->SetActive(!dream);
  if (DreamHome) DreamHome->SetActive(dream);
  Badge(dream);
}

// The sensor is switched first, so a zone without a "Visual" child still locks; it just looks the
// same.
void UIManager::SetZoneLocked(Object& zone, bool locked) {
  if (auto* sensor = zone.GetComponent<InteractionZone>()) sensor->SetEnabled(!locked);
  Object* visual = zone.Find("Visual");
  if (!visual) return;
  if (!visual->children().empty()) visual->children()[0]->SetActive(!locked);
  if (Object* padlock = visual->Find("Lock")) padlock->SetActive(locked);
}

// A zone with no InteractionZone counts as unlocked, whatever its padlock shows.
bool UIManager::IsZoneLocked(const Object& zone) {
  const auto* sensor = zone.GetComponent<InteractionZone>();
  return sensor && !sensor->enabled();
}

std::vector<std::string> UIManager::lockedZones() const {
  std::vector<std::string> out;
  for (const auto& zone : zones)
    if (zone && IsZoneLocked(*zone)) out.push_back(zone->name);
  return out;
}

std::string UIManager::home() const { return DreamHome && DreamHome->activeSelf() ? "dream" : "real"; }

void UIManager::ForceDream() {
  Pose("Sub_HeroLanding");
  ShowHome(true);
}

// The zero stick goes out on freezing and on release alike, so a direction held before the change
// does not carry on after it.
void UIManager::FreezePlayer(bool frozen) {
  if (inputChannel) {
    inputChannel->IsActive = !frozen;
    inputChannel->OnJoystickUpdated(Vec2(0));
  }
  if (!player) return;
  if (frozen)
    if (auto* anim = player->GetComponent<HumanoidAnimationManager>()) anim->PlayMove(0.0f);
  if (auto* mover = player->GetComponent<TamblewickMover>()) mover->SetEnabled(!frozen);
}

Task UIManager::toDreamHome(bool isGo) {
  if (transition) co_return;
  Handle<UIManager> self = this;
  transition = true;
  FreezePlayer(true);
  if (fromDream || isGo) {
    // The higher priority wins: `botcam` at 11 over `vcam` at 10 takes the view until the swap
    // below turns them round.
    if (botcam) botcam->priority = 11;
    if (vcam) vcam->priority = 10;
    co_await WaitMs(kHandOverMs);
    // The scene may have gone during the wait, so members are touched only after the handle proves
    // alive.
    if (!self) co_return;
  }
  if (self->player) {
    PlaceAt(*self->player, Vec3(0));
  }
  if (self->botcam) self->botcam->priority = 10;
  if (self->vcam) self->vcam->priority = 11;
  if (isGo) {
    self->fromDream = true;
    self->Pose("Sub_HeroLanding");
    self->ShowHome(true);
  } else {
    self->Pose(self->engine().random().Value() > 0.5f ? "LyingBack" : "LyingFront");
    self->ShowHome(false);
  }
  co_await WaitMs(kHandOverMs);
  if (!self) co_return;
  self->FreezePlayer(false);
  self->transition = false;
}

Task UIManager::NextWithTutorial(bool isGo) {
  if (DATA* store = DATA::d) {
    if (store->playerData.tutorialStage == 4) {
      store->playerData.tutorialStage = 5;
      store->SaveData();
    }
    // A call at stage 4 leaves the first block at 5, which this test does not match, so one call
    // moves one stage at most.
    if (store->playerData.tutorialStage == 6) {
      store->playerData.tutorialStage = 7;
      store->SaveData();
    }
  }
  co_await toDreamHome(isGo);
}

}  // namespace Kavrel
