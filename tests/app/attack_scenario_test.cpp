// A scripted walk through the practice yard (a fixture scene of the tests: the run's player, its
// weapon slots and four practice targets on open ground, no horde): the player strides towards a
// practice target, stands still and the pistol does the rest; walks on before it falls, shoots the
// next one, and turns back to finish the first. The trace shows it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "runner.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::string PlayYard(const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path trace = folder / "t.jsonl";
  std::ostringstream out, err;
  int code = holdout::Main({"--headless", "--scene", "PracticeYard", "--seconds", "20", "--seed", "3", "--content",
                            (fs::path(HOLDOUT_SOURCE_DIR) / "tests/fixtures/yard").string(), "--script",
                            (fs::path(HOLDOUT_SOURCE_DIR) / "tests/fixtures/scripts/practice.txt").string(), "--trace",
                            trace.string(), "--data-dir", (folder / "data").string()},
                           out, err);
  EXPECT_EQ(code, 0) << err.str();
  std::ifstream in(trace);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PracticeYard, ThePlayerShootsWhileStandingAndHoldsFireWhileWalking) {
  const fs::path base = testfs::Path("practice");
  const std::string first = PlayYard(base / "a");
  std::istringstream lines(first);
  std::vector<nlohmann::json> trace;
  for (std::string l; std::getline(lines, l);) trace.push_back(nlohmann::json::parse(l));
  ASSERT_GE(trace.size(), 20u);
  std::vector<std::string> targets;
  for (auto& t : trace) {
    ASSERT_TRUE(t.contains("attack"));
    const auto& a = t["attack"];
    EXPECT_EQ(a["weapon"], "Pistol") << "the Rookie's starter";
    EXPECT_EQ(a["slots"], 1);
    if (a["target"].is_string() && (targets.empty() || targets.back() != a["target"])) targets.push_back(a["target"]);
  }
  EXPECT_EQ(targets, (std::vector<std::string>{"Target1", "Target4", "Target1"}));
  EXPECT_EQ(trace[0]["attack"]["dealt"], 0) << "nothing within reach at the start";
  EXPECT_EQ(trace.back()["attack"]["dealt"], 240) << "both targets of 120 fall, 10 a shot";
  EXPECT_TRUE(trace.back()["attack"]["target"].is_null());
  EXPECT_EQ(PlayYard(base / "b"), first) << "a seeded, scripted run is the same every time";
  fs::remove_all(base);
}

}  // namespace
