// Tweens through a headless engine: timing, eases, loops, sequences, kill and complete, rewind,
// unscaled time, and targets that die under a running tween.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "platform/core/engine.h"
#include "platform/tween/tween.h"

using namespace platform;

namespace {

// The data folder is only a path here, because Path creates nothing.
EngineConfig TestConfig() {
  EngineConfig c;
  c.contentRoot = std::filesystem::path(HOLDOUT_SOURCE_DIR) / "tests/fixtures/content";
  c.dataFolder = testfs::Path("tween");
  return c;
}

// googletest builds a new fixture for each test, so engine, object and log start fresh every time.
// The order of the members matters: obj and server are initialised from engine, so engine has to
// be declared before them.
class TweenTest : public ::testing::Test {
 protected:
  Engine engine{TestConfig()};
  Object* obj = engine.CreateObject("Box");
  TweenServer& server = engine.ServerOf<TweenServer>();
  std::vector<std::string> log;

  // The default step of 0.25 has an exact binary form, so frame times add up without drift: four
  // frames are exactly one second, and a tween that lasts a second ends on the fourth frame.
  void Frames(int n, float dt = 0.25f) { engine.RunFrames(n, dt); }
  float X() const { return obj->position().x; }
  // The returned callback keeps its own copy of the text and a pointer to the fixture. All
  // callbacks of a test append to the one log, so comparing the log checks their order as well as
  // their number.
  std::function<void()> Note(std::string what) {
    return [this, what] { log.push_back(what); };
  }
};

// Absolute tolerance for values that went through float arithmetic.
constexpr float kTol = 1e-4f;

// ---- Eases ----

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
  // Walks the enum by number, so the eases must stay contiguous from Linear to InOutBounce; a
  // curve placed outside that range would not be tested.
  for (int i = int(Ease::Linear); i <= int(Ease::InOutBounce); ++i) {
    Ease e = static_cast<Ease>(i);
    SCOPED_TRACE(std::string(EaseName(e)));
    EXPECT_NEAR(EaseValue(e, 0), 0, kTol);
    EXPECT_NEAR(EaseValue(e, 1), 1, kTol);
    // Has no value until FindEase writes it. The ASSERT on the lookup leaves the test before an
    // unset value could be compared.
    Ease back;
    ASSERT_TRUE(FindEase(EaseName(e), back));
    EXPECT_EQ(back, e);
  }
}

TEST(EaseTest, KnownPoints) {
  // The Out curves mirror the In curves, Out(t) = 1 - In(1 - t), which ties pairs in the table
  // together: InExpo at 0.5 is 2^-5 = 0.03125 and OutExpo is 1 - 0.03125 = 0.96875. The circular
  // curves are read where the root comes out even: InCirc at 0.6 is 1 - sqrt(1 - 0.36) = 0.2.
  struct Case {
    Ease ease;
    float t, expected;
  } cases[] = {
      {Ease::Linear, 0.3f, 0.3f},       {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},     {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f}, {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},   {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::InQuart, 0.5f, 0.0625f},   {Ease::OutQuart, 0.5f, 0.9375f},
      {Ease::InSine, 0.5f, 1 - std::cos(3.14159265f / 4)},
      {Ease::OutSine, 0.5f, std::sin(3.14159265f / 4)},
      {Ease::InOutSine, 0.5f, 0.5f},    {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::OutExpo, 0.5f, 0.96875f},  {Ease::InOutExpo, 0.5f, 0.5f},
      {Ease::InCirc, 0.6f, 0.2f},       {Ease::OutCirc, 0.4f, 0.8f},
      {Ease::InBack, 0.5f, -0.0876975f}, {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InBounce, 0.5f, 0.234375f},
      {Ease::InOutBounce, 0.5f, 0.5f},  {Ease::InOutElastic, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(EaseName(c.ease)) + " at " + std::to_string(c.t));
    EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-4f);
  }
  // Elastic and back curves leave [0, 1] on the way.
  float highest = 0;
  // The peak is searched for by sampling, as its exact place does not matter. Rounding in t may
  // drop the last sample near 1, which is harmless because the curve has settled by then.
  for (float t = 0; t <= 1; t += 0.01f) highest = std::max(highest, EaseValue(Ease::OutElastic, t));
  EXPECT_GT(highest, 1.05f);
  // The third argument sets how far the curve overshoots. With the usual back formula, 0.7 gives
  // about 1.162 for an overshoot of 3 and about 1.036 for 1.
  EXPECT_GT(EaseValue(Ease::OutBack, 0.7f, 3.0f), EaseValue(Ease::OutBack, 0.7f, 1.0f));
}

