/*
 * Turns the talent lists and the ranks in the player's record into three rows of tiles, and sells
 * one rank at a time. InitALL brings the record up to date and rebuilds the rows; SetupTalent
 * makes a row's tiles, and after a short wait MarkNextTile rebinds the next one so that it opens
 * the panel with an offer. Selected sets that offer, Buy checks it against the record, and
 * UpgradeTalent takes the coins and rebuilds. A rebuild raises generation_; the delayed tasks
 * compare their own copy with it and stop when it differs.
 */
#include "hub/new_talent_manager.h"

#include <algorithm>

#include "hub/screen_parts.h"
#include "platform/core/services.h"
#include "platform/ui/ui_server.h"
#include "progress/currency_ui.h"
#include "progress/data.h"
#include "progress/notice.h"
#include "progress/number_text.h"
#include "progress/sound.h"

using namespace platform;
using Kavrel::TalentSO;

platform::EngineSingleton<NewTalentManager> NewTalentManager::instance;

void NewTalentManager::Describe(TypeBuilder<NewTalentManager>& t) {
  t.Field("talentSOs", &NewTalentManager::talentSOs);
  t.Field("baris1", &NewTalentManager::baris1);
  t.Field("baris2", &NewTalentManager::baris2);
  t.Field("baris3", &NewTalentManager::baris3);
  t.Field("content", &NewTalentManager::content);
  t.Field("talentPiece", &NewTalentManager::talentPiece);
  t.Field("tileSize", &NewTalentManager::tileSize);
  t.Field("spriteTalentNonactive", &NewTalentManager::spriteTalentNonactive);
  t.Field("spriteTalentActive", &NewTalentManager::spriteTalentActive);
  t.Field("panelInfo", &NewTalentManager::panelInfo);
  t.Field("txtNameTalent", &NewTalentManager::txtNameTalent);
  t.Field("txtDescTalent", &NewTalentManager::txtDescTalent);
  t.Field("txtBonusEffect", &NewTalentManager::txtBonusEffect);
  t.Field("iconTalent", &NewTalentManager::iconTalent);
  t.Field("txtPrice", &NewTalentManager::txtPrice);
  t.Field("buttonBuy", &NewTalentManager::buttonBuy);
  t.Field("buttonActivated", &NewTalentManager::buttonActivated);
  t.Field("scrollRect", &NewTalentManager::scrollRect);
  t.Field("contentPanel", &NewTalentManager::contentPanel);
  t.Field("notifTalent", &NewTalentManager::notifTalent);
  t.Field("spriteLock", &NewTalentManager::spriteLock);
  t.Field("spriteUnlock", &NewTalentManager::spriteUnlock);
  t.Field("transformsBaris1", &NewTalentManager::transformsBaris1);
  t.Field("acuanBaris2", &NewTalentManager::acuanBaris2);
  t.Operation("InitALL", &NewTalentManager::InitALL);
  t.Operation("InitTalent", &NewTalentManager::InitTalent);
  t.Operation("CloseInfo", &NewTalentManager::CloseInfo);
}

namespace {

using hubparts::RemoveChildren;

// Gives null when the object, the child or the component is absent, so a tile template that lacks
// a part just leaves that part unset.
template <class T>
T* At(Object* o, std::string_view path) {
  Object* at = o ? o->Find(path) : nullptr;
  return at ? at->GetComponent<T>() : nullptr;
}

void RefreshCurrencyBar() {
  if (CurrencyUI::currencyUI) CurrencyUI::currencyUI->Refresh();
}

}  // namespace

void NewTalentManager::OnStart() {
  // Hidden without a fade, so the detail panel does not show while the screen is being set up.
  SetPanelShown(false, false);
  InitALL();
}

void NewTalentManager::OnDestroy() {
  if (instance == this) instance = nullptr;
}

// A path "a/b/Power" gives "Power", and a path without a slash is used whole. Two assets with the
// same last part in different folders would share one record entry.
std::string NewTalentManager::IdOf(const TalentSO& talent) {
  auto slash = talent.path.find_last_of('/');
  return slash == std::string::npos ? talent.path : talent.path.substr(slash + 1);
}

