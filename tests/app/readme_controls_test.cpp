// Every scene path of the README's tables of controls for scripts, clicked as the script verb
// `click` does (a pointer down and up at the centre of the object) in the scene and with the panel
// it belongs to open. The tables are read from README.md when the test runs, so a path the README
// names later is checked too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "combat/links.h"
#include "combat/skill_so.h"
#include "combat/weapon_so.h"
#include "engine_fixture.h"
#include "hub/achivement_manager.h"
#include "hub/relic_manager.h"
#include "hub/trader_manager.h"
#include "hub/weapon_manager.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_server.h"
#include "progress/data.h"
#include "progress/player_data.h"
#include "run/gameover_manager.h"
#include "run/reward_manager.h"
#include "story/level_manager.h"
#include "story/ui_manager.h"
#include "temp_folder.h"
#include "types.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// The backticked paths of the second column of every table row in the README's section on the
// controls for scripts, in the order they stand.
std::vector<std::string> ReadmeControlPaths() {
  std::ifstream in(fs::path(HOLDOUT_SOURCE_DIR) / "README.md");
  std::vector<std::string> paths;
  bool inSection = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("## ", 0) == 0) inSection = line == "## The hub's controls, for scripts";
    if (!inSection || line.rfind("|", 0) != 0 || line.rfind("|---", 0) == 0) continue;
    std::vector<std::string> cells;
    std::stringstream s(line.substr(1));
    for (std::string cell; std::getline(s, cell, '|');) cells.push_back(cell);
    if (cells.size() < 2) continue;
    static const std::regex quoted("`([^`]+)`");
    for (std::sregex_iterator m(cells[1].begin(), cells[1].end(), quoted), end; m != end; ++m)
      if ((*m)[1].str().find('/') != std::string::npos) paths.push_back((*m)[1].str());
  }
  return paths;
}

// A path with its placeholders filled, once with each real value.
std::vector<std::string> Filled(const std::string& path, std::string& unknown) {
  static const std::regex placeholder("<([a-z]+)>");
  std::smatch m;
  if (!std::regex_search(path, m, placeholder)) return {path};
  std::vector<std::string> values;
  if (m[1] == "character") {
    for (auto& f : fs::directory_iterator(testkit::GameContent() / "resources" / "Characters"))
      if (f.path().extension() == ".json") values.push_back(f.path().stem().string());
    std::sort(values.begin(), values.end());
  } else if (m[1] == "n") {
    values = {"0", "1"};  // the panel is opened with two weapons and two skills
  } else if (m[1] == "k" || m[1] == "row") {
    values = {"1", "2", "3"};
  } else if (m[1] == "i") {
    values = {"0", "1"};  // a row's next tile for a new player, and one it cannot buy yet
  } else if (m[1] == "deal") {
    values = {"SoulsForDarkness", "KeysForDarkness", "DarknessForKeys"};  // the record's discounts (Deals)
  } else if (m[1] == "weapon") {
    for (const char* w : {"BaseballBat", "Pistol", "Uzi", "Shotgun", "Rifle", "AK47", "Sniper"}) values.push_back(w);
  } else if (m[1] == "relic") {
    // The relics a script line can name: those without a space in their asset name.
    for (auto& f : fs::directory_iterator(testkit::GameContent() / "resources" / "Relic"))
      if (f.path().extension() == ".json" && f.path().stem().string().find(' ') == std::string::npos)
        values.push_back(f.path().stem().string());
    std::sort(values.begin(), values.end());
  } else {
    unknown = m[0];
    return {};
  }
  std::vector<std::string> out;
  for (const std::string& v : values)
    for (const std::string& rest : Filled(m.prefix().str() + v + m.suffix().str(), unknown)) out.push_back(rest);
  return out;
}

class ReadmeControls : public testkit::SceneTest {
 public:
  ReadmeControls() { holdout::RegisterAllTypes(); }

