/*
 * Runs the step-by-step introduction from one saved number, playerData.tutorialStage.
 * TutorialManager compares that number with the one it last handled and, when they differ, locks
 * zones, turns the home if needed and shows the child named after the stage. Inside that content a
 * TutorialSeries walks through its items on clicks or from a finished dialog, and a step with
 * progressTrigger raises the stage, saves it and sends control back to the manager. DialogManager
 * holds the player's input while its lines are read, and PoinHelper lays a hand and a highlight
 * over a target.
 */
#include "story/tutorial.h"

#include "combat/res.h"
#include "control/input_channel.h"
#include "progress/currency_ui.h"
#include "progress/data.h"
#include "progress/sound.h"
#include "run/interaction_zone.h"
#include "story/ui_manager.h"

using namespace platform;
using Kavrel::LevelManager;
using Kavrel::UIManager;

EngineSingleton<TutorialManager> TutorialManager::tutorialManager;

// The stage a home resumes from when its scene starts: 1, 2 and 3 fall back to 0 and 7 falls back
// to 6, while 4, 5, 6 and anything from 8 up stay as they are.
int HomeRestartStage(int stage) {
  if (stage <= 3) return 0;
  if (stage == 7) return 6;
  return stage;
}

namespace {
// Without a store the stage reads 0, the same as a new player's.
int TutorialStage() { return DATA::d ? DATA::d->playerData.tutorialStage : 0; }
void SaveRecord() {
  if (DATA::d) DATA::d->SaveData();
}
bool AtHome(Engine& e) { return e.activeSceneName() == "MainWithUI"; }
// The hand-over between the homes needs both homes; the room run has neither.
UIManager* HomeWithBothHomes() {
  UIManager* home = UIManager::Instance;
  return home && home->RealHome && home->DreamHome ? home : nullptr;
}
}  // namespace

// ---- TutorialManager ----

void TutorialManager::Describe(TypeBuilder<TutorialManager>& t) {
  t.Field("relicArea", &TutorialManager::relicArea);
  t.Field("weaponArea", &TutorialManager::weaponArea);
  t.Field("wakeArea", &TutorialManager::wakeArea);
  t.Field("achivArea", &TutorialManager::achivArea);
  t.Field("talentArea", &TutorialManager::talentArea);
  t.Field("traderArea", &TutorialManager::traderArea);
  t.Field("devArea", &TutorialManager::devArea);
  t.Operation("CheckTutorial", &TutorialManager::CheckTutorial);
  t.Operation("SetupDreamHome", &TutorialManager::SetupDreamHome);
  t.Operation("EnableDreamMenu", &TutorialManager::EnableDreamMenu);
  t.Operation("SetupRealityHome", &TutorialManager::SetupRealityHome);
}

void TutorialManager::OnWake() {
  tutorialManager = this;
  // Registered by role as well as by instance: while an opening director is present, the room run
  // can leave its first wave to the dialog.
  engine().directory().Register<Kavrel::IOpeningDirector, Kavrel::IDreamMenu>(*this);
}

void TutorialManager::OnDestroy() {
  engine().directory().Leave<Kavrel::IOpeningDirector, Kavrel::IDreamMenu>(*this);
  // Clears the shared pointer only if it is still this one, so a manager that woke later keeps its
  // place.
  if (tutorialManager == this) tutorialManager = nullptr;
}

void TutorialManager::OnStart() {
  // Only a home rewinds the stage. The room run goes on with the stage it was entered with, and
  // the rewound value is saved before CheckTutorial acts on it.
  if (AtHome(engine()) && DATA::d) {
    int& stage = DATA::d->playerData.tutorialStage;
    if (const int restart = HomeRestartStage(stage); restart != stage) {
      stage = restart;
      SaveRecord();
    }
  }
  CheckTutorial();
}

void TutorialManager::EveryFrame() {
  // Catches stage changes made elsewhere, such as an unlock that raises the stage without calling
  // the manager.
  if (TutorialStage() != currentTutorialStage) CheckTutorial();
}

void TutorialManager::Show(int stage) {
  // Children are matched by name, so the content for stage 3 has to be a child named "3"; a stage
  // without such a child shows nothing.
  for (Object* c : object().children()) c->SetActive(c->name == std::to_string(stage));
}

