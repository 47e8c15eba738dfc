// The armoury and the relic screen of the hub "NewHome", on the game's own content: the rows and
// tiles a new player finds, buying and equipping with their prices and notices, the draw with its
// reveal, taps that must not buy twice, and what a run started after equipping holds.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combat/res.h"
#include "control/input_channel.h"
#include "engine_fixture.h"
#include "hub/hub_fixture.h"
#include "hub/character_manager.h"
#include "hub/new_home.h"
#include "hub/relic_manager.h"
#include "hub/weapon_manager.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "progress/currency_ui.h"
#include "progress/data.h"
#include "progress/notice.h"
#include "run/gun_manager.h"
#include "types.h"

namespace {

using namespace platform;
using Kavrel::NewHome;
using Kavrel::RelicManager;
using Kavrel::RelicSO;
using Kavrel::WeaponManager;

// The order matters as well as the names: tests compare it with the rows on screen, and it fixes
// the record's indices, so myWeapons[0] is the BaseballBat and myWeapons[3] the Shotgun.
const std::vector<std::string> kWeapons = {"BaseballBat", "Pistol", "Uzi", "Shotgun", "Rifle", "AK47", "Sniper"};

// Fixture for both screens. A test first shapes the stored record with Saved, then calls Open,
// which loads the scene and fills the three pointers; checks read the live record through record()
// and the stored one through OnDisk(). Time passes only by RunFor or Frame, so a check straight
// after a Press sees just what the press did synchronously.
class Screens : public testkit::HubTest {
 public:
  Screens() : HubTest("screens-") {
    Log::SetEnabled(true);
    Log::Clear();
  }
  // A new data folder (for each case of a table).
  void Fresh(const std::string& suffix) { config = testkit::GameConfig("screens-" + testkit::TestName() + suffix); }
  // An ASSERT that fails here leaves this function only, and the calling test goes on. The
  // pointers are read after the wait, once the scene's objects have started.
  void Open() {
    testkit::SceneTest::Open("NewHome");
    Log::SetEnabled(true);  // the scene utility switched the log off as it woke
    RunFor(0.1);  // the armoury builds its rows 50 ms after it starts
    hub = NewHome::instance;
    armoury = WeaponManager::Instance;
    relics = RelicManager::Instance;
    ASSERT_TRUE(hub && armoury && relics && DATA::d);
  }
  // Runs a single frame, so that all the taps queued before it are handled together; RunFor would
  // not make that visible.
  void Frame() { engine->Frame(testkit::kFrame); }
  bool PlayerFrozen() { return !Pellacore::Tamblewick::Actors::InputChannel::Shared()->IsActive; }
  // Returns false rather than failing when another notice or none is up, so a test can compare the
  // result with an expected true or false. The popup must be active and its canvas group must
  // block input: text left over in a closed notice does not count.
  bool NoticeSays(const std::string& text) {
    Object* popup = Notice::notice->popup.get();
    return popup->activeInHierarchy() && Notice::notice->object().GetComponent<CanvasGroup>()->blocksRaycasts &&
           popup->FindDeep("Text_Title")->GetComponent<Text>()->text == "Notice!" &&
           popup->FindDeep("Text_Info")->GetComponent<Text>()->text == text;
  }
  bool NoticeUp() { return Notice::notice->object().GetComponent<CanvasGroup>()->blocksRaycasts; }

  // ---- the armoury ----
  Object* Row(const std::string& weapon) { return At("Canvas/PanelArmoury/Window/List/Rows/" + weapon); }
  Button* BuyButton(const std::string& weapon) { return Row(weapon)->Find("Button")->GetComponent<Button>(); }
  // The result is a string because the same label shows either a number or "EQUIPPED".
  std::string Price(const std::string& weapon) {
    return Row(weapon)->Find("Button/txtPrice")->GetComponent<Text>()->text;
  }
  float RowHeight(const std::string& weapon) { return Row(weapon)->GetComponent<RectTransform>()->size().y; }
  // Joins the IDs with commas, so two weapons equipped by mistake read as "Uzi,Shotgun" and fail a
  // comparison with either name alone.
  std::string Equipped() {
    std::string out;
    for (auto& w : record().myWeapons)
      if (w.isEquip) out += (out.empty() ? "" : ",") + w.ID;
    return out;
  }
  // Tests compare this pointer with the one in the stat sheet, so equality there means the same
  // loaded asset and not merely an equal name.
  std::shared_ptr<Kavrel::WeaponSO> Weapon(const std::string& name) {
    return engine->assets().Load<Kavrel::WeaponSO>("Weapon/" + name);
  }
  // The wait outlasts the panel's opening, so presses and taps that follow meet a screen at rest.
  void OpenArmoury() {
    armoury->OpenArmoury();
    RunFor(0.3);
  }

