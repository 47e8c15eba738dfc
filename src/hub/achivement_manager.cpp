/*
 * Lists the achievements with their progress, pays out finished ones and slides in notices about
 * them. Progress is worked out from the lifetime statistics, while the saved record keeps an entry
 * per achievement name with its claimed and shown flags. The manager creates those entries and
 * rebuilds the whole list on opening and after a claim, with claimable rows on top. The watcher
 * reads the same entries about once a second, shows one notice at a time and passes over
 * achievements that have no entry yet.
 */
#include "hub/achivement_manager.h"

#include "combat/character_so.h"
#include "hub/character_manager.h"
#include "hub/screen_parts.h"
#include "platform/core/services.h"
#include "progress/currency_ui.h"
#include "progress/data.h"
#include "progress/sound.h"

using namespace platform;
using hubparts::ImageAt;
using hubparts::SetActiveAt;
using hubparts::TextAt;

EngineSingleton<AchivementManager> AchivementManager::instance;
EngineSingleton<NotifAchivement> NotifAchivement::instance;

void AchivementManager::Describe(TypeBuilder<AchivementManager>& t) {
  t.Field("panelAchiv", &AchivementManager::panelAchiv);
  t.Field("achivementSOs", &AchivementManager::achivementSOs);
  t.Field("content", &AchivementManager::content);
  t.Field("achivementPiece", &AchivementManager::achivementPiece);
  t.Field("notifQuest", &AchivementManager::notifQuest);
  t.Field("txtStatusChallenge", &AchivementManager::txtStatusChallenge);
  t.Field("bubbleAchiv", &AchivementManager::bubbleAchiv);
  t.Operation("InitALL", &AchivementManager::InitALL);
  t.Operation("OpenAchivement", &AchivementManager::OpenAchivement);
  t.Operation("CloseAchivement", &AchivementManager::CloseAchivement);
}

void AchivementManager::OnDestroy() {
  // Only the registered instance clears the pointer, so destroying another copy does not
  // unregister the one in use.
  if (instance == this) instance = nullptr;
}

// The list, the claim check, Count and the watcher read progress through here, so a new
// achievement type needs a case in this switch; without one its progress stays at 0.
int AchivementManager::Progress(const Achivement& a, const Lifetimestats& s) {
  using T = Achivement::TypeAchivement;
  switch (a.typeAchivement) {
    case T::TakeDamage: return s.takeDamage;
    case T::DealDamage: return s.dealDamage;
    case T::EliminatesEnemy: return s.eliminatesEnemy;
    case T::Die: return s.die;
    case T::CompleteMap: return s.completeMap;
    case T::DefeatBoss: return s.defeatBoss;
  }
  return 0;
}

// Creates no entries, so an achievement that has none yet can still count as claimable. Claimed is
// tested first, which keeps the two counts apart: with a target of 5 and a statistic of 7, an
// achievement is claimable until its entry is marked, and claimed from then on.
AchivementManager::Counts AchivementManager::Count(const AchivementSO& list, DATA& store) {
  Counts c;
  for (const Achivement& a : list.Achives) {
    ++c.total;
    const MyAchivement* entry = store.FindMyAchivement(a.namaAchivement);
    if (entry && entry->isClaim) ++c.claimed;
    else if (Progress(a, store.playerData.lifetimeStats) >= a.target) ++c.claimable;
  }
  return c;
}

bool AchivementManager::IsOpen() const { return hubparts::Shown(panelAchiv.get()); }

void AchivementManager::OnStart() {
  hubparts::HideGroup(panelAchiv.get());
  if (notifQuest) notifQuest->SetActive(false);
  InitALL();
}

void AchivementManager::InitALL() {
  // SetDescByType raises this flag but does not lower it, so it is cleared before the rows are
  // rebuilt.
  isThereCanClaim = false;
  InitAchivement();
  InitAchivementUI();
}

// Adds missing entries and leaves existing ones alone, so claims survive and newly authored
// achievements join an older record. The name is the key: two achievements with the same name
// share one entry, and a renamed one starts afresh. The record is saved only when something was
// added.
void AchivementManager::InitAchivement() {
  DATA* store = DATA::d;
  if (!store || !achivementSOs) return;
  bool added = false;
  for (const Achivement& a : achivementSOs->Achives) {
    if (store->FindMyAchivement(a.namaAchivement)) continue;
    store->playerData.myAchivement.push_back(MyAchivement{a.namaAchivement, false, false, false, false, {}});
    added = true;
  }
  if (added) store->SaveData();
}

