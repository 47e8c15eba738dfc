// The bot's shopping in the hub (--spend): what it buys and in which order, that it buys through
// the screens' own buttons and zones (its recording replays the session without it), and the last
// stay after the last run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game_run.h"
#include "platform/core/services.h"
#include "progress/player_data.h"
#include "runner.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using game_run::ReadAll;

fs::path Temp(const std::string& name) { return game_run::Temp("autoplay-spend", name); }

const std::string& Content() {
  static const std::string content = (fs::path(HOLDOUT_SOURCE_DIR) / "content").string();
  return content;
}

struct Session {
  int code = 0;
  std::string err;
  std::string trace;
  nlohmann::json result;
  PlayerData record;
  std::vector<nlohmann::json> lines;
};

// The game on the data folder `data` as it stands, with these arguments.
Session Launch(const fs::path& data, std::vector<std::string> args, const std::string& name) {
  Session s;
  const fs::path trace = Temp(name + ".jsonl"), result = Temp(name + ".json");
  args.insert(args.end(), {"--headless", "--quiet", "--data-dir", data.string(), "--content", Content(), "--trace",
                           trace.string()});
  const bool bot = std::find(args.begin(), args.end(), "--autoplay") != args.end();
  if (bot) args.insert(args.end(), {"--result", result.string()});
  std::ostringstream out, err;
  s.code = holdout::Main(args, out, err);
  s.err = err.str();
  s.trace = ReadAll(trace);
  std::istringstream in(s.trace);
  for (std::string l; std::getline(in, l);) s.lines.push_back(nlohmann::json::parse(l));
  if (bot) s.result = nlohmann::json::parse(ReadAll(result));
  auto record = PlayerData::FromJson(platform::ReadTextFile(data / "PlayerData.json").value_or(""));
  EXPECT_TRUE(record);
  if (record) s.record = *record;
  return s;
}

// A data folder holding a record of a player of this talent tree with these balances and ranks.
fs::path Saved(const std::string& name, int coin, int goldSoul, int keys, const std::map<std::string, int>& ranks) {
  fs::path data = testfs::Fresh("autoplay-spend-" + name);
  PlayerData r = PlayerData::NewPlayer();
  r.initNewTalent = true;
  r.myCharacters = {{"1_Rookies", true}};
  r.currency.coin = coin;
  r.currency.goldSoul = goldSoul;
  r.currency.keys = keys;
  for (auto& [id, rank] : ranks) r.myTalent.push_back({id, false, rank});
  EXPECT_TRUE(platform::WriteFileAtomic(data / "PlayerData.json", r.ToJson()));
  return data;
}

int Rank(const PlayerData& r, const std::string& id) {
  for (const MyTalent& t : r.myTalent)
    if (t.ID == id) return t.CurrentLevel;
  return 0;
}

// Before the run: every rank the coins cover, the cheapest of the rows' next tiles first (the earlier
// row on a tie), then a relic draw while the gold souls cover one, then the armoury's next weapon.
TEST(AutoplaySpend, TheBotBuysTheCheapestNextRanksThenRelicsThenAWeaponThroughTheScreens) {
  // Row 1's next tile is "Fortified Endurance I" (50; every other talent of the row holds rank I),
  // row 2's "Enhanced Arsenal II" (120), row 3's "Wisdom Amplification I" (60). 200 coins buy 50,
  // then row 3's 60, then row 3's "Agile Maneuvers I" (80) rather than row 1's "Fortified
  // Endurance II" (100): 10 coins are left, and a bot that took the rows in turn would have
  // bought rank II first.
  const std::map<std::string, int> ranks = {{"2_Rapid Recovery Protocols", 1}, {"3_Vampiric Upgrades", 1},
                                            {"10_Reinforced Defenses", 1},     {"4_Enhanced Arsenal", 1},
                                            {"6_Turbocharged Offense", 1},     {"9_Critical Onslaught", 1},
                                            {"8_Precision Striking", 1},       {"7_Sniper Systems", 1}};
  const fs::path data = Saved("buys", 200, 110, 70, ranks), start = Temp("buys-start.json");
  fs::copy_file(data / "PlayerData.json", start);
  const fs::path rec = Temp("buys.txt");
  Session s =
      Launch(data, {"--autoplay", "--spend", "--seed", "5", "--seconds", "50", "--record", rec.string()}, "buys");
  ASSERT_EQ(s.code, 0) << s.err;

  ASSERT_EQ(s.result["hubVisits"].size(), 1u) << s.result.dump();
  const nlohmann::json& visit = s.result["hubVisits"][0];
  EXPECT_EQ(visit["beforeRun"], 1);
  ASSERT_EQ(visit["bought"].size(), 6u) << visit.dump();
  // The talents in the record's order, then the relics, then the weapon.
  std::set<std::string> talents;
  for (int i = 0; i < 3; ++i) talents.insert(visit["bought"][i].get<std::string>());
  EXPECT_EQ(talents, (std::set<std::string>{"talent 1_Fortified Endurance 1", "talent 11_Agile Maneuvers 1",
                                            "talent 14_Wisdom Amplification 1"}));
  EXPECT_EQ(visit["bought"][3].get<std::string>().rfind("relic ", 0), 0u) << visit["bought"][3];
  EXPECT_EQ(visit["bought"][4].get<std::string>().rfind("relic ", 0), 0u) << visit["bought"][4];
  EXPECT_EQ(visit["bought"][5], "weapon Pistol") << "the row after the equipped bat, once";
  EXPECT_EQ(visit["spent"], (nlohmann::json{{"coin", 190}, {"goldSoul", 100}, {"keys", 20}}));
  EXPECT_EQ(visit["talentRanks"], 11);

  // The record as the screens left it: the ranks, the payments, two relics.
  EXPECT_EQ(Rank(s.record, "1_Fortified Endurance"), 1);
  EXPECT_EQ(Rank(s.record, "14_Wisdom Amplification"), 1);
  EXPECT_EQ(Rank(s.record, "11_Agile Maneuvers"), 1);
  EXPECT_EQ(Rank(s.record, "4_Enhanced Arsenal"), 1) << "row 2's rank II was never the cheapest";
  EXPECT_EQ(s.record.currency.coinSpent, -190);
  EXPECT_EQ(s.record.currency.goldSoul, 10);
  EXPECT_EQ(s.record.currency.keys, 50);
  int relics = 0;
  for (const MyRelic& r : s.record.myRelic) relics += r.isUnlock;
  EXPECT_EQ(relics, 2);

  // The hub showed the three screens, and the run that followed has Fortified Endurance's 10%.
  std::vector<std::string> panels;
  for (auto& l : s.lines)
    if (l.contains("hub") && (panels.empty() || panels.back() != l["hub"]["panel"]))
      panels.push_back(l["hub"]["panel"]);
  EXPECT_NE(std::find(panels.begin(), panels.end(), "talent"), panels.end()) << ::testing::PrintToString(panels);
  EXPECT_NE(std::find(panels.begin(), panels.end(), "relic"), panels.end()) << ::testing::PrintToString(panels);
  ASSERT_EQ(s.lines.back()["scene"], "Main") << "the shopping left time for the run";
  EXPECT_EQ(s.lines.back()["player"]["maxHealth"], 55);

  // Everything went through the player's inputs: the recording, without the bot, is the same
  // session from the same record.
  const fs::path again = testfs::Fresh("autoplay-spend-buys-replay");
  fs::copy_file(start, again / "PlayerData.json");
  Session replay = Launch(again, {"--seed", "5", "--script", rec.string()}, "buys-replay");
  ASSERT_EQ(replay.code, 0) << replay.err;
  EXPECT_EQ(replay.trace, s.trace);
  EXPECT_EQ(replay.record.currency.coinSpent, -190);
  EXPECT_EQ(replay.record.currency.goldSoulSpent, -100);
  EXPECT_EQ(replay.record.currency.keysSpent, -20);
  for (const MyTalent& t : s.record.myTalent) EXPECT_EQ(Rank(replay.record, t.ID), t.CurrentLevel) << t.ID;
}

