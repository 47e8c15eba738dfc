/*
 * Runs the trader's screen: it reads and checks deals, picks the discounted ones for the player's
 * record and sells from four groups of tiles. The selection is a Pick, a group and an index, which
 * CurrentDeal turns back into a deal when needed; it therefore survives Init, which destroys and
 * rebuilds the tiles. A tap on a tile's button only selects, through BuyUp, and Buy then pays for
 * the selected deal. Discounted deals live in the record, while the other three lists belong to
 * the component.
 */
#include "hub/trader_manager.h"

#include <algorithm>
#include <set>

#include "hub/screen_parts.h"
#include "platform/core/random.h"
#include "platform/core/services.h"
#include "progress/currency_ui.h"
#include "progress/data.h"
#include "progress/notice.h"
#include "progress/sound.h"

using namespace platform;
using TypePrice = DailyBigDeal::TypePrice;

namespace {
// The fields of a deal by name, as the record's form lists them.
template <class F>
void EachField(DailyBigDeal& d, F&& f) {
  auto visit = [&](const char* name, auto& member) { f(name, member); };
  d.Visit(visit);
}
}  // namespace

// Reads the fields that Visit lists. A field missing from the JSON keeps the value the deal
// already had, while a key that Visit does not list is reported.
void platform::Codec<DailyBigDeal>::Read(DailyBigDeal& d, const Json& j, LoadContext& ctx) {
  if (!j.is_object()) return ctx.Error("expected an object of fields");
  std::set<std::string> known;
  EachField(d, [&](const char* name, auto& member) {
    // Noted before the lookup, so the set holds the name of each field, present in the JSON or
    // not.
    known.insert(name);
    auto it = j.find(name);
    if (it == j.end()) return;
    ScopedWhere w(ctx, name);
    Codec<std::decay_t<decltype(member)>>::Read(member, *it, ctx);
  });
  for (auto& [key, v] : j.items()) {
    (void)v;
    if (!known.count(key)) ctx.Error("unknown field \"" + key + "\"");
  }
  // Tested after the fields are read, so both the type and the ID in the message come from the
  // data.
  if (d.typeValue == TypePrice::none) {
    ScopedWhere w(ctx, "typeValue");
    ctx.Error("the deal \"" + d.id + "\" gives nothing (none): a player would pay for it and get nothing");
  }
}

Json platform::Codec<DailyBigDeal>::Write(const DailyBigDeal& d) {
  Json out = Json::object();
  // Visiting needs a deal that is not const, so a copy is walked and the caller's stays untouched.
  DailyBigDeal copy = d;
  EachField(copy,
            [&](const char* name, auto& member) { out[name] = Codec<std::decay_t<decltype(member)>>::Write(member); });
  return out;
}

