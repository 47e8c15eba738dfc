// The daily trader of the hub "NewHome", on the game's own content: the three discounted deals a
// new record draws once and keeps, a pool too small for three, paying in each currency (gold
// souls tested and charged as gold souls), taps that must not buy a discounted deal twice, and the
// deals that cannot be sold.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "hub/hub_fixture.h"
#include "hub/new_home.h"
#include "hub/trader_manager.h"
#include "platform/core/random.h"
#include "progress/notice.h"

namespace {

using namespace platform;
using Pellacore::TraderManager;
using TypePrice = DailyBigDeal::TypePrice;

DailyBigDeal Deal(const std::string& id, int price, TypePrice pays, int value, TypePrice gives) {
  DailyBigDeal d;
  d.id = id;
  d.price = price;
  d.typePrice = pays;
  d.value = value;
  d.typeValue = gives;
  return d;
}

std::vector<std::string> Ids(const std::vector<DailyBigDeal>& deals) {
  std::vector<std::string> out;
  for (auto& d : deals) out.push_back(d.id);
  return out;
}

class Trader : public testkit::HubTest {
 public:
  Trader() : HubTest("trader-") {}
  void Open() {
    testkit::SceneTest::Open("NewHome");
    RunFor(0.1);
    trader = TraderManager::instance;
    ASSERT_TRUE(trader && DATA::d);
  }
  void OpenTrader() {
    trader->OpenTrader();
    RunFor(0.3);
    ASSERT_EQ(Kavrel::NewHome::instance->panel(), "trader");
  }
  Object* Tile(const std::string& id) { return At("PanelTrader/Window/Scroll/Content/GroupDiscount/" + id); }
  // A player's pick of a discounted deal and a tap on the screen's buy button.
  void Pick(const std::string& id) {
    QueueTap(Tile(id)->Find("Buy"));
    RunFor(0.1);
  }
  void TapBuy(int taps = 1) {
    for (int i = 0; i < taps; ++i) QueueTap(At("PanelTrader/Window/BtnBuy"));
    RunFor(0.1);
  }
  bool NoticeSays(const std::string& text) {
    Object* info = Notice::notice->popup->FindDeep("Text_Info");
    return Notice::notice->IsUp() && info->GetComponent<Text>()->text == text;
  }
  TraderManager* trader = nullptr;
};

TEST_F(Trader, ANewRecordDrawsThreeDistinctDealsOnceAndKeepsThemAfterARestart) {
  Open();
  const std::vector<std::string> drawn = Ids(record().dailyDiskon);
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(std::set<std::string>(drawn.begin(), drawn.end()).size(), 3u) << "three distinct deals";
  EXPECT_TRUE(record().setupDiscount);
  EXPECT_EQ(Ids(OnDisk().dailyDiskon), drawn) << "saved as they were drawn";
  for (const std::string& id : drawn) EXPECT_TRUE(Tile(id)->activeInHierarchy()) << id;

  // Reopened and restarted (another seed, too): the same three, in the same order.
  OpenTrader();
  EXPECT_EQ(Ids(record().dailyDiskon), drawn);
  engine.reset();
  config.seed = 99;
  Open();
  EXPECT_EQ(Ids(record().dailyDiskon), drawn);
}

// A pool smaller than three gives what it has, each deal once (it used to draw for ever).
TEST(TraderDraw, APoolGivesMinOfThreeAndItsSizeWithoutRepeats) {
  for (size_t size : {0u, 1u, 2u, 3u, 6u}) {
    std::vector<DailyBigDeal> pool;
    for (size_t i = 0; i < size; ++i)
      pool.push_back(Deal("D" + std::to_string(i), 1, TypePrice::darkness, 1, TypePrice::keys));
    PlayerData record;
    Random draws(7);
    TraderManager::ChooseDeals(record, pool, draws);
    const std::vector<std::string> ids = Ids(record.dailyDiskon);
    EXPECT_EQ(ids.size(), std::min<size_t>(3, size)) << "pool of " << size;
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size()) << "pool of " << size;
    for (auto& d : record.dailyDiskon) EXPECT_TRUE(d.isAlreadyChosen);
  }
}