// A stay with nothing to buy costs nothing: the run plays exactly as without --spend. After the
// last run the bot shops once more, and only then does the session end.
TEST(AutoplaySpend, NothingToBuyPlaysAsWithoutSpendAndTheLastRunsCoinsAreSpentBeforeTheEnd) {
  Session plain = Launch(testfs::Fresh("autoplay-spend-plain"), {"--autoplay", "--seed", "7"}, "plain");
  const fs::path data = testfs::Fresh("autoplay-spend-last");
  Session spend = Launch(data, {"--autoplay", "--spend", "--seed", "7"}, "last");
  ASSERT_EQ(plain.code, 0) << plain.err;
  ASSERT_EQ(spend.code, 0) << spend.err;
  ASSERT_TRUE(spend.result["finished"].get<bool>());
  ASSERT_EQ(plain.result["victory"], true) << "seed 7 wins the first map and brings coins back";
  const int coins = plain.result["coinsGained"].get<int>();
  ASSERT_GE(coins, 50) << "enough for Fortified Endurance I";

  // The same frames up to the hub the run returns to, where the session without --spend ends.
  size_t back = 0;
  while (back < plain.lines.size() && plain.lines[back]["t"].get<double>() < 30) ++back;
  while (back < plain.lines.size() && plain.lines[back]["scene"] != "NewHome") ++back;
  // The hub shows the new map; the session without --spend taps through it and ends there.
  ASSERT_LT(back, plain.lines.size());
  for (size_t i = back; i < plain.lines.size(); ++i) ASSERT_EQ(plain.lines[i]["scene"], "NewHome") << "line " << i;
  EXPECT_EQ(plain.lines[back]["unlock"], "Map");
  EXPECT_TRUE(plain.lines.back()["unlock"].is_null()) << "closed before the session ended";
  EXPECT_EQ(plain.record.playerMap, 1);
  EXPECT_FALSE(plain.record.unlockedNewMap) << "the presentation cleared the flag";
  ASSERT_GT(spend.lines.size(), back + 1);
  for (size_t i = 0; i < back; ++i) ASSERT_EQ(spend.lines[i], plain.lines[i]) << "line " << i;
  EXPECT_EQ(spend.lines[back]["scene"], "NewHome");
  EXPECT_EQ(spend.result["runs"], plain.result["runs"]);

  const nlohmann::json& visits = spend.result["hubVisits"];
  ASSERT_EQ(visits.size(), 2u) << visits.dump();
  EXPECT_EQ(visits[0]["beforeRun"], 1);
  EXPECT_EQ(visits[0]["bought"], nlohmann::json::array());
  EXPECT_TRUE(visits[1]["beforeRun"].is_null());
  ASSERT_FALSE(visits[1]["bought"].empty());
  EXPECT_EQ(visits[1]["bought"][0], "talent 1_Fortified Endurance 1");
  EXPECT_EQ(Rank(spend.record, "1_Fortified Endurance"), 1);
  EXPECT_EQ(spend.record.currency.coin, coins - visits[1]["spent"]["coin"].get<int>());
  EXPECT_EQ(Rank(plain.record, "1_Fortified Endurance"), 0);
  EXPECT_EQ(plain.record.currency.coin, coins);
}

}  // namespace
