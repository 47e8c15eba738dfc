// The bot: repeatable, playing only through inputs, with its bounds and its result file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "temp_folder.h"
#include "cli.h"
#include "runner.h"

using namespace holdout;
namespace fs = std::filesystem;

namespace {

fs::path Temp(const std::string& name) {
  fs::create_directories(testfs::Path("autoplay"));
  return testfs::Path("autoplay") / name;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Outcome {
  int code;
  std::string out, err;
};

Outcome Play(std::vector<std::string> args, const std::string& data) {
  std::ostringstream out, err;
  fs::remove_all(Temp(data));
  args.insert(args.end(), {"--headless", "--quiet", "--data-dir", Temp(data).string(), "--content",
                           (fs::path(HOLDOUT_SOURCE_DIR) / "content").string()});
  int code = Main(args, out, err);
  return {code, out.str(), err.str()};
}

TEST(AutoplayOptions, BelongTogetherAndAreChecked) {
  for (auto& [args, message] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--result", "r.json"}, "belong to --autoplay"},
           {{"--character", "1_Rookies"}, "belong to --autoplay"},
           {{"--autoplay", "--runs", "0"}, "--runs 0: expected a number of runs"},
           {{"--autoplay", "--runs", "x"}, "--runs x"},
           {{"--autoplay", "--result"}, "--result needs a value"},
       }) {
    try {
      ParseOptions(args);
      ADD_FAILURE() << "accepted " << ::testing::PrintToString(args);
    } catch (const UsageError& e) {
      EXPECT_NE(e.message.find(message), std::string::npos) << e.message;
    }
  }
  Options o = ParseOptions({"--autoplay", "--continue", "--character", "3_Medic", "--runs", "4", "--result", "r.json"});
  EXPECT_TRUE(o.autoplay && o.continueRun);
  EXPECT_EQ(o.character, "3_Medic");
  EXPECT_EQ(o.runs, 4);
  EXPECT_EQ(o.result, "r.json");
}

// From launch: the splash, the hub's play button, the first unlocked character, into the run.
TEST(Autoplay, OneSeedPlaysTheSameSessionTwiceAndItsRecordingReplaysWithoutTheBot) {
  std::string traces[2], results[2];
  auto rec = Temp("bot.txt");
  for (int i = 0; i < 2; ++i) {
    auto trace = Temp("t" + std::to_string(i) + ".jsonl"), result = Temp("r" + std::to_string(i) + ".json");
    std::vector<std::string> args = {"--autoplay", "--seed", "11", "--seconds", "30", "--trace", trace.string(),
                                     "--result", result.string()};
    if (i == 0) args.insert(args.end(), {"--record", rec.string()});
    Outcome r = Play(args, "d" + std::to_string(i));
    ASSERT_EQ(r.code, 0) << r.err;
    traces[i] = ReadAll(trace);
    results[i] = ReadAll(result);
  }
  EXPECT_EQ(traces[0], traces[1]);
  EXPECT_EQ(results[0], results[1]);
  auto j = nlohmann::json::parse(results[0]);
  EXPECT_EQ(j["character"], "1_Rookies");
  EXPECT_EQ(j["map"], 0);
  EXPECT_EQ(j["difficulty"], 0);
  EXPECT_TRUE(j["victory"].is_null());  // no end screen says it yet
  EXPECT_GT(j["secondsSurvived"].get<double>(), 15.0);
  EXPECT_EQ(j["weaponsUsed"], nlohmann::json::array({"BaseballBat"}));
  for (const char* field : {"kills", "coinsGained", "damageTaken", "damageDealt", "levelUpPicks"})
    EXPECT_TRUE(j.contains(field)) << field;
  EXPECT_EQ(j["runsPlayed"], 0);
  EXPECT_FALSE(j["finished"].get<bool>());  // --seconds ended the session before any run did
  // The trace reached the run, and the player walked there.
  EXPECT_NE(traces[0].find("\"scene\":\"Main\""), std::string::npos);
  // Everything the bot did went through the inputs: its recording, played without it, is the same session.
  auto replayed = Temp("replayed.jsonl");
  Outcome r = Play({"--seed", "11", "--script", rec.string(), "--trace", replayed.string()}, "d2");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadAll(replayed), traces[0]);
}

TEST(Autoplay, ACharacterThatCannotBePlayedEndsTheSessionWithTwo) {
  Outcome unknown = Play({"--autoplay", "--character", "9_Nobody", "--seconds", "60"}, "c1");
  EXPECT_EQ(unknown.code, kExitUsage);
  EXPECT_NE(unknown.err.find("no character \"9_Nobody\" (the tiles are 1_Rookies, 2_Slugger"), std::string::npos)
      << unknown.err;
  Outcome locked = Play({"--autoplay", "--character", "7_Veteran", "--seconds", "60"}, "c2");
  EXPECT_EQ(locked.code, kExitUsage);
  EXPECT_NE(locked.err.find("the character 7_Veteran is locked"), std::string::npos) << locked.err;
}

// A run that nothing ends (no end screen in the scene) must not hang the bot.
TEST(Autoplay, ARunThatNeverEndsIsGivenUpAfterItsBound) {
  auto result = Temp("bound.json");
  Outcome r = Play({"--autoplay", "--scene", "Main", "--result", result.string()}, "b1");
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_NE(r.err.find("gave up: the run in \"Main\" did not end within 900 s"), std::string::npos) << r.err;
  auto j = nlohmann::json::parse(ReadAll(result));
  EXPECT_FALSE(j["finished"].get<bool>());
  EXPECT_NEAR(j["secondsSurvived"].get<double>(), 900, 1);
}

}  // namespace