std::string TutorialManager::shown() const {
  for (Object* c : object().children())
    if (c->activeSelf()) return c->name;
  return "";
}

// Remembers each zone it locks, once, so the end of the tutorial can open exactly those. Unlocking
// leaves the entry in the list, which only means the zone is unlocked a second time later.
void TutorialManager::Lock(Object* zone, bool locked) {
  if (!zone) return;  // the room run has no home zones
  UIManager::SetZoneLocked(*zone, locked);
  if (locked) {
    for (auto& z : lockedByMe_)
      if (z.get() == zone) return;
    lockedByMe_.push_back(zone);
  }
}

Task TutorialManager::CheckTutorial() {
  Handle<TutorialManager> self = this;
  const int stage = TutorialStage();
  // Each call takes a new number, and a waiting call gives up once the number has moved on. If run
  // 4 is in its 500 ms wait when run 5 starts, run 4 wakes, sees 5 and returns without showing
  // anything.
  const int run = ++runs_;
  // Noted before the first wait; otherwise EveryFrame would see a difference on every frame of
  // that wait and start the stage again.
  currentTutorialStage = stage;
  for (Object* c : object().children()) c->SetActive(false);
  // A wait that wakes to another stage, or to a later run for this one, leaves the stage to that
  // run: two contents never show at once and a step never acts twice.
  auto stale = [self, stage, run] { return !self || self->runs_ != run || TutorialStage() != stage; };
  Engine& e = engine();
  switch (stage) {
    case 0:
      if (AtHome(e)) {
        if (DATA* store = DATA::d) {
          auto& wallet = store->playerData.currency;
          // A player who brings coins from the timed run keeps them; the story only tops up.
          wallet.coin = std::max(wallet.coin, kMinimumCoins);
          wallet.coinGained = std::max(wallet.coinGained, kMinimumCoins);
          store->playerData.isDead = false;
        }
        SetupDreamHome();
        if (UIManager* home = HomeWithBothHomes()) home->ForceDream();
        co_await WaitMs(500);
        if (stale()) co_return;
        // After a wait the members are reached through the handle, which stale() has just checked,
        // since the manager may have gone with its scene.
        self->Show(0);
        if (CurrencyUI::currencyUI) CurrencyUI::currencyUI->Refresh();
      } else {
        co_await WaitMs(100);
        if (stale()) co_return;
        if (LevelManager* level = LevelManager::Instance) co_await level->RunOpening();
      }
      break;
    case 1:
    case 2:
    case 3:
      co_await WaitMs(500);
      if (stale()) co_return;
      self->Show(stage);
      break;
    case 4:
    case 6:
      // Not awaited, so the 1000 ms are counted from here and not from the end of the home's turn.
      SetupRealityHome();
      co_await WaitMs(1000);
      if (stale()) co_return;
      self->Show(stage);
      break;
    case 5:
    case 7:
      SetupDreamHome();
      // A home opened afresh at these stages (the game left there) starts in the real home;
      // the stage's content belongs to the dream home.
      if (UIManager* home = HomeWithBothHomes(); home && home->home() != "dream" && !home->transition)
        home->ForceDream();
      co_await WaitMs(1000);
      if (stale()) co_return;
      self->Show(stage);
      break;
    default:
      // The tutorial is over: whatever it locked in this scene opens again.
      for (auto& zone : lockedByMe_)
        if (zone) UIManager::SetZoneLocked(*zone, false);
      lockedByMe_.clear();
      break;
  }
}

void TutorialManager::SetupDreamHome() {
  Lock(relicArea.get(), true);
  Lock(weaponArea.get(), true);
  Lock(wakeArea.get(), true);
}

void TutorialManager::EnableDreamMenu() {
  Lock(relicArea.get(), false);
  Lock(weaponArea.get(), false);
  Lock(wakeArea.get(), false);
}

Task TutorialManager::SetupRealityHome() {
  Lock(traderArea.get(), true);
  Lock(achivArea.get(), true);
  Lock(talentArea.get(), true);
  Lock(devArea.get(), true);
  // The zones are locked before the turn is awaited, so they are already shut while it plays. In a
  // scene without both homes only the locks are set.
  if (UIManager* home = HomeWithBothHomes()) co_await home->toDreamHome(false);
}

