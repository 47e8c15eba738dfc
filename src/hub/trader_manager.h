#pragma once
// The daily trader of the hub: pay an amount of one currency, receive an amount of another. Three
// discounted deals drawn once per record from the pool "Trader/Daily" (kept in the record's
// `dailyDiskon`, each bought once), and the three authored lists of regular deals for darkness,
// keys and gold souls, bought again and again. A tap on a tile's "Buy" picks its deal; the screen's
// buy button (`Buy`) pays for the deal picked.
//
// There is no day rollover: the discounted deals stay until the record is replaced. The draw uses
// a generator of the trader's own, seeded from the game's seed, so the hub's first visit takes no
// draw from the generator that the run's rules use.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/engine_singleton.h"
#include "platform/core/random.h"
#include "platform/core/reflect.h"
#include "platform/core/task.h"
#include "platform/ui/ui.h"
#include "progress/player_data.h"

// A deal in content reads as the record's own form: the fields of `DailyBigDeal`, by name. A deal
// that gives nothing (`typeValue` none) is a content error.
template <>
struct platform::Codec<DailyBigDeal> {
  static void Read(DailyBigDeal& d, const Json& j, LoadContext& ctx);
  static Json Write(const DailyBigDeal& d);
  static void Remap(DailyBigDeal&, const std::function<Object*(Object*)>&) {}
};

namespace Pellacore {

class DailyTraderSO : public platform::Asset {
 public:
  static constexpr const char* kTypeName = "Pellacore.DailyTraderSO";
  static constexpr const char* kPath = "Trader/Daily";
  static void Describe(platform::TypeBuilder<DailyTraderSO>& t);
  std::vector<DailyBigDeal> dailyBigDealList;  // the pool of discounted deals

  // Names a deal without an id or an id used twice (a bought deal is told apart by it).
  void Check(platform::LoadContext& ctx) override;
};

class TraderManager : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.TraderManager";
  static void Describe(platform::TypeBuilder<TraderManager>& t);

  static constexpr int kDiscountDeals = 3;
  static constexpr float kFadeSeconds = 0.2f;

  static platform::EngineSingleton<TraderManager> instance;
  platform::Handle<platform::Object> groupDiscount, groupDarkness, groupKeys, groupGoldSoul;
  // One tile, kept inactive: children "Discount", "txtTitle", "Icon", "Buy" (a button, with
  // "reward" the price's icon and "reward/value" the price), "AlreadyBuy" and "CheckList".
  platform::Handle<platform::Object> traderTemplate;
  platform::Handle<platform::RectTransform> contentPanel;
  platform::Handle<platform::ScrollRect> scrollRect;
  platform::Handle<platform::Object> target;  // the tile of the deal picked
  std::vector<DailyBigDeal> penjualanDarkness, penjualanKeys, penjualanGoldSoul;
  // What the buy button would buy (optional): a line naming the deal picked.
  platform::Handle<platform::Text> txtCurrent;
  platform::Handle<platform::Button> btnBuy;

  // Where the deal picked lives: the record's discounted deals or one of the regular lists.
  enum class Group { none, discount, darkness, keys, goldSoul };
  struct Pick {
    Group group = Group::none;
    int index = -1;
  };
  Pick current;

  void Init();
  void SetUp(DailyBigDeal& d1, platform::Object* g, Pick pick);
  void BuyUp(Pick pick, platform::Object* ta);
  void Buy();
  // The last deal of the list whose id is `id`, or none.
  static DailyBigDeal* FindByID(const std::string& id, std::vector<DailyBigDeal>& dailyBigs);
  // Draws the discounted deals of a record that has none yet: min(3, pool size), without
  // replacement. Done once per record.
  void SetupDiscount(PlayerData& record);
  static void ChooseDeals(PlayerData& record, std::vector<DailyBigDeal> pool, platform::Random& draws);

  void OpenTrader();
  void CloseTrader();
  bool IsOpen() const;
  DailyBigDeal* CurrentDeal();
  std::vector<DailyBigDeal>* ListOf(Group group);

  void OnWake() override { instance = this; }
  void OnStart() override;
  void OnDestroy() override;

 private:
  static platform::Task ScrollToCurrent(platform::Handle<TraderManager> self);
  void Fill(platform::Object* group, std::vector<DailyBigDeal>& deals, Group kind);
  platform::CanvasGroup* screen() const;
  int64_t purchaseFrame_ = -1;
};

}  // namespace Pellacore
