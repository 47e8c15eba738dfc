// The bot: repeatable, playing only through inputs, with its bounds and its result file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <set>

#include "game_run.h"
#include "temp_folder.h"
#include "autoplay.h"
#include "combat/skill_so.h"
#include "cli.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "runner.h"

using namespace holdout;
namespace fs = std::filesystem;

namespace {

fs::path Temp(const std::string& name) { return game_run::Temp("autoplay", name); }
using game_run::Outcome;
using game_run::ReadAll;
Outcome Play(std::vector<std::string> args, const std::string& data) {
  args.insert(args.end(), {"--headless", "--quiet"});
  return game_run::Play("autoplay", std::move(args), data);
}

TEST(AutoplayOptions, BelongTogetherAndAreChecked) {
  for (auto& [args, message] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--result", "r.json"}, "belong to --autoplay"},
           {{"--character", "1_Rookies"}, "belong to --autoplay"},
           {{"--spend"}, "belong to --autoplay"},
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
  EXPECT_FALSE(o.spend);
  EXPECT_TRUE(ParseOptions({"--autoplay", "--spend"}).spend);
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
  EXPECT_EQ(j["weaponsUsed"], nlohmann::json::array({"Pistol"})) << "the Rookie's starter";
  for (const char* field : {"kills", "coinsGained", "damageTaken", "damageDealt", "levelUpPicks"})
    EXPECT_TRUE(j.contains(field)) << field;
  EXPECT_EQ(j["runsPlayed"], 0);
  EXPECT_FALSE(j["finished"].get<bool>());  // --seconds ended the session before any run did
  // The trace reached the run, and the player walked there (the player starts at the origin).
  EXPECT_NE(traces[0].find("\"scene\":\"Main\""), std::string::npos);
  auto last = nlohmann::json::parse(traces[0].substr(traces[0].rfind('\n', traces[0].size() - 2) + 1));
  EXPECT_GT(std::hypot(last["player"]["x"].get<double>(), last["player"]["z"].get<double>()), 1.0) << last;
  // Everything the bot did went through the inputs: its recording, played without it, is the same session.
  auto replayed = Temp("replayed.jsonl");
  Outcome r = Play({"--seed", "11", "--script", rec.string(), "--trace", replayed.string()}, "d2");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadAll(replayed), traces[0]);
}

// A lost run from launch to the hub: a first launch's own record, moved to a difficulty the bot
// cannot survive, and every field of the result as the defeat left it.
TEST(Autoplay, TheResultOfALostRunHoldsEveryField) {
  auto data = Temp("defeat");
  fs::remove_all(data);
  std::ostringstream out, err;
  const std::string content = (fs::path(HOLDOUT_SOURCE_DIR) / "content").string();
  ASSERT_EQ(Main({"--headless", "--quiet", "--seconds", "10", "--data-dir", data.string(), "--content", content}, out, err), 0)
      << err.str();
  auto record = nlohmann::ordered_json::parse(ReadAll(data / "PlayerData.json"));
  ASSERT_TRUE(record.contains("playerMap") && record.contains("difficulty")) << record;
  record["difficulty"] = 40;  // strikes of nine times their damage
  std::ofstream(data / "PlayerData.json") << record.dump();
  auto result = Temp("defeat.json");
  int code = Main({"--autoplay", "--headless", "--quiet", "--seed", "1", "--data-dir", data.string(), "--content", content,
                   "--result", result.string()},
                  out, err);
  ASSERT_EQ(code, 0) << err.str();
  auto j = nlohmann::json::parse(ReadAll(result));
  EXPECT_EQ(j["map"], 0);
  EXPECT_EQ(j["difficulty"], 40) << "the difficulty the run began at";
  EXPECT_EQ(j["character"], "1_Rookies");
  EXPECT_EQ(j["victory"], false);
  EXPECT_TRUE(j["finished"].get<bool>());
  EXPECT_EQ(j["runsPlayed"], 1);
  const double survived = j["secondsSurvived"].get<double>();
  EXPECT_GT(survived, 5.0) << "the first zombies take seconds to walk in from their ring";
  EXPECT_LT(survived, 600.0) << "died before the clock ran out";
  EXPECT_GE(j["damageTaken"].get<int>(), 50) << "at least the Rookie's whole health";
  EXPECT_GE(j["kills"].get<int>(), 0);
  EXPECT_GE(j["coinsGained"].get<int>(), 0);
  EXPECT_GT(j["damageDealt"].get<int>(), 0);
  EXPECT_EQ(j["weaponsUsed"], nlohmann::json::array({"Pistol"}));
  // Every pick is an option the skill groups offer, and the order of the bot's priority holds
  // inside each group: nothing below an offered option that ranks higher.
  const std::set<std::string> never = {"Crit Damage +25%", "Berserk", "Double Attack", "Explosive +10%",
                                       "Evasion +10%", "Slow enemy attack speed", "Shield", "Durability",
                                       "Attack Speed +5%", "Movement Speed +5%"};
  ASSERT_TRUE(j["levelUpPicks"].is_array());
  EXPECT_FALSE(j["levelUpPicks"].empty()) << "a lost run still opened a skill chest";
  for (auto& pick : j["levelUpPicks"]) {
    ASSERT_TRUE(pick.is_string());
    EXPECT_FALSE(never.count(pick.get<std::string>())) << pick << " lies below another option of its group";
  }
  EXPECT_EQ(j["runs"].size(), 1u);
  EXPECT_EQ(j["runs"][0]["levelUpPicks"], j["levelUpPicks"]);
}

// The room run played by the bot: it fights the waves, walks through the gates to the last room
// and ends, either way, back in the home within its bound; the same seed plays the same session.
TEST(Autoplay, TheRoomRunIsPlayedToItsResultAndBackHome) {
  std::string traces[2];
  for (int i = 0; i < 2; ++i) {
    auto result = Temp("room" + std::to_string(i) + ".json");
    auto trace = Temp("room" + std::to_string(i) + ".jsonl");
    Outcome r = Play(
        {"--autoplay", "--scene", "LevelScene", "--seed", "3", "--result", result.string(), "--trace", trace.string()},
        "room" + std::to_string(i));
    ASSERT_EQ(r.code, 0) << r.err;
    auto j = nlohmann::json::parse(ReadAll(result));
    EXPECT_TRUE(j["finished"].get<bool>());
    EXPECT_EQ(j["runsPlayed"], 1);
    EXPECT_TRUE(j["victory"].is_boolean());
    EXPECT_LT(j["secondsSurvived"].get<double>(), 900);
    traces[i] = ReadAll(trace);
  }
  EXPECT_EQ(traces[0], traces[1]);
  int lastRoom = 0;
  bool home = false;
  std::istringstream lines(traces[0]);
  for (std::string line; std::getline(lines, line);) {
    auto j = nlohmann::json::parse(line);
    if (j.contains("room")) lastRoom = std::max(lastRoom, j["room"]["room"].get<int>());
    home = home || j["scene"] == "MainWithUI";
  }
  EXPECT_EQ(lastRoom, 4) << "every gate on the way was walked through";
  EXPECT_TRUE(home);
}

// A new player's whole tutorial, played by the bot from launch: hub -> story door -> every stage to
// the last, the stage-3 room run ending in the death it asks for, and the home unlocked at the end.
TEST(Autoplay, TheStoryIsPlayedFromTheHubThroughEveryTutorialStage) {
  auto trace = Temp("story.jsonl");
  Outcome r =
      Play({"--autoplay", "--story", "--headless", "--quiet", "--seed", "3", "--trace", trace.string()}, "story");
  ASSERT_EQ(r.code, 0) << r.err;
  std::set<int> stages;
  std::vector<std::string> scenes;
  nlohmann::json last;
  std::istringstream lines(ReadAll(trace));
  for (std::string line; std::getline(lines, line);) {
    last = nlohmann::json::parse(line);
    if (scenes.empty() || scenes.back() != last["scene"]) scenes.push_back(last["scene"]);
    if (last.contains("story")) stages.insert(last["story"]["stage"].get<int>());
  }
  EXPECT_EQ(stages, (std::set<int>{0, 4, 5, 6, 7, 8})) << "the home seen at each stage it opens at";
  const std::vector<std::string> route = {"_First",     "NewHome",    "MainWithUI", "LevelScene",
                                          "MainWithUI", "LevelScene", "MainWithUI"};
  EXPECT_EQ(scenes, route);
  ASSERT_TRUE(last.contains("story"));
  EXPECT_EQ(last["story"]["stage"], 8);
  EXPECT_TRUE(last["story"]["locked"].empty()) << "the unlock opened every zone of the home";
  EXPECT_TRUE(last["story"]["dialog"].is_null());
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

// A run that nothing ends (no end screen in the scene, as in the story's home) must not hang the bot.
TEST(Autoplay, ARunThatNeverEndsIsGivenUpAfterItsBound) {
  auto result = Temp("bound.json");
  // A scene with nothing in it: no end screen, no result panel, nothing to fight.
  fs::path root = Temp("bound-content");
  fs::remove_all(root);
  fs::create_directories(root / "scenes");
  fs::create_directories(root / "resources");
  std::ofstream(root / "scenes/Idle.json") << R"({"objects": []})";
  std::ofstream(root / "scenes/build.json") << R"({"scenes": ["Idle"]})";
  Outcome r = Play({"--autoplay", "--content", root.string(), "--scene", "Idle", "--result", result.string()}, "b1");
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_NE(r.err.find("gave up: the run in \"Idle\" did not end within 900 s"), std::string::npos) << r.err;
  auto j = nlohmann::json::parse(ReadAll(result));
  EXPECT_FALSE(j["finished"].get<bool>());
  EXPECT_NEAR(j["secondsSurvived"].get<double>(), 900, 1);
}


// The bot's decisions on a bare arena: a player, and what the case puts around it.
class Arena : public ::testing::Test {
 protected:
  struct Thing {
    const char* tag;
    float x, z;
  };
  std::unique_ptr<platform::Engine> Make(const std::vector<Thing>& things) {
    fs::path root = Temp("arena-content");
    fs::remove_all(root);
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "resources");
    nlohmann::json objects = nlohmann::json::array({{{"name", "Player"}, {"tag", "Player"}, {"position", {0, 0, 0}}}});
    int n = 0;
    for (auto& t : things)
      objects.push_back({{"name", "T" + std::to_string(n++)}, {"tag", t.tag}, {"position", {t.x, 0, t.z}}});
    std::ofstream(root / "scenes/Arena.json") << nlohmann::json{{"objects", objects}}.dump();
    std::ofstream(root / "scenes/NewHome.json") << R"({"objects": []})";
    std::ofstream(root / "scenes/build.json") << R"({"scenes": ["NewHome", "Arena"]})";
    platform::EngineConfig c;
    c.contentRoot = root;
    c.dataFolder = Temp("arena-data");
    c.headless = true;
    auto e = std::make_unique<platform::Engine>(c);
    e->LoadSceneNow("Arena");
    return e;
  }
  // What the bot queues for the frame at `t`, as script verbs.
  std::vector<std::string> Decide(platform::Engine& e, Autoplay& bot, double t) {
    std::vector<std::string> seen;
    e.input().SetQueueObserver([&](const platform::InputEvent& ev) {
      if (ev.kind == platform::InputEvent::GamepadStick)
        seen.push_back("stick " + std::to_string(static_cast<int>(std::round(ev.position.x * 100))) + " " +
                       std::to_string(static_cast<int>(std::round(ev.position.y * 100))));
      else seen.push_back((ev.kind == platform::InputEvent::KeyDown ? "keydown " : "keyup ") + ev.key);
    });
    bot.BeforeFrame(e, t);
    e.Frame(1.0f / 60);
    bot.AfterFrame(e);
    e.input().SetQueueObserver(nullptr);
    return seen;
  }
  using Says = std::vector<std::string>;
  // The x of a "stick X Y" line, in hundredths; none for another line.
  static std::optional<int> StickX(const std::string& line) {
    std::istringstream in(line);
    std::string verb;
    int x = 0;
    if (!(in >> verb >> x) || verb != "stick") return std::nullopt;
    return x;
  }
};

TEST_F(Arena, TheBotStandsForTheAttackWalksAwayFromTheCrowdAndToLootAndDashesOutOfASurround) {
  {
    auto e = Make({{"Enemy", 3, 0}});  // within reach: stand still, the attack fires
    Autoplay bot({});
    Decide(*e, bot, 0.02);  // enters the run
    EXPECT_EQ(Decide(*e, bot, 1), Says{});
  }
  {
    auto e = Make({{"Enemy", 6, 0}, {"Enemy", 7, 1}});  // out of reach, to the east: walk west
    Autoplay bot({});
    Decide(*e, bot, 0.02);
    Says s = Decide(*e, bot, 1);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_LE(StickX(s[0]).value_or(0), -95) << s[0] << ": west, a little south of the one to the north-east";
    EXPECT_NE(s[0].find(" -", 7), std::string::npos) << s[0];
  }
  {
    auto e = Make({{"LootBox", 0, 10}});  // nothing in the way: walk to the box
    Autoplay bot({});
    Decide(*e, bot, 0.02);
    EXPECT_EQ(Decide(*e, bot, 1), Says{"stick 0 100"});
  }
  {
    // Four on the east side, close: dash west, and let the button go a moment later.
    auto e = Make({{"Enemy", 1, 1}, {"Enemy", 1.2f, -1}, {"Enemy", 2, 0}, {"Enemy", 1.5f, 0.3f}});
    Autoplay bot({});
    Decide(*e, bot, 0.02);
    Says s = Decide(*e, bot, 1);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_LE(StickX(s[0]).value_or(0), -90) << s[0];
    EXPECT_EQ(s[1], "keydown GamepadSouth");
    // The next steer, still surrounded and crowded, walks on west while the dash recharges.
    s = Decide(*e, bot, 1.2);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0], "keyup GamepadSouth");
    EXPECT_LE(StickX(s[1]).value_or(0), -90) << s[1];
  }
}