// ---- TutorialSeries ----

void TutorialItem::Describe(TypeBuilder<TutorialItem>& t) {
  t.Field("obj", &TutorialItem::obj);
  t.Field("trigger", &TutorialItem::trigger);
  t.Field("progressTrigger", &TutorialItem::progressTrigger);
}

void TutorialSeries::Describe(TypeBuilder<TutorialSeries>& t) {
  t.Field("tutorialItems", &TutorialSeries::tutorialItems);
  t.Operation("Triggered", &TutorialSeries::Triggered);
  t.Operation("AddStage", &TutorialSeries::AddStage);
}

void TutorialSeries::OnStart() {
  Handle<TutorialSeries> self = this;
  for (size_t i = 0; i < tutorialItems.size(); ++i)
    if (auto& button = tutorialItems[i].trigger)
      button->onClick.AddListener([self, i] {
        if (self) self->Triggered(static_cast<int>(i));
      });
}

// Finishes step `series` and opens the one after it. With three items, Triggered(1) hides item 1
// and shows item 2, and Triggered(2) hides item 2 and shows nothing more. An index outside the
// list is ignored.
void TutorialSeries::Triggered(int series) {
  if (series < 0 || series >= static_cast<int>(tutorialItems.size())) return;
  const TutorialItem& step = tutorialItems[static_cast<size_t>(series)];
  if (step.obj) step.obj->SetActive(false);
  if (series + 1 < static_cast<int>(tutorialItems.size()))
    if (auto& next = tutorialItems[static_cast<size_t>(series) + 1].obj) next->SetActive(true);
  if (step.progressTrigger) AddStage();
}

// A series raises the stage by one at most, however many of its steps carry progressTrigger:
// isDone is set before anything else runs. Without a store it returns with isDone still false, so
// a later call can still count.
void TutorialSeries::AddStage() {
  if (isDone || !DATA::d) return;
  isDone = true;
  DATA::d->playerData.tutorialStage += 1;
  SaveRecord();
  // Called directly so the new stage begins at once; CheckTutorial notes the stage, and EveryFrame
  // then finds nothing left to do.
  if (TutorialManager* manager = TutorialManager::tutorialManager) manager->CheckTutorial();
}

// ---- PoinHelper ----

void PoinHelper::Describe(TypeBuilder<PoinHelper>& t) {
  t.Field("target", &PoinHelper::target);
  t.Field("reverse", &PoinHelper::reverse);
  t.Field("reverseHorizontal", &PoinHelper::reverseHorizontal);
  t.Field("delay", &PoinHelper::delay);
  t.Field("isTargetNotReady", &PoinHelper::isTargetNotReady);
  t.Field("targetOnAnObjek", &PoinHelper::targetOnAnObjek);
  t.Field("contentInventory", &PoinHelper::contentInventory);
  t.Field("child", &PoinHelper::child);
  t.Field("parentTarget", &PoinHelper::parentTarget);
  t.Operation("Hook", &PoinHelper::Hook);
}

void PoinHelper::OnWake() { engine().directory().Register<PoinHelper>(*this); }

void PoinHelper::OnDestroy() {
  // The bobbing loops without end, so it has to be stopped before the hand it moves goes away.
  bob_.Kill();
  engine().directory().Leave<PoinHelper>(*this);
}

namespace {
// Puts `o` over the middle of `target` on the screen: through their rects where both have one (a
// rect's drawn place is its anchors' doing, which its object learns only at the next layout).
void PlaceOn(Object& o, Object& target) {
  auto* to = target.GetComponent<RectTransform>();
  auto* within = o.parent() ? o.parent()->GetComponent<RectTransform>() : nullptr;
  Vec2 local;
  if (to && within && within->ScreenToLocal(to->ScreenCenter(), local)) {
    // The converted point is in the parent's space, while an anchored position is measured from
    // the anchor, hence the subtraction.
    if (auto* rect = o.GetComponent<RectTransform>()) rect->SetAnchoredPosition(local - rect->AnchorReference());
    else o.SetLocalPosition({local.x, local.y, 0});
  } else {
    o.SetPosition(target.position());
  }
}
}  // namespace