// With a cost of 50, a talent at rank 0 asks 50 and one at rank 2 asks 150 for rank III.
int NewTalentManager::PriceOf(const TalentSO& talent, int currentLevel) {
  return talent.costInitial * (currentLevel + 1);
}

// Covers 1 to 7, so 4 gives "IV"; any other number, 0 and 8 included, gives "X".
std::string NewTalentManager::IntToRomawi(int acuan) {
  static const char* const kNumerals[] = {"I", "II", "III", "IV", "V", "VI", "VII"};
  return acuan >= 1 && acuan <= 7 ? kNumerals[acuan - 1] : "X";
}

std::string NewTalentManager::TypeBuffToText(TalentSO::TypeBuff type) { return Kavrel::TypeBuffText(type); }

void NewTalentManager::SortByLevel(std::vector<TalentPersonal>& row) {
  // Stable: within a rank the tiles keep the row's order, so the bought ones come first.
  std::stable_sort(row.begin(), row.end(),
                   [](const TalentPersonal& a, const TalentPersonal& b) { return a.level < b.level; });
}

// Needs a row already put through SortByLevel. With talent A at rank 1 and B at rank 0, the tiles
// run A I, B I, A II, B II and the result is B I. A talent without an entry counts as rank 0. The
// pointer leads into the row and is good only until the row is rebuilt; null means that nothing is
// left to buy.
const NewTalentManager::TalentPersonal* NewTalentManager::FirstNotBought(const std::vector<TalentPersonal>& row) {
  DATA* store = DATA::d;
  for (const TalentPersonal& tile : row) {
    if (!tile.talentSO) continue;
    MyTalent* entry = store ? store->FindMyTalent(IdOf(*tile.talentSO)) : nullptr;
    const int rank = entry ? entry->CurrentLevel : 0;
    if (rank < tile.level) return &tile;
  }
  return nullptr;
}

MyTalent* NewTalentManager::EntryOf(const TalentSO& talent) {
  return DATA::d ? DATA::d->FindMyTalent(IdOf(talent)) : nullptr;
}

std::vector<NewTalentManager::TalentPersonal>* NewTalentManager::Row(int index) {
  switch (index) {
    case 1: return &talent1;
    case 2: return &talent2;
    case 3: return &talent3;
  }
  return nullptr;
}

void NewTalentManager::Bind(Button& button, std::function<void()> fn) {
  // A rebound button does only the newest thing: one tap, one call.
  button.onClick.RemoveAllListeners();
  button.onClick.AddListener(std::move(fn));
}

void NewTalentManager::SetPanelShown(bool shown, bool fade) {
  if (!panelInfo) return;
  // A fade still running would go on writing the alpha after the new state is set.
  tween::Kill(panelInfo.get());
  // Only the alpha fades. Taps are switched at once below, so a panel on its way out cannot be
  // used.
  if (fade) tween::Fade(*panelInfo, shown ? 1.0f : 0.0f, kFadeSeconds);
  else panelInfo->alpha = shown ? 1.0f : 0.0f;
  panelInfo->blocksRaycasts = shown;
  // A hidden panel's buttons take no tap, even one that reaches them by name.
  panelInfo->interactable = shown;
}

void NewTalentManager::InitALL() {
  DATA* store = DATA::d;
  if (!store) {
    Log::Warning("Talents: no progress store; the talent screen stays empty");
    return;
  }
  PlayerData& record = store->playerData;
  // The refund reads the old ranks, so it must come before the clear. RefundConfirm saves the
  // ranks as 0 together with the coins, so a repeat before the flag is stored finds no rank to pay
  // for. The save at the end of this block stores the flag even when InitTalent added nothing.
  if (!record.initNewTalent) {
    // A record from before this talent tree: its ranks are bought back once.
    RefundConfirm();
    record.myTalent.clear();
    record.initNewTalent = true;
    InitTalent();
    store->SaveData();
  }
  // Talents added to the content since the record was made get their entries before any tile
  // needs one.
  InitTalent();
  // What the open panel offered belongs to the tiles about to be replaced.
  offer_.live = false;
  SetPanelShown(false, false);
  InitTalentUIAndSetupTalent();
}

