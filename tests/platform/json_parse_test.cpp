// Reading JSON from outside: one pass, key order kept, a key given twice as the library's own
// parser keeps it, and nesting past the limit left out and said.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/core/json_parse.h"
#include "platform/core/services.h"
#include "platform/fixture.h"

using namespace platform;

namespace {

std::string Nest(int levels, const std::string& inner = "1") {
  return std::string(static_cast<size_t>(levels), '[') + inner + std::string(static_cast<size_t>(levels), ']');
}

TEST(ParseJsonTest, ReadsLikeTheLibraryWithinTheLimit) {
  // A table of texts read both ways: the same value (key order included) or both refused.
  std::string many = "{";
  for (int i = 0; i < 40; ++i)
    many += (i ? "," : "") + std::string("\"k") + std::to_string(i % 25) + "\":" + std::to_string(i);
  many += "}";
  for (std::string text :
       {std::string(R"({"b":1,"a":[true,null,"x",{"c":-2.5e3}],"b":2})"), std::string(R"({"z":{},"y":[]})"), many,
        std::string("[1,2"), std::string("{\"a\":1}x"), std::string("\"\xff\""), std::string(""),
        std::string("18446744073709551615"), std::string(R"({"a":1,"a":{"b":2},"c":3})")}) {
    ParsedJson mine = ParseJson(text);
    nlohmann::ordered_json theirs = nlohmann::ordered_json::parse(text, nullptr, false);
    EXPECT_EQ(mine.value.is_discarded(), theirs.is_discarded()) << text;
    if (!theirs.is_discarded()) {
      EXPECT_EQ(mine.value.dump(), theirs.dump()) << text;
      EXPECT_TRUE(mine.ok()) << text;
    } else {
      EXPECT_FALSE(mine.error.empty()) << text;
    }
  }
}

TEST(ParseJsonTest, NestingPastTheLimitIsLeftOutAndSaid) {
  ParsedJson edge = ParseJson(Nest(kMaxJsonDepth));
  EXPECT_TRUE(edge.ok()) << "exactly at the limit";
  ParsedJson over = ParseJson(R"({"deep":)" + Nest(70000) + R"(,"after":[1,2]})");
  EXPECT_TRUE(over.tooDeep);
  EXPECT_FALSE(over.ok());
  EXPECT_EQ(over.error, "nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  ASSERT_TRUE(over.value.is_object()) << "what lies within the limit is still read";
  EXPECT_EQ(over.value["after"], nlohmann::ordered_json::parse("[1,2]"));
  // The deep value stops at the limit, with null where the rest was.
  const nlohmann::ordered_json* v = &over.value["deep"];
  int levels = 1;
  while (v->is_array() && !v->empty()) {
    v = &(*v)[0];
    ++levels;
  }
  EXPECT_TRUE(v->is_null());
  EXPECT_EQ(levels, kMaxJsonDepth);
}

TEST(FilesTest, TheLaunchCheckWritesRealBytesAndFlushesThem) {
  // An empty file takes no block, so a full disk let the old check pass.
  auto dir = fixture::TempFolder("launch-check");
  long probeSize = -1;
  SetFileFaultHook([&](FileStep step, const fs::path& path) {
    if (step == FileStep::Rename && path.filename() == ".holdout-write-check")
      for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("..holdout-write-check.", 0) == 0)
          probeSize = static_cast<long>(e.file_size());
    return 0;
  });
  EXPECT_TRUE(CheckWritableFolder(dir));
  SetFileFaultHook({});
  EXPECT_GE(probeSize, 4096);
  SetFileFaultHook([](FileStep step, const fs::path&) { return step == FileStep::Write ? ENOSPC : 0; });
  std::string why;
  EXPECT_FALSE(CheckWritableFolder(dir, &why));
  SetFileFaultHook({});
  EXPECT_NE(why.find(std::strerror(ENOSPC)), std::string::npos) << why;
  EXPECT_TRUE(fs::is_empty(dir)) << "nothing left behind";
}

}  // namespace