namespace Pellacore {
using hubparts::ImageAt;
using hubparts::RemoveChildren;
using hubparts::SetActiveAt;
using hubparts::TextAt;

void DailyTraderSO::Describe(TypeBuilder<DailyTraderSO>& t) {
  t.Field("dailyBigDealList", &DailyTraderSO::dailyBigDealList);
}

void DailyTraderSO::Check(LoadContext& ctx) {
  std::set<std::string> seen;
  for (size_t i = 0; i < dailyBigDealList.size(); ++i) {
    ScopedWhere w(ctx, "dailyBigDealList[" + std::to_string(i) + "].id");
    const std::string& id = dailyBigDealList[i].id;
    if (id.empty()) ctx.Error("a deal needs an id");
    else if (!seen.insert(id).second) ctx.Error("\"" + id + "\" is used twice");
  }
}

EngineSingleton<TraderManager> TraderManager::instance;

void TraderManager::Describe(TypeBuilder<TraderManager>& t) {
  t.Field("groupDiscount", &TraderManager::groupDiscount);
  t.Field("groupDarkness", &TraderManager::groupDarkness);
  t.Field("groupKeys", &TraderManager::groupKeys);
  t.Field("groupGoldSoul", &TraderManager::groupGoldSoul);
  t.Field("traderTemplate", &TraderManager::traderTemplate);
  t.Field("contentPanel", &TraderManager::contentPanel);
  t.Field("scrollRect", &TraderManager::scrollRect);
  t.Field("penjualanDarkness", &TraderManager::penjualanDarkness);
  t.Field("penjualanKeys", &TraderManager::penjualanKeys);
  t.Field("penjualanGoldSoul", &TraderManager::penjualanGoldSoul);
  t.Field("txtCurrent", &TraderManager::txtCurrent);
  t.Field("btnBuy", &TraderManager::btnBuy);
  t.Operation("Init", &TraderManager::Init);
  t.Operation("Buy", &TraderManager::Buy);
  t.Operation("OpenTrader", &TraderManager::OpenTrader);
  t.Operation("CloseTrader", &TraderManager::CloseTrader);
}

void TraderManager::OnDestroy() {
  // Left alone when another manager has taken the slot since.
  if (instance == this) instance = nullptr;
}

CanvasGroup* TraderManager::screen() const { return object().GetComponent<CanvasGroup>(); }
bool TraderManager::IsOpen() const { return hubparts::Shown(screen()); }

void TraderManager::OnStart() {
  hubparts::HideGroup(screen());
  // The discounts are chosen once per record: the flag is saved with them, so later starts show
  // the same deals and what was bought of them.
  if (DATA* store = DATA::d; store && !store->playerData.setupDiscount) {
    SetupDiscount(store->playerData);
    store->SaveData();
  }
  Init();
}

void TraderManager::SetupDiscount(PlayerData& record) {
  record.setupDiscount = true;
  record.dailyDiskon.clear();
  auto daily = engine().assets().TryLoad<DailyTraderSO>(DailyTraderSO::kPath);
  if (!daily) {
    Log::Warning("Trader: no deals to discount: " + daily.Reason());
    return;
  }
  // A generator of its own, derived from the configured seed: the same seed and deal list give the
  // same choice, and the engine's shared generator is not advanced.
  Random draws(engine().config().seed ^ 0x7472616465ull);
  ChooseDeals(record, daily.asset->dailyBigDealList, draws);
}

// The pool is taken by value, so the marks set here do not reach the loaded asset.
void TraderManager::ChooseDeals(PlayerData& record, std::vector<DailyBigDeal> pool, Random& draws) {
  record.dailyDiskon.clear();
  for (DailyBigDeal& d : pool) d.isAlreadyChosen = false;
  // Without replacement: a pool smaller than three gives what it has.
  std::vector<size_t> left(pool.size());
  for (size_t i = 0; i < left.size(); ++i) left[i] = i;
  while (static_cast<int>(record.dailyDiskon.size()) < kDiscountDeals && !left.empty()) {
    // Draws a position in the list of remaining indices, not a deal index. With left = {0, 1, 2,
    // 3}, position 1 takes deal 1 and leaves {0, 2, 3}; position 1 again then takes deal 2, so no
    // pool entry is taken twice.
    const size_t at = static_cast<size_t>(draws.Index(static_cast<int>(left.size())));
    DailyBigDeal& picked = pool[left[at]];
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(at));
    picked.isAlreadyChosen = true;
    // Copied after the mark is set, so the record's deal carries it too.
    record.dailyDiskon.push_back(picked);
    Log::Info("berpakali sih : " + picked.id);
  }
}

// Null for no group, and for the discounts when there is no store, as those are kept in the
// record.
std::vector<DailyBigDeal>* TraderManager::ListOf(Group group) {
  switch (group) {
    case Group::discount: return DATA::d ? &DATA::d->playerData.dailyDiskon : nullptr;
    case Group::darkness: return &penjualanDarkness;
    case Group::keys: return &penjualanKeys;
    case Group::goldSoul: return &penjualanGoldSoul;
    case Group::none: break;
  }
  return nullptr;
}

// Null when nothing is selected or the index no longer fits its list. The pointer goes into that
// list, so use it before the list changes.
DailyBigDeal* TraderManager::CurrentDeal() {
  std::vector<DailyBigDeal>* list = ListOf(current.group);
  if (!list || current.index < 0 || current.index >= static_cast<int>(list->size())) return nullptr;
  return &(*list)[static_cast<size_t>(current.index)];
}

void TraderManager::Fill(Object* group, std::vector<DailyBigDeal>& deals, Group kind) {
  if (!group || !traderTemplate) return;
  for (size_t i = 0; i < deals.size(); ++i) {
    Object* tile = engine().Instantiate(*traderTemplate, group);
    tile->name = deals[i].id;
    tile->SetLocalScale(Vec3(1));
    tile->SetActive(true);
    if (kind == Group::discount) {
      SetActiveAt(tile, "Discount", true);
      // A bought discount loses its "Buy" child and shows the bought markers instead, so its tile
      // offers nothing to tap.
      const bool bought = deals[i].isBuyyed;
      SetActiveAt(tile, "Buy", !bought);
      SetActiveAt(tile, "AlreadyBuy", bought);
      SetActiveAt(tile, "CheckList", bought);
    }
    // The index is the deal's place in its own list, the same one CurrentDeal uses to find it
    // again.
    const Pick pick{kind, static_cast<int>(i)};
    SetUp(deals[i], tile, pick);
    if (current.group == kind && current.index == pick.index) {
      target = tile;
      SetActiveAt(tile, "Selected", true);
    }
  }
}

