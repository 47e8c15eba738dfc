// The talent screen of the hub "NewHome" on the game's own content: the rows of rank tiles and
// their next tiles, prices and the notice, the one-time refund of an old record, missing record
// entries, one purchase per tap, and a bought rank carried into the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "combat/talent_so.h"
#include "engine_fixture.h"
#include "hub/hub_fixture.h"
#include "hub/new_home.h"
#include "hub/new_talent_manager.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_server.h"
#include "progress/data.h"
#include "progress/notice.h"
#include "runner.h"
#include "temp_folder.h"
#include "types.h"

namespace {

using namespace platform;
using Kavrel::NewHome;
using Kavrel::TalentSO;
using Tile = NewTalentManager::TalentPersonal;

// The trailing slash lets callers append a row and a tile, as in "GroupTalent1/TalentID0". The
// scenario test at the end writes the same paths into its click script, so a renamed object breaks
// both the fixture's lookups and that script.
constexpr const char* kTiles = "Canvas/PanelTalent/Window/Scroll/Content/";
constexpr const char* kCard = "Canvas/PanelTalent/Window/Info/Card/";

// Runs each test in the real hub scene against a record on disk. Saved() has to come before
// Open(), because the hub reads the record as it starts. Open() fetches the two screen pointers
// anew each time, which the tests that reopen the scene in a loop depend on.
class Talents : public testkit::HubTest {
 public:
  Talents() : HubTest("talents-") {}
  // A record already on disk, as an earlier session left it: a player of this talent tree unless
  // the change says otherwise.
  void Saved(const std::function<void(PlayerData&)>& change) {
    // The flag is set before the change runs, so a test can still turn it off. With the flag off,
    // the hub's start would put every saved rank back to 0, and tests that begin with bought ranks
    // would lose their setup.
    HubTest::Saved([&](PlayerData& record) {
      record.initNewTalent = true;
      change(record);
    });
  }
  std::string FileText() { return ReadTextFile(RecordFile()).value_or(""); }
  // The hub with the talent tab open and the rows' next tiles marked.
  void Open() {
    // The qualified name is needed because this Open() hides the base one that takes a scene name.
    testkit::SceneTest::Open("NewHome");
    RunFor(0.1);
    hub = NewHome::instance;
    talents = NewTalentManager::instance;
    ASSERT_TRUE(hub && talents && DATA::d);
    hub->GoTalent();
    // Tiles are marked some frames after the rows are built, so a test that looked for marks right
    // after GoTalent() could find none.
    RunFor(0.3);
  }
  // A talent without an entry gives -1, which keeps it apart from an entry at rank 0.
  int Rank(const std::string& id) {
    MyTalent* t = DATA::d->FindMyTalent(id);
    return t ? t->CurrentLevel : -1;
  }
  Object* TileAt(int row, int i) {
    return At(std::string(kTiles) + "GroupTalent" + std::to_string(row) + "/TalentID" + std::to_string(i));
  }
  std::string TileName(Object* tile) { return tile->Find("txtName")->GetComponent<Text>()->text; }
  bool Marked(Object* tile) { return tile->Find("CanUpgrade")->activeSelf(); }
  // The row's tile marked as next (the one whose tap offers a purchase), by its name.
  std::vector<std::string> MarkedIn(int row) {
    // All marked names are collected, so comparing the result with a list of one name also proves
    // that no second tile of the row is marked.
    std::vector<std::string> out;
    for (Object* tile : At(std::string(kTiles) + "GroupTalent" + std::to_string(row))->children())
      if (Marked(tile)) out.push_back(TileName(tile));
    return out;
  }
  // The name includes the numeral, as in "Vampiric Upgrades III". A miss is recorded with
  // ADD_FAILURE because the ASSERT macros need a function that returns void.
  Object* TileNamed(int row, const std::string& name) {
    for (Object* tile : At(std::string(kTiles) + "GroupTalent" + std::to_string(row))->children())
      if (TileName(tile) == name) return tile;
    ADD_FAILURE() << "no tile " << name << " in row " << row;
    return nullptr;
  }
  Button* Card(const std::string& name) { return At(std::string(kCard) + name)->GetComponent<Button>(); }
  // The wait covers the handler, the panel's fade and the rebuilding and marking of the rows.
  // Tests that need several presses within one frame call QueueTap themselves.
  void Tap(Object* o) {
    QueueTap(o);
    RunFor(0.3);
  }
  CanvasGroup* NoticeGroup() { return Notice::notice->object().GetComponent<CanvasGroup>(); }
  std::string NoticeText(const std::string& child) {
    return Notice::notice->popup->Find(child)->GetComponent<Text>()->text;
  }