// Paying with exactly the price, in each currency, or a little less; and the deals not for sale.
TEST_F(Trader, ADealPaysWithTheCurrencyItNamesAndGivesItsValue) {
  struct Case {
    const char* name;
    DailyBigDeal deal;
    Currency wallet;
    Currency after;  // balances only
    const char* notice;  // or null
    bool bought;
  };
  auto wallet = [](int coin, int keys, int goldSoul, int heart) {
    Currency c;
    c.coin = coin;
    c.keys = keys;
    c.goldSoul = goldSoul;
    c.heart = heart;
    return c;
  };
  const Case cases[] = {
      {"GoldSoulsExactly", Deal("G", 30, TypePrice::goldSoul, 200, TypePrice::darkness), wallet(0, 0, 30, 0),
       wallet(200, 0, 0, 0), nullptr, true},
      {"GoldSoulsShortKeysPlenty", Deal("G", 30, TypePrice::goldSoul, 200, TypePrice::darkness), wallet(0, 99, 29, 5),
       wallet(0, 99, 29, 5), "Your gold soul is not enough!", false},
      {"DarknessExactly", Deal("D", 120, TypePrice::darkness, 40, TypePrice::goldSoul), wallet(120, 0, 0, 0),
       wallet(0, 0, 40, 0), nullptr, true},
      {"DarknessShort", Deal("D", 120, TypePrice::darkness, 40, TypePrice::goldSoul), wallet(119, 0, 0, 0),
       wallet(119, 0, 0, 0), "Your darkness is not enough!", false},
      {"KeysExactly", Deal("K", 3, TypePrice::keys, 60, TypePrice::goldSoul), wallet(0, 3, 0, 0), wallet(0, 0, 60, 0),
       nullptr, true},
      {"KeysShort", Deal("K", 3, TypePrice::keys, 60, TypePrice::goldSoul), wallet(0, 2, 0, 0), wallet(0, 2, 0, 0),
       "Your keys is not enough!", false},
      {"GivesNothing", Deal("N", 10, TypePrice::darkness, 5, TypePrice::none), wallet(50, 0, 0, 0), wallet(50, 0, 0, 0),
       nullptr, false},
      {"PricedInNothing", Deal("P", 10, TypePrice::none, 5, TypePrice::keys), wallet(50, 50, 50, 50),
       wallet(50, 50, 50, 50), nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.reset();
    config = testkit::GameConfig(std::string("trader-pays-") + c.name);
    Saved([&](PlayerData& r) {
      r.setupDiscount = true;
      r.dailyDiskon = {c.deal};
      r.currency = c.wallet;
    });
    Open();
    OpenTrader();
    Pick(c.deal.id);
    // Two taps in one frame, then another a frame later: a discounted deal sells once.
    TapBuy(2);
    TapBuy();
    trader->Buy();  // and the operation by name, as content may call it
    const Currency& w = record().currency;
    EXPECT_EQ(w.coin, c.after.coin);
    EXPECT_EQ(w.keys, c.after.keys);
    EXPECT_EQ(w.goldSoul, c.after.goldSoul);
    EXPECT_EQ(w.heart, c.after.heart) << "no price of the trader is in hearts";
    EXPECT_EQ(record().dailyDiskon[0].isBuyyed, c.bought);
    EXPECT_EQ(OnDisk().currency.coin, c.after.coin) << "saved";
    if (c.notice) EXPECT_TRUE(NoticeSays(c.notice));
    else EXPECT_FALSE(Notice::notice->IsUp());
    // The tile after the rebuild: bought markers instead of its buy button.
    Object* tile = Tile(c.deal.id);
    EXPECT_EQ(tile->Find("Buy")->activeSelf(), !c.bought);
    EXPECT_EQ(tile->Find("AlreadyBuy")->activeSelf(), c.bought);
    EXPECT_EQ(tile->Find("CheckList")->activeSelf(), c.bought);
  }
}

// A regular deal is not part of the record: it sells again and again, once a frame.
TEST_F(Trader, ARegularDealSellsAgainAndAgain) {
  Saved([](PlayerData& r) { r.currency.coin = 1000; });
  Open();
  OpenTrader();
  const DailyBigDeal deal = trader->penjualanKeys.at(0);
  ASSERT_EQ(deal.typePrice, TypePrice::darkness);
  QueueTap(At("PanelTrader/Window/Scroll/Content/GroupKeys/" + deal.id + "/Buy"));
  RunFor(0.1);
  TapBuy();
  TapBuy();
  EXPECT_EQ(record().currency.coin, 1000 - 2 * deal.price);
  EXPECT_EQ(record().currency.keys, 2 * deal.value);
  EXPECT_TRUE(At("PanelTrader/Window/Scroll/Content/GroupKeys/" + deal.id + "/Buy")->activeSelf());
}

// The content check reports a deal that would take the price and give nothing.
TEST(TraderContent, ADealThatGivesNothingIsAContentError) {
  holdout::RegisterAllTypes();
  auto read = [](const char* text) {
    LoadContext ctx("Trader/Daily.json");
    DailyBigDeal d;
    Codec<DailyBigDeal>::Read(d, Json::parse(text), ctx);
    return ctx.errors().size();
  };
  EXPECT_EQ(read(R"({"id":"A","price":5,"typePrice":0,"value":3,"typeValue":1})"), 0u);
  EXPECT_EQ(read(R"({"id":"A","price":5,"typePrice":0,"value":3,"typeValue":3})"), 1u);
  EXPECT_EQ(read(R"({"id":"A","price":5,"typePrice":0,"value":3,"typeValue":1,"cost":2})"), 1u) << "unknown key";
}

}  // namespace