  // Clicks the button at `path` as a script's `click` does; false (with a failure) when nothing
  // there took the click.
  bool Click(const std::string& path) {
    Object* o = engine->Find(path);
    if (!o) {
      ADD_FAILURE() << "no object at \"" << path << "\"";
      return false;
    }
    auto* button = o->GetComponent<Button>();
    if (!button) {
      ADD_FAILURE() << "\"" << path << "\" is no button";
      return false;
    }
    std::optional<Vec2> at = ScreenCenterOf(*o);
    if (!at) {
      ADD_FAILURE() << "\"" << path << "\" has no place on the screen";
      return false;
    }
    int clicks = 0;
    button->onClick.AddListener([&clicks] { ++clicks; });
    engine->input().Queue({InputEvent::PointerDown, {}, *at});
    engine->input().Queue({InputEvent::PointerUp, {}, *at});
    engine->Frame(testkit::kFrame);
    if (clicks != 1) {
      ADD_FAILURE() << "a click at (" << at->x << ", " << at->y << ") did not reach \"" << path << "\"";
      return false;
    }
    return true;
  }
  std::string TextAt(const std::string& path) {
    Object* o = engine->Find(path);
    Text* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? t->text : "<no text at " + path + ">";
  }

  // Where a path is clicked: its scene, the record the data folder holds first (a new player's
  // changed by `record`; none without it), and what is opened before the click (with ADD_FAILURE
  // when that fails). The longest matching prefix counts.
  struct Place {
    std::string name;
    std::string prefix;
    std::string scene;
    std::function<void(PlayerData&)> record;
    std::function<bool(ReadmeControls&)> open;
  };
  static void UnfinishedRun(PlayerData& record) {
    record.inGameSave.isInGame = true;
    record.inGameSave.timeRemaining = 300;
    record.inGameSave.activeCharacter = "1_Rookies";
  }
  static void Coins(PlayerData& record) { record.currency.coin = 5000; }
  // A relic to click on the grid and the gold souls of one draw.
  static void SpearheadAndADraw(PlayerData& record) {
    record.myRelic.push_back({"Spearhead", true, false});
    record.currency.goldSoul = Kavrel::RelicManager::kPrice;
  }
  // The trader's discounted deals the tables name, and the balances of each.
  static void Deals(PlayerData& record) {
    record.setupDiscount = true;
    for (const char* id : {"SoulsForDarkness", "KeysForDarkness", "DarknessForKeys"}) {
      DailyBigDeal d;
      d.id = id;
      d.price = 1;
      d.typeValue = DailyBigDeal::TypePrice::keys;
      record.dailyDiskon.push_back(d);
    }
    record.currency.coin = 1000;
  }
  // The first two achievements complete ("First Blood", 50 kills; "Home Run", 500).
  static void Kills(PlayerData& record) { record.lifetimeStats.eliminatesEnemy = 500; }
  static void NewMap(PlayerData& record) {
    record.unlockedNewMap = true;
    record.playerMap = 1;
  }
  static bool Nothing(ReadmeControls&) { return true; }
  static bool TalentPanel(ReadmeControls& t) {
    if (!t.Click("Canvas/HomeView/TabBar/BtnTalent")) return false;
    t.RunFor(0.5);  // the rows' next tiles are marked 50 and 100 ms after the rows are made
    return true;
  }
  // The third row lies below the list's view; a player drags the list up to reach it.
  static bool TalentRow3(ReadmeControls& t) {
    if (!TalentPanel(t)) return false;
    Object* list = t.engine->Find("Canvas/PanelTalent/Window/Scroll");
    std::optional<Vec2> at = list ? ScreenCenterOf(*list) : std::nullopt;
    if (!at) {
      ADD_FAILURE() << "the talent list has no place on the screen";
      return false;
    }
    t.engine->input().Queue({InputEvent::PointerDown, {}, *at});
    for (int step = 1; step <= 10; ++step) {
      t.engine->input().Queue({InputEvent::PointerMove, {}, *at + Vec2(0, 60.0f * step)});
      t.engine->Frame(testkit::kFrame);
    }
    t.engine->input().Queue({InputEvent::PointerUp, {}, *at + Vec2(0, 600)});
    t.RunFor(1.0);  // until the list has stopped
    return true;
  }
  static bool TalentDetail(ReadmeControls& t) {
    if (!TalentPanel(t) || !t.Click("Canvas/PanelTalent/Window/Scroll/Content/GroupTalent1/TalentID0")) return false;
    t.RunFor(0.3);
    return true;
  }
  // Opens a hub screen with the operation its zone in the yard calls.
  template <class Screen>
  static bool OpenScreen(ReadmeControls& t, const std::string& path, const char* operation) {
    Object* o = t.engine->Find(path);
    auto* screen = o ? o->GetComponent<Screen>() : nullptr;
    if (!screen || !t.engine->CallOperation(*screen, operation)) {
      ADD_FAILURE() << "no " << operation << " on \"" << path << "\"";
      return false;
    }
    t.RunFor(0.5);
    return true;
  }
  static bool Armoury(ReadmeControls& t) {
    return OpenScreen<Kavrel::WeaponManager>(t, "Canvas/PanelArmoury", "OpenArmoury");
  }
  static bool RelicScreen(ReadmeControls& t) {
    return OpenScreen<Kavrel::RelicManager>(t, "Canvas/PanelRelic", "OpenRelic");
  }
  static bool RelicDetail(ReadmeControls& t) {
    if (!RelicScreen(t) || !t.Click("Canvas/PanelRelic/Window/Grid/Spearhead")) return false;
    t.RunFor(0.3);
    return true;
  }
  static bool RelicReveal(ReadmeControls& t) {
    if (!RelicScreen(t) || !t.Click("Canvas/PanelRelic/Window/BtnUnlock")) return false;
    t.RunFor(2.6);  // the card spins for 2 s after a 0.2 s pause; then its OK shows
    return true;
  }
  static bool TraderScreen(ReadmeControls& t) {
    return OpenScreen<Pellacore::TraderManager>(t, "PanelTrader", "OpenTrader");
  }
  static bool TraderPicked(ReadmeControls& t) {
    if (!TraderScreen(t) || !t.Click("PanelTrader/Window/Scroll/Content/GroupDiscount/SoulsForDarkness/Buy"))
      return false;
    t.RunFor(0.1);
    return true;
  }
  static bool AchievementScreen(ReadmeControls& t) {
    return OpenScreen<AchivementManager>(t, "PanelAchivement", "OpenAchivement");
  }
  static bool UnlockShown(ReadmeControls& t) {
    t.RunFor(2.2);  // the lock shakes for 1.5 s; the close takes taps 0.5 s after it opens
    return true;
  }
  static bool Settings(ReadmeControls& t) {
    if (!t.Click("SettingsGear/BtnSettings")) return false;
    t.RunFor(0.3);
    return true;
  }
  static bool CharacterPanel(ReadmeControls& t) {
    if (!t.Click("Canvas/HomeView/BtnPlay")) return false;
    t.RunFor(0.5);
    return true;
  }
  static bool PausePanel(ReadmeControls& t) {
    Engine& e = *t.engine;
    auto* weapons = e.directory().Find<Kavrel::IRunWeapons>(Reach::Active);
    if (!weapons || !DATA::d) {
      ADD_FAILURE() << "the run has no weapon slots or no record";
      return false;
    }
    weapons->TambahSenjata(e.assets().Load<Kavrel::WeaponSO>("Weapon/Shotgun"));
    DATA::d->playerData.mySkills.push_back({"Joy", "Lifesteal on Hit", 1});
    DATA::d->playerData.mySkills.push_back({"Anger", "Crit Chance +5%", 1});
    if (!t.Click("Canvas/RunUI/BtnPause")) return false;
    t.RunFor(0.3);
    return true;
  }
  static bool WeaponDetail(ReadmeControls& t) {
    if (!PausePanel(t) || !t.Click("Canvas/RunUI/Pause/Window/Weapons/0")) return false;
    t.RunFor(0.3);
    return true;
  }
  static bool LevelUpCards(ReadmeControls& t) {
    Kavrel::RewardManager::instance->InitRewardSkill(t.engine->assets().Load<Kavrel::SkillSO>("Skill/Joy"));
    t.RunFor(1.0);  // the cards are dealt 0.2 s apart and slide in
    return true;
  }
  static bool PickedCard(ReadmeControls& t) {
    if (!LevelUpCards(t) || !t.Click("Canvas/RunUI/LevelUp/Card1")) return false;
    t.RunFor(0.1);
    return true;
  }
  static bool EndScreen(ReadmeControls& t) {
    Kavrel::GameoverManager::instance->Gameover(false);
    t.RunFor(0.5);
    return true;
  }
  static bool HomeTalent(ReadmeControls& t) {
    if (!Kavrel::UIManager::Instance) return false;
    Kavrel::UIManager::Instance->OpenTalent();  // what the real home's zone "TALENTS" calls
    t.RunFor(0.5);
    return true;
  }
  static bool HomeBag(ReadmeControls& t) {
    if (!t.Click("Canvas/BtnBag")) return false;
    t.RunFor(0.4);
    return true;
  }
  static bool TutorialDialog(ReadmeControls& t) {
    t.RunFor(0.3);  // a new player's first dialog shows half a second into the home
    return true;
  }
  static bool RoomResult(ReadmeControls& t) {
    if (!Kavrel::LevelManager::Instance) return false;
    Kavrel::LevelManager::Instance->ShowGameover(false);
    t.RunFor(0.5);
    return true;
  }
  static const std::vector<Place>& Places() {
    static const std::vector<Place> places = {
        {"Hub", "Canvas/HomeView/", "NewHome", nullptr, Nothing},
        {"CharacterPanel", "Canvas/PanelCharacter/", "NewHome", nullptr, CharacterPanel},
        {"UnfinishedRunQuestion", "Canvas/Notice/popupConfirm/", "NewHome", UnfinishedRun, CharacterPanel},
        {"TalentPanel", "Canvas/PanelTalent/Window/Scroll/", "NewHome", Coins, TalentPanel},
        {"TalentRow3", "Canvas/PanelTalent/Window/Scroll/Content/GroupTalent3/", "NewHome", Coins, TalentRow3},
        {"TalentDetail", "Canvas/PanelTalent/Window/Info/", "NewHome", Coins, TalentDetail},
        {"Armoury", "Canvas/PanelArmoury/", "NewHome", nullptr, Armoury},
        {"RelicScreen", "Canvas/PanelRelic/Window/", "NewHome", SpearheadAndADraw, RelicScreen},
        {"RelicDetail", "Canvas/PanelRelic/Detail/", "NewHome", SpearheadAndADraw, RelicDetail},
        {"RelicReveal", "Canvas/PanelRelic/Reveal/", "NewHome", SpearheadAndADraw, RelicReveal},
        {"Trader", "PanelTrader/", "NewHome", Deals, TraderScreen},
        {"TraderBuy", "PanelTrader/Window/BtnBuy", "NewHome", Deals, TraderPicked},
        {"Achievements", "PanelAchivement/", "NewHome", Kills, AchievementScreen},
        {"Unlock", "AnimUnlocked/", "NewHome", NewMap, UnlockShown},
        {"Run", "Canvas/RunUI/BtnPause", "Main", nullptr, Nothing},
        {"PausePanel", "Canvas/RunUI/Pause/Window/", "Main", nullptr, PausePanel},
        {"WeaponDetail", "Canvas/RunUI/Pause/Detail/", "Main", nullptr, WeaponDetail},
        {"LevelUpCards", "Canvas/RunUI/LevelUp/Card", "Main", nullptr, LevelUpCards},
        {"PickedCard", "Canvas/RunUI/LevelUp/BtnChoose", "Main", nullptr, PickedCard},
        {"EndScreen", "Canvas/RunUI/Gameover/", "Main", nullptr, EndScreen},
        {"HomeTalent", "Canvas/PanelTalent/BtnBack", "MainWithUI", nullptr, HomeTalent},
        {"RoomResult", "Canvas/PanelGameOver/", "LevelScene", nullptr, RoomResult},
        {"SettingsGear", "SettingsGear/", "NewHome", nullptr, Nothing},
        {"Settings", "Settings/Window/", "NewHome", nullptr, Settings},
        {"TutorialDialog", "Tutorial/", "MainWithUI", nullptr, TutorialDialog},
        {"HomeBagButton", "Canvas/BtnBag", "MainWithUI", nullptr, Nothing},
        {"HomeBag", "Canvas/PanelBag/", "MainWithUI", nullptr, HomeBag},
    };
    return places;
  }
  static const Place* PlaceOf(const std::string& path) {
    const Place* best = nullptr;
    for (const Place& p : Places())
      if (path.rfind(p.prefix, 0) == 0 && (!best || p.prefix.size() > best->prefix.size())) best = &p;
    return best;
  }