// The name is the mark of a posed hand: it becomes "PointerActive" only once Hook has found a
// target, and hiding the hand ends the pointing although the name stays.
Object* PoinHelper::pointing() const {
  if (!handImage || !handImage->activeInHierarchy() || handImage->name != "PointerActive") return nullptr;
  return target.get();
}

Task PoinHelper::Hook() {
  Handle<PoinHelper> self = this;
  // Numbers the calls, so that of two Hooks waiting at the same time only the later one poses the
  // hand.
  const int hook = ++hooks_;
  // Whoever pointed last lets go: its hand and highlight hide before this one shows.
  for (PoinHelper* other : engine().directory().All<PoinHelper>()) {
    if (other->handImage && other->handImage->name == "PointerActive") other->handImage->SetActive(false);
    if (other->unmask_ && other->unmask_->name == "MaskActive") other->unmask_->SetActive(false);
  }
  // The hand and the highlight are this pointer's for good: found once, re-posed each time.
  if (!handImage) handImage = object().Find("hand");
  if (!unmask_) unmask_ = object().Find("Mask/Unmask");
  // The old movement must end before the hand is placed again, or it would go on writing positions
  // around the former target.
  bob_.Kill();
  if (handImage) handImage->SetActive(false);
  if (unmask_) unmask_->SetActive(false);
  // A target that shows in the same frame as the pointer has its place only after the frame's
  // layout: at least that long, 350 ms with `delay`.
  if (delay) co_await WaitMs(kDelayMs);
  else co_await NextFrame();
  if (!self || self->hooks_ != hook || !self->object().activeInHierarchy()) co_return;
  if (isTargetNotReady && contentInventory) {
    const auto& kids = contentInventory->children();
    // An index outside the children gives no target, and the hand then stays hidden.
    target = child >= 0 && child < static_cast<int>(kids.size()) ? kids[static_cast<size_t>(child)] : nullptr;
  }
  if (targetOnAnObjek && parentTarget) target = parentTarget->Find("ItemBtn(Clone)");
  if (!target || !handImage) co_return;  // nothing to point at: the hand stays hidden
  handImage->SetActive(true);
  PlaceOn(*handImage, *target);
  handImage->name = "PointerActive";
  if (unmask_) {
    unmask_->SetActive(true);
    PlaceOn(*unmask_, *target);
    unmask_->name = "MaskActive";
  }
  Vec2 offset{-50, 60}, bob{-25, 25};
  Quat turn(1, 0, 0, 0);
  if (reverse) {
    offset = {-40, 70};
    bob = {-20, -30};
    turn = EulerDegrees({0, 0, 180});
  } else if (reverseHorizontal) {
    offset = {60, 30};
    bob = {20, 30};
    turn = EulerDegrees({0, 180, 0});
  }
  // The offset is added to the place just set by PlaceOn. With the default pose a hand at (100,
  // 200) moves to (50, 260) and swings to (25, 285) and back; with `reverse` it moves to (60, 270)
  // and swings to (40, 240).
  const Vec3 local = handImage->localPosition();
  const Vec3 posed{local.x + offset.x, local.y + offset.y, 0};
  handImage->SetLocalPosition(posed);
  handImage->SetLocalRotation(turn);
  bob_ = tween::LocalMove(*handImage, posed + Vec3(bob.x, bob.y, 0), kBobSeconds);
  bob_.SetDelay(kBobDelay).SetLoops(-1, LoopType::Yoyo);
}

// ---- DialogManager ----

void DialogManager::Describe(TypeBuilder<DialogManager>& t) {
  t.Field("dialogText", &DialogManager::dialogText);
  t.Field("dialogLines", &DialogManager::dialogLines);
  t.Field("nextBtn", &DialogManager::nextBtn);
  t.Field("imgCharacter", &DialogManager::imgCharacter);
  t.Field("imgCharObj", &DialogManager::imgCharObj);
  t.Field("id", &DialogManager::id);
  t.Operation("Next", &DialogManager::Next);
  t.Operation("StartDialog", &DialogManager::StartDialog);
}

