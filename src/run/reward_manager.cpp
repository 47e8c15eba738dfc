/*
 * Runs the two panels that stop a run, the level-up choice and the pause menu, and creates the
 * run's chests. An opened skill chest calls InitRewardSkill, which stops time and deals the cards;
 * Select marks one, and Choose stores it, restarts the game and creates the next skill chest. The
 * pause panel lists skills and weapon slots and can discard a weapon or leave for the home scene.
 * Either panel can be open over the other, so each checks the other's state before it lets time
 * run again.
 */
#include "run/reward_manager.h"

#include "combat/links.h"
#include "combat/res.h"
#include "combat/shield.h"
#include "combat/weapon_so.h"
#include "progress/currency_ui.h"
#include "progress/data.h"
#include "progress/notice.h"
#include "progress/sound.h"
#include "run/game_play_manager.h"
#include "run/pickups.h"
#include "run/run_player.h"

namespace Kavrel {
using namespace platform;

EngineSingleton<RewardManager> RewardManager::instance;
EngineSingleton<PauseManager> PauseManager::instance;

namespace {
// A missing parent gives null, so the helpers below can be called on panels that lack a part.
Object* Under(Object* o, std::string_view path) { return o ? o->Find(path) : nullptr; }
template <class T>
T* Get(Object* o, std::string_view path) {
  Object* c = Under(o, path);
  return c ? c->GetComponent<T>() : nullptr;
}
void SetText(Object* o, std::string_view path, const std::string& text) {
  if (auto* t = Get<Text>(o, path)) t->text = text;
}
void SetIcon(Object* o, std::string_view path, std::shared_ptr<Sprite> sprite) {
  if (auto* i = Get<Image>(o, path)) i->sprite = std::move(sprite);
}
// The earlier fade is killed first so it cannot go on changing the alpha. SetUpdate(true) lets the
// new one run while timeScale is 0. The raycast flags switch at once, before the fade ends, and
// PauseManager reads them to tell whether a panel is open.
void Show(CanvasGroup* group, float alpha, float seconds) {
  if (!group) return;
  tween::Kill(group);
  if (seconds <= 0) group->alpha = alpha;
  else tween::Fade(*group, alpha, seconds).SetUpdate(true);
  group->blocksRaycasts = alpha > 0;
  group->interactable = alpha > 0;
}
// "Skill/Anger" is the group "Anger".
std::string AssetName(const Asset& a) {
  size_t slash = a.path.rfind('/');
  // A path without a slash is returned whole.
  return slash == std::string::npos ? a.path : a.path.substr(slash + 1);
}
void SetPaused(bool on) {
  if (PauseManager::instance) PauseManager::instance->isPaused = on;
}
}  // namespace

// ---- The level-up panel ----

void RewardManager::Describe(TypeBuilder<RewardManager>& t) {
  t.Field("txtDesc", &RewardManager::txtDesc);
  t.Field("skillTransform", &RewardManager::skillTransform);
  t.Field("uiSkill", &RewardManager::uiSkill);
  t.Field("buttonChoose", &RewardManager::buttonChoose);
  t.Field("coveredHud", &RewardManager::coveredHud);
  t.Operation("Choose", &RewardManager::Choose);
  t.Operation("InitReward", &RewardManager::InitReward);
  t.Operation("InitWeapon", &RewardManager::InitWeapon);
  // Reward3D schedules this operation by its name, so the string must stay in step with the one in
  // Reward3D::Open.
  t.Operation("ActiveAllChest", &RewardManager::ActiveAllChest);
}

void RewardManager::OnWake() {
  instance = this;
  engine().directory().Register<IRunPause>(*this);
}

void RewardManager::OnDestroy() {
  // Cleared only if it still points here, so a manager that woke later keeps its place.
  if (instance == this) instance = nullptr;
  engine().directory().Leave<IRunPause>(*this);
}

void RewardManager::OnStart() {
  isShowup = false;
  if (DATA* store = DATA::d) {
    // Armoury weapons are bought for one run; a resumed run restores its skills afterwards.
    store->playerData.myWeapons.clear();
    store->playerData.mySkills.clear();
    store->playerData.myItems.clear();
    store->SaveData();
  }
  InitReward();
  InitWeapon();
}

// Called at the start and again after each choice, since an opened skill chest destroys itself.
void RewardManager::InitReward() {
  Object* chest = engine().Instantiate("Reward/BoxSkill");
  if (!chest) {
    Log::Error("RewardManager: no template \"Reward/BoxSkill\"");
    return;
  }
  if (auto* box = chest->GetComponent<Reward3D>()) box->isWeaponBox = false;
}

void RewardManager::InitWeapon() {
  for (int i = 0; i < kWeaponChests; ++i) {
    Object* chest = engine().Instantiate("Reward/BoxWeapon");
    if (!chest) {
      Log::Error("RewardManager: no template \"Reward/BoxWeapon\"");
      return;
    }
    if (auto* box = chest->GetComponent<Reward3D>()) box->isWeaponBox = true;
    // Opened weapon chests are only switched off; this list is how ActiveAllChest finds them
    // again.
    boxWeaponList.push_back(chest);
  }
}

// Brings back every chest on the list, not just the one whose opening scheduled the call. When the
// call for a chest opened at 0 s runs at 180 s, one opened at 100 s returns with it after only 80
// s.
void RewardManager::ActiveAllChest() {
  for (auto& chest : boxWeaponList)
    if (chest) chest->SetActive(true);
}

void RewardManager::InitRewardSkill(std::shared_ptr<SkillSO> pilihanSkill) {
  if (!pilihanSkill || RunIsOver(engine())) return;
  isShowup = true;
  engine().time().timeScale = 0;
  // Time stands still from here on, so input must not wait for the physics step or no card could
  // be tapped.
  engine().input().SetUpdateMode(InputUpdateMode::EveryFrame);
  SetPaused(true);
  if (buttonChoose) buttonChoose->SetActive(false);
  for (auto& card : skillTransform) {
    Object* group = Under(card.get(), "Group");
    if (!group) continue;
    tween::Kill(group);
    // Each card starts aside and enlarged, and DealCards slides it to the centre and shrinks it to
    // 1.
    group->SetLocalPosition({kCardAside, 0, 0});
    group->SetLocalScale(Vec3(1.5f));
    if (Object* mark = group->Find("Selected")) mark->SetActive(false);
    // A group may have fewer options than there are cards. Dropping the old listeners keeps an
    // unused card from selecting an option of the previous deal.
    if (auto* button = card->GetComponent<Button>()) button->onClick.RemoveAllListeners();
  }
  Show(uiSkill.get(), 1, 0.2f);
  for (auto& hud : coveredHud)
    if (hud) hud->SetActive(false);
  if (txtDesc) txtDesc->text = pilihanSkill->desc;
  // Kept as a member because `skillOption` will point into this group's options. The pointer stays
  // null until a card is tapped, and Choose does nothing before that.
  skillSO = pilihanSkill;
  skillOption = nullptr;
  // The raised number makes a DealCards still waiting from an earlier deal stop at its next check.
  DealCards(this, pilihanSkill, ++deal_);
}

// Deals the cards one after another with a pause between them. `group` is passed by value so that
// the reference to its options stays valid across the waits.
Task RewardManager::DealCards(Handle<RewardManager> self, std::shared_ptr<SkillSO> group, int deal) {
  auto& options = group->skillOptions;
  for (size_t j = 0; j < options.size(); ++j) {
    // Checked after every wait: the manager may be gone, a newer deal may have begun, or the
    // player may already have chosen.
    if (!self || self->deal_ != deal || !self->isShowup) co_return;
    if (j >= self->skillTransform.size()) {
      Log::Error("RewardManager: more options in \"" + group->nama + "\" than cards");
      break;
    }
    Object* card = self->skillTransform[j].get();
    Object* cardGroup = Under(card, "Group");
    if (!cardGroup) continue;
    const SkillOption& option = options[j];
    SetText(cardGroup, "txtTitle", option.nama);
    SetIcon(cardGroup, "Icon", option.icon);
    MySkill* held = DATA::d ? DATA::d->FindMySkill(option.nama) : nullptr;
    // What the pick gives, then where it stands: "+10 % damage → +20 %" over "Level 1 → 2".
    const int level = held ? held->level : 0;
    // A skill held at level 1 shows "Level 1 → 2"; one not held yet shows "New", and its card line
    // is computed for level 0.
    SetText(cardGroup, "txtDesc",
            option.CardLine(level) + "\n" +
                (held ? "Level " + std::to_string(level) + " \u2192 " + std::to_string(level + 1) : "New"));
    Handle<Object> g = cardGroup;
    tween::LocalMove(*cardGroup, Vec3(0), 0.2f).SetEase(Ease::OutCirc).SetUpdate(true).OnComplete([g] {
      if (g) tween::Scale(*g, 1.0f, 0.1f).SetEase(Ease::OutCirc).SetUpdate(true);
    });
    if (auto* button = card->GetComponent<Button>()) {
      button->onClick.RemoveAllListeners();
      // The index is captured by value, so each button keeps its own option after the loop moves
      // on.
      button->onClick.AddListener([self, j] {
        if (self) self->Select(j);
      });
    }
    co_await WaitMs(kCardGapMs);
  }
  if (self && self->deal_ == deal) self->ClearSelection();
}

void RewardManager::ClearSelection() {
  for (auto& card : skillTransform)
    if (Object* mark = Under(card.get(), "Group/Selected")) mark->SetActive(false);
}

// Only marks the pick and shows the confirm button, so the player can change it until Choose. The
// index also fits `skillTransform`, because DealCards adds listeners only to cards that exist.
void RewardManager::Select(size_t j) {
  if (!isShowup || !skillSO || j >= skillSO->skillOptions.size()) return;
  skillOption = &skillSO->skillOptions[j];
  ClearSelection();
  PlaySound("Click");
  Object* card = skillTransform[j].get();
  if (Object* mark = Under(card, "Group/Selected")) mark->SetActive(true);
  if (card) tween::Scale(*card, 1.0f, 0.2f).SetUpdate(true);
  if (buttonChoose) buttonChoose->SetActive(true);
}

void RewardManager::Choose() {
  if (!isShowup || !skillOption || !skillSO) return;
  // Lowered first, so a second tap on the button returns at the check above and raises no level
  // twice.
  isShowup = false;
  PlaySound("ClickTalent");
  // The pause panel, if it is open under this one, keeps the game stopped, and with it the input
  // that a stopped game needs; its resume hands the run's mode back.
  const bool pauseOpen = PauseManager::instance && PauseManager::instance->isOpen();
  if (pauseOpen) PauseManager::instance->ResumeInputIn(InputUpdateMode::PhysicsStep);
  else engine().input().SetUpdateMode(InputUpdateMode::PhysicsStep);
  if (!pauseOpen) {
    engine().time().timeScale = 1;
    SetPaused(false);
  }
  // Copied because `skillOption` is cleared below, while the name is still needed for the store
  // and the shield check.
  const std::string name = skillOption->nama;
  if (DATA* store = DATA::d) {
    // A held skill gains one level; a new one is added at level 1 with the name of its group.
    if (MySkill* held = store->FindMySkill(name)) held->level += 1;
    else store->playerData.mySkills.push_back({AssetName(*skillSO), name, 1});
    store->SaveData();
  }
  Show(uiSkill.get(), 0, 0.2f);
  for (auto& hud : coveredHud)
    if (hud) hud->SetActive(true);
  if (buttonChoose) buttonChoose->SetActive(false);
  // Reloaded after the pick has been stored, and before the shield is set up.
  if (auto sheet = RES::PlayerData()) sheet->LoadStats();
  if (name == option::kShield && Shield::instance) Shield::instance->init();
  skillOption = nullptr;
  InitReward();
}

// ---- The pause panel ----

void PauseManager::Describe(TypeBuilder<PauseManager>& t) {
  t.Field("content", &PauseManager::content);
  t.Field("rowTemplate", &PauseManager::rowTemplate);
  t.Field("contentWeapon", &PauseManager::contentWeapon);
  t.Field("btnPause", &PauseManager::btnPause);
  t.Field("panel", &PauseManager::panel);
  t.Field("panelDrop", &PauseManager::panelDrop);
  t.Field("groupDetail", &PauseManager::groupDetail);
  t.Operation("OpenPause", &PauseManager::OpenPause);
  t.Operation("Resume", &PauseManager::Resume);
  t.Operation("CloseDetail", &PauseManager::CloseDetail);
  t.Operation("GoHome", &PauseManager::GoHome);
}

void PauseManager::OnWake() {
  instance = this;
  engine().directory().Register<IRunPause>(*this);
}

void PauseManager::OnDestroy() {
  if (instance == this) instance = nullptr;
  engine().directory().Leave<IRunPause>(*this);
}

// Show sets this flag immediately, so the panel counts as closed as soon as Resume has hidden it.
bool PauseManager::isOpen() const { return panel && panel->blocksRaycasts; }

// One press of Escape closes only the topmost layer: the weapon detail first, then the pause
// panel. With neither open it opens the pause panel, unless the run is over.
void PauseManager::EveryFrame() {
  if (!engine().input().GetKeyDown("Escape")) return;
  // The notice is above the pause panel; the level-up panel must be answered.
  if (Notice::notice && Notice::notice->OwnsEscape()) return;
  if (RewardManager::instance && RewardManager::instance->isShowup) return;
  if (panelDrop && panelDrop->blocksRaycasts) CloseDetail();
  else if (isOpen()) Resume(true);
  else if (!RunIsOver(engine())) OpenPause();
}

void PauseManager::OpenPause() {
  if (RunIsOver(engine())) return;
  PlaySound("ClickTalent");
  Show(panel.get(), 1, 0);
  if (btnPause) btnPause->object().SetActive(false);
  BuildLists();
  engine().time().timeScale = 0;
  // Input processed in the physics step (as the hub sets it) would be held back while the game
  // stands still, and nothing could close the panel.
  Input& input = engine().input();
  // Resume returns to this mode. If the level-up panel is open, the mode saved here is the stopped
  // game's, so Choose replaces it through ResumeInputIn.
  resumeInput_ = input.updateMode();
  input.SetUpdateMode(InputUpdateMode::EveryFrame);
  isPaused = true;
}

void PauseManager::BuildLists() {
  Engine& e = engine();
  // Numbers each build of the lists; Discard compares it to reject a button that belongs to an
  // older build.
  ++lists_;
  for (Object* holder : {content.get(), contentWeapon.get()})
    if (holder)
      for (Object* row : holder->children()) e.Destroy(row);
  if (!rowTemplate || !rowTemplate->root()) return;
  // A row is named by its place in its list, so a script reaches ".../Weapons/1" (the second slot).
  auto addRow = [&](Object* holder, size_t index, const std::string& title, std::shared_ptr<Sprite> icon) -> Object* {
    if (!holder) return nullptr;
    Object* row = e.Instantiate(*rowTemplate->root(), holder);
    row->name = std::to_string(index);
    row->SetLocalScale(Vec3(1));
    SetText(row, "Group/txtTitle", title);
    SetIcon(row, "Group/Icon", std::move(icon));
    return row;
  };
  if (DATA* store = DATA::d) {
    std::vector<std::shared_ptr<SkillSO>> groups = e.assets().LoadAll<SkillSO>("Skill");
    const auto& skills = store->playerData.mySkills;
    for (size_t i = 0; i < skills.size(); ++i) {
      const MySkill& skill = skills[i];
      std::shared_ptr<Sprite> icon;
      // The first group that has the skill supplies the icon. If none does, the row still appears,
      // without one.
      for (auto& g : groups)
        if (SkillOption* o = g->FindSkillOption(skill.ID)) {
          icon = o->icon;
          break;
        }
      addRow(content.get(), i, skill.ID, icon);
    }
  }
  auto* weapons = e.directory().Find<IRunWeapons>(Reach::Active);
  if (!weapons) return;
  const auto& slots = weapons->WeaponPlayers();
  for (size_t i = 0; i < slots.size(); ++i) {
    auto weapon = e.assets().Load<WeaponSO>("Weapon/" + slots[i].idName);
    // A slot whose weapon asset cannot be loaded is still listed, under its id.
    Object* row =
        addRow(contentWeapon.get(), i, weapon ? weapon->nama : slots[i].idName, weapon ? weapon->icon : nullptr);
    if (!row) continue;
    if (auto* button = row->GetComponent<Button>()) {
      Handle<PauseManager> self = this;
      button->onClick.AddListener([self, i] {
        if (self) self->ShowDetail(i);
      });
    }
  }
}

void PauseManager::ShowDetail(size_t slot) {
  auto* weapons = engine().directory().Find<IRunWeapons>(Reach::Active);
  if (!weapons || slot >= weapons->WeaponPlayers().size()) return;
  PlaySound("Click");
  Show(panelDrop.get(), 1, 0.1f);
  auto weapon = engine().assets().Load<WeaponSO>("Weapon/" + weapons->WeaponPlayers()[slot].idName);
  Object* g = groupDetail.get();
  SetIcon(g, "Image", weapon ? weapon->icon : nullptr);
  SetText(g, "txtTitle", weapon ? weapon->nama : "");
  SetText(g, "txtDesc", weapon ? weapon->desc : "");
  if (auto* button = Get<Button>(g, "Button")) {
    button->onClick.RemoveAllListeners();
    Handle<PauseManager> self = this;
    // The number of the current build is captured with the slot, since the same index can mean
    // another weapon after a discard.
    int lists = lists_;
    button->onClick.AddListener([self, slot, lists] {
      if (self) self->Discard(slot, lists);
    });
  }
}

// Trades the weapon for coins and returns to the game. If the detail was opened under build 3,
// BuildLists below raises the number to 4, so a second tap still carrying 3 is refused.
void PauseManager::Discard(size_t slot, int lists) {
  auto* weapons = engine().directory().Find<IRunWeapons>(Reach::Active);
  // A second tap, or a tap on the detail of a list built before, finds its slot gone.
  if (!weapons || lists != lists_ || slot >= weapons->WeaponPlayers().size() || !isOpen()) return;
  PlaySound("Click");
  auto& slots = weapons->WeaponPlayers();
  slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(slot));
  // The coins go in by one route only: through the currency display if there is one, otherwise
  // straight into the saved data.
  if (CurrencyUI::currencyUI) CurrencyUI::currencyUI->InitRewardCurrrency("coin", kDiscardCoins);
  else if (DATA::d) {
    DATA::d->playerData.ModifyCoin(kDiscardCoins);
    DATA::d->SaveData();
  }
  // Rebuilt after the erase, so the rows and their captured indexes match the remaining slots.
  BuildLists();
  weapons->LoadWeaponFirst(false);
  Show(panelDrop.get(), 0, 0.1f);
  Resume(false);
}

