/*
 * Feeds simulated pointer, finger and key events to a headless engine and checks which UI
 * component reacts. The fixture's Down, Move and Up only queue an event; it takes effect when a
 * later engine frame reads the queue, so an expectation needs a Frame() or Click() before it. The
 * canvas tests build their elements, run a frame, then press at offsets from the centre of a
 * 1920x1080 screen. Listeners capture local counters by reference, so those locals must outlive
 * any frame that can fire them. The last test steps a bare Input by hand, with no engine.
 */
#include "ui_fixture.h"

namespace {
using namespace platform;
using uitest::Centre;

// Records the pointer calls it receives on its own rect.
class PadRecorder : public Component, public PointerDownHandler, public PointerUpHandler {
 public:
  static constexpr const char* kTypeName = "Test.PadRecorder";
  std::vector<std::string> calls;
  // Keeps the pointer id as well as the order of calls: fingers give their touch number, the
  // mouse-style pointer gives -1.
  void OnPointerDown(const PointerEvent& e) override { calls.push_back("down " + std::to_string(e.pointerId)); }
  void OnPointerUp(const PointerEvent& e) override { calls.push_back("up " + std::to_string(e.pointerId)); }
};

// Counts authored calls.
class Counter : public Component {
 public:
  static constexpr const char* kTypeName = "Test.Counter";
  int hits = 0;
  float last = 0;
  // Authored calls find an operation by these strings, so they must match the names the test
  // pushes into the call lists.
  static void Describe(TypeBuilder<Counter>& t) {
    t.Operation("Hit", &Counter::Hit);
    t.Operation("Add", &Counter::Add);
  }
  void Hit() { ++hits; }
  void Add(float v) {
    ++hits;
    last = v;
  }
};

class Pointer : public uitest::UiTest {
 protected:
  // The listener keeps a reference to clicks, so the caller's counter must exist for as long as
  // the button can be clicked. With a null parent, pos is an offset from the centre of the canvas.
  Button* MakeButton(const std::string& name, Object* parent, Vec2 pos, int& clicks) {
    Image* img = Panel(name, parent, pos, {200, 100});
    auto* b = img->object().AddComponent<Button>();
    b->onClick.AddListener([&clicks] { ++clicks; });
    return b;
  }
};

TEST_F(Pointer, ClickInOneFrameReachesTheButtonAndNotWhatIsBehind) {
  int back = 0, front = 0;
  MakeButton("Back", nullptr, {0, 0}, back);
  MakeButton("Front", nullptr, {50, 0}, front);  // drawn later: on top where they overlap
  Frame();
  // Back covers x 860 to 1060 and Front 910 to 1110, so 980 lies in both, while 880 in the next
  // click lies in Back alone.
  Click(Centre() + Vec2(20, 0));  // inside both
  EXPECT_EQ(front, 1);
  EXPECT_EQ(back, 0);
  Click(Centre() + Vec2(-80, 0));  // the back button only
  EXPECT_EQ(back, 1);
  Click(Centre() + Vec2(500, 0));  // nothing there
  EXPECT_EQ(back + front, 2);
}

TEST_F(Pointer, TextOnAButtonPassesTheClickToTheButton) {
  int clicks = 0;
  Button* b = MakeButton("Button", nullptr, {0, 0}, clicks);
  RectTransform* label = Element("Label", &b->object(), {0, 0}, {180, 80});
  label->object().AddComponent<Text>()->text = "OK";
  Frame();
  Click(Centre());
  EXPECT_EQ(clicks, 1);
}

TEST_F(Pointer, BlockingGroupStopsWhatLiesBehindUntilItLetsRaycastsThrough) {
  int clicks = 0;
  MakeButton("GameButton", nullptr, {0, 0}, clicks);
  // A full-screen overlay drawn after the button, fading in a canvas group.
  RectTransform* overlay = Element("Overlay", nullptr, {0, 0}, {0, 0}, {0, 0}, {1, 1});
  overlay->object().AddComponent<Image>()->color = Color{0, 0, 0, 0.6f};
  auto* group = overlay->object().AddComponent<CanvasGroup>();
  Frame();

  Click(Centre());
  EXPECT_EQ(clicks, 0) << "the overlay blocks";
  group->alpha = 0;  // transparent but still blocking, as a panel mid-fade
  Click(Centre());
  EXPECT_EQ(clicks, 0);
  // Alpha is still 0 here, so the click that now arrives shows that this flag, not transparency,
  // decides whether the group blocks.
  group->blocksRaycasts = false;
  Click(Centre());
  EXPECT_EQ(clicks, 1);
}

TEST_F(Pointer, NonInteractableButtonIgnoresClicksButStillBlocks) {
  int back = 0, front = 0;
  MakeButton("Back", nullptr, {0, 0}, back);
  // Both buttons share one spot, so a zero sum also rules out a click falling through to the back
  // one.
  Button* b = MakeButton("Front", nullptr, {0, 0}, front);
  b->interactable = false;
  Frame();
  Click(Centre());
  EXPECT_EQ(front + back, 0);
  b->interactable = true;
  // The button's own flag is on again, so only the group can refuse the next click: either flag
  // being false is enough.
  auto* group = b->object().AddComponent<CanvasGroup>();
  group->interactable = false;
  Click(Centre());
  EXPECT_EQ(front + back, 0);
  group->interactable = true;
  Click(Centre());
  EXPECT_EQ(front, 1);
}

TEST_F(Pointer, ReleaseOutsideIsNoClickAndDragOverAScrollViewCancelsIt) {
  int clicks = 0;
  MakeButton("Button", nullptr, {0, 0}, clicks);
  Frame();
  Down(Centre());
  Frame();
  Up(Centre() + Vec2(400, 0));
  Frame();
  EXPECT_EQ(clicks, 0);

  // A button inside a scroll view: dragging scrolls and the button gets no click.
  RectTransform* view = Element("View", nullptr, {0, 300}, {400, 300});
  view->object().AddComponent<Image>();
  auto* scroll = view->object().AddComponent<ScrollRect>();
  // With inertia the content could coast on after the release and miss the exact 60 expected
  // below.
  scroll->inertia = false;
  RectTransform* content = Element("Content", &view->object(), {0, 0}, {400, 1000}, {0, 1}, {1, 1});
  content->SetPivot({0.5f, 1});
  // The anchors stretch over the view's width and the size delta is added to that: 0 keeps the
  // content 400 wide, where the 400 given to Element would make it 800.
  content->SetSizeDelta({0, 1000});
  content->SetAnchoredPosition({0, 0});
  scroll->content = content;
  int rowClicks = 0;
  // The offset counts from the content's centre, 500 below its top edge, so the row's centre lies
  // 100 below the top, inside the 300-high view.
  Button* row = MakeButton("Row", &content->object(), {0, 400}, rowClicks);  // near the top
  Frame();
  Vec2 rowCentre = row->object().GetComponent<RectTransform>()->ScreenCenter();
  Click(rowCentre);
  EXPECT_EQ(rowClicks, 1);
  Down(rowCentre);
  Frame();
  // The row moves 60 along with the content, so the pointer is still over it at release; the
  // missing click comes from the drag, not from letting go outside.
  Move(rowCentre + Vec2(0, 60));
  Frame();
  Up(rowCentre + Vec2(0, 60));
  Frame();
  EXPECT_EQ(rowClicks, 1);
  EXPECT_NEAR(content->anchoredPosition().y, 60, 1e-3f) << "the content followed the drag";
  EXPECT_NE(view->object().GetComponent<RectMask>(), nullptr) << "the viewport clips";
}

TEST_F(Pointer, ComponentGetsDownAndUpOnItsOwnRectWhereverItIsReleased) {
  RectTransform* pad = Element("JoystickArea", nullptr, {-600, -200}, {600, 500});
  // Zero alpha hides the pad but leaves it a raycast target, so it still takes the press.
  pad->object().AddComponent<Image>()->color.a = 0;
  auto* rec = pad->object().AddComponent<PadRecorder>();
  Frame();
  Vec2 at = pad->ScreenCenter();
  Down(at);
  Frame();
  Move(at + Vec2(900, 0));  // the finger leaves the area while held
  Frame();
  Up(at + Vec2(900, 0));
  Frame();
  // The release at x 1260 is far outside the pad, which ends at 660, yet the up call goes to the
  // object that took the press.
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"down -1", "up -1"}));
  Click(Centre() + Vec2(800, 400));  // outside
  EXPECT_EQ(rec->calls.size(), 2u);
}