void NewTalentManager::InitTalent() {
  DATA* store = DATA::d;
  if (!store) return;
  bool added = false;
  auto add = [&](const std::vector<std::shared_ptr<TalentSO>>& list) {
    for (const auto& talent : list) {
      if (!talent) continue;
      const std::string id = IdOf(*talent);
      // The entry is added before the next lookup, so a talent that stands both in talentSOs and
      // in a row still gets just one.
      if (store->FindMyTalent(id)) continue;
      MyTalent entry;
      entry.ID = id;
      entry.CurrentLevel = 0;
      store->playerData.myTalent.push_back(entry);
      added = true;
    }
  };
  add(talentSOs);
  add(baris1);
  add(baris2);
  add(baris3);
  if (added) store->SaveData();
}

void NewTalentManager::RefundConfirm() {
  DATA* store = DATA::d;
  if (!store || store->playerData.myTalent.empty()) return;
  int total = 0;
  for (const auto& talent : talentSOs) {
    if (!talent) continue;
    MyTalent* entry = EntryOf(*talent);
    // A rank is set to 0 as soon as it is counted, so a talent listed twice is paid for once.
    if (!entry || entry->CurrentLevel < 1) continue;
    const int L = entry->CurrentLevel;
    // Rank 1 back at its price; from rank 2 on one rank's price per rank plus the first.
    total += L == 1 ? talent->costInitial : talent->costInitial + L * talent->costInitial;
    entry->CurrentLevel = 0;
  }
  store->playerData.ModifyCoin(total);
  RefreshCurrencyBar();
  store->SaveData();
}

void NewTalentManager::BarisToTalentPersonal(const std::vector<std::shared_ptr<TalentSO>>& baris,
                                             std::vector<TalentPersonal>& talentPersonalList) {
  DATA* store = DATA::d;
  int counter = 0;
  for (const auto& talent : baris) {
    if (!talent) continue;
    MyTalent* entry = store ? store->FindMyTalent(IdOf(*talent)) : nullptr;
    const int rank = entry ? entry->CurrentLevel : 0;
    for (int r = 1; r <= talent->maxRank; ++r) {
      TalentPersonal tile;
      tile.id = counter++;
      tile.talentSO = talent;
      tile.level = r;
      tile.alreadyBuy = rank >= r - 1;
      talentPersonalList.push_back(std::move(tile));
    }
  }
}

void NewTalentManager::InitTalentUIAndSetupTalent() {
  for (const char* group : {"GroupTalent1", "GroupTalent2", "GroupTalent3"})
    RemoveChildren(content ? content->Find(group) : nullptr);
  talent1.clear();
  talent2.clear();
  talent3.clear();

  // The rows are filled and sorted before SetupTalent runs, because it names the tile objects by
  // position and FirstNotBought depends on the order.
  BarisToTalentPersonal(baris1, talent1);
  BarisToTalentPersonal(baris2, talent2);
  BarisToTalentPersonal(baris3, talent3);
  SortByLevel(talent1);
  SortByLevel(talent2);
  SortByLevel(talent3);

  kumpulanAcuanTalents.clear();
  // Marks still waiting from an earlier rebuild belong to tiles that are gone; they stop.
  ++generation_;
  rowsMarked_ = 0;
  offer_.live = false;

  // Started after the generation has gone up and the count is back at 0, since each row takes its
  // copy of generation_ from here.
  SetupTalent(talent1, "GroupTalent1", "baris1");
  SetupTalent(talent2, "GroupTalent2", "baris2");
  SetupTalent(talent3, "GroupTalent3", "baris3");
  SetupNotif();
}