  // A fresh engine and data folder for one click, on the place's scene with its panel open.
  bool Prepare(const Place& place, int index) {
    engine.reset();
    config = testkit::GameConfig("readme-" + std::to_string(index));
    if (place.record) {
      PlayerData record = PlayerData::NewPlayer();
      place.record(record);
      if (!WriteFileAtomic(config.dataFolder / "PlayerData.json", record.ToJson())) {
        ADD_FAILURE() << "the record could not be written";
        return false;
      }
    }
    Open(place.scene);
    RunFor(0.3);  // the scene's first frames: its panels take their places
    return place.open(*this);
  }
};

// Every path of the tables is one this test can reach: its placeholders have values and each path
// they fill is on a known panel.
TEST_F(ReadmeControls, EveryPathOfTheTablesIsOnAKnownPanel) {
  std::vector<std::string> paths = ReadmeControlPaths();
  ASSERT_FALSE(paths.empty()) << "no table of controls found in README.md";
  for (const std::string& documented : paths) {
    std::string unknown;
    EXPECT_FALSE(Filled(documented, unknown).empty() || !unknown.empty())
        << "README.md: " << documented << ": this test has no values for " << unknown;
    for (const std::string& path : Filled(documented, unknown))
      EXPECT_NE(PlaceOf(path), nullptr) << "README.md: " << documented << " as " << path
                                        << ": this test does not know which panel it is on (Places())";
  }
}