TEST_F(Pointer, TwoFingersDriveTwoPadsAtOnce) {
  RectTransform* stick = Element("Stick", nullptr, {-500, 0}, {400, 400});
  stick->object().AddComponent<Image>();
  auto* stickRec = stick->object().AddComponent<PadRecorder>();
  RectTransform* dash = Element("Dash", nullptr, {500, 0}, {200, 200});
  dash->object().AddComponent<Image>();
  auto* dashRec = dash->object().AddComponent<PadRecorder>();
  Frame();
  Down(stick->ScreenCenter(), 0);
  Frame();
  Down(dash->ScreenCenter(), 1);
  Frame();
  EXPECT_TRUE(engine.input().pointerHeld());
  EXPECT_EQ(engine.input().pointerPosition(), stick->ScreenCenter()) << "the first finger is the primary pointer";
  EXPECT_EQ(engine.input().touchCount(), 2);
  Up(dash->ScreenCenter(), 1);
  Frame();
  EXPECT_EQ(dashRec->calls, (std::vector<std::string>{"down 1", "up 1"}));
  EXPECT_EQ(stickRec->calls, (std::vector<std::string>{"down 0"}));
  // Lifting finger 1 ends only its own press; finger 0 is the primary pointer and stays held.
  EXPECT_TRUE(engine.input().pointerHeld());
  Up(stick->ScreenCenter(), 0);
  Frame();
  EXPECT_FALSE(engine.input().pointerHeld());
  EXPECT_TRUE(engine.input().pointerReleased());
  EXPECT_EQ(stickRec->calls.back(), "up 0");
}