Task NewTalentManager::SetupTalent(std::vector<TalentPersonal>& talentPersonalID, std::string parentTalent,
                                   std::string idBaris) {
  const int row = idBaris == "baris1" ? 1 : idBaris == "baris2" ? 2 : 3;
  Object* parent = content ? content->Find(parentTalent) : nullptr;
  if (!parent || !talentPiece) {
    Log::Warning("Talents: no " + parentTalent + " or tile template; row " + idBaris + " left empty");
    // A row that cannot be built still counts as marked; otherwise Notif would wait for a third
    // row that never reports.
    ++rowsMarked_;
    co_return;
  }
  DATA* store = DATA::d;
  Handle<NewTalentManager> self = this;
  for (size_t i = 0; i < talentPersonalID.size(); ++i) {
    TalentPersonal& tp = talentPersonalID[i];
    Object* tile = engine().Instantiate(*talentPiece, parent);
    tile->name = "TalentID" + std::to_string(i);
    tile->SetLocalScale(Vec3(1));
    tile->SetActive(true);
    if (auto* rect = tile->GetComponent<RectTransform>()) rect->SetSize(tileSize);
    // Stored before the copy for the tap is made, and in the row itself, where MarkNextTile later
    // finds the tile object.
    tp.tile = tile;
    if (auto* name = At<Text>(tile, "txtName")) name->text = tp.talentSO->nameTalent + " " + IntToRomawi(tp.level);
    if (auto* icon = At<Image>(tile, "icon")) icon->sprite = tp.talentSO->sprite;
    if (Object* mark = tile->Find("CanUpgrade")) mark->SetActive(false);
    MyTalent* entry = store ? store->FindMyTalent(IdOf(*tp.talentSO)) : nullptr;
    const bool bought = entry && entry->CurrentLevel >= tp.level;
    if (auto* bg = tile->GetComponent<Image>()) bg->sprite = bought ? spriteTalentActive : spriteTalentNonactive;
    if (auto* button = tile->GetComponent<Button>()) {
      // The tap keeps its own copy, as the row's elements are destroyed by the next rebuild. For
      // now a tap only shows the tile; MarkNextTile replaces the listener on the one tile that can
      // be bought.
      TalentPersonal shown = tp;
      Bind(*button, [self, shown] {
        if (self) self->Selected(shown, false);
      });
    }
  }
  // Nothing of this object or the row is used after this wait; the static task carries a handle
  // and the generation and checks both when it resumes.
  co_await MarkNextTile(self, row, row == 1 ? kRow1WaitMs : kOtherRowsWaitMs, generation_);
}

Task NewTalentManager::MarkNextTile(Handle<NewTalentManager> self, int row, int waitMs, uint64_t generation) {
  co_await WaitMs(waitMs);
  if (!self || self->generation_ != generation) co_return;
  NewTalentManager& m = *self;
  std::vector<TalentPersonal>* tiles = m.Row(row);
  const TalentPersonal* next = tiles ? FirstNotBought(*tiles) : nullptr;
  // Counted before the early return, so a fully bought row also lets the badge go ahead.
  ++m.rowsMarked_;
  if (!next || !next->tile) co_return;  // every rank of the row is bought
  DATA* store = DATA::d;
  MyTalent* entry = m.EntryOf(*next->talentSO);
  const int rank = entry ? entry->CurrentLevel : 0;
  // The mark depends on the coins, but the rebinding below does not: an unaffordable next tile
  // still opens with its buy button, and UpgradeTalent then tells the player about the coins.
  if (store && store->playerData.currency.coin >= PriceOf(*next->talentSO, rank))
    if (Object* mark = next->tile->Find("CanUpgrade")) mark->SetActive(true);
  if (auto* button = next->tile->GetComponent<Button>()) {
    TalentPersonal shown = *next;
    m.Bind(*button, [self, shown] {
      if (self) self->Selected(shown, true);
    });
  }
  // Rows 1 and 2 share one target. Row 2 waits longer than row 1, so its tile is normally the one
  // the view ends on; row 3 does not move the view.
  if (row <= 2) {
    m.target = next->tile;
    m.ScrollToCurrent();
  }
  m.kumpulanAcuanTalents.push_back(*next);
}

Task NewTalentManager::ScrollToCurrent() { return Scroll(this, generation_); }

