// SDL events as the engine's input and notifications, without a window: events are built by
// hand, as SDL would deliver them.
#include "fixture.h"

using namespace platform;
using rendertest::RenderTest;

namespace {

struct Listener : Component {
  static constexpr const char* kTypeName = "Test.PauseListener";
  // Keeps each notification in the order it came, so a repeated or missing pause shows up as a
  // wrong list and not only as a wrong final state.
  std::vector<bool> calls;
  void OnPause(bool paused) override { calls.push_back(paused); }
};

class WindowEventsTest : public RenderTest {
 protected:
  // The first size is in points, the second in pixels. Their ratio of 2 is the factor behind the
  // pixel positions the mouse tests expect.
  WindowEventsTest() : events(*engine) { events.SetSizes({640, 360}, {1280, 720}); }  // a 2x screen
  WindowEvents events;

  SDL_Event Window(Uint8 what, int a = 0, int b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
  }
  // Motion and button events are different members of the SDL_Event union, so only the member that
  // fits the type is filled. The default device 0 stands for a real mouse; SDL_TOUCH_MOUSEID marks
  // a mouse event that SDL made from a touch.
  SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      e.motion.which = which;
    } else {
      e.button.x = x;
      e.button.y = y;
      e.button.which = which;
      e.button.button = button;
    }
    return e;
  }
  // SDL gives finger positions as fractions of the window, from 0 to 1 with y downwards, so these
  // need no point-to-pixel ratio.
  SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  SDL_Event Key(Uint32 type, SDL_Keycode key, int repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.repeat = static_cast<Uint8>(repeat);
    return e;
  }
  // The events the next frame applies.
  std::vector<InputEvent> Applied() {
    // Flush comes before BeginFrame so that whatever Handle still holds back belongs to the frame
    // about to begin.
    events.Flush();
    engine->input().BeginFrame(true);
    return engine->input().frameEvents();
  }
};

// Ties KeyName to IsKnownKey: a key that is mapped to a name the input side doesn't know fails
// here, with SDL's own name for it in the message.
TEST_F(WindowEventsTest, EveryMappedKeyHasAKnownName) {
  std::vector<SDL_Keycode> keys = {SDLK_SPACE, SDLK_RETURN, SDLK_ESCAPE, SDLK_TAB, SDLK_BACKSPACE, SDLK_UP,
                                   SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_LSHIFT, SDLK_RSHIFT, SDLK_LCTRL,
                                   SDLK_RCTRL, SDLK_KP_ENTER};
  // Letters and digits have their ASCII codes as SDL keycodes, and F1 to F12 are consecutive too,
  // so plain loops reach them all.
  for (SDL_Keycode k = SDLK_a; k <= SDLK_z; ++k) keys.push_back(k);
  for (SDL_Keycode k = SDLK_0; k <= SDLK_9; ++k) keys.push_back(k);
  for (SDL_Keycode k = SDLK_F1; k <= SDLK_F12; ++k) keys.push_back(k);
  for (SDL_Keycode k : keys) EXPECT_TRUE(IsKnownKey(KeyName(k))) << SDL_GetKeyName(k) << " -> " << KeyName(k);
  EXPECT_EQ(KeyName(SDLK_q), "Q");
  EXPECT_EQ(KeyName(SDLK_7), "7");
  EXPECT_EQ(KeyName(SDLK_F11), "F11");
  // An unmapped key gives an empty name, which is how the next test can expect caps lock to
  // produce no input at all.
  EXPECT_EQ(KeyName(SDLK_CAPSLOCK), "");
}

TEST_F(WindowEventsTest, KeysArriveOnceWithoutRepeats) {
  events.Handle(Key(SDL_KEYDOWN, SDLK_p));
  events.Handle(Key(SDL_KEYDOWN, SDLK_p, 1));
  events.Handle(Key(SDL_KEYDOWN, SDLK_CAPSLOCK));
  auto applied = Applied();
  // Three events went in and one came out: the repeat and the unmapped key were both dropped.
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_TRUE(engine->input().GetKeyDown("P"));
  events.Handle(Key(SDL_KEYUP, SDLK_p));
  // The release counts only once another frame has begun, so the events are applied again before
  // GetKeyUp is asked.
  Applied();
  EXPECT_TRUE(engine->input().GetKeyUp("P"));
}

TEST_F(WindowEventsTest, MouseIsThePrimaryPointerInPixelsFromTheBottomLeft) {
  events.Handle(Mouse(SDL_MOUSEMOTION, 10, 20));
  events.Handle(Mouse(SDL_MOUSEMOTION, 100, 50));  // merged with the move before
  events.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 100, 50));
  events.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 1, 1, 0, SDL_BUTTON_RIGHT));  // not the pointer
  events.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_TOUCH_MOUSEID));    // SDL's copy of a touch
  auto applied = Applied();
  // Five events shrink to two: the moves become one, and the right button and the touch copy are
  // dropped.
  ASSERT_EQ(applied.size(), 2u);
  EXPECT_EQ(applied[0].kind, InputEvent::PointerMove);
  EXPECT_EQ(applied[1].kind, InputEvent::PointerDown);
  // 2 pixels per point; y counts up from the bottom of the 720-pixel screen.
  EXPECT_EQ(applied[1].position, Vec2(200, 620));
  EXPECT_TRUE(engine->input().pointerPressed());
  // From the point (100, 50): x is 100 * 2 = 200, and y is 720 - 50 * 2 = 620.
  EXPECT_EQ(engine->input().pointerPosition(), Vec2(200, 620));
}