void AchivementManager::OpenAchivement() {
  // A refused opening leaves the rows as they are. Otherwise the entries are completed before the
  // rows, because an achievement without an entry gets no row.
  if (!hubparts::OpenScreen(panelAchiv.get(), Kavrel::NewHome::Panel::achievement, kFadeSeconds)) return;
  InitAchivement();
  InitAchivementUI();
}

void AchivementManager::CloseAchivement() { hubparts::CloseScreen(panelAchiv.get(), kFadeSeconds); }

namespace {
// The character entries come first: a reward names a character that the record may not list yet.
void MakeCharacterEntries() {
  if (CharacterManager::instance) CharacterManager::instance->InitMyChar();
}
}  // namespace

void AchivementManager::InitAchivementUI() {
  items = itemActive;
  items.insert(items.end(), itemProgress.begin(), itemProgress.end());
  items.insert(items.end(), itemClaimed.begin(), itemClaimed.end());
  itemActive.clear();
  itemProgress.clear();
  itemClaimed.clear();
  // The old rows go before the checks below, so missing data leaves an empty list rather than
  // stale rows.
  hubparts::RemoveChildren(content.get());
  DATA* store = DATA::d;
  if (!store || !achivementSOs || !achivementPiece || !content) return;
  MakeCharacterEntries();
  int rows = 0;
  for (size_t i = 0; i < achivementSOs->Achives.size(); ++i) {
    const Achivement& a = achivementSOs->Achives[i];
    MyAchivement* entry = store->FindMyAchivement(a.namaAchivement);
    if (!entry) continue;  // made by InitAchivement; still none only without a record
    Object* row = engine().Instantiate(*achivementPiece, content.get());
    row->name = std::to_string(i);
    row->SetLocalScale(Vec3(1));
    row->SetActive(true);
    ++rows;
    SetDescByType(a, row);
    // A claimed achievement lands in the last group even when its statistic is below the target,
    // so raising a target later does not offer the reward again.
    const bool complete = Progress(a, store->playerData.lifetimeStats) >= a.target;
    if (complete && !entry->isClaim) itemActive.push_back(row);
    else if (!complete && !entry->isClaim) itemProgress.push_back(row);
    else itemClaimed.push_back(row);
  }
  // The height follows the rows actually built, not the authored count, so skipped achievements
  // leave no empty space at the end. Axis 1 is the vertical one.
  if (auto* rect = content->GetComponent<RectTransform>())
    rect->SetSizeWithCurrentAnchors(1, kRowHeight * static_cast<float>(rows));
  SetupVariables();
}