Task NewTalentManager::Scroll(Handle<NewTalentManager> self, uint64_t generation) {
  // The target is read after this frame, so a scroll uses whatever tile was set last.
  co_await NextFrame();
  if (!self || self->generation_ != generation) co_return;
  NewTalentManager& m = *self;
  if (!m.scrollRect || !m.contentPanel || !m.target) co_return;
  // The tiles were made only recently, and the rectangles compared below need an up-to-date
  // layout.
  m.engine().ServerOf<UiServer>().UpdateLayout();
  RectTransform* view = m.scrollRect->viewRect();
  auto* tile = m.target->GetComponent<RectTransform>();
  if (!view || !tile) co_return;
  // The least move that shows the whole tile, kept inside the content's travel.
  Rect shown = view->ScreenRect(), at = tile->ScreenRect();
  float move = 0;
  if (at.max.y > shown.max.y) move = at.max.y - shown.max.y;
  else if (at.min.y < shown.min.y) move = at.min.y - shown.min.y;
  if (move == 0) co_return;
  Canvas* canvas = view->rootCanvas();
  // The overshoot is in screen units and the content position in canvas units. At a scale of 2, a
  // tile 60 past the view's max edge moves the content from 100 to 70.
  const float scale = canvas ? canvas->scaleFactor() : 1.0f;
  Vec2 p = m.contentPanel->anchoredPosition();
  // Content of height 900 in a view of 600 can travel 300; content shorter than the view gets 0
  // and stays put.
  const float travel = std::max(0.0f, m.contentPanel->size().y - view->size().y);
  p.y = std::clamp(p.y - move / scale, 0.0f, travel);
  // Leftover scroll speed would carry the content away from the position set next.
  m.scrollRect->StopMovement();
  m.contentPanel->SetAnchoredPosition(p);
}

Task NewTalentManager::SetupNotif() { return Notif(this, generation_); }

Task NewTalentManager::Notif(Handle<NewTalentManager> self, uint64_t generation) {
  co_await WaitMs(kNotifWaitMs);
  // The rows mark their next tiles on waits of their own; the badge counts all three.
  co_await WaitUntil([self, generation] { return !self || self->generation_ != generation || self->rowsMarked_ >= 3; });
  if (!self || self->generation_ != generation) co_return;
  NewTalentManager& m = *self;
  DATA* store = DATA::d;
  const int coin = store ? store->playerData.currency.coin : 0;
  bool due = false;
  // One affordable next tile among the rows is enough to show the badge.
  for (const TalentPersonal& next : m.kumpulanAcuanTalents) {
    MyTalent* entry = m.EntryOf(*next.talentSO);
    const int price = PriceOf(*next.talentSO, entry ? entry->CurrentLevel : 0);
    Log::Info("debug price : " + std::to_string(price));
    if (coin >= price) due = true;
  }
  Log::Info(std::string("in Notif Active : ") + (due ? "True" : "False"));
  if (!m.notifTalent) co_return;
  Object& badge = *m.notifTalent;
  // The pulse loops without end, so the earlier one is stopped and the scale put back to 1;
  // otherwise pulses would pile up or the new one would start from a swollen badge.
  tween::Rewind(&badge);
  tween::Kill(&badge);
  badge.SetLocalScale(Vec3(1));
  badge.SetActive(due);
  if (due) tween::Scale(badge, kBadgeScale, kBadgeSeconds).SetLoops(-1, LoopType::Yoyo);
}

