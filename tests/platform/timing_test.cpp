// Invocations by name, coroutine waits, and the physics step accumulator.
#include "platform/fixture.h"

using namespace platform;
using fixture::Events;
using fixture::Recorder;

namespace {

// Advances an engine in frames of fixed length and checks in which frame delayed calls, coroutines
// and physics steps come due. Recorder components report to the shared Events() list, while
// coroutines write to variables owned by the test, which must outlive them. Sixty frames make one
// second. Delayed calls, WaitSeconds and physics follow game time and stop at time scale 0,
// whereas WaitMs goes on in real time. Random draws are checked at the end, without an engine.
class TimingTest : public ::testing::Test {
 protected:
  // Runs after the engine member is built, so entries from an earlier test and from the
  // construction are both gone.
  void SetUp() override { Events().clear(); }
  Engine engine{fixture::Config()};
  // Compares whole entries, so the trailing space in "O.say " matters.
  int Count(const std::string& e) const { return static_cast<int>(std::count(Events().begin(), Events().end(), e)); }
};

TEST_F(TimingTest, InvocationsRunOnGameTimeAndStopAtTimeScaleZero) {
  Object* o = engine.CreateObject("O");
  auto* r = o->AddComponent<Recorder>();
  r->Invoke("Ping", 0.5f);
  r->InvokeRepeating("Say", 1.0f, 1.0f);
  // 29 frames are about 0.483 s, just short of the 0.5 s delay; the 30th reaches it.
  engine.RunFrames(29, fixture::kDt);
  EXPECT_EQ(Count("O.ping"), 0);
  engine.RunFrames(1, fixture::kDt);
  EXPECT_EQ(Count("O.ping"), 1);

  engine.time().timeScale = 0;
  // Ten seconds of real time, which would give many calls if the clock were the real one.
  engine.RunFrames(600, fixture::kDt);
  EXPECT_EQ(Count("O.say "), 0) << "nothing runs while game time stands still";
  engine.time().timeScale = 1;
  engine.RunFrames(30, fixture::kDt);  // game time 1.0
  EXPECT_EQ(Count("O.say "), 1);
  engine.RunFrames(120, fixture::kDt);  // game time 3.0
  EXPECT_EQ(Count("O.say "), 3);
  EXPECT_TRUE(r->IsInvoking("Say"));
  r->CancelInvoke("Say");
  engine.RunFrames(120, fixture::kDt);
  EXPECT_EQ(Count("O.say "), 3);
  EXPECT_EQ(Count("O.ping"), 1) << "a single invocation runs once";
}

TEST_F(TimingTest, InvocationsOfADestroyedTargetAreDropped) {
  Object* o = engine.CreateObject("O");
  auto* r = o->AddComponent<Recorder>();
  r->InvokeRepeating("Ping", 0.1f, 0.1f);
  // Ten frames are about 0.167 s: past the call at 0.1 s and before the one at 0.2 s, so exactly
  // one call is recorded before the destruction.
  engine.RunFrames(10, fixture::kDt);
  engine.Destroy(o);
  engine.RunFrames(60, fixture::kDt);
  EXPECT_EQ(Count("O.ping"), 1);
}

TEST_F(TimingTest, UnknownOperationIsLoggedNotFatal) {
  Object* o = engine.CreateObject("O");
  auto* r = o->AddComponent<Recorder>();
  Log::Clear();
  r->Invoke("NoSuchThing", 0);
  engine.Frame(fixture::kDt);
  EXPECT_TRUE(Log::Contains("no operation \"NoSuchThing\" on Test.Recorder"));
}

// The handle is a parameter, so it is kept in the coroutine's frame and can be tested after the
// wait, when a raw pointer might dangle. The log is held by reference and must outlive the
// sequence.
Task Blink(Handle<Object> self, std::vector<std::string>& log) {
  log.push_back("begin");
  co_await WaitMs(300);
  if (!self) {
    log.push_back("owner gone");
    co_return;
  }
  self->SetActive(false);
  log.push_back("blinked");
}

TEST_F(TimingTest, SequenceSurvivesItsOwnerAndChecksItsHandle) {
  std::vector<std::string> log;
  Object* a = engine.CreateObject("A");
  Object* b = engine.CreateObject("B");
  // The returned Task is dropped; the sequence goes on without it.
  Blink(a, log);
  Blink(b, log);
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "begin"})) << "runs at once up to its first wait";
  engine.Destroy(b);
  engine.time().timeScale = 0;  // real-time waits go on at time scale 0
  engine.RunFrames(17, fixture::kDt);
  EXPECT_EQ(log.size(), 2u);
  engine.RunFrames(1, fixture::kDt);  // 18 frames = 300 ms
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "begin", "blinked", "owner gone"}));
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(engine.waitingSequences(), 0u);
}