// Fills one row and, as a side effect, updates the entry's isActive and isUnlock flags and the
// manager's isThereCanClaim. The statistic is read afresh, so a row is right only until the next
// change and has to be rebuilt after it.
void AchivementManager::SetDescByType(const Achivement& item, Object* b) {
  DATA* store = DATA::d;
  MyAchivement* entry = store ? store->FindMyAchivement(item.namaAchivement) : nullptr;
  if (!entry || !b) return;
  const int progress = Progress(item, store->playerData.lifetimeStats);
  std::string prefix;
  if (!item.bonusReward.empty()) {
    // The reward text is matched against the player's character entries, and the character asset
    // is then loaded by the ID found. A failed match costs only the green line and logs a warning;
    // the row is still filled.
    MyCharacter* who = store->FindMyCharacterContains(item.bonusReward);
    Log::Info("car : name : " + item.bonusReward);
    std::shared_ptr<CharacterSO> character = who ? CharacterSO::Load(engine(), who->ID) : nullptr;
    if (character) {
      Log::Info("nama character : " + character->name());
      prefix = "<color=green>Unlock : Character " + character->namaChar + "</color><br>";
    } else {
      Log::Warning("Achievement \"" + item.namaAchivement + "\": no character for \"" + item.bonusReward + "\"");
    }
  }
  // Caps the display at the target: a statistic of 7 against a target of 5 reads (5/5).
  const int shown = progress >= item.target ? item.target : progress;
  if (Text* desc = TextAt(b, "txtDesc"))
    desc->text = prefix + item.description + " (" + std::to_string(shown) + "/" + std::to_string(item.target) + ")";
  const bool complete = progress >= item.target;
  entry->isActive = complete;
  if (Image* icon = ImageAt(b, "Icon")) icon->sprite = item.icon;
  if (Text* title = TextAt(b, "txtTitle")) title->text = item.namaAchivement;
  if (Image* reward = ImageAt(b, "reward"); reward && Kavrel::IconManager::Instance)
    reward->sprite = Kavrel::IconManager::Instance->coin;
  if (Text* value = TextAt(b, "reward/value")) value->text = std::to_string(item.value);
  Object* claim = b->Find("BtnClaim");
  if (complete && !entry->isClaim) {
    isThereCanClaim = true;
    if (claim) claim->SetActive(true);
    SetActiveAt(b, "CheckList", false);
    SetActiveAt(b, "reward", true);
    if (auto* button = claim ? claim->GetComponent<Button>() : nullptr) {
      // The listener keeps a handle and its own copy of the name, since it runs long after this
      // call's references may have gone stale. The achievement is looked up again at the tap; if
      // names repeat, the first match is used.
      Handle<AchivementManager> self = this;
      const std::string id = item.namaAchivement;
      button->onClick.AddListener([self, id] {
        if (!self || !self->achivementSOs) return;
        for (const Achivement& a : self->achivementSOs->Achives)
          if (a.namaAchivement == id) return self->ClaimAchivement(a);
      });
    }
    entry->isUnlock = true;
  } else {
    if (claim) claim->SetActive(false);
    // Covers two cases: in progress shows the reward without the check mark, and claimed shows the
    // check mark without the reward.
    SetActiveAt(b, "CheckList", entry->isClaim);
    SetActiveAt(b, "reward", !entry->isClaim);
  }
}

void AchivementManager::ClaimAchivement(const Achivement& item) {
  DATA* store = DATA::d;
  MyAchivement* entry = store ? store->FindMyAchivement(item.namaAchivement) : nullptr;
  // Paid once, and only once it is complete: a second tap (in the same frame too) finds it claimed.
  if (!entry || entry->isClaim || Progress(item, store->playerData.lifetimeStats) < item.target) return;
  // Marked before anything is paid, so a claim that arrives during the payment is turned away by
  // the check above.
  entry->isClaim = true;
  PlaySound("ClaimAchivement");
  store->playerData.ModifyCoin(item.value);
  if (!item.bonusReward.empty()) {
    MakeCharacterEntries();
    // With no matching character the coins stay paid and the claim stands, so the character is not
    // tried again later.
    if (MyCharacter* who = store->FindMyCharacterContains(item.bonusReward)) who->isUnlock = true;
    else Log::Warning("Achievement \"" + item.namaAchivement + "\": no character for \"" + item.bonusReward + "\"");
  }
  if (CurrencyUI::currencyUI) CurrencyUI::currencyUI->Refresh();
  // One save after both the coins and the character, so the claim is stored together with its
  // reward.
  store->SaveData();
  // Lowered so that the rebuild decides anew: it comes back only if another achievement is still
  // claimable.
  isThereCanClaim = false;
  InitAchivementUI();
  if (CharacterManager::instance) CharacterManager::instance->InitChar();
}

// Numbers the rows straight through the three groups: with 2 claimable, 3 in progress and 1
// claimed they take places 0 to 1, 2 to 4 and 5. A row that no longer exists uses up no number.
void AchivementManager::SetupVariables() {
  int index = 0;
  for (auto* group : {&itemActive, &itemProgress, &itemClaimed})
    for (auto& row : *group)
      if (row) row->SetSiblingIndex(index++);
  if (txtStatusChallenge) {
    const size_t total = achivementSOs ? achivementSOs->Achives.size() : 0;
    txtStatusChallenge->text = "Complete " + std::to_string(itemClaimed.size()) + "/" + std::to_string(total);
  }
}