void NewTalentManager::Selected(const TalentPersonal& talent, bool canUpgrade) {
  if (!talent.talentSO) return;
  PlaySound("Click");
  SetPanelShown(true, true);
  const TalentSO& so = *talent.talentSO;
  MyTalent* entry = EntryOf(so);
  const int rank = entry ? entry->CurrentLevel : 0;
  if (txtNameTalent) txtNameTalent->text = so.nameTalent;
  if (txtDescTalent) txtDescTalent->text = so.description;
  if (txtBonusEffect) txtBonusEffect->text = "+" + ShortestNumber(so.value) + "% " + TypeBuffToText(so.typeBuff);
  if (iconTalent) iconTalent->sprite = so.sprite;
  // Priced from the talent's current rank, not from the tapped tile, so tapping II or IV of a
  // talent at rank 1 shows the same price.
  const int price = PriceOf(so, rank);
  const int coin = DATA::d ? DATA::d->playerData.currency.coin : 0;
  if (txtPrice)
    txtPrice->text = coin < price ? "<color=red>" + std::to_string(price) + "</color>" : std::to_string(price);

  // Opening another tile withdraws the previous offer, even if this one brings none.
  offer_.live = false;
  if (canUpgrade && entry) {
    if (buttonBuy) buttonBuy->object().SetActive(true);
    if (buttonActivated) buttonActivated->object().SetActive(false);
    // Rank and generation are stored so that Buy can tell whether the record or the rows have
    // changed since the panel opened.
    offer_ = Offer{true, IdOf(so), rank, generation_};
    if (buttonBuy) {
      Handle<NewTalentManager> self = this;
      Bind(*buttonBuy, [self] {
        if (self) self->Buy();
      });
    }
    return;
  }
  if (buttonBuy) {
    buttonBuy->object().SetActive(false);
    buttonBuy->onClick.RemoveAllListeners();
  }
  if (buttonActivated) {
    buttonActivated->object().SetActive(true);
    Object& status = buttonActivated->object();
    // At rank 2, tile II reads "Activated" and tile III reads "Locked".
    if (!status.children().empty())
      if (auto* text = status.children()[0]->GetComponent<Text>())
        text->text = rank < talent.level ? "Locked" : "Activated";
  }
}

void NewTalentManager::Buy() {
  // One purchase per offer: a second tap in the same frame, a tap on a button that was hidden or
  // a tap that arrives after the rows were rebuilt finds the offer gone.
  if (!offer_.live || offer_.generation != generation_) return;
  if (!buttonBuy || !buttonBuy->object().activeInHierarchy() || !buttonBuy->IsInteractable()) return;
  // Looks the tile up again instead of trusting the one that was tapped: the talent must still be
  // the next of some row and still at the offered rank, or nothing is bought.
  for (int row = 1; row <= 3; ++row) {
    const TalentPersonal* next = FirstNotBought(*Row(row));
    if (!next || IdOf(*next->talentSO) != offer_.talent) continue;
    MyTalent* entry = EntryOf(*next->talentSO);
    if (!entry || entry->CurrentLevel != offer_.rank) return;
    TalentPersonal tile = *next;  // the rebuild replaces the rows
    UpgradeTalent(tile, *entry);
    return;
  }
}

void NewTalentManager::UpgradeTalent(const TalentPersonal& talent, MyTalent& myTalent) {
  DATA* store = DATA::d;
  if (!store || !talent.talentSO) return;
  const TalentSO& so = *talent.talentSO;
  if (myTalent.CurrentLevel >= so.maxRank) return;  // nothing left to buy
  // Taken before the rank goes up. At a cost of 50, going from rank 1 to 2 costs 100; read
  // afterwards, the price would be 150.
  const int price = PriceOf(so, myTalent.CurrentLevel);
  if (store->playerData.currency.coin < price) {
    if (Notice::notice) Notice::notice->NotifUp("Notice!", "Your coins is not enough!");
    return;
  }
  // A refusal for lack of coins returns above and leaves the offer live, so the player can try
  // again; from here on a second tap finds it gone.
  offer_.live = false;
  myTalent.CurrentLevel += 1;
  PlaySound("UpgradeTalent");
  store->playerData.ModifyCoin(-price);
  // Rank and coins have both changed by now, so this save writes them together.
  store->SaveData();
  RefreshCurrencyBar();

  // Shows the bought tile as "Activated" with the new rank. It also opens the panel, so the
  // closing fade has to come last.
  Selected(talent, false);
  InitTalentUIAndSetupTalent();
  SetPanelShown(false, true);
}

void NewTalentManager::CloseInfo() {
  PlaySound("Click");
  // Ends the offer along with the panel; buying then takes a new tap on the tile.
  offer_.live = false;
  SetPanelShown(false, true);
}