  NewHome* hub = nullptr;
  NewTalentManager* talents = nullptr;
};

TEST_F(Talents, ANewPlayerGetsAnEntryPerTalentAndEachRowStartsAtItsFirstTile) {
  Saved([](PlayerData& r) { r.initNewTalent = false; });
  Open();
  ASSERT_EQ(record().myTalent.size(), 14u);
  for (const MyTalent& t : OnDisk().myTalent) EXPECT_EQ(t.CurrentLevel, 0) << t.ID;
  EXPECT_TRUE(OnDisk().initNewTalent);
  EXPECT_EQ(hub->panel(), "talent");

  // One tile per rank, ordered by rank: rank I of every talent of the row first.
  for (int row = 1; row <= 3; ++row) {
    const auto& baris = row == 1 ? talents->baris1 : row == 2 ? talents->baris2 : talents->baris3;
    // The expected tile count is the sum of the row's highest ranks, so it follows the content
    // when a talent gains a rank.
    size_t ranks = 0;
    for (auto& t : baris) ranks += t->maxRank;
    EXPECT_EQ(At(std::string(kTiles) + "GroupTalent" + std::to_string(row))->children().size(), ranks) << row;
    EXPECT_EQ(TileName(TileAt(row, 0)), baris[0]->nameTalent + " I");
    EXPECT_EQ(TileName(TileAt(row, 1)), baris[1]->nameTalent + " I");
    EXPECT_EQ(TileName(TileAt(row, static_cast<int>(baris.size()))), baris[0]->nameTalent + " II");
    EXPECT_TRUE(MarkedIn(row).empty()) << "nothing is affordable with no coins";
  }
  EXPECT_FALSE(talents->notifTalent->activeSelf());
  // There is one entry per row, the row's next tile, and it is kept even when the coins do not
  // cover it.
  EXPECT_EQ(talents->kumpulanAcuanTalents.size(), 3u);
}

TEST_F(Talents, TheBadgePulsesAndTheFirstTilesAreMarkedWhenACoinBalanceCoversThem) {
  Saved([](PlayerData& r) { r.currency.coin = 60; });
  Open();
  // Rank I costs the talent's cost; the marks follow what 60 coins buy.
  for (int row = 1; row <= 3; ++row) {
    Object* first = TileAt(row, 0);
    const auto& baris = row == 1 ? talents->baris1 : row == 2 ? talents->baris2 : talents->baris3;
    // The expectation is read from the content. The first tile of row 1 costs 50, so 60 coins mark
    // it; a row whose first talent costs more than 60 must stay unmarked.
    EXPECT_EQ(Marked(first), baris[0]->costInitial <= 60) << TileName(first);
  }
  Object* badge = talents->notifTalent.get();
  ASSERT_TRUE(badge->activeSelf());
  RunFor(0.15);
  EXPECT_GT(badge->localScale().x, 1.05f) << "it grows toward 1.2";
  RunFor(0.3);
  EXPECT_LT(badge->localScale().x, 1.15f) << "and back, without end";

  // A record without the coins: the next refresh hides it.
  record().currency.coin = 0;
  // The balance was changed directly in memory, which refreshes nothing by itself, so the tab is
  // opened again to make the screen look at it.
  hub->GoTalent();
  RunFor(0.3);
  EXPECT_FALSE(badge->activeSelf());
  // Hiding must also end the pulse and restore the scale, or the badge would next appear at
  // whatever size the pulse had reached.
  EXPECT_FLOAT_EQ(badge->localScale().x, 1.0f);
}

TEST_F(Talents, TheNextRankCostsTheTalentsCostTimesTheRankAndTooFewCoinsBuyNothing) {
  // Row 1 bought through rank II; its next tile is rank III of "3_Vampiric Upgrades" (cost 100).
  struct Case {
    int coin;
    bool bought;
    int coinAfter;
  };
  // The price is 100 times rank 3, so 300. With 250 the purchase is refused, exactly 300 is
  // enough, and 301 leaves 1, which shows that the price is taken and not the whole balance.
  for (const Case& c : {Case{250, false, 250}, Case{300, true, 0}, Case{301, true, 1}}) {
    SCOPED_TRACE(c.coin);
    Saved([&](PlayerData& r) {
      r.currency.coin = c.coin;
      r.myTalent = {{"1_Fortified Endurance", false, 3},
                    {"2_Rapid Recovery Protocols", false, 3},
                    {"3_Vampiric Upgrades", false, 2},
                    {"10_Reinforced Defenses", false, 2}};
    });
    Open();
    ASSERT_EQ(engine->assets().Load<TalentSO>("Talents/3_Vampiric Upgrades")->costInitial, 100);
    Object* next = TileNamed(1, "Vampiric Upgrades III");
    ASSERT_TRUE(next);
    EXPECT_EQ(Marked(next), c.bought);
    // Taken after Open(), because the record holds only four talents and opening the hub saves
    // entries for the others. A copy taken earlier would differ from the file even when the
    // refused purchase wrote nothing.
    const std::string before = FileText();

    Tap(next);
    EXPECT_EQ(talents->txtNameTalent->text, "Vampiric Upgrades");
    EXPECT_EQ(talents->txtBonusEffect->text, "+2% Lifesteal");
    EXPECT_EQ(talents->txtPrice->text, c.bought ? "300" : "<color=red>300</color>");
    // The buy button is offered even when the coins fall short; the refusal, with its notice,
    // comes only when it is pressed.
    ASSERT_TRUE(talents->buttonBuy->object().activeSelf());
    EXPECT_FALSE(talents->buttonActivated->object().activeSelf());

    Tap(&talents->buttonBuy->object());
    EXPECT_EQ(Rank("3_Vampiric Upgrades"), c.bought ? 3 : 2);
    EXPECT_EQ(record().currency.coin, c.coinAfter);
    if (!c.bought) {
      EXPECT_EQ(NoticeGroup()->alpha, 1.0f);
      EXPECT_EQ(NoticeText("Text_Title"), "Notice!");
      EXPECT_EQ(NoticeText("Text_Info"), "Your coins is not enough!");
      EXPECT_EQ(FileText(), before) << "a refused purchase writes nothing";
    } else {
      EXPECT_EQ(NoticeGroup()->alpha, 0.0f);
      PlayerData saved = OnDisk();
      EXPECT_EQ(saved.currency.coin, c.coinAfter);
      // Spending is kept as a negative sum, so a purchase of 300 lowers it to -300.
      EXPECT_EQ(saved.currency.coinSpent, -300);
      EXPECT_EQ(talents->panelInfo->alpha, 0.0f) << "the panel fades out after the purchase";
      EXPECT_FALSE(talents->panelInfo->blocksRaycasts);
      // The rebuilt row shows the rank bought and moves on to the next talent's rank III.
      EXPECT_EQ(TileNamed(1, "Vampiric Upgrades III")->GetComponent<Image>()->sprite, talents->spriteTalentActive);
      EXPECT_EQ(talents->kumpulanAcuanTalents[0].talentSO->nameTalent, "Reinforced Defenses");
      // This is the rank on offer, not the rank owned: the talent itself is still at 2.
      EXPECT_EQ(talents->kumpulanAcuanTalents[0].level, 3);
    }
  }
}

TEST_F(Talents, ATileNotNextShowsLockedOrActivatedAndOffersNoPurchase) {
  Saved([](PlayerData& r) {
    // Plenty of coins, so that a missing buy button can only come from the tile's state and not
    // from the price.
    r.currency.coin = 5000;
    r.myTalent = {{"1_Fortified Endurance", false, 1}};
  });
  Open();
  Tap(TileNamed(1, "Fortified Endurance I"));
  EXPECT_FALSE(talents->buttonBuy->object().activeSelf());
  EXPECT_EQ(talents->buttonActivated->object().children()[0]->GetComponent<Text>()->text, "Activated");
  // The panel still blocks raycasts here, so the tap must not reach the tile behind it. The same
  // tap is repeated after the close, where it does.
  Tap(TileNamed(1, "Vampiric Upgrades II"));
  EXPECT_EQ(talents->txtNameTalent->text, "Fortified Endurance") << "the open panel covers the tiles";
  Tap(&Card("BtnClose")->object());
  EXPECT_EQ(talents->panelInfo->alpha, 0.0f);
  EXPECT_FALSE(talents->panelInfo->blocksRaycasts);
  Tap(TileNamed(1, "Vampiric Upgrades II"));
  EXPECT_EQ(talents->txtNameTalent->text, "Vampiric Upgrades");
  EXPECT_EQ(talents->buttonActivated->object().children()[0]->GetComponent<Text>()->text, "Locked");
  // The tapped tile is rank II, but the talent is at rank 0, so the price is 100 times 1 and not
  // 200.
  EXPECT_EQ(talents->txtPrice->text, "100") << "the price of the talent's next rank";
  EXPECT_EQ(Rank("1_Fortified Endurance"), 1);
  EXPECT_EQ(Rank("3_Vampiric Upgrades"), 0);
}

TEST_F(Talents, TheFirstTileNotBoughtIsNextWhateverHowManyTilesOfTheRowAreBought) {
  // Two talents of row 1 at rank II, two at 0: four tiles are bought, but the first one not
  // bought is rank I of the third talent (a count of bought tiles would point at a bought rank II).
  Saved([](PlayerData& r) {
    r.currency.coin = 5000;
    r.myTalent = {{"1_Fortified Endurance", false, 2}, {"2_Rapid Recovery Protocols", false, 2}};
  });
  Open();
  // In rank order, tiles 0, 1, 4 and 5 are bought, so tile 2 is next. The count of four would lead
  // to tile 4, the first talent's rank II.
  EXPECT_EQ(MarkedIn(1), std::vector<std::string>{"Vampiric Upgrades I"});
  ASSERT_FALSE(talents->kumpulanAcuanTalents.empty());
  EXPECT_EQ(talents->kumpulanAcuanTalents[0].talentSO->nameTalent, "Vampiric Upgrades");
  Tap(TileNamed(1, "Vampiric Upgrades I"));
  Tap(&talents->buttonBuy->object());
  EXPECT_EQ(Rank("3_Vampiric Upgrades"), 1);
  EXPECT_EQ(Rank("1_Fortified Endurance"), 2) << "a bought talent is not raised again";
}

TEST(TalentRows, SortingByRankKeepsTheRowsOrderWithinARank) {
  // Every talent in one long row: within each rank, the tiles stay in the row's order.
  holdout::RegisterAllTypes();
  Engine e(testkit::GameConfig("talents-sort"));
  std::vector<std::shared_ptr<TalentSO>> row;
  for (auto& talent : e.assets().LoadAll<TalentSO>("Talents")) row.push_back(talent);
  ASSERT_EQ(row.size(), 14u);
  // The manager is never placed in a scene; only its list building and sorting are used. The
  // engine above is there to load the talents.
  NewTalentManager m;
  std::vector<Tile> tiles;
  // A sort that is not stable can still happen to keep the order of a short list, so all 14
  // talents go into a single row.
  m.BarisToTalentPersonal(row, tiles);
  NewTalentManager::SortByLevel(tiles);
  for (size_t i = 1; i < tiles.size(); ++i) {
    ASSERT_LE(tiles[i - 1].level, tiles[i].level) << i;
    if (tiles[i - 1].level == tiles[i].level) {
      EXPECT_LT(tiles[i - 1].id, tiles[i].id) << "at " << i;
    }
  }
}

TEST(TalentRows, RanksReadAsRomanNumeralsUpToSevenAndXBeyond) {
  // X is the fallback for anything outside 1 to 7, which is why 0 gives it as well as 8.
  const std::vector<std::pair<int, std::string>> cases = {{1, "I"},  {2, "II"},  {3, "III"}, {4, "IV"}, {5, "V"},
                                                          {6, "VI"}, {7, "VII"}, {8, "X"},   {0, "X"}};
  for (auto& [rank, text] : cases) EXPECT_EQ(NewTalentManager::IntToRomawi(rank), text) << rank;
}

TEST_F(Talents, AnOldRecordGetsItsCoinsBackOnceAndStartsAgainAtRankZero) {
  // Back: rank 1 its cost, from rank 2 on the cost plus the cost per rank (less than was paid
  // from rank 3 on).
  struct Owned {
    const char* id;
    int rank;
    int costsBack;
  };
  // In multiples of the talent's cost: rank 3 gives back 1 + 3 = 4, though its ranks cost 1 + 2 +
  // 3 = 6. Rank 2 gives back 1 + 2 = 3, which is what was paid.
  const std::vector<Owned> owned = {
      {"1_Fortified Endurance", 3, 4}, {"4_Enhanced Arsenal", 1, 1}, {"7_Sniper Systems", 2, 3}};
  Saved([&](PlayerData& r) {
    r.initNewTalent = false;
    r.currency.coin = 10;
    for (auto& o : owned) r.myTalent.push_back({o.id, false, o.rank});
  });
  // The talent tab is deliberately not opened, which shows that the hub's start alone pays the
  // refund.
  testkit::SceneTest::Open("NewHome");
  RunFor(0.1);
  int back = 0;
  for (auto& o : owned)
    back += o.costsBack * engine->assets().Load<TalentSO>(std::string("Talents/") + o.id)->costInitial;
  EXPECT_EQ(record().currency.coin, 10 + back);
  EXPECT_EQ(record().currency.coinGained, back);
  PlayerData saved = OnDisk();
  EXPECT_EQ(saved.currency.coin, 10 + back);
  EXPECT_TRUE(saved.initNewTalent);
  ASSERT_EQ(saved.myTalent.size(), 14u);
  for (const MyTalent& t : saved.myTalent) EXPECT_EQ(t.CurrentLevel, 0) << t.ID;

  // Once: the talent tab, and the next launch, leave the coins alone.
  NewHome::instance->GoTalent();
  RunFor(0.3);
  EXPECT_EQ(record().currency.coin, 10 + back);
  // Dropping the engine makes the next open a real second launch, which has only the saved record
  // to tell it that the refund was already paid.
  engine.reset();
  testkit::SceneTest::Open("NewHome");
  RunFor(0.3);
  EXPECT_EQ(record().currency.coin, 10 + back);
  EXPECT_EQ(OnDisk().currency.coin, 10 + back);
}

TEST_F(Talents, TalentsMissingFromTheRecordGetTheirEntriesAndCanBeBought) {
  // A record made after the one-time reset that lacks some talents (content added later).
  Saved([](PlayerData& r) {
    r.currency.coin = 500;
    r.myTalent = {{"1_Fortified Endurance", false, 1}};
  });
  Open();
  // One saved entry plus 13 added ones. The reset flag is already set in this record, so the
  // entries are filled in without touching the rank that is there.
  ASSERT_EQ(record().myTalent.size(), 14u);
  EXPECT_EQ(OnDisk().myTalent.size(), 14u) << "the new entries were saved";
  EXPECT_EQ(Rank("1_Fortified Endurance"), 1) << "the entries there are kept";
  EXPECT_EQ(MarkedIn(1), std::vector<std::string>{"Rapid Recovery Protocols I"});
  Tap(TileNamed(1, "Rapid Recovery Protocols I"));
  Tap(&talents->buttonBuy->object());
  EXPECT_EQ(Rank("2_Rapid Recovery Protocols"), 1);
}

TEST_F(Talents, OneTapBuysOneRankHoweverTheTapsFall) {
  const int cost = 50;  // "1_Fortified Endurance", the first tile of row 1
  struct Case {
    const char* what;
    std::function<void(Talents&)> taps;
  };
  const std::vector<Case> cases = {
      {"two taps on buy in one frame",
       [](Talents& t) {
         // Both taps are queued before any frame runs, so they arrive together.
         t.QueueTap(&t.talents->buttonBuy->object());
         t.QueueTap(&t.talents->buttonBuy->object());
         t.RunFor(0.3);
       }},
      {"the tile opened three times, then one tap",
       [](Talents& t) {
         Object* tile = t.TileAt(1, 0);
         // The test loop has already opened the tile once, so these two rounds make three.
         for (int i = 0; i < 2; ++i) {
           t.Tap(&t.Card("BtnClose")->object());
           t.Tap(tile);
         }
         // If each opening added a listener instead of replacing it, the single tap below would
         // buy three times.
         EXPECT_EQ(t.talents->buttonBuy->onClick.listenerCount(), 1u);
         EXPECT_EQ(tile->GetComponent<Button>()->onClick.listenerCount(), 1u) << "its mark replaced the plain handler";
         t.Tap(&t.talents->buttonBuy->object());
       }},
      {"a tap, and buy pressed again before the rebuilt rows are marked",
       [](Talents& t) {
         t.QueueTap(&t.talents->buttonBuy->object());
         // Two frames are enough to handle the queued tap but not to mark the new rows. The calls
         // that follow go straight to the button, so a panel that blocks raycasts cannot be what
         // stops them.
         testkit::RunFor(*t.engine, 2 * testkit::kFrame);
         t.talents->buttonBuy->Press();
         t.talents->buttonBuy->onClick.Invoke();
         t.RunFor(0.3);
       }},
      {"closed, and buy pressed in the same frame",
       [](Talents& t) {
         // No frame runs between the close and the press, so the purchase must be off as soon as
         // CloseInfo() returns, not once the fade has ended.
         t.talents->CloseInfo();
         t.talents->buttonBuy->onClick.Invoke();
         t.RunFor(0.3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The coins would cover more than one purchase: one leaves 950, and a rank II on top would
    // leave 850. A lack of money therefore cannot hide a second purchase.
    Saved([](PlayerData& r) { r.currency.coin = 1000; });
    Open();
    Tap(TileAt(1, 0));
    ASSERT_TRUE(talents->buttonBuy->object().activeSelf());
    c.taps(*this);
    // The label also selects the expected outcome: a case whose text starts with "closed" must buy
    // nothing. Rewording that label changes what is checked.
    const bool closed = std::string(c.what).rfind("closed", 0) == 0;
    EXPECT_EQ(Rank("1_Fortified Endurance"), closed ? 0 : 1);
    EXPECT_EQ(record().currency.coin, closed ? 1000 : 1000 - cost);
    EXPECT_EQ(OnDisk().currency.coin, record().currency.coin);
  }
}

// From launch: a player back from a run with coins opens the talent tab, buys rank I of
// "Fortified Endurance" through the screen's buttons, and the next run starts with more health.
TEST(TalentScenario, ARankBoughtInTheHubRaisesTheNextRunsMaximumHealth) {
  namespace fs = std::filesystem;
  fs::path data = testfs::Fresh("talent-scenario");
  PlayerData back = PlayerData::NewPlayer();
  back.currency.coin = 100;
  back.currency.coinGained = 100;
  back.myCharacters = {{"1_Rookies", true}};
  ASSERT_TRUE(WriteFileAtomic(data / "PlayerData.json", back.ToJson()));
  fs::path trace = data / "trace.jsonl", script = data / "play.txt";
  // The stream is a temporary, destroyed at the end of this statement, so the script is flushed
  // and closed before Main reads it.
  std::ofstream(script) << "5.5 click Canvas/HomeView/TabBar/BtnTalent\n"
                        << "6 click " << kTiles << "GroupTalent1/TalentID0\n"
                        << "6.5 click " << kCard << "BtnBuy\n"
                        << "7.5 click Canvas/HomeView/BtnPlay\n"
                        << "8 click Canvas/PanelCharacter/Details/Tiles/1_Rookies\n"
                        << "8.5 click Canvas/PanelCharacter/Details/BtnConfirm\n";
  std::ostringstream out, err;
  holdout::RegisterAllTypes();
  // The last click is at 8.5 seconds, so a run of 11 leaves 2.5 seconds for the run's scene to
  // start and be traced.
  int code = holdout::Main({"--headless", "--seed", "3", "--seconds", "11", "--data-dir", data.string(), "--trace",
                            trace.string(), "--script", script.string()},
                           out, err);
  ASSERT_EQ(code, 0) << err.str();
  std::vector<nlohmann::json> lines;
  std::ifstream in(trace);
  for (std::string l; std::getline(in, l);) lines.push_back(nlohmann::json::parse(l));
  // Gives the first trace line at or after the time, or the last line if there is none. The times
  // asked for fall between clicks: 5 is before the tab opens at 5.5, and 7 lies between the
  // purchase at 6.5 and play at 7.5.
  auto at = [&](double t) {
    for (auto& l : lines)
      if (l["t"].get<double>() >= t) return l;
    return lines.back();
  };
  EXPECT_EQ(at(5)["hub"]["panel"], "home");
  EXPECT_EQ(at(5)["hub"]["wallet"], (nlohmann::json{{"coin", 100}, {"keys", 0}, {"goldSoul", 0}}));
  EXPECT_EQ(at(6)["hub"]["panel"], "talent");
  EXPECT_EQ(at(7)["hub"]["panel"], "talent");
  EXPECT_EQ(at(7)["hub"]["wallet"]["coin"], 50) << "rank I costs 50";
  ASSERT_EQ(lines.back()["scene"], "Main");
  EXPECT_EQ(lines.back()["player"]["maxHealth"], 55) << "50 and the talent's 10 percent";

  auto saved = PlayerData::FromJson(ReadTextFile(data / "PlayerData.json").value_or(""));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->currency.coinSpent, -50);
  // Stays false both when the entry is missing and when its rank is not exactly 1.
  bool found = false;
  for (const MyTalent& t : saved->myTalent)
    if (t.ID == "1_Fortified Endurance") found = t.CurrentLevel == 1;
  EXPECT_TRUE(found) << "the rank was saved";
}

}  // namespace
