// Content nested deeper than objects may be: found by fuzzing the scene and template loaders, where
// 50,000 levels of children exhausted the stack (and 10,000 already did under AddressSanitizer).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/content.h"
#include "platform/core/content_check.h"
#include "platform/core/engine.h"
#include "runner.h"
#include "temp_folder.h"
#include "types.h"

namespace fs = std::filesystem;

namespace {

// An object with `levels` levels of single children below and including it.
std::string Nested(int levels, const std::string& leaf = "{}") {
  // Built with loops, so 50,000 levels cost no stack here. The leaf is the last level: Nested(1)
  // is the leaf alone, and Nested(3) is L1 holding L2 holding the leaf.
  std::string out;
  for (int i = 1; i < levels; ++i) out += R"({"name":"L)" + std::to_string(i) + R"(","children":[)";
  out += leaf;
  for (int i = 1; i < levels; ++i) out += "]}";
  return out;
}

// The content is written once for the suite and shared by its tests, which only read it; the data
// folder lies under the same root and is removed with it.
class DeepContentTest : public ::testing::Test {
 protected:
  static fs::path Root() { return testfs::Path("deep"); }
  static void Write(const std::string& rel, const std::string& text) {
    fs::path file = Root() / rel;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
  static void SetUpTestSuite() {
    fs::remove_all(Root());
    // The heights 56, 58 and 200 below and the "256 levels" in the expected message are worked out
    // for a limit of 256, so they have to change along with it.
    const int limit = platform::kMaxObjectDepth;
    // Only Edge is in the build list, yet the check is expected to report the other scene files as
    // well.
    Write("scenes/build.json", R"({"scenes": ["Edge"]})");
    Write("scenes/Edge.json", R"({"objects": [)" + Nested(limit) + "]}");
    Write("scenes/Over.json", R"({"objects": [)" + Nested(limit + 1) + "]}");
    Write("scenes/Deep.json", R"({"objects": [)" + Nested(50000) + "]}");
    // A template copy counts at its full height where it is placed.
    Write("resources/Deep/Tall.json", R"({"type": "Template", "object": )" + Nested(200) + "}");
    // Nested(56) puts 55 objects above the copy, 55 + 200 = 255 levels; Nested(58) puts 57 above
    // it, 257 levels, one too many.
    Write("scenes/Stacked.json", R"({"objects": [)" + Nested(56, R"({"template": "Deep/Tall"})") + "," +
                                     Nested(58, R"({"template": "Deep/Tall"})") + "]}");
    // No scene places this template, so its error has to come from checking the template itself.
    Write("resources/Deep/Tower.json", R"({"type": "Template", "object": )" + Nested(50000) + "}");
  }
  static void TearDownTestSuite() { fs::remove_all(Root()); }
  static platform::EngineConfig Config() {
    holdout::RegisterAllTypes();
    platform::EngineConfig c;
    c.contentRoot = Root();
    c.dataFolder = Root() / "data";
    return c;
  }
};

TEST_F(DeepContentTest, NestingBeyondTheLimitIsAContentErrorWithItsPlace) {
  platform::Engine engine(Config());
  platform::ContentReport r = platform::CheckContent(engine);
  std::vector<std::string> lines;
  for (auto& e : r.errors) lines.push_back(e.what());
  // Counts the errors that contain both texts, so a 1 below also rules out a repeated report.
  auto count = [&](const std::string& file, const std::string& text) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find(file) != std::string::npos && l.find(text) != std::string::npos;
    });
  };
  const std::string deeper = "objects nest deeper than 256 levels";
  EXPECT_EQ(count("Over.json", "objects[0] L1 /children[0] L2 /children[0]"), 1) << ::testing::PrintToString(lines);
  EXPECT_EQ(count("Over.json", deeper), 1);
  EXPECT_EQ(count("Deep.json", deeper), 1);
  EXPECT_EQ(count("Tower.json", deeper), 1);
  // 55 levels above a 200-level copy fit; 57 do not.
  EXPECT_EQ(count("Stacked.json", "objects[1] L1 /"), 1);
  EXPECT_EQ(count("Stacked.json", "a copy of template \"Deep/Tall\" here: " + deeper), 1);
  // One error for each tree that is too deep, not one per level below the limit, and none for Edge
  // or Tall.
  EXPECT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);

  EXPECT_THROW(engine.LoadSceneNow("Deep"), platform::ContentError);
  // Loaded after the failed load on the same engine, which must still work.
  engine.LoadSceneNow("Edge");
  platform::Object* o = engine.Find("L1");
  int levels = 0;
  // Follows the first child down from L1, counting L1 and the unnamed leaf; had L1 not been found,
  // the count would stay 0 and fail below.
  for (; o; o = o->children().empty() ? nullptr : o->children().front()) ++levels;
  EXPECT_EQ(levels, platform::kMaxObjectDepth);
}

TEST_F(DeepContentTest, TheContentCheckExitsWithThree) {
  std::ostringstream out, err;
  int code = holdout::Main({"--check-content", "--content", Root().string(), "--data-dir", (Root() / "data").string()},
                           out, err);
  EXPECT_EQ(code, holdout::kExitContent);
  EXPECT_NE(err.str().find("Deep.json: objects[0] L1 /"), std::string::npos) << err.str().substr(0, 400);
}

}  // namespace
