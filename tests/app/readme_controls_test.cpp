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
#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_server.h"
#include "progress/data.h"
#include "progress/player_data.h"
#include "run/gameover_manager.h"
#include "run/reward_manager.h"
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
  } else if (m[1] == "k") {
    values = {"1", "2", "3"};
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

  // Where a path is clicked: its scene, the record the data folder holds first, and what is opened
  // before the click (with ADD_FAILURE when that fails). The longest matching prefix counts.
  struct Place {
    std::string name;
    std::string prefix;
    std::string scene;
    bool unfinishedRun = false;
    std::function<bool(ReadmeControls&)> open;
  };
  static bool Nothing(ReadmeControls&) { return true; }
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
  static const std::vector<Place>& Places() {
    static const std::vector<Place> places = {
        {"Hub", "Canvas/HomeView/", "NewHome", false, Nothing},
        {"CharacterPanel", "Canvas/PanelCharacter/", "NewHome", false, CharacterPanel},
        {"UnfinishedRunQuestion", "Canvas/Notice/popupConfirm/", "NewHome", true, CharacterPanel},
        {"Run", "Canvas/RunUI/BtnPause", "Main", false, Nothing},
        {"PausePanel", "Canvas/RunUI/Pause/Window/", "Main", false, PausePanel},
        {"WeaponDetail", "Canvas/RunUI/Pause/Detail/", "Main", false, WeaponDetail},
        {"LevelUpCards", "Canvas/RunUI/LevelUp/Card", "Main", false, LevelUpCards},
        {"PickedCard", "Canvas/RunUI/LevelUp/BtnChoose", "Main", false, PickedCard},
        {"EndScreen", "Canvas/RunUI/Gameover/", "Main", false, EndScreen},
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
    if (place.unfinishedRun) {
      PlayerData record = PlayerData::NewPlayer();
      record.inGameSave.isInGame = true;
      record.inGameSave.timeRemaining = 300;
      record.inGameSave.activeCharacter = "1_Rookies";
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

// Every path of the tables is one this test can reach: its panel is known and its placeholders
// have values.
TEST_F(ReadmeControls, EveryPathOfTheTablesIsOnAKnownPanel) {
  std::vector<std::string> paths = ReadmeControlPaths();
  ASSERT_FALSE(paths.empty()) << "no table of controls found in README.md";
  for (const std::string& documented : paths) {
    std::string unknown;
    EXPECT_FALSE(Filled(documented, unknown).empty() || !unknown.empty())
        << "README.md: " << documented << ": this test has no values for " << unknown;
    EXPECT_NE(PlaceOf(documented), nullptr)
        << "README.md: " << documented << ": this test does not know which panel it is on (Places())";
  }
}

// The paths on one panel, each clicked on a fresh engine (a click may close the panel or leave the
// scene); the panels run as tests of their own, side by side.
class ReadmeControlsOn : public ReadmeControls, public ::testing::WithParamInterface<size_t> {};

TEST_P(ReadmeControlsOn, EveryPathOfThePanelTakesAClick) {
  const Place& here = Places()[GetParam()];
  int index = 0;
  for (const std::string& documented : ReadmeControlPaths()) {
    if (PlaceOf(documented) != &here) continue;
    std::string unknown;
    for (const std::string& path : Filled(documented, unknown)) {
      SCOPED_TRACE("README.md: " + documented + " as " + path);
      if (!Prepare(here, index++) || !Click(path)) continue;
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