TEST_F(Pointer, AuthoredCallsRunOnClickAndStayWhenCodeListenersAreRemoved) {
  Register<Counter>();
  auto* counter = engine.CreateObject("Joystick")->AddComponent<Counter>();
  Image* img = Panel("DashButton", nullptr, {0, 0}, {200, 200});
  auto* trigger = img->object().AddComponent<PointerTrigger>();
  trigger->onPointerDown.calls.push_back({&counter->object(), "Add", 2.5f});
  auto* button = img->object().AddComponent<Button>();
  button->onClick.calls.push_back({&counter->object(), "Hit", {}});
  int code = 0;
  ListenerId id = button->onClick.AddListener([&code] { ++code; });
  // The listeners add 1 and 10 so that the total tells which ran: 11 for both, then 21 once the
  // first is removed.
  button->onClick.AddListener([&code] { code += 10; });
  Frame();
  Click(Centre());
  // Every handler on the hit object takes the events: the trigger its press, the button its click.
  EXPECT_EQ(counter->hits, 2);
  EXPECT_FLOAT_EQ(counter->last, 2.5f);
  EXPECT_EQ(code, 11);
  button->onClick.RemoveListener(id);
  Click(Centre());
  EXPECT_EQ(code, 21);
  button->onClick.RemoveAllListeners();
  Click(Centre());
  EXPECT_EQ(code, 21);
  EXPECT_EQ(counter->hits, 6) << "authored calls belong to the content and stay";
}

TEST_F(Pointer, ListenerThatClearsTheButtonDuringAClickIsSafe) {
  int clicks = 0;
  Button* b = MakeButton("Ok", nullptr, {0, 0}, clicks);
  // The listener empties the list it is being called from, adds a replacement and destroys its own
  // button, all within one click. The helper's listener accounts for the 1; had the replacement
  // run in the same click, the total would be 101.
  b->onClick.AddListener([&] {
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([&] { clicks += 100; });
    engine.Destroy(&b->object());
  });
  Frame();
  Click(Centre());
  EXPECT_EQ(clicks, 1);
  Click(Centre());
  EXPECT_EQ(clicks, 1) << "the button is gone";
}

