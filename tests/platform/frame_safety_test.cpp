// A fault inside one frame (a scene or asset that cannot be loaded, a sequence or component that
// throws) is logged, fails its own request and leaves the rest of the frame running.
#include <fstream>

#include "platform/core/task.h"
#include "platform/fixture.h"

using namespace platform;

namespace {

// Provokes failures in component callbacks, a server, sequences, scene loads and asset loads, and
// checks that the engine contains each one. The first test queues bad requests ahead of good ones
// and runs a few frames; each failure must show up in its own request or task and in the log,
// while the later work completes. The second puts healthy components on both sides of a throwing
// one and counts their ticks. The log is shared, so each test clears it before provoking anything.
class Thrower : public Component {
 public:
  static constexpr const char* kTypeName = "Test.Thrower";
  int ticks = 0;
  void EveryFrame() override {
    // Throws on the second tick alone, so the component has run normally once before it fails.
    if (++ticks == 2) throw std::runtime_error("broken on purpose");
  }
};

class ThrowingServer : public Server {
 public:
  void FrameEnd(const Clock&) override { throw std::runtime_error("server broke"); }
};

Task FailAfterAFrame() {
  // The call itself runs the body up to here; the throw below therefore happens later, when a
  // frame resumes the sequence.
  co_await NextFrame();
  throw std::runtime_error("sequence failed on purpose");
}

Task AwaitFailure(Task inner, bool* resumed) {
  // A failed inner task must resume this one normally. If the await rethrew, the line below would
  // be skipped and resumed would stay false.
  co_await inner;
  *resumed = true;
}

// The unreachable co_return makes this a coroutine, so the exception is stored in the Task. In a
// plain function it would escape to the caller.
Task FailAtOnce() {
  throw std::runtime_error("failed before waiting");
  co_return;
}

TEST(FrameSafety, FailuresAreLoggedAndTheRestOfTheFrameGoesOn) {
  // The fixture content plus a scene and an asset that are not valid content.
  auto content = fixture::TempFolder("frame-safety-content");
  std::filesystem::copy(fixture::Source("tests/fixtures/content"), content, std::filesystem::copy_options::recursive);
  std::filesystem::copy_file(fixture::Source("tests/fixtures/broken/scenes/Bad.json"), content / "scenes/Bad.json");
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the engine reads it.
  std::ofstream(content / "resources/Things/Broken.json") << R"({ "type": "NoSuchAsset" })";

  Log::SetEnabled(true);
  Log::Clear();
  Engine engine(fixture::Config(content.string()));
  engine.LoadSceneNow("Alpha");
  Register<Thrower>();
  Object* thrower = engine.CreateObject("Thrower");
  thrower->AddComponent<Thrower>();
  auto* ticker = engine.CreateObject("Ticker")->AddComponent<fixture::Recorder>();

  // Order matters: the broken asset and both broken scenes are requested before the good ones,
  // which must still be reached.
  auto badAsset = engine.assets().LoadAtNextFrameStart("Things/Broken");
  auto goodAsset = engine.assets().LoadAtNextFrameStart("Things/Squad");
  auto unknown = engine.LoadSceneAsync("Nowhere");
  auto cracked = engine.LoadSceneAsync("Bad");
  auto good = engine.LoadSceneAsync("Beta");
  bool resumed = false;
  Task failing = FailAfterAFrame();
  Task awaiting = AwaitFailure(failing, &resumed);
  Task atOnce = FailAtOnce();
  EXPECT_TRUE(atOnce.done());
  EXPECT_EQ(atOnce.error(), "failed before waiting");

  ASSERT_NO_THROW(engine.RunFrames(4, fixture::kDt));

  EXPECT_TRUE(badAsset->isDone);
  EXPECT_EQ(badAsset->asset, nullptr);
  EXPECT_NE(badAsset->error.find("Broken.json"), std::string::npos) << badAsset->error;
  EXPECT_TRUE(goodAsset->isDone);
  EXPECT_NE(goodAsset->asset, nullptr) << "a later request in the same batch still loads";

  EXPECT_TRUE(unknown->isDone);
  EXPECT_NE(unknown->error.find("Nowhere"), std::string::npos) << unknown->error;
  EXPECT_TRUE(cracked->isDone);
  EXPECT_NE(cracked->error.find("Bad.json"), std::string::npos) << cracked->error;
  EXPECT_TRUE(good->isDone) << "a later scene load still completes";
  EXPECT_TRUE(good->error.empty());
  EXPECT_EQ(engine.activeSceneName(), "Beta");

  EXPECT_TRUE(failing.done());
  EXPECT_EQ(failing.error(), "sequence failed on purpose");
  EXPECT_TRUE(resumed) << "a sequence awaiting a failed one goes on";
  EXPECT_TRUE(awaiting.done());
  EXPECT_TRUE(awaiting.error().empty());
  // Neither the failed sequence nor the one that awaited it may remain parked in the engine.
  EXPECT_EQ(engine.waitingSequences(), 0u);

  EXPECT_TRUE(Log::Contains("Things/Broken"));
  EXPECT_TRUE(Log::Contains("scene \"Nowhere\" failed to load"));
  EXPECT_TRUE(Log::Contains("scene \"Bad\" failed to load"));
  EXPECT_TRUE(Log::Contains("sequence failed on purpose"));
  EXPECT_TRUE(Log::Contains("EveryFrame of Test.Thrower on \"Thrower\" threw: broken on purpose"));
  (void)ticker;
}

TEST(FrameSafety, AThrowingComponentOrServerDoesNotStopTheOthers) {
  Log::SetEnabled(true);
  Log::Clear();
  Register<Thrower>();
  Engine engine(fixture::Config());
  engine.AddServer<ThrowingServer>();
  // Components tick in creation order, so one recorder runs before the throw and one after it.
  // Both must reach 3, including the second frame, where the throw happens.
  auto* before = engine.CreateObject("Before")->AddComponent<fixture::Recorder>();
  engine.CreateObject("Thrower")->AddComponent<Thrower>();
  auto* after = engine.CreateObject("After")->AddComponent<fixture::Recorder>();
  ASSERT_NO_THROW(engine.RunFrames(3, fixture::kDt));
  EXPECT_EQ(before->ticks, 3);
  EXPECT_EQ(after->ticks, 3);
  EXPECT_TRUE(Log::Contains("the game server threw: server broke"));
  EXPECT_EQ(engine.time().frameCount, 3);
}

}  // namespace
