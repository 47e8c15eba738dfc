// Assets::TryLoad: the asset, or why there is none, without a throw.
#include <fstream>

#include "platform/fixture.h"

using namespace platform;

namespace {

// Writes a small content folder to disk, starts an Engine on it and checks what TryLoad answers
// for assets that load, are missing, are cut short or have another type. One parameterized body
// serves the table of cases: it picks the template argument from the case, then copies the typed
// result into a plain LoadOutcome so that both branches share the checks. A separate test compares
// the text of a broken outcome with the exception Load throws for the same asset. In both, the
// content is written before the Engine is built.
struct Case {
  const char* name;
  const char* path;
  bool asTemplate;  // ask for a Template rather than an ObjectList
  LoadWhy why;
  const char* reason;  // a part of Reason(); empty when loaded
};

class TryLoadTest : public ::testing::TestWithParam<Case> {
 protected:
  static std::filesystem::path Content() {
    auto dir = fixture::TempFolder("try-load-content");
    std::filesystem::create_directories(dir / "resources/Lists");
    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // an Engine can read it.
    std::ofstream(dir / "resources/Lists/Good.json") << R"({ "type": "ObjectList" })";
    // Stops after the comma with no closing brace, so the file exists but does not parse: Broken,
    // not Missing.
    std::ofstream(dir / "resources/Lists/Cut.json") << R"({ "type": "ObjectList", )";
    return dir;
  }
};

TEST_P(TryLoadTest, GivesTheAssetOrWhyThereIsNone) {
  const Case& c = GetParam();
  Engine engine(fixture::Config(Content().string()));
  LoadOutcome outcome;
  bool loaded = false;
  if (c.asTemplate) {
    auto r = engine.assets().TryLoad<Template>(c.path);
    loaded = static_cast<bool>(r);
    EXPECT_EQ(loaded, r.asset != nullptr);
    outcome = r;
  } else {
    auto r = engine.assets().TryLoad<ObjectList>(c.path);
    loaded = static_cast<bool>(r);
    if (r) {
      // Load comes after TryLoad here, so equal pointers show that both hand out one cached
      // instance.
      EXPECT_EQ(r.asset, engine.assets().Load<ObjectList>(c.path)) << "the shared instance";
    }
    outcome = r;
  }
  EXPECT_EQ(outcome.why, c.why);
  EXPECT_EQ(loaded, c.why == LoadWhy::None);
  // The outcome repeats the path as it was asked for: "lists/good" stays in lower case although it
  // finds Good.json.
  EXPECT_EQ(outcome.path, c.path);
  // find() reports an empty part at position 0 of whatever text it searches, so a loaded case
  // needs the exact comparison below instead.
  if (*c.reason) {
    EXPECT_NE(outcome.Reason().find(c.reason), std::string::npos) << outcome.Reason();
  } else {
    EXPECT_EQ(outcome.Reason(), "");
  }
  // Asking again gives the same answer: a broken file is not cached as missing.
  if (c.asTemplate) {
    EXPECT_EQ(engine.assets().TryLoad<Template>(c.path).why, c.why);
  } else {
    EXPECT_EQ(engine.assets().TryLoad<ObjectList>(c.path).why, c.why);
  }
}

// The case names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, TryLoadTest,
                         ::testing::Values(Case{"loaded", "Lists/Good", false, LoadWhy::None, ""},
                                           Case{"loadedWhateverTheCase", "lists/good", false, LoadWhy::None, ""},
                                           Case{"missing", "Lists/Nowhere", false, LoadWhy::Missing,
                                                "no resource \"Lists/Nowhere\" (a ObjectList)"},
                                           Case{"unsafePathIsMissing", "../scenes/x", false, LoadWhy::Missing,
                                                "no resource \"../scenes/x\""},
                                           Case{"cutFileIsBroken", "Lists/Cut", false, LoadWhy::Broken,
                                                "\"Lists/Cut\" is broken: "},
                                           Case{"wrongTypeIsNotMissing", "Lists/Good", true, LoadWhy::WrongType,
                                                "\"Lists/Good\" is a ObjectList, not a Template"}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(TryLoad, ABrokenAssetCarriesTheContentErrorsText) {
  auto dir = fixture::TempFolder("try-load-broken");
  std::filesystem::create_directories(dir / "resources");
  std::ofstream(dir / "resources/Odd.json") << R"({ "type": "NoSuchAsset" })";
  Engine engine(fixture::Config(dir.string()));
  std::string thrown;
  try {
    engine.assets().Load("Odd");
  } catch (const ContentError& e) {
    thrown = e.what();
  }
  // If Load did not throw, thrown is still empty and the comparison with r.message would mean
  // nothing, so the test stops here.
  ASSERT_NE(thrown, "");
  auto r = engine.assets().TryLoad<ObjectList>("Odd");
  EXPECT_EQ(r.why, LoadWhy::Broken);
  EXPECT_EQ(r.message, thrown);
  EXPECT_NE(r.message.find("unknown asset type \"NoSuchAsset\""), std::string::npos) << r.message;
}

}  // namespace