  // ---- the relics ----
  Object* Tile(const std::string& relic) { return At("Canvas/PanelRelic/Window/Grid/" + relic); }
  std::string TileTitle(const std::string& relic) { return Tile(relic)->Find("txtTitle")->GetComponent<Text>()->text; }
  // Paths start at the reveal overlay, for example "Group" for the card or "BG" for the backdrop.
  Object* Gacha(const std::string& path) { return relics->animGacha->object().Find(path); }
  std::vector<std::string> Unlocked() {
    std::vector<std::string> out;
    for (auto& r : record().myRelic)
      if (r.isUnlock) out.push_back(r.ID);
    return out;
  }
  // Gives a list and not a single ID, so that a second relic left equipped shows up in the
  // comparison.
  std::vector<std::string> EquippedRelics() {
    std::vector<std::string> out;
    for (auto& r : record().myRelic)
      if (r.isEquip) out.push_back(r.ID);
    return out;
  }
  // Folder order is also the order of the tiles and of a new player's record, so an index fed to
  // the random source can be looked up here: with all twelve locked, 3 means names[3].
  std::vector<std::string> RelicNames() {
    std::vector<std::string> out;
    for (auto& r : engine->assets().LoadAll<RelicSO>("Relic")) out.push_back(RelicManager::AssetName(*r));
    return out;
  }
  void OpenRelics() {
    relics->OpenRelic();
    RunFor(0.3);
  }
  std::string EquipLabel() { return relics->btnEquip->object().Find("txt")->GetComponent<Text>()->text; }