void AchivementManager::SetupNotif(bool isNotifActive) {
  if (!notifQuest) return;
  // A running pulse is stopped and the scale set back first; otherwise repeated calls would stack
  // pulses or leave the badge enlarged. The loop has no end of its own, so it runs until it is
  // killed.
  tween::Kill(notifQuest.get());
  notifQuest->SetLocalScale(Vec3(1));
  notifQuest->SetActive(isNotifActive);
  if (isNotifActive) tween::Scale(*notifQuest, kBadgeScale, kBadgeSeconds).SetLoops(-1, LoopType::Yoyo);
}

void AchivementManager::EveryFrame() {
  // The flag is polled, so code that changes it need not touch the bubble, and SetActive is called
  // only on a difference.
  if (bubbleAchiv && bubbleAchiv->activeSelf() != isThereCanClaim) bubbleAchiv->SetActive(isThereCanClaim);
}

// ---- The watcher ----

void NotifAchivement::Describe(TypeBuilder<NotifAchivement>& t) {
  t.Field("achivementSOs", &NotifAchivement::achivementSOs);
  t.Field("notice", &NotifAchivement::notice);
  t.Operation("PerSecond", &NotifAchivement::PerSecond);
}

void NotifAchivement::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void NotifAchivement::OnStart() {
  // Remembers the resting place. Slide measures both of its moves from here, so an interrupted
  // slide does not make the notice drift.
  if (notice) posNotice = notice->localPosition();
}

void NotifAchivement::EveryFrame() {
  elapsed += engine().time().deltaTime;
  if (elapsed < 1) return;
  // Keeps the remainder, so the beat stays even: 1.2 leaves 0.2. A long frame that brings it to
  // 3.4 causes one check, not three, and leaves 0.4.
  elapsed = std::fmod(elapsed, 1.0f);
  PerSecond();
}

// Stops at the first achievement that gets a notice, so the order in the asset decides which comes
// first. The others wait until Slide lifts the pause.
void NotifAchivement::PerSecond() {
  if (isPauseChecking || !achivementSOs) return;
  for (const Achivement& a : achivementSOs->Achives)
    if (SetDescByType(a)) return;
}

bool NotifAchivement::SetDescByType(const Achivement& item) {
  DATA* store = DATA::d;
  MyAchivement* entry = store ? store->FindMyAchivement(item.namaAchivement) : nullptr;
  if (!entry) return false;  // the screen makes the entries
  const int progress = AchivementManager::Progress(item, store->playerData.lifetimeStats);
  if (progress > item.target) entry->isActive = true;
  else if (!(engine().config().developmentKeys && engine().prefs().GetString(kCheatKey) == kCheatValue))
    entry->isActive = false;
  if (!entry->isActive || entry->isClaim || entry->isAlreadyShowUp) return false;
  isPauseChecking = true;
  ShowUpNotice(item, *entry);
  return true;
}

void NotifAchivement::ShowUpNotice(const Achivement& item, MyAchivement& entry) {
  // Marked and saved before the slide begins, so closing the game during the notice does not bring
  // it up again at the next start.
  entry.isAlreadyShowUp = true;
  if (DATA::d) DATA::d->SaveData();
  if (notice) {
    if (Image* image = ImageAt(notice.get(), "Image")) image->sprite = item.icon;
    if (Text* desc = TextAt(notice.get(), "txtDesc")) desc->text = item.namaAchivement;
  }
  Slide(this, engine().activeSceneName() == "CarDemo" ? kSlideCarDemo : kSlide);
}

// The wait can outlast this component, so self is tested after each one. Without a notice object
// the sound and the waits still run, and checking resumes as usual.
Task NotifAchivement::Slide(Handle<NotifAchivement> self, float by) {
  if (self->notice) {
    tween::Kill(self->notice.get());
    tween::LocalMoveX(*self->notice, self->posNotice.x - by, kSlideSeconds);
  }
  PlaySound("RewardAchivement");
  co_await WaitMs(kShownMs);
  if (!self) co_return;
  if (self->notice) {
    tween::Kill(self->notice.get());
    tween::LocalMoveX(*self->notice, self->posNotice.x, kSlideSeconds);
  }
  co_await WaitMs(kAfterMs);
  if (!self) co_return;
  // Comes last because PerSecond returns at once until then, which keeps the next notice from
  // cutting into this one.
  self->isPauseChecking = false;
}
