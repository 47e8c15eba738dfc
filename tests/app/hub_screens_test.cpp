// The armoury and the relic screen as a player reaches them: launched from the splash, walking
// across the hub's yard into their lit circles, tapping their buttons by the paths a script uses,
// and what the record on disk holds afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/services.h"
#include "progress/player_data.h"
#include "runner.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// From the hub's middle: A then S walks into the armoury's circle, D then S into the relics'.
const char* kToArmoury = "5 keydown A\n5.99 keyup A\n";
const char* kToRelics = "5 keydown D\n5.78 keyup D\n5.8 keydown S\n6.15 keyup S\n";

struct Session {
  fs::path data;
  std::vector<nlohmann::json> trace;
  PlayerData record;
  nlohmann::json At(double t) const {
    for (auto& l : trace)
      if (l["t"].get<double>() >= t) return l;
    return trace.back();
  }
};

// A launch on a data folder holding a record with these balances, playing `script`.
Session Launch(const std::string& name, int keys, int goldSouls, const std::string& script, const std::string& seconds,
               const std::string& seed = "1") {
  Session s;
  s.data = testfs::Fresh("hub-screens-" + name);
  PlayerData start = PlayerData::NewPlayer();
  start.currency.keys = keys;
  start.currency.goldSoul = goldSouls;
  EXPECT_TRUE(platform::WriteFileAtomic(s.data / "PlayerData.json", start.ToJson()));
  fs::path trace = s.data / "trace.jsonl", file = s.data / "script.txt";
  std::ofstream(file) << script;
  std::ostringstream out, err;
  const int code = holdout::Main(
      {"--headless", "--seed", seed, "--seconds", seconds, "--data-dir", s.data.string(), "--trace", trace.string(),
       "--script", file.string(), "--content", (fs::path(HOLDOUT_SOURCE_DIR) / "content").string()},
      out, err);
  EXPECT_EQ(code, 0) << err.str();
  std::ifstream in(trace);
  for (std::string l; std::getline(in, l);) s.trace.push_back(nlohmann::json::parse(l));
  auto record = PlayerData::FromJson(platform::ReadTextFile(s.data / "PlayerData.json").value_or(""));
  EXPECT_TRUE(record);
  if (record) s.record = *record;
  return s;
}

TEST(HubScreens, APlayerWalksIntoTheArmouryBuysTheUziAndTheRecordKeepsItEquipped) {
  Session s = Launch("armoury", 100, 0,
                     std::string(kToArmoury) +
                         "8.6 click Canvas/PanelArmoury/Window/List/Rows/Uzi/Button\n"
                         "9.2 click Canvas/PanelArmoury/Window/BtnClose\n",
                     "10");
  ASSERT_FALSE(s.trace.empty());
  EXPECT_EQ(s.At(6)["hub"]["panel"], "home") << "still walking";
  EXPECT_EQ(s.At(8.2)["hub"]["panel"], "armoury") << s.At(8.2).dump();
  EXPECT_EQ(s.At(10)["hub"]["panel"], "home");
  EXPECT_EQ(s.record.currency.keys, 40);
  EXPECT_EQ(s.record.currency.keysSpent, -60);
  ASSERT_EQ(s.record.myWeapons.size(), 7u);
  std::string equipped;
  for (auto& w : s.record.myWeapons)
    if (w.isEquip) equipped += w.ID;
  EXPECT_EQ(equipped, "Uzi");
}

// The draw is the game's seeded one: the same seed draws the same relic.
TEST(HubScreens, APlayerWalksIntoTheRelicsDrawsOneAndTheSameSeedDrawsTheSame) {
  const std::string script = std::string(kToRelics) +
                             "8.6 click Canvas/PanelRelic/Window/BtnUnlock\n"
                             "11.2 click Canvas/PanelRelic/Reveal/ButtonClose\n"
                             "12.4 click Canvas/PanelRelic/Window/BtnClose\n";
  std::vector<std::string> drawn;
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    Session s = Launch("relics" + std::to_string(i), 0, 120, script, "13", "4");
    ASSERT_FALSE(s.trace.empty());
    EXPECT_EQ(s.At(8.2)["hub"]["panel"], "relic") << s.At(8.2).dump();
    EXPECT_EQ(s.At(13)["hub"]["panel"], "home");
    EXPECT_EQ(s.record.currency.goldSoul, 70);
    ASSERT_EQ(s.record.myRelic.size(), 12u);
    std::vector<std::string> unlocked;
    for (auto& r : s.record.myRelic)
      if (r.isUnlock) unlocked.push_back(r.ID);
    ASSERT_EQ(unlocked.size(), 1u);
    drawn.push_back(unlocked[0]);
  }
  EXPECT_EQ(drawn[0], drawn[1]);
}

}  // namespace