  // These point into the loaded scene and own nothing. They are null until Open, and a test that
  // loads a scene again must fetch them anew before use.
  NewHome* hub = nullptr;
  WeaponManager* armoury = nullptr;
  RelicManager* relics = nullptr;
};

// ---------------------------------------------------------------- the armoury

TEST_F(Screens, ANewPlayersArmouryListsTheSevenWeaponsTheFirstFreeAndEquipped) {
  Open();
  std::vector<std::string> rows;
  for (Object* row : armoury->content->children()) rows.push_back(row->name);
  EXPECT_EQ(rows, kWeapons) << "a row per entry, in the armoury's order";
  // Asserted, not expected, because the indexing below would run past the end of a shorter list.
  ASSERT_EQ(record().myWeapons.size(), 7u);
  EXPECT_TRUE(record().myWeapons[0].isActive);
  EXPECT_TRUE(record().myWeapons[0].isEquip);
  for (size_t i = 1; i < 7; ++i) {
    EXPECT_FALSE(record().myWeapons[i].isActive) << i;
    EXPECT_FALSE(record().myWeapons[i].isEquip) << i;
  }
  // No purchase has been made yet, so the entries must have been written out while the armoury was
  // starting.
  EXPECT_EQ(OnDisk().myWeapons.size(), 7u) << "saved as they were made";
  EXPECT_EQ(Weapon("BaseballBat")->price, 0) << "the first weapon is free";

  EXPECT_EQ(Price("Pistol"), "20");
  EXPECT_EQ(Price("Sniper"), "220");
  EXPECT_EQ(Row("Pistol")->Find("Button/Icon")->GetComponent<Image>()->sprite, Kavrel::IconManager::Instance->keys);
  EXPECT_NEAR(RowHeight("Pistol"), 120, 1e-3);
  EXPECT_NEAR(Row("Pistol")->GetComponent<RectTransform>()->size().x, 750, 1e-3);
  EXPECT_FALSE(Row("Pistol")->Find("txtDesc")->activeSelf());
  EXPECT_EQ(Price("BaseballBat"), "EQUIPPED");
  EXPECT_FALSE(BuyButton("BaseballBat")->interactable) << "nothing to buy for the weapon in hand";
  EXPECT_EQ(armoury->txtEquipped->text, "BaseballBat");

  // The screen opens over the yard and closes by its button; the player stands still meanwhile.
  EXPECT_FALSE(armoury->IsOpen());
  OpenArmoury();
  EXPECT_TRUE(armoury->IsOpen());
  EXPECT_EQ(hub->panel(), "armoury");
  EXPECT_TRUE(PlayerFrozen());
  EXPECT_FALSE(hub->homeView->blocksRaycasts);
  // Press calls the button directly; the wait then covers the closing fade, after which alpha must
  // be exactly 0.
  At("Canvas/PanelArmoury/Window/BtnClose")->GetComponent<Button>()->Press();
  RunFor(0.3);
  EXPECT_FALSE(armoury->IsOpen());
  EXPECT_EQ(armoury->object().GetComponent<CanvasGroup>()->alpha, 0);
  EXPECT_EQ(hub->panel(), "home");
  EXPECT_FALSE(PlayerFrozen());
  EXPECT_TRUE(hub->homeView->blocksRaycasts);
}

// Heights run from 120 closed to 240 open. The checks fall at 0.1 s, in mid-growth, and at 0.25 s,
// after the 0.2 s are over.
TEST_F(Screens, ARowGrowsTo240In0Point2SecondsAndTheNextClickCollapsesItAtOnce) {
  Open();
  OpenArmoury();
  Row("Uzi")->GetComponent<Button>()->Press();
  RunFor(0.1);
  // The bounds are wide on purpose: they prove that the row is moving without fixing the curve it
  // follows.
  EXPECT_GT(RowHeight("Uzi"), 125);
  EXPECT_LT(RowHeight("Uzi"), 235) << "still growing";
  EXPECT_TRUE(Row("Uzi")->Find("txtDesc")->activeSelf());
  EXPECT_EQ(Row("Uzi")->Find("txtDesc")->GetComponent<Text>()->text, Weapon("Uzi")->desc);
  RunFor(0.15);
  EXPECT_NEAR(RowHeight("Uzi"), 240, 1e-3);

  // No time runs between this press and the next two checks, so the old row has to shrink within
  // the click itself, not by an animation.
  Row("Rifle")->GetComponent<Button>()->Press();
  EXPECT_NEAR(RowHeight("Uzi"), 120, 1e-3) << "collapsed at once";
  EXPECT_FALSE(Row("Uzi")->Find("txtDesc")->activeSelf());
  // The second look at the Uzi shows that no growth left over from its own click stretches it
  // again.
  RunFor(0.25);
  EXPECT_NEAR(RowHeight("Rifle"), 240, 1e-3);
  EXPECT_NEAR(RowHeight("Uzi"), 120, 1e-3);
}

// The buy button of a row, with one key short, exactly the price and twice the price; and a second
// press on the weapon then in hand, which costs nothing.
TEST_F(Screens, ABuyPaysThePriceInKeysOnceAndTheWeaponInHandCostsNothing) {
  // The expected balances are worked out from this number, and each case asserts that the authored
  // price still matches it. With 89 keys nothing is spent, 90 leaves 0 and 180 leaves 90.
  const int price = 90;  // the Shotgun's
  struct Case {
    const char* name;
    int keys, keysAfter;
    const char* equipped;
    bool notice;
  };
  const Case cases[] = {
      {"one key short", price - 1, price - 1, "BaseballBat", true},
      {"exactly the price", price, 0, "Shotgun", false},
      {"twice the price", 2 * price, price, "Shotgun", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own data folder, otherwise the weapon bought in one case would already be
    // equipped in the next.
    Fresh(std::string("-") + c.name);
    Saved([&](PlayerData& r) { r.currency.keys = c.keys; });
    Open();
    ASSERT_EQ(Weapon("Shotgun")->price, price);
    OpenArmoury();
    // Taken after Open, when the armoury has already put the equipped weapon on the sheet, so a
    // refused purchase must leave exactly this pointer.
    auto sheetBefore = Kavrel::RES::PlayerData()->weapon;
    BuyButton("Shotgun")->Press();
    RunFor(0.2);
    EXPECT_EQ(record().currency.keys, c.keysAfter);
    EXPECT_EQ(Equipped(), c.equipped);
    // Compared both ways: the notice must appear when keys are short and must be absent after a
    // successful purchase.
    EXPECT_EQ(NoticeSays("Your keys is not enough!"), c.notice);
    PlayerData saved = OnDisk();
    EXPECT_EQ(saved.currency.keys, c.keysAfter);
    EXPECT_EQ(CurrencyUI::currencyUI->tKeys->text, std::to_string(c.keysAfter)) << "the bar shows the balance";
    if (c.notice) {
      EXPECT_EQ(Kavrel::RES::PlayerData()->weapon, sheetBefore) << "nothing changes";
      EXPECT_EQ(Price("Shotgun"), "90");
      // The rest of the loop is about a weapon that was bought, so the refused case ends here.
      continue;
    }
    EXPECT_EQ(Kavrel::RES::PlayerData()->weapon, Weapon("Shotgun")) << "the stat sheet holds the weapon";
    EXPECT_EQ(saved.myWeapons[3].ID, "Shotgun");
    EXPECT_TRUE(saved.myWeapons[3].isEquip);
    EXPECT_FALSE(saved.myWeapons[0].isEquip);
    EXPECT_EQ(Price("Shotgun"), "EQUIPPED");
    EXPECT_EQ(Price("BaseballBat"), "0") << "the old weapon is for sale again";
    EXPECT_EQ(armoury->txtEquipped->text, "Shotgun");

    // Again, for the weapon now in hand: by its button and by a call that skips the button.
    BuyButton("Shotgun")->Press();
    RunFor(0.1);
    // Only the case with twice the price can expose a second charge here: its 90 remaining keys
    // would pay for the Shotgun again and drop to 0. With exactly the price, the balance is
    // already 0.
    armoury->Unlock(*DATA::d->FindMyWeapon("Shotgun"), price, Weapon("Shotgun"));
    RunFor(0.1);
    EXPECT_EQ(record().currency.keys, c.keysAfter) << "the weapon in hand is not paid for again";
    EXPECT_EQ(OnDisk().currency.keys, c.keysAfter);
    EXPECT_EQ(Equipped(), "Shotgun");
  }
}

// The record starts with two entries, one of them unknown to the content. The armoury adds the six
// authored weapons that are missing, which makes eight entries but only seven rows.
TEST_F(Screens, AnEntryWhoseWeaponIsNoLongerAuthoredHasNoRowAndStaysInTheRecord) {
  Saved([](PlayerData& r) {
    r.currency.keys = 50;
    // The fields are the ID, isActive and isEquip. The unknown weapon is the equipped one, so the
    // armoury finds no asset to hand to the stat sheet.
    r.myWeapons.push_back({"Flamethrower", false, true});  // equipped, in a version that had it
    r.myWeapons.push_back({"BaseballBat", true, false});
  });
  Open();
  auto authored = engine->assets().Load<Kavrel::WeaponSO>("Weapon/BaseballBat");
  EXPECT_EQ(Kavrel::RES::PlayerData()->weapon, authored) << "the sheet keeps its weapon rather than none";
  std::vector<std::string> rows;
  for (Object* row : armoury->content->children()) rows.push_back(row->name);
  EXPECT_EQ(rows, kWeapons);
  ASSERT_EQ(record().myWeapons.size(), 8u);
  EXPECT_EQ(record().myWeapons[0].ID, "Flamethrower");
  EXPECT_EQ(OnDisk().myWeapons[0].ID, "Flamethrower") << "kept for the version that knows it";
  // Needs the log that Open switched on again before the armoury built its rows.
  EXPECT_TRUE(Log::Contains("no weapon \"Flamethrower\""));

  OpenArmoury();
  BuyButton("Pistol")->Press();
  RunFor(0.2);
  // The exact match also proves that buying clears the equipped mark of the Flamethrower, though
  // it has no row on screen; otherwise both IDs would be listed.
  EXPECT_EQ(Equipped(), "Pistol");
  // 50 keys less the Pistol's 20.
  EXPECT_EQ(record().currency.keys, 30);
  EXPECT_EQ(OnDisk().myWeapons.size(), 8u);
}

TEST_F(Screens, AWeaponEquippedOnAnEarlierVisitGoesToTheStatSheetWhenTheArmouryStarts) {
  Saved([](PlayerData& r) {
    // Only the BaseballBat is active and only the Rifle is equipped, so the sheet must follow the
    // equipped mark, not the active one or the first entry.
    for (const std::string& w : kWeapons) r.myWeapons.push_back({w, w == "BaseballBat", w == "Rifle"});
  });
  // Calls the base Open because the fixture's own runs 0.1 s and would step past the moment under
  // test. The checks fall at 0.02 s and 0.1 s, on either side of the 50 ms delay.
  testkit::SceneTest::Open("NewHome");
  RunFor(0.02);
  EXPECT_NE(Kavrel::RES::PlayerData()->weapon, Weapon("Rifle")) << "the armoury waits 50 ms";
  RunFor(0.08);
  EXPECT_EQ(Kavrel::RES::PlayerData()->weapon, Weapon("Rifle"));
  EXPECT_EQ(Price("Rifle"), "EQUIPPED");
}

// Real taps, routed by the UI as a player's are: several in one frame buy at most once, a tap
// that lands after the screen closed in that frame buys nothing, and neither does a tap on the
// rows that a purchase of the same frame has just rebuilt.
TEST_F(Screens, TapsInOneFrameBuyAtMostOnce) {
  // The taps are functions because their buttons exist only once the scene of that case is open.
  struct Case {
    const char* name;
    std::function<void(Screens&)> taps;
    int keysAfter;
    const char* equipped;
  };
  // Enough for several weapons, so a purchase too many is paid for and shows in the balance: the
  // Uzi alone leaves 440, the Uzi and the Shotgun together would leave 350.
  const int keys = 500;
  const Case cases[] = {
      {"the same buy button twice",
       [](Screens& t) {
         t.QueueTap(&t.BuyButton("Uzi")->object());
         t.QueueTap(&t.BuyButton("Uzi")->object());
       },
       keys - 60, "Uzi"},
      {"two buy buttons",
       [](Screens& t) {
         t.QueueTap(&t.BuyButton("Uzi")->object());
         t.QueueTap(&t.BuyButton("Shotgun")->object());
       },
       keys - 60, "Uzi"},
      {"the close button, then a buy button",
       [](Screens& t) {
         // Queue order counts: the close is handled first, and the buy button is still drawn on
         // screen when its tap arrives.
         t.QueueTap(t.At("Canvas/PanelArmoury/Window/BtnClose"));
         t.QueueTap(&t.BuyButton("Uzi")->object());
       },
       keys, "BaseballBat"},
      {"the first row's button twice, where the rebuilt rows lie before they are laid out",
       [](Screens& t) {
         // Pressed directly and given time to settle, so this purchase lies outside the frame
         // under test. It costs 20 and accounts for the whole change in the balance.
         t.BuyButton("Pistol")->Press();  // the bat is for sale again, for nothing
         t.RunFor(0.1);
         t.QueueTap(&t.BuyButton("BaseballBat")->object());
         // The bat costs 0, so buying it twice would not show in the keys. What would show is this
         // tap landing on another rebuilt row: that weapon would be equipped, and its price gone.
         t.QueueTap(&t.BuyButton("BaseballBat")->object());
       },
       keys - 20, "BaseballBat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh(std::string("-") + c.name);
    Saved([&](PlayerData& r) { r.currency.keys = keys; });
    Open();
    OpenArmoury();
    c.taps(*this);
    // Both queued taps are handled in this one frame; the run after it gives any late effect time
    // to appear before the checks.
    Frame();
    RunFor(0.3);
    EXPECT_EQ(record().currency.keys, c.keysAfter);
    EXPECT_EQ(OnDisk().currency.keys, c.keysAfter);
    EXPECT_EQ(Equipped(), c.equipped);
  }
}

// A run started after equipping: the armoury's weapon reaches the run only as the stat sheet's
// weapon, which the run's slots replace with the character's starter weapon; the run's start
// empties the armoury, which starts over at the next visit, its first weapon equipped again.
TEST_F(Screens, ARunAfterEquippingStartsWithTheStarterWeaponAndTheArmouryStartsOver) {
  // The Sniper costs 220, which leaves the 80 keys checked after the run has started.
  Saved([](PlayerData& r) { r.currency.keys = 300; });
  Open();
  OpenArmoury();
  BuyButton("Sniper")->Press();
  RunFor(0.1);
  ASSERT_EQ(Equipped(), "Sniper");
  ASSERT_EQ(Kavrel::RES::PlayerData()->weapon, Weapon("Sniper"));
  At("Canvas/PanelArmoury/Window/BtnClose")->GetComponent<Button>()->Press();
  RunFor(0.3);
  At("Canvas/HomeView/BtnPlay")->GetComponent<Button>()->Press();
  RunFor(0.3);
  At("Canvas/PanelCharacter/Details/BtnConfirm")->GetComponent<Button>()->Press();  // the Rookie
  // Leaves time for the change of scene, which the next line asserts before anything of the run is
  // touched.
  RunFor(0.5);
  ASSERT_EQ(engine->activeSceneName(), "Main");
  auto* slots = Kavrel::GunManager::instance.get();
  ASSERT_NE(slots, nullptr);
  ASSERT_EQ(slots->weaponPlayers.size(), 1u);
  EXPECT_EQ(slots->weaponPlayers[0].idName, "Pistol") << "the Rookie's starter weapon";
  EXPECT_EQ(Kavrel::RES::PlayerData()->weapon, Weapon("Pistol")) << "in hand, in place of the armoury's";
  EXPECT_TRUE(record().myWeapons.empty());
  EXPECT_TRUE(OnDisk().myWeapons.empty()) << "the run's start saved the emptied list";
  EXPECT_EQ(record().currency.keys, 80) << "the keys stay spent";

  engine->LoadScene("NewHome");
  RunFor(0.2);
  ASSERT_EQ(engine->activeSceneName(), "NewHome");
  // The pointer from Open belonged to the scene that was left, so the armoury has to be fetched
  // again.
  armoury = WeaponManager::Instance;
  ASSERT_NE(armoury, nullptr);
  EXPECT_EQ(Equipped(), "BaseballBat");
  EXPECT_EQ(Price("Sniper"), "220") << "bought again for the next run";
  EXPECT_EQ(OnDisk().myWeapons.size(), 7u);
}

// ---------------------------------------------------------------- the relics

TEST_F(Screens, ANewPlayersRelicsAreSilhouettesTitledWithQuestionMarksAndTheDrawCostsFifty) {
  Open();
  const std::vector<std::string> names = RelicNames();
  ASSERT_EQ(names.size(), 12u);
  std::vector<std::string> tiles;
  for (Object* tile : relics->content->children()) tiles.push_back(tile->name);
  EXPECT_EQ(tiles, names) << "a tile per relic, named like its asset, in folder order";
  for (Object* tile : relics->content->children()) {
    EXPECT_EQ(tile->Find("txtTitle")->GetComponent<Text>()->text, "??????") << tile->name;
    Color c = tile->Find("Icon")->GetComponent<Image>()->color;
    // A sum of 0 means black only because colour parts are not negative; the alpha of 1 then shows
    // that the icon is drawn as a dark shape and not hidden.
    EXPECT_EQ(c.r + c.g + c.b, 0) << tile->name << " is black";
    EXPECT_EQ(c.a, 1);
    EXPECT_FALSE(tile->GetComponent<Button>()->interactable) << "a locked tile cannot be clicked";
    EXPECT_FALSE(tile->Find("Equip")->activeSelf());
  }
  ASSERT_EQ(record().myRelic.size(), 12u);
  EXPECT_TRUE(Unlocked().empty());
  EXPECT_EQ(OnDisk().myRelic.size(), 12u);
  Object& draw = relics->btnUnlock->object();
  EXPECT_EQ(draw.Find("txtCostUnlock")->GetComponent<Text>()->text, "50");
  EXPECT_EQ(draw.Find("Icon")->GetComponent<Image>()->sprite, Kavrel::IconManager::Instance->coin);
  EXPECT_TRUE(relics->btnUnlock->interactable);

  OpenRelics();
  EXPECT_EQ(hub->panel(), "relic");
  EXPECT_TRUE(PlayerFrozen());
  // Press on a locked tile must do nothing, since the tile is not interactable.
  Tile(names[0])->GetComponent<Button>()->Press();
  EXPECT_FALSE(relics->panel->blocksRaycasts) << "no details for a locked relic";
  At("Canvas/PanelRelic/Window/BtnClose")->GetComponent<Button>()->Press();
  RunFor(0.3);
  EXPECT_EQ(hub->panel(), "home");
  EXPECT_FALSE(PlayerFrozen());
}

// The draw with 49 gold souls, with 50, and with every relic owned (which the button no longer
// offers, and which a call past the button does not charge for either).
TEST_F(Screens, TheDrawChargesFiftyGoldSoulsOnlyWhenItCanUnlockARelic) {
  struct Case {
    const char* name;
    int souls;
    bool allOwned;
    int soulsAfter;
    size_t unlocked;
    bool notice, reveal, offered;
  };
  const Case cases[] = {
      {"49 gold souls", 49, false, 49, 0, true, false, true},
      {"50 gold souls", 50, false, 0, 1, false, true, true},
      {"every relic owned", 100, true, 100, 12, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh(std::string("-") + c.name);
    Saved([&](PlayerData& r) { r.currency.goldSoul = c.souls; });
    Open();
    const std::vector<std::string> names = RelicNames();
    // Changed in the live record after the scene has built its grid, so the draw button learns of
    // it only through the rebuild that opening the screen brings.
    if (c.allOwned)
      for (auto& r : record().myRelic) r.isUnlock = true;
    OpenRelics();  // which rebuilds the grid
    EXPECT_EQ(relics->btnUnlock->interactable, c.offered);
    // Fixes the next random pick at index 3 of the locked relics.
    engine->random().Feed({3});
    relics->btnUnlock->Press();
    // A second request straight after the press. With 50 souls the first draw has spent them all,
    // yet no notice may appear, so the call has to stop at the running reveal before it looks at
    // the balance.
    relics->UnlockRelic();  // past the button, as content could call it
    RunFor(0.1);
    EXPECT_EQ(record().currency.goldSoul, c.soulsAfter);
    EXPECT_EQ(OnDisk().currency.goldSoul, c.soulsAfter);
    EXPECT_EQ(Unlocked().size(), c.unlocked);
    EXPECT_EQ(NoticeSays("Your gold soul is not enough!"), c.notice);
    EXPECT_EQ(relics->animGacha->blocksRaycasts, c.reveal);
    if (c.unlocked == 1) {
      EXPECT_EQ(Unlocked()[0], names[3]) << "the fed draw among the twelve locked";
      // The record keeps folder order for a new player, so the index matches names[3].
      EXPECT_EQ(OnDisk().myRelic[3].isUnlock, true);
    }
  }
}

// The pool is the relics locked when the draw is made, not when the grid was last built: a relic
// unlocked since (here by another part of the game) is not drawn again.
TEST_F(Screens, TheDrawIsAmongTheRelicsStillLockedAtTheTimeOfTheDraw) {
  Saved([](PlayerData& r) { r.currency.goldSoul = 50; });
  Open();
  OpenRelics();
  const std::vector<std::string> names = RelicNames();
  // The list made with the grid still holds all twelve, which makes it out of date after the next
  // line.
  ASSERT_EQ(relics->yangBelumDidapat.size(), 12u);
  // Unlocks all but the last relic behind the screen's back, with no rebuild of the grid.
  for (auto& r : record().myRelic) r.isUnlock = r.ID != names.back();
  // Index 0 tells the two pools apart: the old list of twelve would give names[0], while the one
  // relic still locked is the last name.
  engine->random().Feed({0});
  relics->btnUnlock->Press();
  RunFor(0.1);
  EXPECT_EQ(record().currency.goldSoul, 0);
  ASSERT_NE(relics->pilihan, nullptr);
  EXPECT_EQ(RelicManager::AssetName(*relics->pilihan), names.back());
  EXPECT_TRUE(DATA::d->FindMyRelic(names.back())->isUnlock);
}

// Times are counted from the tap: the checks fall at 0.1, 0.18, 1.2 and 2.25 s, around a spin that
// runs from 0.2 to 2.2 s. Closing starts a second clock, with checks at 0.15, 0.4 and 0.75 s.
TEST_F(Screens, TheRevealSpinsTheCardForTwoSecondsThenShowsTheRelicAndClosingFliesItToItsTile) {
  Saved([](PlayerData& r) { r.currency.goldSoul = 120; });
  Open();
  OpenRelics();
  const std::vector<std::string> names = RelicNames();
  auto drawn = engine->assets().Load<RelicSO>("Relic/" + names[5]);
  Object* card = Gacha("Group");
  const Vec3 rest = relics->posGroup;
  // Later checks compare the card's distance from the middle with this one, so a resting place
  // near the middle would make them meaningless.
  ASSERT_GT(glm::length(rest), 100) << "the card rests away from the middle";
  CanvasGroup* overlay = relics->animGacha.get();
  CanvasGroup* backdrop = Gacha("BG")->GetComponent<CanvasGroup>();

  engine->random().Feed({5});
  relics->btnUnlock->Press();
  EXPECT_TRUE(overlay->blocksRaycasts);
  EXPECT_EQ(card->Find("Relic/txtTitle")->GetComponent<Text>()->text, drawn->nama);
  EXPECT_EQ(card->Find("Relic/Icon")->GetComponent<Image>()->sprite, drawn->icon);
  RunFor(0.1);
  EXPECT_GT(overlay->alpha, 0.2f);
  EXPECT_LT(overlay->alpha, 0.9f) << "fading in over 0.2 s";
  EXPECT_GT(backdrop->alpha, 0.2f);
  RunFor(0.08);
  // At 0.18 of 0.2 s an even fade would stand at about 0.9, so this bound also requires one that
  // slows down towards its end.
  EXPECT_GT(overlay->alpha, 0.95f);
  EXPECT_NEAR(glm::distance(card->localPosition(), rest), 0, 1e-3) << "the spin waits 200 ms";
  // Brings the clock to 1.2 s, half of the spin. An out-circular ease has then covered the square
  // root of 0.75, about 87 percent, so some 13 percent of the distance is left, well under the
  // half allowed.
  RunFor(1.02);
  const float halfway = glm::length(card->localPosition());
  EXPECT_GT(halfway, 1);
  EXPECT_LT(halfway, glm::length(rest) * 0.5f) << "an out-circular ease is most of the way";
  EXPECT_TRUE(card->Find("Cover")->activeSelf());
  EXPECT_FALSE(Gacha("ButtonClose")->activeSelf());
  EXPECT_EQ(TileTitle(names[5]), "??????") << "the grid is not rebuilt during the reveal";

  relics->UnlockRelic();  // a second draw before the first has closed
  // 120 less 50 once; a second draw would have left 20.
  EXPECT_EQ(record().currency.goldSoul, 70);

  RunFor(1.05);  // 200 ms + 2000 ms after the tap
  EXPECT_FALSE(card->Find("Cover")->activeSelf()) << "the relic is revealed";
  EXPECT_TRUE(Gacha("ButtonClose")->activeSelf());
  EXPECT_TRUE(Gacha("BG/txt")->activeSelf());
  EXPECT_TRUE(Gacha("Anim")->GetComponent<UiParticleEmitter>()->isPlaying());
  EXPECT_NEAR(glm::length(card->localPosition()), 0, 1e-2);
  // The absolute value is needed because w = 1 and w = -1 are the same orientation. Nine turns
  // give a half angle of 1620 degrees, whose cosine is -1.
  EXPECT_NEAR(std::abs(card->localRotation().w), 1, 1e-3) << "nine whole turns";

  Gacha("ButtonClose")->GetComponent<Button>()->Press();
  EXPECT_EQ(TileTitle(names[5]), drawn->nama) << "the tile is unlocked at once";
  EXPECT_FALSE(Gacha("ButtonClose")->activeSelf());
  EXPECT_FALSE(Gacha("BG/txt")->activeSelf());
  RunFor(0.15);
  EXPECT_NEAR(glm::length(card->localPosition()), 0, 1e-2) << "the card waits 200 ms";
  // Now 0.4 s after closing, halfway through the 400 ms flight that began at 0.2 s.
  RunFor(0.25);
  Vec3 tile = Tile(names[5])->position();
  // The card set out from the overlay's centre, so this is the full length of its flight.
  const float start = glm::length(Vec3(relics->animGacha->object().position()) - tile);
  EXPECT_LT(glm::distance(card->position(), tile), start) << "on its way to the tile";
  EXPECT_TRUE(overlay->blocksRaycasts);
  RunFor(0.35);  // 200 + 400 ms, then a 0.1 s fade
  EXPECT_FALSE(overlay->blocksRaycasts);
  EXPECT_NEAR(overlay->alpha, 0, 1e-3);
  // Position and cover are back as they were before the draw, ready for the next reveal.
  EXPECT_NEAR(glm::distance(card->localPosition(), rest), 0, 1e-3);
  EXPECT_TRUE(card->Find("Cover")->activeSelf());

  // The next draw skips the relic drawn before.
  engine->random().Feed({5});
  relics->btnUnlock->Press();
  RunFor(0.1);
  // The same feed of 5 now gives names[6], because names[5] has left the pool and the later relics
  // have moved up by one.
  EXPECT_EQ(RelicManager::AssetName(*relics->pilihan), names[6]);
  EXPECT_EQ(record().currency.goldSoul, 20);
}

TEST_F(Screens, AnUnlockedRelicIsEquippedAloneAndUnequipped) {
  Saved([](PlayerData& r) {
    // The fields are the ID, isUnlock and isEquip. These two entries come first in the record, so
    // Hawk Eye is myRelic[0] and Iron Fang myRelic[1] on disk.
    r.myRelic.push_back({"Hawk Eye", true, false});
    r.myRelic.push_back({"Iron Fang", true, false});
  });
  Open();
  OpenRelics();
  auto hawk = engine->assets().Load<RelicSO>("Relic/Hawk Eye");
  EXPECT_EQ(TileTitle("Hawk Eye"), hawk->nama);
  EXPECT_EQ(Tile("Hawk Eye")->Find("Icon")->GetComponent<Image>()->color, (Color{1, 1, 1, 1}));
  EXPECT_FALSE(relics->btnUnlock->interactable == false) << "ten relics are still to draw";

  Tile("Hawk Eye")->GetComponent<Button>()->Press();
  EXPECT_TRUE(relics->panel->blocksRaycasts);
  EXPECT_EQ(relics->txtTitle->text, hawk->nama);
  EXPECT_EQ(relics->txtDesc->text, hawk->desc);
  EXPECT_EQ(relics->icon->sprite, hawk->icon);
  EXPECT_EQ(EquipLabel(), "Equip");
  RunFor(0.25);
  EXPECT_NEAR(relics->panel->alpha, 1, 1e-3);
  relics->btnEquip->Press();
  // Checked without running time: the record, the panel's input block and the tile's marker must
  // all change within the press.
  EXPECT_EQ(EquippedRelics(), std::vector<std::string>{"Hawk Eye"});
  EXPECT_FALSE(relics->panel->blocksRaycasts);
  EXPECT_TRUE(Tile("Hawk Eye")->Find("Equip")->activeSelf());
  EXPECT_TRUE(OnDisk().myRelic[0].isEquip);
  RunFor(0.25);

  Tile("Iron Fang")->GetComponent<Button>()->Press();
  // Pressed while the panel is still fading in, so the button must be bound as soon as the tile is
  // clicked.
  relics->btnEquip->Press();
  EXPECT_EQ(EquippedRelics(), std::vector<std::string>{"Iron Fang"});
  EXPECT_FALSE(Tile("Hawk Eye")->Find("Equip")->activeSelf()) << "the marker moved";
  EXPECT_TRUE(Tile("Iron Fang")->Find("Equip")->activeSelf());
  RunFor(0.25);

  Tile("Iron Fang")->GetComponent<Button>()->Press();
  EXPECT_EQ(EquipLabel(), "Unequip");
  relics->btnEquip->Press();
  EXPECT_TRUE(EquippedRelics().empty());
  EXPECT_FALSE(OnDisk().myRelic[1].isEquip);
  EXPECT_FALSE(Tile("Iron Fang")->Find("Equip")->activeSelf());
}

// The detail panel's one button is bound for each relic shown: shown for one relic, closed, then
// shown for another, it does only the second one's action.
TEST_F(Screens, TheDetailButtonDoesOnlyTheActionOfTheRelicShownLast) {
  // Iron Fang starts out equipped, so the two relics give the same button opposite actions: equip
  // for the first, unequip for the second.
  Saved([](PlayerData& r) {
    r.myRelic.push_back({"Hawk Eye", true, false});
    r.myRelic.push_back({"Iron Fang", true, true});
  });
  Open();
  OpenRelics();
  Tile("Hawk Eye")->GetComponent<Button>()->Press();
  RunFor(0.25);
  At("Canvas/PanelRelic/Detail/Window/BtnBack")->GetComponent<Button>()->Press();
  RunFor(0.25);
  EXPECT_FALSE(relics->panel->blocksRaycasts);
  EXPECT_TRUE(EquippedRelics() == std::vector<std::string>{"Iron Fang"}) << "closing changes nothing";
  Tile("Iron Fang")->GetComponent<Button>()->Press();
  RunFor(0.25);
  EXPECT_EQ(EquipLabel(), "Unequip");
  // If the action bound for Hawk Eye were still attached, this press would equip it and the list
  // would not be empty.
  relics->btnEquip->Press();
  EXPECT_TRUE(EquippedRelics().empty()) << "the relic shown first is not equipped as well";
  // One listener after two showings proves that the binding is replaced and does not pile up.
  EXPECT_EQ(relics->btnEquip->onClick.listenerCount(), 1u);
}

TEST_F(Screens, TwoTapsOnTheDrawInOneFrameDrawOnce) {
  // Enough for four draws, so a second one would not be stopped by the balance and would leave 100
  // instead of 150.
  Saved([](PlayerData& r) { r.currency.goldSoul = 200; });
  Open();
  OpenRelics();
  QueueTap(&relics->btnUnlock->object());
  QueueTap(&relics->btnUnlock->object());
  Frame();
  RunFor(0.5);
  EXPECT_EQ(record().currency.goldSoul, 150);
  EXPECT_EQ(Unlocked().size(), 1u);
  EXPECT_EQ(OnDisk().currency.goldSoul, 150);
}

}  // namespace