TEST(EaseTest, EasesAndLoopTypesReadByNameWithClearErrors) {
  Ease e = Ease::Linear;
  // Read reports problems into the context instead of returning them, so one context can gather
  // the errors of several reads.
  LoadContext ok("Anim/Thing.json");
  Codec<Ease>::Read(e, Json("InOutCubic"), ok);
  EXPECT_TRUE(ok.ok());
  EXPECT_EQ(e, Ease::InOutCubic);
  EXPECT_EQ(Codec<Ease>::Write(e), Json("InOutCubic"));

  LoadContext bad("Anim/Thing.json");
  Codec<Ease>::Read(e, Json("Wobbly"), bad);
  // A value of the wrong JSON type has to be reported too, not just an unknown name.
  Codec<Ease>::Read(e, Json(3), bad);
  LoopType loop = LoopType::Restart;
  // A good read into a context that already holds errors must still work and add none. That leaves
  // three in all: Wobbly, the number 3 and Sideways.
  Codec<LoopType>::Read(loop, Json("Yoyo"), bad);
  EXPECT_EQ(loop, LoopType::Yoyo);
  Codec<LoopType>::Read(loop, Json("Sideways"), bad);
  // An ASSERT, because the lines below index into the list.
  ASSERT_EQ(bad.errors().size(), 3u);
  EXPECT_NE(bad.errors()[0].message.find("Wobbly"), std::string::npos);
  EXPECT_EQ(bad.errors()[0].file, "Anim/Thing.json");
}

// ---- Timing ----

TEST_F(TweenTest, MoveAdvancesByFrameTimeAndCompletesOnce) {
  // Four units in one second at 0.25 s a frame is one unit a frame. These values are exact in
  // float, so the list can be compared without a tolerance. The fifth frame shows that nothing
  // moves or fires after the end.
  Tween t = tween::Move(*obj, {4, 0, 0}, 1).SetEase(Ease::Linear).OnComplete(Note("done"));
  EXPECT_TRUE(t.IsActive());
  std::vector<float> xs;
  for (int i = 0; i < 5; ++i) {
    Frames(1);
    xs.push_back(X());
  }
  EXPECT_EQ(xs, (std::vector<float>{1, 2, 3, 4, 4}));
  EXPECT_EQ(log, (std::vector<std::string>{"done"}));
  EXPECT_FALSE(t.IsActive());  // killed on completion by default
  EXPECT_EQ(server.ActiveCount(), 0);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
  // No SetEase here: halfway through, OutQuad gives 1 - 0.5 * 0.5 = 0.75, where a linear tween
  // would give 0.5.
  tween::LocalMoveY(*obj, 1, 1);
  Frames(2);
  EXPECT_NEAR(obj->localPosition().y, 0.75f, kTol);
}

TEST_F(TweenTest, TweenMadeDuringAFrameFirstMovesInTheNextFrame) {
  // Makes its tween from inside the frame's update. The flag limits it to one; otherwise each
  // frame would add another tween on the same property.
  struct Starter : Component {
    bool made = false;
    void EveryFrame() override {
      if (made) return;
      made = true;
      tween::MoveX(object(), 1, 1).SetEase(Ease::Linear);
    }
  };
  obj->AddComponent<Starter>();
  Frames(1);
  // Exactly zero: the frame that made the tween must not also step it, or X would already be 0.25.
  EXPECT_EQ(X(), 0);
  Frames(1);
  EXPECT_NEAR(X(), 0.25f, kTol);
}