TEST_F(WindowEventsTest, FingersBecomeTouchesNumberedFromZero) {
  events.Handle(Finger(SDL_FINGERDOWN, 9001, 0.25f, 0.75f));
  events.Handle(Finger(SDL_FINGERDOWN, 42, 0.5f, 0.5f));
  events.Handle(Finger(SDL_FINGERMOTION, 77, 0.1f, 0.1f));  // a finger the window never saw go down
  auto applied = Applied();
  // SDL's ids 9001 and 42 are replaced by 0 and 1 in order of arrival, and the motion of the
  // unknown finger 77 leaves no event.
  ASSERT_EQ(applied.size(), 2u);
  EXPECT_EQ(applied[0].kind, InputEvent::TouchDown);
  EXPECT_EQ(applied[0].touch, 0);
  // x is 0.25 * 1280 = 320; y is flipped, (1 - 0.75) * 720 = 180.
  EXPECT_EQ(applied[0].position, Vec2(320, 180));
  EXPECT_EQ(applied[1].touch, 1);
  EXPECT_EQ(engine->input().touchCount(), 2);
  // The first finger lifts; a new finger takes its free number.
  events.Handle(Finger(SDL_FINGERUP, 9001, 0.25f, 0.75f));
  // The lift is handled first, so number 0 is free again although both events fall in one frame.
  // Finger 42 still holds number 1.
  events.Handle(Finger(SDL_FINGERDOWN, 5, 0.9f, 0.9f));
  applied = Applied();
  ASSERT_EQ(applied.size(), 2u);
  EXPECT_EQ(applied[0].kind, InputEvent::TouchUp);
  EXPECT_EQ(applied[0].touch, 0);
  EXPECT_EQ(applied[1].touch, 0);
}

TEST_F(WindowEventsTest, FocusAndMinimisingArePauseNotificationsSentOnce) {
  auto* l = Make("L")->AddComponent<Listener>();
  events.Handle(Window(SDL_WINDOWEVENT_FOCUS_LOST));
  events.Handle(Window(SDL_WINDOWEVENT_MINIMIZED));  // already paused
  EXPECT_TRUE(events.paused());
  events.Handle(Window(SDL_WINDOWEVENT_RESTORED));
  events.Handle(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
  EXPECT_FALSE(events.paused());
  // Going to the background is an application event and not a window event, so the Window helper
  // can't build it.
  SDL_Event background{};
  background.type = SDL_APP_WILLENTERBACKGROUND;
  events.Handle(background);
  // Five events give three calls, because only a change of the paused state is passed on: lost
  // focus pauses, minimising adds nothing, restoring and regaining focus together resume once, and
  // the background event pauses again.
  EXPECT_EQ(l->calls, (std::vector<bool>{true, false, true}));
}

TEST_F(WindowEventsTest, ResizingSetsTheScreenSizeAndClosingQuits) {
  // The new size arrives in points and the ratio of 2 is kept, so 400 x 300 becomes a screen of
  // 800 x 600.
  EXPECT_TRUE(events.Handle(Window(SDL_WINDOWEVENT_SIZE_CHANGED, 400, 300)));
  EXPECT_EQ(engine->screenSize(), Vec2(800, 600));
  EXPECT_TRUE(events.TakeResized());
  // Taking the resize flag also clears it, so one resize is reported to the caller once.
  EXPECT_FALSE(events.TakeResized());
  events.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 0, 0));
  // The top-left corner lands at y = 600, which shows that the flip already uses the new height
  // and not the old 720.
  EXPECT_EQ(Applied().at(0).position, Vec2(0, 600));
  EXPECT_FALSE(engine->quitRequested());
  // A false result tells the caller to stop its loop; the engine is asked to quit as well.
  EXPECT_FALSE(events.Handle(Window(SDL_WINDOWEVENT_CLOSE)));
  EXPECT_TRUE(engine->quitRequested());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_FALSE(events.Handle(quit));
}

}  // namespace

namespace {

TEST(FramePacerTest, AFrameFasterThanTheDisplayWaitsForTheRestOfItsPeriod) {
  struct Case {
    int refreshRate;
    // Times are in seconds. The bounds leave room for a wait slightly shorter than the exact
    // remainder: 1/60 - 0.0003 is 0.01637, just above the allowed 0.0162. For the same reason
    // 0.0166 elapsed, with 0.00007 left, must give exactly 0.
    double elapsed, minWait, maxWait;
  } cases[] = {
      {60, 0.0003, 0.0155, 0.0162},   // a software display's frame: held to 60 a second
      {60, 0.0166, 0.0, 0.0},         // vsync did the wait already
      {60, 0.05, 0.0, 0.0},           // a slow frame is never delayed further
      {144, 0.001, 0.0054, 0.0060},   // the display's own rate
      {0, 0.001, 0.0150, 0.0160},     // an unknown rate is taken as 60
      {-5, 0.0, 0.0160, 0.0167},
  };
  for (auto& c : cases) {
    platform::FramePacer pacer(c.refreshRate);
    double wait = pacer.WaitAfter(c.elapsed);
    EXPECT_GE(wait, c.minWait) << c.refreshRate << " " << c.elapsed;
    EXPECT_LE(wait, c.maxWait) << c.refreshRate << " " << c.elapsed;
  }
}

}  // namespace
