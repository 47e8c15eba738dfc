// The on-screen stick: values from the pointer, taps, the dash touch cycle and an inactive hub.
#include <cmath>

#include "fixture.h"

namespace control_test {
namespace {

// The point lies in the stick's left half of the canvas, far from the dash button at (1700, 200).
// Even the largest offset used from it, (-300, -400), still ends at (100, 100).
constexpr Vec2 kCentre{400, 500};

// The expected value is the pointer's offset, shortened to maxRange if longer and then divided by
// maxRange, with a switched-off axis reading zero.
struct ValueCase {
  const char* name;
  Vec2 offset;  // pointer from where the touch began, in pixels
  bool horizontal, vertical;
  float maxRange;
  Vec2 expected;
};

TEST_F(StickTest, ValuesFollowThePointerWithinTheRangeAndTheAxisSwitches) {
  // For (-300, -400) the length is 500, so the offset shrinks to (-30, -40) and the value is
  // (-0.6, -0.8). With a range of 0 the value has to be zero, not the result of a division by it.
  const ValueCase cases[] = {
      {"beyond the range", {120, 0}, true, true, 50, {1, 0}},
      {"inside the range", {30, 40}, true, true, 50, {0.6f, 0.8f}},
      {"clamped along the diagonal", {-300, -400}, true, true, 50, {-0.6f, -0.8f}},
      {"half way left", {-25, 0}, true, true, 50, {-0.5f, 0}},
      {"horizontal off", {30, 40}, false, true, 50, {0, 0.8f}},
      {"vertical off", {30, 40}, true, false, 50, {0.6f, 0}},
      {"no range", {30, 40}, true, true, 0, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    stick->_horizontalAxisEnabled = c.horizontal;
    stick->_verticalAxisEnabled = c.vertical;
    stick->_maxRange = c.maxRange;
    // Down and Move each run a frame, so the last value recorded belongs to the moved pointer. The
    // settings above are in place before the touch begins.
    Down(kCentre);
    Move(kCentre + c.offset);
    EXPECT_NEAR(LastValue().x, c.expected.x, 1e-5f);
    EXPECT_NEAR(LastValue().y, c.expected.y, 1e-5f);
    // The knob stays within the range of the centre, the base sits where the touch began.
    Vec2 knob = Vec2(stick->_knobTransform->position());
    EXPECT_LE(glm::length(knob - kCentre), c.maxRange + 1e-3f);
    EXPECT_NEAR(background->object().position().x, kCentre.x, 1e-3f);
    Up(kCentre + c.offset);
    // Compared exactly, unlike the values above: a release has to send a true zero, not merely a
    // small value. It also leaves the shared stick at rest for the next case.
    EXPECT_EQ(LastValue(), Vec2(0, 0)) << "a release resets the stick";
  }
}

TEST_F(StickTest, ATouchRaisesTheValueEveryFrameAndDimsTheBase) {
  // Differs from the fixture's alpha of 0.8, so the check below can tell which of the two
  // opacities was written last.
  stick->_pressedOpacity = 0.5f;
  Down(kCentre);
  EXPECT_EQ(recorder->Count("PointerDown"), 1);
  EXPECT_FLOAT_EQ(background->alpha, 0.8f) << "the frame's update puts the initial opacity back";
  recorder->Clear();
  // Move runs one frame and the rest four more, which gives the five values counted below. 60
  // pixels against a range of 50 reads as a full 1.
  Move(kCentre + Vec2(60, 0));
  Frames(4);  // the finger rests
  EXPECT_EQ(recorder->Count("JoystickUpdate"), 5) << "also when the value does not change";
  EXPECT_EQ(LastValue(), Vec2(1, 0));
}

TEST_F(StickTest, WithBothAxesOffATouchRaisesNoValueUntilItEnds) {
  // Five frames pass while the finger is down, one each for Down and Move and three at rest, and
  // none of them may send a value.
  stick->_horizontalAxisEnabled = stick->_verticalAxisEnabled = false;
  Down(kCentre);
  Move(kCentre + Vec2(60, 0));
  Frames(3);
  EXPECT_EQ(recorder->Count("JoystickUpdate"), 0);
  Up(kCentre);
  EXPECT_EQ(recorder->Count("JoystickUpdate"), 1) << "the reset still sends (0, 0)";
}

TEST_F(StickTest, TheCentreFollowsTheFingerWhenDynamic) {
  stick->_isCenterDynamic = true;
  Down(kCentre);
  // The finger is 80 pixels from a centre that allows 50, so the centre moves from x 400 to 450.
  Move(kCentre + Vec2(80, 0));
  EXPECT_NEAR(stick->_neutralPosition.x, kCentre.x + 50, 1e-3f) << "dragged by the range";
  EXPECT_NEAR(background->object().position().x, kCentre.x + 50, 1e-3f);
  // The value is read after one more frame, when it is measured from the moved centre: 480 - 450
  // leaves 30 pixels, and 30 / 50 is 0.6.
  Frame();
  EXPECT_NEAR(LastValue().x, 0.6f, 1e-4f) << "30 pixels from the new centre";
}

struct TapCase {
  const char* name;
  float seconds;    // held
  float fraction;   // of the screen width moved
  bool tap;
};

TEST_F(StickTest, AShortTouchThatBarelyMovedIsATap) {
  const float width = engine->screenSize().x;
  // The cases bracket both limits of a tap: the movement limit lies between 15 and 25 percent of
  // the screen width, the time limit just around 2 seconds. PointerUp is raised whether or not the
  // touch counts as a tap.
  const TapCase cases[] = {
      {"still and short", 0.2f, 0, true},
      {"moved 15 percent", 0.5f, 0.15f, true},
      {"moved 25 percent", 0.5f, 0.25f, false},
      {"held just under 2 s", 1.9f, 0, true},
      {"held 2 s or more", 2.05f, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One recorder serves all cases, so the events of the previous one have to go before counting.
    recorder->Clear();
    Vec2 start{100, 500};
    Down(start);
    RunFor(c.seconds);
    // The movement arrives with the release itself, without a move event before it, so the tap
    // decision has to take in the release position.
    Up(start + Vec2(c.fraction * width, 0));
    EXPECT_EQ(recorder->Count("Tap"), c.tap ? 1 : 0);
    EXPECT_EQ(recorder->Count("PointerUp"), 1);
  }
}

TEST_F(StickTest, ADashTouchAimsAndDashesOnRelease) {
  // Taken before the touch, to show afterwards that a dash touch leaves the base in place, while
  // an ordinary touch brings it under the finger.
  Vec3 base = background->object().position();
  Down(kButton);
  EXPECT_TRUE(hub->IsDashing);
  EXPECT_EQ(recorder->Count("PrepareDash"), 1);
  // 30 pixels up from the button, over the fixture's range of 50, gives 0.6.
  Move(kButton + Vec2(0, 30));
  EXPECT_NEAR(LastValue().y, 0.6f, 1e-5f) << "the aim is measured from where the dash touch began";
  EXPECT_EQ(background->object().position(), base) << "aiming moves neither base nor knob";
  // Leaves only what the release raises. The zero value has to come before Dash, so whoever
  // listens to Dash has already been sent the stick's reset.
  recorder->Clear();
  Up(kButton);
  ASSERT_EQ(recorder->events.size(), 2u);
  EXPECT_EQ(recorder->events[0], "JoystickUpdate");
  EXPECT_EQ(recorder->values[0], Vec2(0, 0));
  EXPECT_EQ(recorder->events[1], "Dash");
  EXPECT_FALSE(hub->IsDashing);
  EXPECT_FALSE(stick->dashTouching);
}

TEST_F(StickTest, ADashTouchDuringTheCooldownReleasesWithoutADash) {
  // Set before the touch, since the press is where aiming is refused: neither IsDashing nor
  // PrepareDash may follow. The release still sends its zero.
  hub->DashReady = false;
  Down(kButton);
  EXPECT_FALSE(hub->IsDashing);
  EXPECT_EQ(recorder->Count("PrepareDash"), 0);
  recorder->Clear();
  Up(kButton);
  EXPECT_EQ(recorder->Count("JoystickUpdate"), 1);
  EXPECT_EQ(LastValue(), Vec2(0, 0));
  EXPECT_EQ(recorder->Count("Dash"), 0);
}

TEST_F(StickTest, ADashHeldOverTwoSecondsOfRealTimeReleasesItself) {
  Down(kButton);
  // At a quarter speed, 2.1 real seconds are only about 0.53 of game time. A limit counted in game
  // time would not be reached before 8 real seconds, so the dash below shows that real time
  // counts.
  engine->time().timeScale = 0.25f;  // aiming runs in slow motion; the limit is real time
  RunFor(1.9);
  EXPECT_EQ(recorder->Count("Dash"), 0);
  RunFor(0.2);
  EXPECT_EQ(recorder->Count("Dash"), 1);
  EXPECT_FALSE(stick->dashTouching);
  Up(kButton);
  EXPECT_EQ(recorder->Count("Dash"), 1) << "the late release finds no dash touch";
}

// Keys go down or up at the next frame, as a script's keydown and keyup do.
void Keys(Engine& e, std::initializer_list<const char*> keys, bool down) {
  for (const char* k : keys) e.input().Queue({down ? InputEvent::KeyDown : InputEvent::KeyUp, k});
}

TEST_F(StickTest, MovementKeysSteerAsTheStickWouldAndShowItOnTheKnob) {
  // Each component of a diagonal of length 1, as 0.5 + 0.5 = 1. Without that scaling two keys
  // would steer faster than one.
  const float d = std::sqrt(0.5f);
  struct Case {
    const char* name;
    std::initializer_list<const char*> keys;
    Vec2 expected;
  } cases[] = {
      {"D", {"D"}, {1, 0}},
      {"left arrow", {"Left"}, {-1, 0}},
      {"W and D: a diagonal of length 1", {"W", "D"}, {d, d}},
      {"down and left arrows", {"Down", "Left"}, {-d, -d}},
      {"A and D cancel, S stays", {"A", "D", "S"}, {0, -1}},
      {"W and the up arrow are one direction", {"W", "Up"}, {0, 1}},
  };
  // The knob's place at rest. The checks add the value times 50, the fixture's range, so a
  // diagonal moves the knob about 35.4 pixels along each axis.
  Vec2 base = Vec2(background->object().position());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recorder->Clear();
    Keys(*engine, c.keys, true);
    Frames(3);
    EXPECT_EQ(recorder->Count("JoystickUpdate"), 3) << "every frame, as a held touch";
    EXPECT_NEAR(LastValue().x, c.expected.x, 1e-5f);
    EXPECT_NEAR(LastValue().y, c.expected.y, 1e-5f);
    Vec2 knob = Vec2(stick->_knobTransform->position());
    EXPECT_NEAR(knob.x, base.x + c.expected.x * 50, 1e-3f) << "the knob follows the keys";
    EXPECT_NEAR(knob.y, base.y + c.expected.y * 50, 1e-3f);
    recorder->Clear();
    Keys(*engine, c.keys, false);
    // Three frames run, yet one zero is expected: idle keys must not keep sending values, which
    // would talk over other input.
    Frames(3);
    EXPECT_EQ(recorder->values, std::vector<Vec2>{Vec2(0, 0)}) << "letting go sends zero once";
    EXPECT_EQ(Vec2(stick->_knobTransform->position()), base);
  }
  EXPECT_EQ(recorder->Count("Tap"), 0);
  EXPECT_EQ(recorder->Count("PointerDown"), 0);
}

TEST_F(StickTest, LeftShiftIsTheDashButtonAimedWithTheKeys) {
  Keys(*engine, {"LeftShift"}, true);
  Frame();
  EXPECT_TRUE(hub->IsDashing);
  EXPECT_EQ(recorder->Count("PrepareDash"), 1);
  // Pressed after the dash key, so it changes the aim of a dash already being prepared. A key has
  // no distance and aims at full length.
  Keys(*engine, {"W"}, true);
  Frame();
  EXPECT_EQ(LastValue(), Vec2(0, 1)) << "the movement keys aim";
  recorder->Clear();
  Keys(*engine, {"LeftShift"}, false);
  Frame();
  // At least two events, not exactly two: W is still held and may send a value after the dash.
  ASSERT_GE(recorder->events.size(), 2u);
  EXPECT_EQ(recorder->events[0], "JoystickUpdate");
  EXPECT_EQ(recorder->values[0], Vec2(0, 0));
  EXPECT_EQ(recorder->events[1], "Dash");
  EXPECT_FALSE(hub->IsDashing);
  Frame();
  EXPECT_EQ(LastValue(), Vec2(0, 1)) << "the held key steers again after the dash";
  // Only queued here; it takes effect in the frame that also sees the next LeftShift press, so no
  // movement key is held from then on.
  Keys(*engine, {"W"}, false);

  // During the cooldown the button releases without a dash; held over 2 s it releases itself.
  hub->DashReady = false;
  // PrepareDash is counted from here to the end of the test: none for the press during the
  // cooldown and one for the long hold, hence the final count of 1.
  recorder->Clear();
  Keys(*engine, {"LeftShift"}, true);
  Frame();
  Keys(*engine, {"LeftShift"}, false);
  Frame();
  EXPECT_EQ(recorder->Count("PrepareDash") + recorder->Count("Dash"), 0);
  hub->DashReady = true;
  Keys(*engine, {"LeftShift"}, true);
  RunFor(1.9);
  EXPECT_EQ(recorder->Count("Dash"), 0);
  RunFor(0.2);
  EXPECT_EQ(recorder->Count("Dash"), 1);
  // The key stays down well past the automatic release, long enough for a wrongly repeated aim to
  // show up in the counts.
  RunFor(0.5);
  Keys(*engine, {"LeftShift"}, false);
  Frame();
  EXPECT_EQ(recorder->Count("Dash"), 1) << "the late release dashes no more";
  EXPECT_EQ(recorder->Count("PrepareDash"), 1) << "nor does the still-held key aim again";
}

TEST_F(StickTest, TheGamepadStickSteersWhenNoKeyIsHeld) {
  // The stick's deflection has length 0.5 and passes through unchanged; unlike keys, it is not
  // stretched to full length.
  engine->input().Queue({InputEvent::GamepadStick, {}, Vec2(0.3f, -0.4f)});
  Frames(2);
  EXPECT_NEAR(LastValue().x, 0.3f, 1e-5f);
  EXPECT_NEAR(LastValue().y, -0.4f, 1e-5f);
  Keys(*engine, {"A"}, true);
  Frame();
  EXPECT_EQ(LastValue(), Vec2(-1, 0)) << "keys win over the stick";
  Keys(*engine, {"A"}, false);
  // The stick goes back to zero in the same frame as the key. Left at (0.3, -0.4) it would take
  // over again once A is up, and the single zero below would not come.
  engine->input().Queue({InputEvent::GamepadStick, {}, Vec2(0)});
  recorder->Clear();
  Frames(2);
  EXPECT_EQ(recorder->values, std::vector<Vec2>{Vec2(0, 0)});
  // The south button is a dash button too.
  recorder->Clear();
  Keys(*engine, {"GamepadSouth"}, true);
  Frame();
  Keys(*engine, {"GamepadSouth"}, false);
  Frame();
  EXPECT_EQ(recorder->Count("Dash"), 1);
}

TEST_F(StickTest, AnInactiveHubHidesTheStickAndSendsNoInput) {
  Down(kCentre);
  Move(kCentre + Vec2(60, 0));
  // The finger is still down when the hub goes inactive. Each inactive frame then raises PointerUp
  // and a zero value, so three frames give three of both.
  hub->IsActive = false;
  recorder->Clear();
  Frames(3);
  EXPECT_FLOAT_EQ(background->alpha, 0);
  EXPECT_EQ(recorder->Count("PointerUp"), 3);
  ASSERT_EQ(recorder->Count("JoystickUpdate"), 3);
  for (Vec2 v : recorder->values) EXPECT_EQ(v, Vec2(0, 0));
  hub->IsActive = true;
  Frame();
  EXPECT_FLOAT_EQ(background->alpha, 0.8f);
}

TEST_F(StickTest, TheHubShowsAndHidesTheStickAndAWakingStickActivatesTheHub) {
  // The event acts at once, with no frame in between, and switches the stick's whole object.
  // IsActive, by contrast, leaves the object active and only hides the base.
  hub->OnSetActiveInput(false);
  EXPECT_FALSE(stick->object().activeSelf());
  hub->OnSetActiveInput(true);
  EXPECT_TRUE(stick->object().activeSelf());

  // Cleared by hand so that only the second stick's waking can set it again.
  hub->IsActive = false;
  Object* second = engine->CreateObject("SecondStick");
  second->AddComponent<UIJoystick>();
  EXPECT_TRUE(hub->IsActive);
  engine->Destroy(second);
  Frame();
  hub->OnSetActiveInput(false);  // the destroyed stick left the event
  EXPECT_FALSE(stick->object().activeSelf());
}

// The knob has room for (ring - knob) / 2 pixels from the centre before its edge crosses the ring:
// 60 for sizes 200 and 80, 70 for 260 and 120, and 10 for 120 and 100.
struct RingCase {
  const char* name;
  float ring, knob;  // the base's and the knob's sizes on the canvas
  float maxRange;  // larger than the ring's room in every case but the last
  Vec2 offset;  // the finger (or the keys' direction times the range) from the centre
  bool keys;
};

// However far the finger goes and however the ring and the range are authored, the knob is drawn
// inside the ring; the value still follows the range.
TEST_F(StickTest, TheKnobIsDrawnInsideItsRing) {
  // In the small ring the finger is 45 pixels up: the value is 45 / 50 = 0.9, while the knob may
  // be drawn only 10 pixels from the centre.
  const RingCase cases[] = {
      {"finger far right", 200, 80, 110, {300, 0}, false},
      {"finger far down-left", 260, 120, 110, {-200, -200}, false},
      {"small ring, large knob", 120, 100, 50, {0, 45}, false},
      {"keys held diagonally", 260, 120, 110, {1, 1}, true},
      {"range within the room", 200, 80, 20, {0, 90}, false},
  };
  auto* baseRect = background->object().GetComponent<RectTransform>();
  auto* knobRect = stick->_knobTransform->GetComponent<RectTransform>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    baseRect->SetSizeDelta({c.ring, c.ring});
    knobRect->SetSizeDelta({c.knob, c.knob});
    stick->_maxRange = c.maxRange;
    if (c.keys) {
      engine->input().Queue({InputEvent::KeyDown, "D", {}});
      engine->input().Queue({InputEvent::KeyDown, "W", {}});
      Frames(2);
    } else {
      Down(kCentre);
      Move(kCentre + c.offset);
    }
    Rect ring = baseRect->ScreenRect(), knob = knobRect->ScreenRect();
    // The distance from the ring's centre to the knob's farthest edge, which must not exceed the
    // ring's radius.
    float reach = glm::length(knob.center() - ring.center()) + 0.5f * knob.width();
    EXPECT_LE(reach, 0.5f * ring.width() + 0.01f);
    // The value's length times the range gives back pixels: the finger's distance, capped at the
    // range. Keys steer at length 1 and so give the whole range.
    float wanted = c.keys ? c.maxRange : std::min(glm::length(c.offset), c.maxRange);
    EXPECT_NEAR(glm::length(LastValue()) * c.maxRange, wanted, 1e-3f) << "the value is not clamped to the ring";
    if (c.keys) {
      engine->input().Queue({InputEvent::KeyUp, "D", {}});
      engine->input().Queue({InputEvent::KeyUp, "W", {}});
      Frames(2);
    } else {
      Up(kCentre + c.offset);
    }
    // The ring's rectangle was taken while the stick was held, so this also requires the ring to
    // stay where it was on release.
    EXPECT_LT(glm::length(knobRect->ScreenRect().center() - ring.center()), 0.01f) << "released, it is centred";
  }
}

// A dash touch measures its aim from the dash button; when a screen later takes the stick and gives
// it back, the knob sits in the middle of its ring, not under the dash button.
TEST_F(StickTest, TheKnobComesBackToTheRingsCentreWhenAPanelGivesTheStickBack) {
  Vec3 ring = background->object().position();
  Down(kButton);
  Move(kButton + Vec2(0, 30));
  Up(kButton + Vec2(0, 30));
  hub->IsActive = false;  // a panel opens
  Frames(2);
  hub->IsActive = true;  // and closes
  Frame();
  Vec3 knob = stick->_knobTransform->position();
  EXPECT_NEAR(knob.x, ring.x, 1e-3f);
  EXPECT_NEAR(knob.y, ring.y, 1e-3f);

  // A touch held when the panel opened never hears its release: it ends there.
  Down(kCentre);
  Move(kCentre + Vec2(40, 0));
  hub->IsActive = false;
  Frame();
  hub->IsActive = true;
  // Cleared before the first frame of the reactivated hub, so any value the old touch might still
  // send is caught.
  recorder->Clear();
  Move(kCentre + Vec2(-40, 0));
  EXPECT_FALSE(stick->isTouching);
  for (Vec2 v : recorder->values) EXPECT_EQ(v, Vec2(0, 0)) << "the old touch steers no more";
}

// The turn gives x = h * (x + z) and z = h * (z - x) and leaves y alone. Lengths are kept: (-3, 0,
// 0) becomes about (-2.12, 0, 2.12), still 3 long.
TEST(Helpers, ToIsoTurnsInputByFortyFiveDegreesAboutTheVerticalAxis) {
  const float h = std::sqrt(0.5f);
  struct {
    Vec3 in, out;
  } cases[] = {{{0, 0, 1}, {h, 0, h}}, {{1, 0, 0}, {h, 0, -h}}, {{0, 2, 0}, {0, 2, 0}}, {{-3, 0, 0}, {-3 * h, 0, 3 * h}}};
  for (auto& c : cases) {
    Vec3 r = Helpers::ToIso(c.in);
    EXPECT_NEAR(r.x, c.out.x, 1e-5f);
    EXPECT_NEAR(r.y, c.out.y, 1e-5f);
    EXPECT_NEAR(r.z, c.out.z, 1e-5f);
  }
}

TEST(Event, ListenersThatLeaveWhileRaisingAreNotCalledAndNewOnesWaitForTheNextRaise) {
  Event<int> e;
  std::vector<std::string> calls;
  // Declared ahead of the first listener, which captures it by reference; the real id is assigned
  // after that listener is subscribed but before the raise.
  SubscriptionId second = 0;
  e.Subscribe([&](int) {
    calls.push_back("first");
    e.Unsubscribe(second);
    e.Subscribe([&](int) { calls.push_back("late"); });
  });
  second = e.Subscribe([&](int) { calls.push_back("second"); });
  e.Raise(1);
  EXPECT_EQ(calls, std::vector<std::string>({"first"}));
  // The two left are the first listener and the late one, which is subscribed although this raise
  // did not call it.
  EXPECT_EQ(e.subscriberCount(), 2u);
}

}  // namespace
}  // namespace control_test