TEST_F(TweenTest, DelayWaitsThenReadsTheStartValueAndFiresOnStart) {
  tween::MoveX(*obj, 10, 1).SetEase(Ease::Linear).SetDelay(0.5f).OnStart(Note("start"));
  Frames(1);
  obj->SetPosition({2, 0, 0});  // moved during the delay: the tween starts from here
  EXPECT_TRUE(log.empty());
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"start"}));
  EXPECT_NEAR(X(), 2, kTol);  // the delay ended exactly on this frame
  Frames(2);
  // Half a second into the move from 2 to 10 is 6. A start value read when the tween was made
  // would have given 5.
  EXPECT_NEAR(X(), 6, kTol);
  Frames(2);
  EXPECT_NEAR(X(), 10, kTol);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(TweenTest, LoopTypes) {
  // The two numbers are the expected X after 1.25 s, a quarter into the second loop, and after 2.0
  // s, the end. Restart begins again at 0 and reads 0.25, Yoyo runs back from 1 to 0.75, and
  // Incremental goes on from 1 to 1.25.
  struct Case {
    LoopType type;
    float at1_25, at2_0;
  } cases[] = {{LoopType::Restart, 0.25f, 1}, {LoopType::Yoyo, 0.75f, 0}, {LoopType::Incremental, 1.25f, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    // The cases share one object and each leaves it at its own end value, so the start is set
    // back. The callbacks refer to locals of this loop body, which holds because the tween
    // completes within the same iteration.
    obj->SetPosition({0, 0, 0});
    int steps = 0;
    bool done = false;
    tween::MoveX(*obj, 1, 1)
        .SetEase(Ease::Linear)
        .SetLoops(2, c.type)
        .OnStepComplete([&] { ++steps; })
        .OnComplete([&] { done = true; });
    Frames(5);
    EXPECT_NEAR(X(), c.at1_25, kTol);
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(done);
    // These frames reach 2.0 s exactly. The end of the last loop counts as a step as well, so both
    // callbacks fire here.
    Frames(3);
    EXPECT_NEAR(X(), c.at2_0, kTol);
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(done);
  }
}

TEST_F(TweenTest, EndlessYoyoNeverCompletesAndOneLongFrameLandsInTheRightLoop) {
  bool done = false;
  int steps = 0;
  Tween t = tween::Scale(*obj, 2, 0.5f)
                .SetEase(Ease::Linear)
                .SetLoops(-1, LoopType::Yoyo)
                .OnStepComplete([&] { ++steps; })
                .OnComplete([&] { done = true; });
  Frames(1, 0.25f);  // 1.5
  EXPECT_NEAR(obj->localScale().x, 1.5f, kTol);
  // Raised so that the one-second frame below reaches the tween whole instead of being cut to the
  // limit.
  engine.time().maximumDeltaTime = 10;
  Frames(1, 1.0f);  // 1.25 s: third loop (backwards), halfway
  EXPECT_NEAR(obj->localScale().x, 1.5f, kTol);
  // 1.25 s over loops of 0.5 s is 2.5 loops. Both loop ends, at 0.5 s and 1.0 s, fall inside the
  // one long frame, and each must still fire its own step callback.
  EXPECT_EQ(t.CompletedLoops(), 2);
  EXPECT_EQ(steps, 2);
  Frames(40);
  EXPECT_FALSE(done);
  EXPECT_TRUE(t.IsPlaying());
  // With true the loops are counted in, so an endless tween has an infinite duration.
  EXPECT_TRUE(std::isinf(t.Duration(true)));
}

TEST_F(TweenTest, UnscaledTweensRunWhileTimeIsStopped) {
  Object* other = engine.CreateObject("Other");
  // SetUpdate(true) puts this tween on unscaled time; the other one follows the time scale and
  // stands still at 0.
  tween::MoveX(*obj, 1, 1).SetEase(Ease::Linear).SetUpdate(true);
  tween::MoveX(*other, 1, 1).SetEase(Ease::Linear);
  engine.time().timeScale = 0;
  Frames(2);
  EXPECT_NEAR(X(), 0.5f, kTol);
  EXPECT_EQ(other->position().x, 0);
  engine.time().timeScale = 2;
  // One frame of 0.25 s at double speed: the unscaled tween gains 0.25 and reaches 0.75, the
  // scaled one gains 0.5 from its standstill at 0.
  Frames(1);
  EXPECT_NEAR(X(), 0.75f, kTol);
  EXPECT_NEAR(other->position().x, 0.5f, kTol);
}

TEST_F(TweenTest, RelativeAndGenericValues) {
  obj->SetLocalPosition({1, 1, 1});
  // Relative, so y goes from 1 to 1 + 2 = 3 and is 2 at half time. Taken as an absolute goal, it
  // would be 1.5 there.
  tween::LocalMove(*obj, {0, 2, 0}, 1).SetRelative().SetEase(Ease::Linear);
  Color color{1, 0, 0, 1};
  tween::To(obj, [&] { return color; }, [&](Color c) { color = c; }, Color{0, 0, 1, 0}, 1).SetEase(Ease::Linear);
  // Starts outside the range of 10 to 20, so reading 15 later proves that the setter ran. Both
  // this and color are captured by reference and have to outlive the frames below.
  float counted = -1;
  tween::Float(10, 20, 1, [&](float v) { counted = v; }).SetEase(Ease::Linear);
  Frames(2);
  EXPECT_NEAR(obj->localPosition().y, 2, kTol);
  EXPECT_NEAR(color.r, 0.5f, kTol);
  EXPECT_NEAR(color.b, 0.5f, kTol);
  EXPECT_NEAR(color.a, 0.5f, kTol);
  EXPECT_NEAR(counted, 15, kTol);
}

TEST_F(TweenTest, RotationsTakeTheShortWayOrTurnFully) {
  tween::Rotate(*obj, {0, 90, 0}, 1).SetEase(Ease::Linear);
  Frames(2);
  EXPECT_NEAR(obj->eulerAngles().y, 45, 0.01f);
  Frames(2);
  EXPECT_NEAR(obj->eulerAngles().y, 90, 0.01f);

  // A relative turn by 360 degrees goes all the way round.
  Object* spinner = engine.CreateObject("Spinner");
  // Start and end are the same orientation here, so interpolating the short way between them would
  // not turn at all. Reading 180 at half time shows the full turn.
  tween::Rotate(*spinner, {0, 360, 0}, 1).SetRelative().SetEase(Ease::Linear);
  Frames(2);
  // Half a turn may be reported as 180 or -180, hence the absolute value.
  EXPECT_NEAR(std::abs(spinner->eulerAngles().y), 180, 0.01f);
  Frames(2);
  // A quaternion and its negative are the same rotation. Squaring the dot product with the
  // identity removes the sign, so 1 means back at rest in either case.
  EXPECT_NEAR(glm::dot(spinner->rotation(), Quat(1, 0, 0, 0)) * glm::dot(spinner->rotation(), Quat(1, 0, 0, 0)), 1,
              1e-4f);
}

// ---- Punch, shake, jump ----

TEST_F(TweenTest, PunchSwingsTowardsTheStrengthAndComesBackToRest) {
  // Thirty frames of 1/60 s cover the half second. A frame may step over the exact peak, so the
  // swing is checked against bounds: above 1.05 but not beyond the rest value plus the strength,
  // 1.1.
  tween::PunchScale(*obj, Vec3(0.1f), 0.5f, 10, 1);
  float highest = 1, lowest = 1;
  for (int i = 0; i < 30; ++i) {
    Frames(1, 1.0f / 60);
    highest = std::max(highest, obj->localScale().x);
    lowest = std::min(lowest, obj->localScale().x);
  }
  EXPECT_GT(highest, 1.05f);
  EXPECT_LE(highest, 1.1f + kTol);
  EXPECT_LT(lowest, 0.97f);  // elasticity 1 swings past the rest value
  EXPECT_NEAR(obj->localScale().x, 1, kTol);
  EXPECT_EQ(server.ActiveCount(), 0);

  Object* stiff = engine.CreateObject("Stiff");
  tween::PunchPosition(*stiff, {0, 1, 0}, 0.5f, 10, 0);
  // Reset to the rest value of a position, 0, as the scale above rested at 1.
  lowest = 0;
  for (int i = 0; i < 30; ++i) {
    Frames(1, 1.0f / 60);
    lowest = std::min(lowest, stiff->localPosition().y);
  }
  EXPECT_GE(lowest, -kTol);  // no elasticity: never past the rest value
  EXPECT_NEAR(stiff->localPosition().y, 0, kTol);
}

TEST_F(TweenTest, ShakeStaysWithinStrengthAndEndsAtRest) {
  // A rest position away from the origin, so that a shake ending at zero instead of where it began
  // would fail.
  obj->SetLocalPosition({5, 5, 5});
  tween::ShakePosition(*obj, {1, 2, 0}, 1, 10, 90);
  float furthestY = 0;
  // The upper bounds alone would also pass for a shake that does nothing, so some real movement is
  // required, and along y in particular.
  bool moved = false;
  for (int i = 0; i < 60; ++i) {
    Frames(1, 1.0f / 60);
    Vec3 off = obj->localPosition() - Vec3(5);
    EXPECT_LE(std::abs(off.x), 1 + kTol);
    EXPECT_LE(std::abs(off.y), 2 + kTol);
    // Zero strength on an axis keeps that axis still.
    EXPECT_NEAR(off.z, 0, kTol);
    furthestY = std::max(furthestY, std::abs(off.y));
    moved = moved || glm::length(off) > 0.1f;
  }
  EXPECT_TRUE(moved);
  EXPECT_GT(furthestY, 0.2f);
  EXPECT_NEAR(glm::length(obj->localPosition() - Vec3(5)), 0, kTol);
}

TEST_F(TweenTest, JumpArcsToTheGoal) {
  // Height 2, one jump, one second. X runs evenly to 4 while y rises and falls, so at half time
  // the object is at 2 across and at its full height.
  tween::Jump(*obj, {4, 0, 0}, 2, 1, 1).SetEase(Ease::Linear);
  Frames(2);
  EXPECT_NEAR(X(), 2, kTol);
  EXPECT_NEAR(obj->position().y, 2, kTol);  // the top of the one arc
  Frames(2);
  EXPECT_NEAR(X(), 4, kTol);
  EXPECT_NEAR(obj->position().y, 0, kTol);
}

// ---- Kill, complete, rewind, pause ----

TEST_F(TweenTest, KillWithAndWithoutCompleting) {
  Object* other = engine.CreateObject("Other");
  Tween a = tween::MoveX(*obj, 4, 1).SetEase(Ease::Linear).OnComplete(Note("a.complete")).OnKill(Note("a.kill"));
  Tween b = tween::MoveX(*other, 4, 1).SetEase(Ease::Linear).OnComplete(Note("b.complete")).OnKill(Note("b.kill"));
  Frames(1);
  a.Kill();
  // Killing with true first puts the end value in place, then fires the completion and then the
  // kill callback. All of it happens inside the call: the checks below run before another frame.
  b.Kill(true);
  EXPECT_NEAR(X(), 1, kTol);
  EXPECT_NEAR(other->position().x, 4, kTol);
  EXPECT_EQ(log, (std::vector<std::string>{"a.kill", "b.complete", "b.kill"}));
  EXPECT_FALSE(a.IsActive());
  a.Kill(true);  // a stale handle does nothing
  // Setters on a stale handle must still return something to chain on and must not revive the
  // tween.
  a.SetEase(Ease::InBack).Play();
  Frames(4);
  EXPECT_NEAR(X(), 1, kTol);
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(TweenTest, KillByTargetTouchesOnlyThatTarget) {
  // A plain component with a field of its own, reached through a getter and a setter.
  struct Fader : Component {
    float alpha = 1;
  };
  auto* fader = obj->AddComponent<Fader>();
  Object* other = engine.CreateObject("Other");
  tween::MoveX(*obj, 4, 1);
  tween::Scale(*obj, 2, 1);
  // The target is the component, not the object it sits on, so the kill by obj below takes the
  // move and the scale but leaves this one running.
  tween::To(fader, [=] { return fader->alpha; }, [=](float v) { fader->alpha = v; }, 0.0f, 1);
  tween::MoveX(*other, 4, 1);
  EXPECT_TRUE(tween::IsTweening(obj));
  EXPECT_EQ(tween::Kill(obj), 2);
  EXPECT_FALSE(tween::IsTweening(obj));
  EXPECT_TRUE(tween::IsTweening(fader));
  EXPECT_TRUE(tween::IsTweening(other));
  // Completing applies the end value at once and, with auto kill on, removes the tween. That is
  // why KillAll afterwards finds just the one on other.
  EXPECT_EQ(tween::Complete(fader), 1);
  EXPECT_EQ(fader->alpha, 0);
  EXPECT_EQ(tween::KillAll(), 1);
  EXPECT_EQ(server.ActiveCount(), 0);
  EXPECT_EQ(tween::Kill(obj), 0);
}

TEST_F(TweenTest, CompleteAnEndlessTweenEndsOneForwardLoop) {
  bool done = false;
  Tween t = tween::Scale(*obj, 1.2f, 0.3f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { done = true; });
  Frames(3, 0.1f);
  // An endless tween has no last loop to jump to, so completing settles on the end of a forward
  // run, 1.2, and not on the 1 where a backward run ends.
  t.Complete();
  EXPECT_TRUE(done);
  EXPECT_NEAR(obj->localScale().x, 1.2f, kTol);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, RewindGoesBackToTheStartPausedAndCanPlayAgain) {
  obj->SetLocalScale(Vec3(1));
  Tween t = tween::Scale(*obj, 2, 1).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
  Frames(1);
  EXPECT_NEAR(obj->localScale().x, 1.25f, kTol);
  // The calls by target return how many tweens they acted on. Unlike a kill, a rewind keeps the
  // tween alive, but paused at its start.
  EXPECT_EQ(tween::Rewind(obj), 1);
  EXPECT_NEAR(obj->localScale().x, 1, kTol);
  EXPECT_TRUE(t.IsActive());
  EXPECT_FALSE(t.IsPlaying());
  Frames(2);
  EXPECT_NEAR(obj->localScale().x, 1, kTol);
  t.Play();
  // Half a second from the beginning gives 1.5. Had the rewind kept the quarter second already
  // played, it would be 1.75.
  Frames(2);
  EXPECT_NEAR(obj->localScale().x, 1.5f, kTol);
  // Restart also goes back at once, but leaves the tween playing where Rewind leaves it paused.
  t.Restart();
  EXPECT_NEAR(obj->localScale().x, 1, kTol);
  EXPECT_TRUE(t.IsPlaying());
}

TEST_F(TweenTest, PauseAndPlayByTargetAndAKeptTweenAfterCompletion) {
  // Without auto kill the handle stays valid after completion, which the rewind and jump further
  // down depend on.
  Tween t = tween::MoveX(*obj, 1, 1).SetEase(Ease::Linear).SetAutoKill(false);
  Frames(1);
  EXPECT_EQ(tween::Pause(obj), 1);
  // A whole second of frames, enough to finish the tween if the pause did not hold.
  Frames(4);
  EXPECT_NEAR(X(), 0.25f, kTol);
  tween::Play(obj);
  // Three of these frames play the remaining 0.75 s; the fourth shows that a finished tween stays
  // at its end value.
  Frames(4);
  EXPECT_NEAR(X(), 1, kTol);
  EXPECT_TRUE(t.IsActive());
  EXPECT_TRUE(t.IsComplete());
  EXPECT_FALSE(t.IsPlaying());
  t.Rewind();
  EXPECT_NEAR(X(), 0, kTol);
  // Jumps to 0.5 s on the tween's own clock, and true lets it play on from there, so two more
  // frames finish it.
  t.Goto(0.5f, true);
  EXPECT_NEAR(X(), 0.5f, kTol);
  Frames(2);
  EXPECT_NEAR(X(), 1, kTol);
}

// ---- Targets that die ----

TEST_F(TweenTest, DestroyedTargetStopsItsTweensSilently) {
  struct Fader : Component {
    float alpha = 1;
  };
  Object* doomed = engine.CreateObject("Doomed");
  auto* fader = doomed->AddComponent<Fader>();
  int sets = 0;
  Tween move = tween::MoveX(*doomed, 4, 1).OnComplete(Note("move.complete")).OnKill(Note("move.kill"));
  // The pointer is captured by value and only the counter by reference. The setter writes straight
  // into the component, so a call after the component is freed would write to dead memory.
  Tween fade = tween::To(fader, [=] { return fader->alpha; }, [=, &sets](float v) { fader->alpha = v, ++sets; },
                         0.0f, 1)
                   .OnComplete(Note("fade.complete"));
  Sequence seq = tween::NewSequence();
  seq.Append(tween::Scale(*doomed, 3, 1)).Append(tween::MoveX(*obj, 1, 1).SetEase(Ease::Linear));
  Frames(1);
  engine.Destroy(doomed);
  Frames(1);  // freed at the end of this frame
  // Taken once the object is gone; any setter call from here on shows up as a difference.
  int setsBefore = sets;
  // Nine frames in all, 2.25 s, which covers the two one-second items of the sequence.
  Frames(7);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(fade.IsActive());
  EXPECT_EQ(sets, setsBefore);
  // A dead target fires the kill callback but not the completion, since the tween did not reach
  // its end.
  EXPECT_EQ(log, (std::vector<std::string>{"move.kill"}));
  // The sequence had no target: it played on, skipping the freed object.
  EXPECT_NEAR(X(), 1, kTol);
  EXPECT_FALSE(seq.IsActive());
}

// ---- Sequences ----

TEST_F(TweenTest, SequenceAppendJoinInsertIntervalAndCallbacks) {
  Object* other = engine.CreateObject("Other");
  // The timeline built here: the move and the joined scale from 0 to 1, a pause to 1.5, a callback
  // there, then the move back until 2.0. The insert places its move from 0.25 to 0.75 without
  // pushing the end out.
  Sequence s = tween::NewSequence(obj);
  s.Append(tween::MoveX(*obj, 1, 1).SetEase(Ease::Linear))
      .Join(tween::Scale(*obj, 3, 1).SetEase(Ease::Linear))
      .AppendInterval(0.5f)
      .AppendCallback(Note("after interval"))
      .Append(tween::MoveX(*obj, 0, 0.5f).SetEase(Ease::Linear).OnStart(Note("back.start")))
      .Insert(0.25f, tween::MoveY(*other, 1, 0.5f).SetEase(Ease::Linear))
      .InsertCallback(0, Note("at zero"));
  s.OnComplete(Note("sequence done"));
  EXPECT_NEAR(s.Duration(), 2.0f, kTol);
  Frames(2);  // 0.5
  EXPECT_NEAR(X(), 0.5f, kTol);
  EXPECT_NEAR(obj->localScale().x, 2, kTol);
  EXPECT_NEAR(other->position().y, 0.5f, kTol);
  EXPECT_EQ(log, (std::vector<std::string>{"at zero"}));
  Frames(4);  // 1.5: the interval is over
  EXPECT_NEAR(X(), 1, kTol);
  EXPECT_NEAR(other->position().y, 1, kTol);
  // Both fall on 1.5 exactly; the callback was added first and has to come before the start of the
  // next item.
  EXPECT_EQ(log, (std::vector<std::string>{"at zero", "after interval", "back.start"}));
  Frames(1);  // 1.75
  EXPECT_NEAR(X(), 0.5f, kTol);
  Frames(1);
  EXPECT_NEAR(X(), 0, kTol);
  EXPECT_EQ(log.back(), "sequence done");
  EXPECT_FALSE(s.IsActive());
  // The members must be gone together with the sequence.
  EXPECT_EQ(server.ActiveCount(), 0);
}

TEST_F(TweenTest, CallbacksFireOnceWhenOneFrameStepsOverThem) {
  int hits = 0;
  Sequence s = tween::NewSequence();
  // The callbacks sit at 0.1 and 0.2, and a single frame of 0.5 s passes both.
  s.AppendInterval(0.1f).AppendCallback([&] { ++hits; }).AppendInterval(0.1f).AppendCallback([&] { ++hits; });
  // Stretches the timeline to about 1.2 s, so the first frame does not end it; the later frames
  // then run past the end without firing the callbacks again.
  s.AppendInterval(1);
  Frames(1, 0.5f);
  EXPECT_EQ(hits, 2);
  Frames(3, 0.5f);
  EXPECT_EQ(hits, 2);
}

TEST_F(TweenTest, RestartLoopsOfRelativeMovesComeBackToTheOrigin) {
  // Up by 150, then down by 150, over and over; the whole timeline carries an in-cubic ease.
  obj->SetLocalPosition({0, 10, 0});
  // The target given to the sequence is what lets the kill by obj at the end find it.
  Sequence s = tween::NewSequence(obj);
  s.Append(tween::Scale(*obj, Vec3(1.3f, 0.8f, 1), 1.2f).SetEase(Ease::InCubic))
      .Append(tween::LocalMoveY(*obj, 150, 0.6f).SetRelative().SetEase(Ease::OutCubic))
      .Join(tween::Scale(*obj, Vec3(0.7f, 2, 1), 0.6f))
      .Append(tween::LocalMoveY(*obj, -150, 0.6f).SetRelative().SetEase(Ease::InCubic))
      .Join(tween::Scale(*obj, Vec3(1), 0.6f));
  s.SetLoops(-1, LoopType::Restart).SetEase(Ease::InCubic);
  EXPECT_NEAR(s.Duration(), 2.4f, kTol);
  float highest = 0;
  // A loop lasts 1.2 + 0.6 + 0.6 = 2.4 s, which is 24 frames of 0.1 s, so this plays three loops.
  for (int i = 0; i < 24 * 3; ++i) {
    Frames(1, 0.1f);
    highest = std::max(highest, obj->localPosition().y);
    // At a loop boundary rounding may land just before or just after the restart. Both sides read
    // the same, y 10 and scale 1, because the two relative moves cancel out.
    if ((i + 1) % 24 == 0) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(obj->localPosition().y, 10, 1e-3f);
      EXPECT_NEAR(obj->localScale().x, 1, 1e-3f);
    }
  }
  // The top of the path is 10 + 150 = 160. Frames may miss the exact top, so the peak is only
  // bounded from both sides.
  EXPECT_GT(highest, 150);
  EXPECT_LE(highest, 160 + kTol);
  tween::Kill(obj);
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(server.ActiveCount(), 0);
}

TEST_F(TweenTest, YoyoSequencePlaysBackwards) {
  Sequence s = tween::NewSequence();
  // The second move starts where the first ends, so the timeline goes 0 to 1 and then 1 to 3. At
  // 1.5 s that is 2, and 2.5 s, half a second into the way back, is the same point of the
  // timeline.
  s.Append(tween::MoveX(*obj, 1, 1).SetEase(Ease::Linear)).Append(tween::MoveX(*obj, 3, 1).SetEase(Ease::Linear));
  s.SetLoops(2, LoopType::Yoyo);
  Frames(6);  // 1.5
  EXPECT_NEAR(X(), 2, kTol);
  Frames(4);  // 2.5: half a second back
  EXPECT_NEAR(X(), 2, kTol);
  Frames(4);  // 3.5
  EXPECT_NEAR(X(), 0.5f, kTol);
  Frames(2);
  EXPECT_NEAR(X(), 0, kTol);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, MembersOfASequenceAreDrivenOnlyByIt) {
  Tween move = tween::MoveX(*obj, 1, 1).SetEase(Ease::Linear).SetDelay(0.5f);
  Sequence s = tween::NewSequence();
  s.Append(move);
  EXPECT_NEAR(s.Duration(), 1.5f, kTol);  // the member's delay became its place on the timeline
  move.Pause();                            // ignored: the sequence drives it
  move.Kill();
  EXPECT_TRUE(move.IsActive());
  Sequence other = tween::NewSequence();
  // A tween can belong to one sequence only; this append adds nothing, so the second timeline
  // stays empty.
  other.Append(move);  // already placed
  EXPECT_NEAR(other.Duration(), 0, kTol);
  // One second in, the member is 0.5 s past its place at 0.5 and so halfway.
  Frames(4);
  EXPECT_NEAR(X(), 0.5f, kTol);
  // Completing the sequence finishes its members too, and they die with it.
  s.Kill(true);
  EXPECT_NEAR(X(), 1, kTol);
  EXPECT_FALSE(move.IsActive());
}

TEST_F(TweenTest, RewindingASequenceRestoresValuesInReverseOrder) {
  obj->SetLocalPosition({0, 0, 0});
  Sequence s = tween::NewSequence(obj);
  // The first move records 0 as its start and the second records 2. Undoing the later one first
  // ends at 0; in forward order the object would be left at 2.
  s.Append(tween::LocalMoveX(*obj, 2, 1).SetEase(Ease::Linear))
      .Append(tween::LocalMoveX(*obj, 5, 1).SetEase(Ease::Linear));
  s.SetAutoKill(false);
  Frames(6);
  EXPECT_NEAR(obj->localPosition().x, 3.5f, kTol);
  s.Rewind();
  EXPECT_NEAR(obj->localPosition().x, 0, kTol);
  s.Play();
  Frames(8);
  EXPECT_NEAR(obj->localPosition().x, 5, kTol);
  EXPECT_TRUE(s.IsComplete());
}

// ---- Callbacks that change the tween set ----

TEST_F(TweenTest, CallbacksMayKillAndCreateTweensMidStep) {
  Object* other = engine.CreateObject("Other");
  // The first tween's completion kills the second and starts a third.
  tween::MoveX(*obj, 1, 0.25f).SetEase(Ease::Linear).OnComplete([&] {
    tween::Kill(other);
    tween::MoveX(*obj, 5, 0.5f).SetEase(Ease::Linear).OnComplete(Note("third"));
  });
  Tween second = tween::MoveY(*other, 1, 1).OnKill(Note("second.kill"));
  Tween self = tween::Scale(*other, 2, 1);
  // The tween kills itself from its own callback. It also shares its target with second, so the
  // kill by target above covers it as well.
  self.OnUpdate([&] { self.Kill(); });
  Frames(1);
  EXPECT_NEAR(X(), 1, kTol);
  EXPECT_FALSE(second.IsActive());
  EXPECT_FALSE(self.IsActive());
  // The third tween was made during the previous frame and first moves in this pair, which is
  // exactly its 0.5 s.
  Frames(2);
  EXPECT_NEAR(X(), 5, kTol);
  EXPECT_EQ(log, (std::vector<std::string>{"second.kill", "third"}));
  // A hundred tweens write the same property. Completing them all leaves the value of the last one
  // written, 99, so they are completed in the order they were made.
  for (int i = 0; i < 100; ++i) tween::MoveX(*obj, float(i), 1);
  EXPECT_EQ(tween::KillAll(true), 100);
  Frames(1);
  EXPECT_EQ(server.ActiveCount(), 0);
  EXPECT_NEAR(X(), 99, kTol);
}

}  // namespace

// An item that ends the sequence completes with it, although the timeline's end (0.5f + 0.2f)
// rounds below the item's start plus its length.
TEST(SequenceEnd, TheLastItemCompletesWhenItsEndRoundsPastTheTimelines) {
  // An engine of its own with the default configuration, outside the fixture.
  Engine e;
  Object* o = e.CreateObject("o");
  int done = 0;
  Sequence s = tween::NewSequence(o);
  s.Append(tween::Jump(*o, Vec3(4, 0, 0), 1, 1, 0.5f).SetEase(Ease::Linear));
  // The callback count is the real check. The default ease is flat near its end, so a scale
  // stopped just short would look almost finished.
  s.Append(tween::Scale(*o, Vec3(0.5f), 0.2f).OnComplete([&] { ++done; }));
  // One second of frames, well past the 0.7 s timeline.
  for (int i = 0; i < 60; ++i) e.Frame(1.0f / 60);
  EXPECT_EQ(done, 1);
  EXPECT_NEAR(o->localScale().x, 0.5f, 1e-6f);
}