void DialogManager::OnWake() { engine().directory().Register<DialogManager>(*this); }
void DialogManager::OnDestroy() { engine().directory().Leave<DialogManager>(*this); }

void DialogManager::BlockInput() {
  if (auto input = Pellacore::Tamblewick::Actors::InputChannel::Shared()) {
    // A zero stick is sent once, while the channel is still active, so the last direction held
    // does not keep the player walking through the dialog.
    if (input->IsActive) input->OnJoystickUpdated(Vec2(0));
    input->IsActive = false;
  }
}

void DialogManager::OnEnable() {
  BlockInput();
  if (imgCharacter && imgCharObj) imgCharObj->sprite = imgCharacter;
  if (nextBtn) {
    // A dialog can be enabled more than once; without this, each time would add another listener
    // and one click would skip lines.
    nextBtn->onClick.RemoveAllListeners();
    Handle<DialogManager> self = this;
    nextBtn->onClick.AddListener([self] {
      if (self) self->Next();
    });
  }
  if (dialogText) dialogText->text.clear();
  StartDialog();
}

// Repeated each frame because the previous dialog gives the input back a moment after it closes,
// which may fall while this one is already open.
void DialogManager::EveryFrame() { BlockInput(); }

void DialogManager::StartDialog() {
  currentLine = 0;
  if (dialogText) dialogText->text.clear();
  AnimateText(dialogLines.empty() ? std::string() : dialogLines[0]);
}

void DialogManager::AnimateText(const std::string& kalimat) {
  if (!dialogText) return;
  dialogText->text.clear();
  dialogText->text = kalimat;  // the whole line at once
}

// What a finished dialog sets off, chosen by its id. The series is looked up on the parent object,
// so a dialog has to sit directly under it; an id not listed here just closes.
void DialogManager::StoryAction() {
  auto series = [this]() -> TutorialSeries* {
    Object* parent = object().parent();
    return parent ? parent->GetComponent<TutorialSeries>() : nullptr;
  };
  if (id == "opening" || id == "opening1") {
    if (TutorialSeries* s = series()) s->Triggered(0);
  } else if (id == "openingGirl1") {
    if (TutorialSeries* s = series()) s->Triggered(0);
    if (LevelManager* level = LevelManager::Instance; level && level->GirlCam) level->GirlCam->priority = 0;
  } else if (id == "openingGirl2") {
    if (TutorialSeries* s = series()) s->Triggered(1);
    // The room's first wave has been waiting for this dialog and starts here.
    if (LevelManager* level = LevelManager::Instance) level->SelesaiDialog();
  } else if (id == "end1") {
    if (LevelManager* level = LevelManager::Instance) level->End1();
  } else if (id == "opening4") {
    // The presentation takes the stage from 7 to 8 and grants the feature's keys, once.
    if (Kavrel::AnimUnlocked* unlock = Kavrel::AnimUnlocked::instance) unlock->Unlock();
  }
}

Task DialogManager::Next() {
  PlaySound("Click");
  if (currentLine < static_cast<int>(dialogLines.size()) - 1) {
    currentLine += 1;
    if (dialogText) dialogText->text.clear();
    AnimateText(dialogLines[static_cast<size_t>(currentLine)]);
    co_return;
  }
  auto input = Pellacore::Tamblewick::Actors::InputChannel::Shared();
  // The action comes before the save, so a stage it has raised is in the record.
  StoryAction();
  object().SetActive(false);
  SaveRecord();
  co_await WaitMs(kGiveBackMs);
  // After the wait only the local `input` is used, so the dialog itself may be gone by then.
  if (input) input->IsActive = true;
}

namespace holdout {
// Reports the first active dialog and the first pointer that really points at something; an active
// pointer still waiting for its target is passed over.
Json TutorialTrace(Engine& engine) {
  Json dialog = nullptr, pointer = nullptr;
  for (DialogManager* d : engine.directory().All<DialogManager>(Reach::Active)) {
    dialog = d->object().name;
    break;
  }
  for (PoinHelper* p : engine.directory().All<PoinHelper>(Reach::Active))
    if (Object* at = p->pointing()) {
      pointer = at->name;
      break;
    }
  return Json{{"dialog", dialog}, {"pointer", pointer}};
}
}  // namespace holdout