// The paths on one panel, each clicked on a fresh engine (a click may close the panel or leave the
// scene); the panels run as tests of their own, side by side.
class ReadmeControlsOn : public ReadmeControls, public ::testing::WithParamInterface<size_t> {};

TEST_P(ReadmeControlsOn, EveryPathOfThePanelTakesAClick) {
  const Place& here = Places()[GetParam()];
  int index = 0;
  for (const std::string& documented : ReadmeControlPaths()) {
    std::string unknown;
    for (const std::string& path : Filled(documented, unknown)) {
      if (PlaceOf(path) != &here) continue;  // placeholders may fill a path onto another panel
      SCOPED_TRACE("README.md: " + documented + " as " + path);
      if (!Prepare(here, index++)) continue;
      // The buy button of the weapon in hand is switched off: it reads EQUIPPED and takes no click.
      static const std::regex armouryBuy("Canvas/PanelArmoury/Window/List/Rows/([^/]+)/Button");
      std::smatch weaponOfRow;
      if (std::regex_match(path, weaponOfRow, armouryBuy) && DATA::d) {
        const MyWeapon* entry = DATA::d->FindMyWeapon(weaponOfRow[1].str());
        ASSERT_NE(entry, nullptr) << "the record has no entry for " << weaponOfRow[1];
        if (entry->isEquip) {
          Object* o = engine->Find(path);
          auto* button = o ? o->GetComponent<Button>() : nullptr;
          ASSERT_NE(button, nullptr) << "no button at \"" << path << "\"";
          EXPECT_FALSE(button->interactable);
          EXPECT_EQ(TextAt(path + "/txtPrice"), "EQUIPPED");
          continue;
        }
      }
      if (!Click(path)) continue;
      // A weapon row opens the detail of its own slot.
      const std::string rows = "Canvas/RunUI/Pause/Window/Weapons/";
      if (path.rfind(rows, 0) == 0) {
        auto* weapons = engine->directory().Find<Kavrel::IRunWeapons>(Reach::Active);
        size_t slot = std::stoul(path.substr(rows.size()));
        ASSERT_LT(slot, weapons->WeaponPlayers().size());
        auto weapon = engine->assets().Load<Kavrel::WeaponSO>("Weapon/" + weapons->WeaponPlayers()[slot].idName);
        EXPECT_EQ(TextAt("Canvas/RunUI/Pause/Detail/Group/txtTitle"), weapon->nama);
      }
    }
  }
  if (index == 0) GTEST_SKIP() << "README.md names no path on " << here.name;
}

INSTANTIATE_TEST_SUITE_P(Panels, ReadmeControlsOn, ::testing::Range<size_t>(0, ReadmeControls::Places().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           return ReadmeControls::Places()[info.param].name;
                         });

}  // namespace
