// Two runs of the game binary with one seed and one input script must write the same trace, byte
// for byte: anything ordered by memory addresses, wall-clock time or an unseeded random source
// shows up here as a difference between two processes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Determinism, TwoSeededRunsOfMainWithTheSameScriptWriteTheSameTrace) {
  const fs::path binary = fs::path(HOLDOUT_BINARY_DIR) / "holdout";
  ASSERT_TRUE(fs::exists(binary)) << binary;
  const fs::path script = fs::path(HOLDOUT_SOURCE_DIR) / "tests/fixtures/scripts/joystick_dash_30s.txt";
  const fs::path folder = testfs::Fresh("determinism");
  std::string traces[2];
  for (int run = 0; run < 2; ++run) {
    fs::path trace = folder / ("trace" + std::to_string(run) + ".jsonl");
    fs::path data = folder / ("data" + std::to_string(run));  // each run starts from no saved data
    std::string command = "'" + binary.string() + "' --headless --scene Main --seed 42 --seconds 30 --script '" +
                          script.string() + "' --trace '" + trace.string() + "' --data-dir '" + data.string() +
                          "' --content '" + (fs::path(HOLDOUT_SOURCE_DIR) / "content").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    traces[run] = ReadAll(trace);
  }
  // One line a second and one at the end, each with the player's position.
  EXPECT_EQ(std::count(traces[0].begin(), traces[0].end(), '\n'), 31);
  EXPECT_NE(traces[0].find("\"player\":{\"x\""), std::string::npos);
  EXPECT_EQ(traces[0], traces[1]);
  fs::remove_all(folder);
}

}  // namespace