TEST_F(Arena, EachReturnToTheHubCountsARunAndTheLastOneEndsTheSession) {
  auto e = Make({});
  Autoplay bot({false, "", 2});
  for (int run = 1; run <= 2; ++run) {
    Decide(*e, bot, run * 10.0);
    ASSERT_FALSE(bot.finished());
    e->LoadSceneNow("NewHome");
    Decide(*e, bot, run * 10.0 + 5);
    e->LoadSceneNow("Arena");
  }
  EXPECT_TRUE(bot.finished());
  EXPECT_EQ(bot.exitCode(), 0);
  auto j = bot.Result();
  EXPECT_EQ(j["runsPlayed"], 2);
  EXPECT_TRUE(j["finished"].get<bool>());
  EXPECT_EQ(j["runs"].size(), 2u);
  EXPECT_TRUE(j["runs"][0]["ended"].get<bool>());
}

}  // namespace

namespace {

TEST(AutoplayCards, SurvivalBeforeAttackBeforeTheFirstCardAmongTheCardsShown) {
  using T = Kavrel::SkillSO::TypeOptionSkill;
  struct Case {
    std::vector<T> options;
    size_t cards, pick;
  };
  for (const Case& c : std::vector<Case>{
           {{T::movementSpeed, T::atkSpd, T::maxHP}, 3, 2},          // health first
           {{T::damage, T::damageReduction, T::evasion}, 3, 1},      // damage reduction before attack
           {{T::cd, T::cr, T::berserk}, 3, 1},                       // crit chance before crit damage
           {{T::slowEnemyAtk, T::berserk, T::durability}, 3, 0},     // nothing ranked: the first card
           {{T::durability, T::damage, T::maxHP}, 2, 1},             // only what the cards show
           {{T::maxHP, T::maxHP}, 3, 0},                             // a tie: the earlier card
           {{}, 3, 0},
       }) {
    Kavrel::SkillSO group;
    for (T t : c.options) group.skillOptions.push_back({"o", nullptr, t, 1});
    EXPECT_EQ(Autoplay::CardPriority(group, c.cards), c.pick) << ::testing::PrintToString(c.options.size());
  }
}

}  // namespace
