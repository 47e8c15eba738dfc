// Scene loads (at once and in the background), surviving objects, assets and template copies.
#include "platform/core/content_check.h"
#include "platform/fixture.h"

using namespace platform;
using fixture::Events;
using fixture::Recorder;

namespace {

// The event log outlives each test's engine, so every test begins by emptying it.
class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override { Events().clear(); }
  Engine engine{fixture::Config()};
};

TEST_F(SceneTest, BackgroundLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
  engine.LoadSceneNow("Alpha");
  Object* keeper = engine.CreateObject("Keeper");
  keeper->AddComponent<Recorder>();
  Object* kept_child = engine.CreateObject("KeptChild", keeper);
  engine.DontDestroyOnLoad(keeper);
  // A handle, not a pointer, because the test asks about this object again after the load has
  // freed it.
  Handle<Object> oldA = engine.Find("A");
  engine.Frame(fixture::kDt);

  auto load = engine.LoadSceneAsync("Beta");
  // Set before the first frame runs, as the load would otherwise activate as soon as it was ready.
  load->allowSceneActivation = false;
  engine.RunFrames(5, fixture::kDt);
  // Progress stops at 0.9 while activation is withheld. The old scene stays active and whole, and
  // nothing from the new one can be found.
  EXPECT_FLOAT_EQ(load->progress, 0.9f);
  EXPECT_FALSE(load->isDone);
  EXPECT_EQ(engine.activeSceneName(), "Alpha");
  EXPECT_TRUE(oldA);
  EXPECT_EQ(engine.Find("D"), nullptr) << "the held scene's objects are not live";

  // Leaves only the events of the scene change itself for the checks at the end.
  Events().clear();
  load->allowSceneActivation = true;
  engine.Frame(fixture::kDt);
  EXPECT_TRUE(load->isDone);
  EXPECT_FLOAT_EQ(load->progress, 1.0f);
  EXPECT_EQ(engine.activeSceneName(), "Beta");
  EXPECT_EQ(engine.activeSceneIndex(), 1);
  EXPECT_FALSE(oldA);
  EXPECT_NE(engine.Find("D"), nullptr);
  EXPECT_EQ(engine.Find("Keeper"), keeper) << "a surviving object outlives the load";
  EXPECT_EQ(keeper->Find("KeptChild"), kept_child);
  EXPECT_EQ(keeper->sceneName(), "DontDestroyOnLoad");
  auto e = Events();
  // The keeper was carried over without even a disable, while A went through its normal
  // destruction.
  EXPECT_EQ(std::count(e.begin(), e.end(), "Keeper.disable"), 0);
  EXPECT_NE(std::find(e.begin(), e.end(), "A.destroy"), e.end());
}

TEST_F(SceneTest, LoadByNameCompletesAtTheEndOfTheFrame) {
  engine.LoadSceneNow("Alpha");
  // Only files a request. The old scene stays active until a frame has run, so code after this
  // call still sees the old objects. The index refers to the same scene as the name Beta.
  engine.LoadScene(1);
  EXPECT_EQ(engine.activeSceneName(), "Alpha");
  engine.Frame(fixture::kDt);
  EXPECT_EQ(engine.activeSceneName(), "Beta");
  engine.LoadScene("Alpha");
  engine.Frame(fixture::kDt);
  EXPECT_EQ(engine.activeSceneName(), "Alpha");
  // Three is what one copy of Alpha holds, so neither a leftover of the earlier scene nor a
  // doubled load would pass.
  EXPECT_EQ(engine.FindObjectsOfType<Recorder>().size(), 3u) << "the reload replaced the old objects";
}