Task Step(std::vector<int>& out, int id, float seconds) {
  co_await WaitSeconds(seconds);
  out.push_back(id);
}

Task Outer(std::vector<int>& out) {
  out.push_back(0);
  // The wait of the first Step begins here, not at the co_await. The second Step is created after
  // the first has ended, so the two add up to 0.75 s.
  Task a = Step(out, 1, 0.5f);
  co_await a;
  co_await Step(out, 2, 0.25f);
  co_await NextFrame();
  out.push_back(3);
}

TEST_F(TimingTest, SequencesAwaitEachOtherOnGameTime) {
  std::vector<int> out;
  Task t = Outer(out);
  EXPECT_FALSE(t.done());
  engine.time().timeScale = 0;
  engine.RunFrames(100, fixture::kDt);
  EXPECT_EQ(out, std::vector<int>{0}) << "game-time waits stop at time scale 0";
  engine.time().timeScale = 1;
  engine.RunFrames(30, fixture::kDt);
  EXPECT_EQ(out, (std::vector<int>{0, 1}));
  // 15 frames are the 0.25 s of the second Step. Outer resumes in that same frame but then meets
  // NextFrame, so 3 needs one frame more.
  engine.RunFrames(15, fixture::kDt);
  EXPECT_EQ(out, (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(t.done());
  engine.Frame(fixture::kDt);
  EXPECT_EQ(out, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_TRUE(t.done());
}

Task Forever(int& resumed) {
  for (;;) {
    co_await NextFrame();
    ++resumed;
  }
}

TEST(TimingTeardown, WaitingSequencesDieWithTheirEngine) {
  int resumed = 0;
  {
    Engine engine(fixture::Config());
    Task t = Forever(resumed);
    // The task is passed as a parameter because the lambda object dies with this statement, while
    // parameters live in the coroutine's frame. Now one sequence waits on another when the engine
    // ends.
    Task waiter = [](Task inner) -> Task { co_await inner; }(t);
    engine.RunFrames(3, fixture::kDt);
  }  // the sanitizer build checks that both frames are freed here
  EXPECT_EQ(resumed, 3);
}

TEST_F(TimingTest, WaitUntilIsCheckedEachFrame) {
  int flag = 0;
  bool done = false;
  [](int& f, bool& d) -> Task {
    co_await WaitUntil([&f] { return f == 2; });
    d = true;
  }(flag, done);
  engine.RunFrames(5, fixture::kDt);
  EXPECT_FALSE(done);
  flag = 2;
  engine.Frame(fixture::kDt);
  EXPECT_TRUE(done);
}

class Stepper : public Component {
 public:
  int steps = 0;
  void PhysicsStep() override { ++steps; }
};

TEST_F(TimingTest, PhysicsStepsFollowTheFixedStepAndStopAtTimeScaleZero) {
  auto* s = engine.CreateObject("S")->AddComponent<Stepper>();
  engine.Frame(fixture::kDt);  // the start happens before the first step
  // The first frame may already have stepped, so counting starts afresh.
  s->steps = 0;
  engine.RunFrames(60, fixture::kDt);  // one second
  EXPECT_EQ(s->steps, 50);
  engine.time().timeScale = 0.25f;
  engine.time().fixedDeltaTime = 0.005f;
  s->steps = 0;
  // 60 frames at scale 0.25 give 0.25 s, or 50 steps of 0.005 s. A carry of up to 0.02 s adds at
  // most 4, hence 54.
  engine.RunFrames(60, fixture::kDt);  // a quarter second of game time
  // Up to one old step's worth of time may be carried over in the accumulator.
  EXPECT_GE(s->steps, 50);
  EXPECT_LE(s->steps, 54);
  engine.time().timeScale = 0;
  s->steps = 0;
  engine.RunFrames(60, fixture::kDt);
  EXPECT_EQ(s->steps, 0);
}

TEST(RandomTest, DrawsIncludeBothEndsAndFedValuesComeFirst) {
  Random r(7);
  bool lo = false, hi = false;
  // Twelve values are possible, so 2000 draws miss an end with negligible chance, and the fixed
  // seed repeats the same draws on every run.
  for (int i = 0; i < 2000; ++i) {
    int v = r.Range(-6, 5);
    ASSERT_GE(v, -6);
    ASSERT_LE(v, 5);
    lo |= v == -6;
    hi |= v == 5;
  }
  EXPECT_TRUE(lo && hi);
  // Range and Value take from the same queue in order: 3, then 0.75, then 99, which is cut to 10.
  r.Feed({3, 0.75, 99});
  EXPECT_EQ(r.Range(0, 10), 3);
  EXPECT_FLOAT_EQ(r.Value(), 0.75f);
  EXPECT_EQ(r.Range(0, 10), 10) << "a fed value is kept inside the draw's bounds";
  Random a(42), b(42);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
}

}  // namespace
