// The outpost's bot: from the kit's boot it plays the yard's economy through the stick, the same
// way twice for one seed, and ends with money earned, a worker hired and a strip walked.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>

#include "game_run.h"

namespace {

namespace fs = std::filesystem;

struct Session {
  int code;
  std::string trace;
};

Session PlayOutpost(const std::string& name, int seconds) {
  const fs::path trace = game_run::Temp("outpost-bot", name + ".jsonl");
  auto r = game_run::Play("outpost-bot",
                          {"--autoplay", "--headless", "--quiet", "--scene", "OutpostBoot", "--seed", "5", "--seconds",
                           std::to_string(seconds), "--trace", trace.string()},
                          name + "-data");
  return {r.code, game_run::ReadAll(trace)};
}

nlohmann::json LastOutpost(const std::string& trace) {
  std::istringstream in(trace);
  nlohmann::json last;
  for (std::string line; std::getline(in, line);) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object() && j.contains("outpost")) last = j["outpost"];
  }
  return last;
}

TEST(OutpostBot, PlaysTheYardTheSameWayTwiceAndEarnsHiresAndWalksTheStrip) {
  // Six minutes: the machines take the first logs, so money comes after the first hires.
  const Session a = PlayOutpost("a", 360), b = PlayOutpost("b", 360);
  ASSERT_EQ(a.code, 0);
  ASSERT_EQ(b.code, 0);
  EXPECT_EQ(a.trace, b.trace);
  const nlohmann::json end = LastOutpost(a.trace);
  ASSERT_TRUE(end.is_object()) << a.trace.substr(0, 400);
  EXPECT_GE(end["workers"].get<int>(), 1) << end.dump();
  EXPECT_EQ(end["pads"]["FencePad"].get<int>(), 20) << "the fence bought";
  EXPECT_GT(end["money"].get<int>(), 100) << end.dump();
  // A strip was built along the way: some trace line shows tiles.
  EXPECT_NE(a.trace.find("\"strip\":7"), std::string::npos);
}

}  // namespace