TEST_F(SceneTest, TemplateCopiesAreDeepAndRemapInnerReferences) {
  engine.LoadSceneNow("Beta");
  Object* squad = engine.Find("Squad");
  ASSERT_NE(squad, nullptr);
  EXPECT_EQ(squad->position(), Vec3(5, 0, 0));
  Object* scout = squad->Find("Scout");
  ASSERT_NE(scout, nullptr);
  auto* leader = squad->GetComponent<Recorder>();
  auto* scoutRec = scout->GetComponent<Recorder>();
  EXPECT_EQ(leader->label, "leader");
  EXPECT_EQ(leader->target.get(), scout) << "points into the copy, not the prototype";
  ASSERT_EQ(leader->targets.size(), 2u);
  EXPECT_EQ(leader->targets[0].get(), squad);
  EXPECT_EQ(leader->targets[1].get(), scout->Find("Eye"));
  // References are remapped upwards as well: the child's peer is the recorder on the copy's own
  // root.
  EXPECT_EQ(scoutRec->peer.get(), leader);

  Object* second = engine.Instantiate("Things/Squad");
  ASSERT_NE(second, nullptr);
  // Each copy is wired to its own parts, so two copies of one template never share a scout.
  EXPECT_EQ(second->GetComponent<Recorder>()->target.get(), second->Find("Scout"));
  EXPECT_NE(second->Find("Scout"), scout);

  // A copy of a live object refers to objects outside it as the original did.
  Object* loner = engine.CreateObject("Loner");
  auto* lr = loner->AddComponent<Recorder>();
  // The squad is not part of the subtree being copied, so the reference has no counterpart in the
  // copy and must be kept as it is.
  lr->target = squad;
  lr->label = "loner";
  Object* copy = engine.Instantiate(*loner, Vec3{0, 0, 9}, Quat{1, 0, 0, 0});
  EXPECT_EQ(copy->GetComponent<Recorder>()->target.get(), squad);
  EXPECT_EQ(copy->GetComponent<Recorder>()->label, "loner");
  EXPECT_EQ(copy->position(), Vec3(0, 0, 9));
}

TEST_F(SceneTest, AssetsAreSharedPerPathWhateverTheCase) {
  auto a = engine.assets().Load<ObjectList>("Enemy/Living");
  auto b = engine.assets().Load<ObjectList>("enemy/living");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(engine.assets().Load("Enemy/Nobody"), nullptr);
  EXPECT_EQ(engine.assets().LoadAll<Template>("Things").size(), 1u);

  auto req = engine.assets().LoadAtNextFrameStart("Things/Squad");
  EXPECT_FALSE(req->isDone);
  engine.Frame(fixture::kDt);
  EXPECT_TRUE(req->isDone);
  // The delayed request ends with the same shared asset that a direct load returns, not a second
  // instance.
  EXPECT_EQ(req->asset, engine.assets().Load("Things/Squad"));
}

TEST_F(SceneTest, ResourcePathsNeverLeaveTheContentFolder) {
  // Covers a parent step at the start and in the middle, an absolute path, an empty segment, a
  // drive letter, a backslash and an empty path. "Things//Squad" shows that paths are refused, not
  // tidied up, since "Things/Squad" does load. A refusal gives null and does not throw.
  for (const char* path : {"../scenes/Alpha", "/etc/passwd", "Things/../../x", "Things//Squad", "C:/x", "a\\b", ""})
    EXPECT_EQ(engine.assets().Load(path), nullptr) << path;
  EXPECT_TRUE(IsSafeResourcePath("Things/Squad"));
}

TEST(ContentCheckTest, ReportsEveryBadTypeFieldAndReferenceWithItsFile) {
  Engine engine(fixture::Config("tests/fixtures/broken"));
  // Collects the problems of the whole folder in one report instead of stopping at the first.
  ContentReport r = CheckContent(engine);
  std::vector<std::string> lines;
  for (auto& e : r.errors) lines.push_back(e.what());
  // Both texts must occur in the same line, so an error reported against the wrong file does not
  // count.
  auto has = [&](const std::string& file, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find(file) != std::string::npos && l.find(text) != std::string::npos;
    });
  };
  EXPECT_TRUE(has("Bad.json", "\"layer\" must be a whole number from 0 to 31"));
  EXPECT_TRUE(has("Bad.json", "unknown component type \"Test.NoSuchType\""));
  EXPECT_TRUE(has("Bad.json", ".label: expected a text"));
  EXPECT_TRUE(has("Bad.json", "unknown field \"colour\" of Test.Recorder"));
  EXPECT_TRUE(has("Bad.json", "no object at path \"Nowhere\""));
  EXPECT_TRUE(has("Bad.json", "no template \"Nope/Gone\""));
  EXPECT_TRUE(has("build.json", "no scene file for \"Missing\""));
  EXPECT_TRUE(has("Odd.json", "unknown asset type \"NoSuchAsset\""));
  EXPECT_TRUE(has("Cut.json", "not a JSON object"));
  // Equals the number of checks above, so an extra or repeated report fails the test too.
  EXPECT_EQ(lines.size(), 9u) << ::testing::PrintToString(lines);

  // A direct load throws on the same scene, whereas a background load keeps the failure in its
  // request.
  EXPECT_THROW(engine.LoadSceneNow("Bad"), ContentError);
}

}  // namespace