// Rebuilds every group, then the price line and the buy button from the current selection. Buying
// and refusals end here too, so the screen follows the record.
void TraderManager::Init() {
  for (auto& g : {groupDiscount, groupDarkness, groupKeys, groupGoldSoul}) RemoveChildren(g.get());
  // The old target goes with its tile; Fill sets it again if the selected deal still has one.
  target = nullptr;
  if (DATA* store = DATA::d) Fill(groupDiscount.get(), store->playerData.dailyDiskon, Group::discount);
  Fill(groupDarkness.get(), penjualanDarkness, Group::darkness);
  Fill(groupKeys.get(), penjualanKeys, Group::keys);
  Fill(groupGoldSoul.get(), penjualanGoldSoul, Group::goldSoul);

  DailyBigDeal* deal = CurrentDeal();
  // The bought flag blocks a discount only; deals of the other groups can be bought again.
  const bool buyable = deal && !(current.group == Group::discount && deal->isBuyyed);
  if (txtCurrent) {
    if (!deal) txtCurrent->text = "Pick a deal";
    else if (!buyable) txtCurrent->text = "Bought";
    else {
      const char* pays[] = {"darkness", "keys", "gold souls", "nothing"};
      // The words must stay in the numeric order of TypePrice. The mask keeps the index within the
      // four entries.
      txtCurrent->text = "Pay " + std::to_string(deal->price) + " " + pays[static_cast<int>(deal->typePrice) & 3];
    }
  }
  if (btnBuy) btnBuy->interactable = buyable;
  if (target) ScrollToCurrent(this);
}

namespace {
std::shared_ptr<Sprite> SpriteOf(TypePrice type) {
  Kavrel::IconManager* icons = Kavrel::IconManager::Instance;
  if (!icons) return nullptr;
  switch (type) {
    case TypePrice::darkness: return icons->darkness;
    case TypePrice::keys: return icons->keys;
    case TypePrice::goldSoul: return icons->coin;  // the gold soul's sprite is the set's "coin"
    case TypePrice::none: break;
  }
  return nullptr;
}
}  // namespace

void TraderManager::SetUp(DailyBigDeal& d1, Object* g, Pick pick) {
  if (!g) return;
  const char* titles[] = {"Darkness ", "Keys ", "Gold "};
  // titles has no entry for none, so that type must be kept out before indexing. A keys deal of
  // value 5 reads "Keys 5x".
  if (d1.typeValue != TypePrice::none) {
    if (Text* title = TextAt(g, "txtTitle"))
      title->text = titles[static_cast<int>(d1.typeValue)] + std::to_string(d1.value) + "x";
    if (Image* icon = ImageAt(g, "Icon")) icon->sprite = SpriteOf(d1.typeValue);
  }
  Object* buy = g->Find("Buy");
  if (d1.typePrice != TypePrice::none)
    if (Image* price = ImageAt(buy, "reward")) price->sprite = SpriteOf(d1.typePrice);
  // If the tile has no "Buy" child, buy is null and the lookups through it find nothing, so the
  // price is just not shown.
  if (Text* value = TextAt(buy, "reward/value")) value->text = std::to_string(d1.price);
  if (auto* button = buy ? buy->GetComponent<Button>() : nullptr) {
    button->onClick.RemoveAllListeners();
    Handle<TraderManager> self = this;
    Handle<Object> tile = g;
    // Captures the pick and handles rather than the deal itself, so the listener holds no
    // reference into a list that may change.
    button->onClick.AddListener([self, pick, tile] {
      if (self) self->BuyUp(pick, tile.get());
    });
  }
}

// Selects without paying. Init then rebuilds the tiles, so the tapped one is replaced and target
// ends up on its successor.
void TraderManager::BuyUp(Pick pick, Object* ta) {
  PlaySound("Click");
  current = pick;
  target = ta;
  Init();
}

// The search does not stop at the first match, so with a repeated ID the last deal wins; null when
// none matches.
DailyBigDeal* TraderManager::FindByID(const std::string& id, std::vector<DailyBigDeal>& dailyBigs) {
  DailyBigDeal* found = nullptr;
  for (DailyBigDeal& d : dailyBigs)
    if (d.id == id) found = &d;
  return found;
}