TEST_F(Pointer, SliderFollowsThePointer) {
  RectTransform* rt = Element("Slider", nullptr, {0, 0}, {400, 40});
  rt->object().AddComponent<Image>();
  auto* slider = rt->object().AddComponent<Slider>();
  slider->minValue = 0;
  slider->maxValue = 10;
  slider->wholeNumbers = true;
  RectTransform* fill = Element("Fill", &rt->object(), {0, 0}, {0, 0});
  slider->fillRect = fill;
  std::vector<float> seen;
  slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
  Frame();
  // The slider spans x 760 to 1160, so 1060 gives 300/400 = 0.75, or 7.5 in the range 0 to 10,
  // which rounds to 8. The move past the end is clamped to 10, and the release there reports
  // nothing because the value stays the same.
  Down(Centre() + Vec2(100, 0));  // three quarters along
  Frame();
  Move(Centre() + Vec2(500, 0));  // beyond the end
  Frame();
  Up(Centre() + Vec2(500, 0));
  Frame();
  EXPECT_EQ(seen, (std::vector<float>{8, 10}));
  EXPECT_FLOAT_EQ(fill->anchorMax().x, 1);
  // 2.4 rounds to 2 and the fill's right anchor follows at 2/10 = 0.2, but the listener is not
  // told.
  slider->SetValueWithoutNotify(2.4f);
  EXPECT_FLOAT_EQ(slider->value(), 2);
  EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.2f);
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(Pointer, PhysicsStepInputWaitsWhileTimeIsStoppedAndEveryFrameDoesNot) {
  int clicks = 0;
  MakeButton("Choose", nullptr, {0, 0}, clicks);
  Frame();
  // While time is stopped, PhysicsStep mode leaves the queue unread: Click runs its frame, yet its
  // down and up stay waiting.
  engine.time().timeScale = 0;
  engine.input().SetUpdateMode(InputUpdateMode::PhysicsStep);
  Click(Centre());
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(engine.input().queuedEvents(), 2u);
  engine.input().SetUpdateMode(InputUpdateMode::EveryFrame);
  Frame();
  EXPECT_EQ(clicks, 1) << "the held events arrive once input runs every frame";
  engine.input().SetUpdateMode(InputUpdateMode::PhysicsStep);
  Click(Centre());
  // The frame inside Click passed with time still stopped, so only the Frame() after this line
  // delivers that click.
  engine.time().timeScale = 1;
  Frame();
  EXPECT_EQ(clicks, 2) << "or once game time runs again";
}

TEST(Input, KeysAndTouchPhases) {
  Input in;
  in.Queue({InputEvent::KeyDown, "Escape"});
  // Down and up fall into one frame, so both edge queries are true while GetKey, the state after
  // the events, is false.
  in.Queue({InputEvent::KeyUp, "Escape"});
  InputEvent t{InputEvent::TouchDown, {}, {10, 10}};
  // The finger's number is 3, but GetTouch takes an index into the current touches, so the lone
  // finger is found at 0.
  t.touch = 3;
  in.Queue(t);
  in.BeginFrame(true);
  EXPECT_TRUE(in.GetKeyDown("Escape"));
  EXPECT_TRUE(in.GetKeyUp("Escape"));
  EXPECT_FALSE(in.GetKey("Escape"));
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, Touch::Began);
  in.BeginFrame(true);
  EXPECT_EQ(in.GetTouch(0).phase, Touch::Stationary);
  t.kind = InputEvent::TouchMove;
  t.position = {30, 5};
  in.Queue(t);
  in.BeginFrame(true);
  EXPECT_EQ(in.GetTouch(0).phase, Touch::Moved);
  EXPECT_EQ(in.GetTouch(0).delta, Vec2(20, -5));
  t.kind = InputEvent::TouchUp;
  in.Queue(t);
  in.BeginFrame(true);
  // A lifted finger stays listed as Ended for one frame, so its release can be seen, and the next
  // BeginFrame drops it.
  EXPECT_EQ(in.GetTouch(0).phase, Touch::Ended);
  EXPECT_TRUE(in.pointerReleased());
  in.BeginFrame(true);
  EXPECT_EQ(in.touchCount(), 0);
  t.kind = InputEvent::TouchMove;  // a finger that is not down moves nothing
  in.Queue(t);
  in.BeginFrame(true);
  EXPECT_EQ(in.touchCount(), 0);
}

}  // namespace