void PauseManager::CloseDetail() {
  PlaySound("Click");
  Show(panelDrop.get(), 0, 0.1f);
}

// `withMusic` plays the click; Discard passes false because it has already played its own sound.
void PauseManager::Resume(bool withMusic) {
  if (withMusic) PlaySound("ClickTalent");
  Show(panel.get(), 0, 0);
  if (btnPause) btnPause->object().SetActive(true);
  // An open level-up panel keeps the game stopped until a skill is chosen.
  if (RewardManager::instance && RewardManager::instance->isShowup) return;
  engine().time().timeScale = 1;
  engine().input().SetUpdateMode(resumeInput_);
  isPaused = false;
}

// Leaves the run with a snapshot for later. A run that is over returns early, so its state is not
// written as one to resume.
void PauseManager::GoHome() {
  Engine& e = engine();
  if (RunIsOver(e)) return;
  // Restored before the scene changes, because the pause panel had set it to 0.
  e.time().timeScale = 1;
  if (DATA* store = DATA::d) {
    // Starts from an empty save, so no value of an earlier snapshot survives where FillSnapshot
    // writes none.
    store->playerData.inGameSave = InGameSave();
    GamePlayManager::FillSnapshot(e, store->playerData.inGameSave);
    store->SaveData();
  }
  PlaySound("ClickTalent");
  e.LoadScene("NewHome");
}

}  // namespace Kavrel