// Checks, takes the payment, gives the goods and saves, in that order. The refusals return before
// any balance changes, and they redraw the screen.
void TraderManager::Buy() {
  DATA* store = DATA::d;
  DailyBigDeal* deal = CurrentDeal();
  if (!store || !deal || !IsOpen()) return;
  const int64_t frame = engine().time().frameCount;
  if (frame == purchaseFrame_) return;  // one purchase a frame, however many taps reached it
  // A discounted deal is bought once; a deal that gives nothing is not sold.
  if ((current.group == Group::discount && deal->isBuyyed) || deal->typeValue == TypePrice::none) {
    if (deal->typeValue == TypePrice::none) Log::Warning("Trader: the deal \"" + deal->id + "\" gives nothing");
    Init();
    return;
  }
  PlayerData& r = store->playerData;
  auto refuse = [this](const char* text) {
    if (Notice::notice) Notice::notice->NotifUp("Notice!", text);
    Init();
  };
  switch (deal->typePrice) {
    case TypePrice::darkness:
      // Darkness is held as coin in the record. The exact price is enough: 30 against a price of
      // 30 passes and leaves 0.
      if (r.currency.coin < deal->price) return refuse("Your darkness is not enough!");
      r.ModifyCoin(-deal->price);
      break;
    case TypePrice::keys:
      if (r.currency.keys < deal->price) return refuse("Your keys is not enough!");
      r.ModifyKeys(-deal->price);
      break;
    case TypePrice::goldSoul:
      if (r.currency.goldSoul < deal->price) return refuse("Your gold soul is not enough!");
      r.ModifyGoldSoul(-deal->price);
      break;
    case TypePrice::none: Init(); return;
  }
  // Set only once a payment has gone through, so a refused attempt does not use up the frame.
  purchaseFrame_ = frame;
  deal->isBuyyed = true;
  switch (deal->typeValue) {
    case TypePrice::goldSoul: r.ModifyGoldSoul(deal->value); break;
    case TypePrice::keys: r.ModifyKeys(deal->value); break;
    case TypePrice::darkness: r.ModifyCoin(deal->value); break;
    case TypePrice::none: break;
  }
  // One save after both the payment and the goods, so they are written together; for a discount
  // the bought flag goes with them.
  store->SaveData();
  if (CurrencyUI::currencyUI) CurrencyUI::currencyUI->Refresh();
  PlaySound("Buy");
  Init();
}

Task TraderManager::ScrollToCurrent(Handle<TraderManager> self) {
  // Init has only just created the tiles, so they are measured a frame later. Any of the objects
  // may be gone by then, hence the tests that follow.
  co_await NextFrame();
  if (!self || !self->target || !self->contentPanel || !self->scrollRect) co_return;
  RectTransform* view = self->scrollRect->viewRect();
  auto* tile = self->target->GetComponent<RectTransform>();
  if (!view || !tile) co_return;
  // Brought into view with the least scroll: the content's top at the view's top, moved down by as
  // little as puts the tile's bottom edge inside the view.
  RectTransform& content = *self->contentPanel;
  // The tile's lower edge in the content's own space: a pivot at y = -650 with height 100 and
  // pivot 0.5 gives -700.
  const float tileBottom =
      content.object().InverseTransformPoint(tile->object().position()).y - tile->size().y * tile->pivot().y;
  const float contentTop = content.size().y * (1 - content.pivot().y);
  const float below = contentTop - tileBottom;  // how far the tile's bottom lies under the content's top
  // The furthest the content can scroll; 0 when it fits in the view.
  const float most = std::max(0.0f, content.size().y - view->size().y);
  Vec2 at = content.anchoredPosition();
  // With the content's top at 0, a tile bottom at -700 and a view 400 high, the offset is 700 -
  // 400 = 300. A tile already within the first 400 gives a negative number, which is clamped to 0,
  // the top.
  at.y = std::clamp(below - view->size().y, 0.0f, most);
  content.SetAnchoredPosition(at);
}

void TraderManager::OpenTrader() {
  // Init runs only when the screen really opens, so a repeated call does not rebuild the tiles.
  if (!hubparts::OpenScreen(screen(), Kavrel::NewHome::Panel::trader, kFadeSeconds)) return;
  Init();
}

void TraderManager::CloseTrader() { hubparts::CloseScreen(screen(), kFadeSeconds); }

}  // namespace Pellacore
