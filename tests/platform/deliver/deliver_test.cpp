// Every call from the engine into game code fails alone: for each kind of call, three receivers
// hear in the same pass, the first throws, and the other two still hear while the log line names
// the thrower's type and path.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/anim/animation.h"
#include "platform/anim/register.h"
#include "platform/core/task.h"
#include "platform/fixture.h"
#include "platform/physics/physics.h"
#include "platform/tween/register.h"
#include "platform/tween/tween.h"
#include "platform/ui/register.h"
#include "platform/ui/ui.h"

using namespace platform;

namespace {

std::vector<std::string>& Heard() {
  static std::vector<std::string> heard;
  return heard;
}

bool HeardOf(const std::string& line) {
  for (auto& h : Heard())
    if (h == line) return true;
  return false;
}

// Records "<who>.<hook>", then throws if told to.
void Hear(const std::string& who, const std::string& hook, bool fail) {
  Heard().push_back(who + "." + hook);
  if (fail) throw std::runtime_error(hook + " broke");
}

// Hears every hook and contact; throws in the one named by `failIn`.
class Probe : public Component {
 public:
  static constexpr const char* kTypeName = "Test.Probe";
  std::string failIn;
  static void Describe(TypeBuilder<Probe>& t) { t.Operation("Strike", &Probe::Strike); }
  void On(const char* hook) { Hear(object().name, hook, failIn == hook); }
  void OnWake() override { On("OnWake"); }
  void OnEnable() override { On("OnEnable"); }
  void OnStart() override { On("OnStart"); }
  void EveryFrame() override { On("EveryFrame"); }
  void AfterFrame() override { On("AfterFrame"); }
  void PhysicsStep() override { On("PhysicsStep"); }
  void OnDisable() override { On("OnDisable"); }
  void OnDestroy() override { On("OnDestroy"); }
  void OnPause(bool) override { On("OnPause"); }
  void OnTriggerEnter(Collider&) override { On("OnTriggerEnter"); }
  void OnCollisionEnter(const Collision&) override { On("OnCollisionEnter"); }
  void Strike() { On("Strike"); }
};

const char* const kNames[] = {"First", "Second", "Third"};

EngineConfig Config() {
  RegisterPhysicsTypes();
  RegisterAnimTypes();
  RegisterTweenTypes();
  RegisterUiTypes();
  Register<Probe>();
  return fixture::Config();
}

// A fresh engine for one case, and the pieces its receivers are built from.
struct Scene {
  Engine engine{Config()};

  // An object with a probe that fails in `hook` when it is the first.
  Probe* Receiver(int k, const std::string& hook, Object* parent = nullptr) {
    Object* o = engine.CreateObject(kNames[k], parent);
    auto* p = o->AddComponent<Probe>();
    if (k == 0) p->failIn = hook;
    return p;
  }
  // Receivers on three objects under a parent switched off, so that they wake together.
  Object* SleepingReceivers(const std::string& hook) {
    Object* parent = engine.CreateObject("Group");
    parent->SetActive(false);
    for (int k = 0; k < 3; ++k) Receiver(k, hook, parent);
    return parent;
  }
  Object* Box(const std::string& name, Vec3 at, Vec3 size, bool trigger) {
    Object* o = engine.CreateObject(name);
    o->SetPosition(at);
    auto* c = o->AddComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    c->Refresh();
    return o;
  }
  // A probe on a sphere with a body, for contacts.
  Probe* Ball(int k, const std::string& hook, Vec3 at, bool kinematic) {
    Probe* p = Receiver(k, hook);
    p->object().SetPosition(at);
    p->object().AddComponent<SphereCollider>()->radius = 0.5f;
    auto* rb = p->object().AddComponent<Rigidbody>();
    rb->isKinematic = kinematic;
    rb->useGravity = false;
    return p;
  }
  void Frame() { engine.Frame(fixture::kDt); }
  void Step() { engine.Frame(engine.time().fixedDeltaTime); }  // one physics step
};

// A controller with one state whose clip sends "Strike" at its start.
std::shared_ptr<AnimatorController> StrikingController() {
  auto c = std::make_shared<AnimatorController>();
  AnimClip clip;
  clip.name = "Swing";
  clip.events.push_back({0, "Strike", {}});
  c->clipList.push_back(clip);
  AnimState state;
  state.name = "Swing";
  state.clip = "Swing";
  c->states.push_back(state);
  c->defaultState = "Swing";
  c->OnLoaded();
  return c;
}

struct Case {
  const char* kind;
  const char* hook;  // what the receivers record
  // The thrower's log line up to " threw: " (its hook, type and path).
  const char* logged;
  std::function<void(Scene&)> run;  // builds three receivers and makes them hear in one pass
};

TEST(Deliver, OneReceiverThatThrowsLeavesTheOthersOfThePassHearing) {
  std::vector<Case> cases = {
      {"per-frame hook", "EveryFrame", "EveryFrame of Test.Probe on \"First\"",
       [](Scene& s) {
         for (int k = 0; k < 3; ++k) s.Receiver(k, "EveryFrame");
         s.Frame();
       }},
      {"after-frame hook", "AfterFrame", "AfterFrame of Test.Probe on \"First\"",
       [](Scene& s) {
         for (int k = 0; k < 3; ++k) s.Receiver(k, "AfterFrame");
         s.Frame();
       }},
      {"physics step hook", "PhysicsStep", "PhysicsStep of Test.Probe on \"First\"",
       [](Scene& s) {
         for (int k = 0; k < 3; ++k) s.Receiver(k, "PhysicsStep");
         s.Step();
       }},
      {"start", "OnStart", "OnStart of Test.Probe on \"First\"",
       [](Scene& s) {
         for (int k = 0; k < 3; ++k) s.Receiver(k, "OnStart");
         s.Frame();
       }},
      {"wake", "OnWake", "OnWake of Test.Probe on \"Group/First\"",
       [](Scene& s) { s.SleepingReceivers("OnWake")->SetActive(true); }},
      {"enable", "OnEnable", "OnEnable of Test.Probe on \"Group/First\"",
       [](Scene& s) { s.SleepingReceivers("OnEnable")->SetActive(true); }},
      {"disable", "OnDisable", "OnDisable of Test.Probe on \"Group/First\"",
       [](Scene& s) {
         Object* group = s.SleepingReceivers("OnDisable");
         group->SetActive(true);
         group->SetActive(false);
       }},
      {"destroy", "OnDestroy", "OnDestroy of Test.Probe on \"Group/First\"",
       [](Scene& s) {
         Object* group = s.SleepingReceivers("OnDestroy");
         group->SetActive(true);
         s.engine.Destroy(group);
         s.Frame();
       }},
      {"invocation", "Strike", "invocation \"Strike\" of Test.Probe on \"First\"",
       [](Scene& s) {
         for (int k = 0; k < 3; ++k) s.Receiver(k, "Strike")->Invoke("Strike", 0);
         s.Frame();
       }},
      {"operation by name", "Strike", "operation \"Strike\" of Test.Probe on \"First\"",
       [](Scene& s) {
         for (int k = 0; k < 3; ++k) EXPECT_TRUE(s.engine.CallOperation(*s.Receiver(k, "Strike"), "Strike"));
       }},
      {"pause", "OnPause", "OnPause of Test.Probe on \"First\"",
       [](Scene& s) {
         for (int k = 0; k < 3; ++k) s.Receiver(k, "OnPause");
         s.engine.NotifyPause(true);
       }},
      {"clip event", "Strike", "clip event \"Strike\" of Test.Probe on \"First\"",
       [](Scene& s) {
         auto controller = StrikingController();
         for (int k = 0; k < 3; ++k)
           s.Receiver(k, "Strike")->object().AddComponent<Animator>()->SetController(controller);
         s.Frame();
       }},
      {"trigger enter", "OnTriggerEnter", "OnTriggerEnter of Test.Probe on \"First\"",
       [](Scene& s) {
         s.Box("Zone", {0, 0, 0}, {10, 2, 2}, true);
         for (int k = 0; k < 3; ++k) s.Ball(k, "OnTriggerEnter", {float(k * 3 - 3), 0, 0}, true);
         s.Step();
       }},
      {"collision enter", "OnCollisionEnter", "OnCollisionEnter of Test.Probe on \"First\"",
       [](Scene& s) {
         s.Box("Floor", {0, -0.5f, 0}, {20, 1, 4}, false);
         // Sunk a little into the floor.
         for (int k = 0; k < 3; ++k) s.Ball(k, "OnCollisionEnter", {float(k * 3 - 3), 0.4f, 0}, false);
         s.Step();
       }},
      {"button click", "click", "OnPointerClick of Button on \"Canvas/First\"",
       [](Scene& s) {
         Engine& e = s.engine;
         Object* canvas = e.CreateObject("Canvas");
         canvas->AddComponent<Canvas>();
         canvas->AddComponent<RectTransform>();
         std::vector<Vec2> centres;
         for (int k = 0; k < 3; ++k) {
           Object* o = e.CreateObject(kNames[k], canvas);
           auto* rt = o->AddComponent<RectTransform>();
           rt->SetSizeDelta({200, 100});
           rt->SetAnchoredPosition({float(k * 300 - 300), 0});
           o->AddComponent<Image>();
           std::string name = kNames[k];
           o->AddComponent<Button>()->onClick.AddListener([name, k] { Hear(name, "click", k == 0); });
           centres.push_back(e.screenSize() * 0.5f + Vec2(float(k * 300 - 300), 0));
         }
         s.Frame();
         // The three taps arrive in one frame.
         for (Vec2 c : centres) {
           e.input().Queue({InputEvent::PointerDown, {}, c});
           e.input().Queue({InputEvent::PointerUp, {}, c});
         }
         s.Frame();
       }},
      {"tween callback", "done", "tween OnComplete on \"First\"",
       [](Scene& s) {
         for (int k = 0; k < 3; ++k) {
           Object* o = s.engine.CreateObject(kNames[k]);
           std::string name = kNames[k];
           auto ignore = [](float) {};
           Tween t = tween::Float(0, 1, 0.01f, ignore, o);
           t.OnComplete([name, k] { Hear(name, "done", k == 0); });
         }
         s.Frame();
       }},
  };

  Log::SetEnabled(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Heard().clear();
    Log::Clear();
    Scene scene;  // kept until the checks: its teardown would disable and destroy the receivers
    EXPECT_NO_THROW(c.run(scene));
    for (const char* who : kNames) EXPECT_TRUE(HeardOf(std::string(who) + "." + c.hook)) << who;
    // The thrower hears first, so the others hear after its throw.
    auto at = std::find(Heard().begin(), Heard().end(), std::string("First.") + c.hook);
    for (const char* other : {"Second.", "Third."})
      EXPECT_TRUE(std::find(Heard().begin(), at, other + std::string(c.hook)) == at) << other;
    EXPECT_TRUE(Log::Contains(std::string(c.logged) + " threw: " + c.hook + " broke"))
        << ::testing::PrintToString(Log::lines());
  }
}

// A hook that throws leaves the component where one that returned would: woken and enabled it
// still starts and steps; disabled it steps no more; destroyed it is gone.
TEST(Deliver, AHookThatThrowsLeavesTheLifecycleWhereItWouldBe) {
  Log::SetEnabled(true);
  Log::Clear();
  Heard().clear();
  Scene s;
  Object* group = s.engine.CreateObject("Group");
  group->SetActive(false);
  s.Receiver(0, "OnWake", group);
  s.Receiver(0, "OnEnable", group)->object().name = "Enabling";
  group->SetActive(true);
  s.Frame();
  EXPECT_TRUE(HeardOf("First.OnEnable")) << "enabled after a failed wake";
  EXPECT_TRUE(HeardOf("First.OnStart"));
  EXPECT_TRUE(HeardOf("Enabling.OnStart"));
  EXPECT_TRUE(HeardOf("Enabling.EveryFrame"));

  Probe* disabling = s.Receiver(0, "OnDisable");
  disabling->object().name = "Disabling";
  s.Frame();
  disabling->SetEnabled(false);
  Heard().clear();
  s.Frame();
  EXPECT_FALSE(HeardOf("Disabling.EveryFrame"));
  EXPECT_TRUE(HeardOf("First.EveryFrame"));

  size_t before = s.engine.objects().size();
  Probe* dying = s.Receiver(0, "OnDestroy");
  dying->object().name = "Dying";
  s.engine.Destroy(&dying->object());
  s.engine.Destroy(group);
  s.Frame();
  EXPECT_TRUE(HeardOf("Dying.OnDestroy"));
  EXPECT_TRUE(HeardOf("First.OnDestroy")) << "the next object still hears";
  EXPECT_EQ(s.engine.objects().size(), before - 3) << "the thrower and the group are gone";
  EXPECT_TRUE(Log::Contains("OnDestroy of Test.Probe on \"Dying\" threw: OnDestroy broke"));
}

Task AwaitCondition(std::function<bool()> condition, std::string name) {
  co_await WaitUntil(std::move(condition));
  Heard().push_back(name + ".resumed");
}

// Callbacks without a component: pause listeners, and the conditions sequences wait on.
TEST(Deliver, ListenersAndWaitConditionsFailAlone) {
  Log::SetEnabled(true);
  Log::Clear();
  Heard().clear();
  Scene s;
  for (int k = 0; k < 3; ++k) s.engine.OnPause([k](bool) { Hear(kNames[k], "paused", k == 0); });
  ASSERT_NO_THROW(s.engine.NotifyPause(true));
  for (const char* who : kNames) EXPECT_TRUE(HeardOf(std::string(who) + ".paused")) << who;
  EXPECT_TRUE(Log::Contains("a pause listener threw: paused broke"));

  TraceFields trace;
  trace.Add("first", []() -> std::optional<Json> { throw std::runtime_error("field broke"); });
  trace.Add("second", []() -> std::optional<Json> { return Json(2); });
  Json line;
  ASSERT_NO_THROW(line = trace.Snapshot(Json{{"t", 1}}));
  EXPECT_EQ(line, (Json{{"t", 1}, {"second", 2}}));
  EXPECT_TRUE(Log::Contains("the trace field first threw: field broke"));

  // Each condition is false when first asked, then the first one throws.
  std::vector<Task> tasks;
  for (int k = 0; k < 3; ++k) {
    auto asked = std::make_shared<int>(0);
    tasks.push_back(AwaitCondition(
        [asked, k] {
          if (++*asked == 1) return false;
          if (k == 0) throw std::runtime_error("condition broke");
          return true;
        },
        kNames[k]));
  }
  ASSERT_NO_THROW(s.Frame());
  EXPECT_FALSE(HeardOf("First.resumed"));
  EXPECT_TRUE(HeardOf("Second.resumed"));
  EXPECT_TRUE(HeardOf("Third.resumed"));
  EXPECT_TRUE(tasks[0].done()) << "the sequence ends where its condition threw";
  EXPECT_EQ(tasks[0].error(), "condition broke");
  EXPECT_TRUE(tasks[1].error().empty());
  EXPECT_EQ(s.engine.waitingSequences(), 0u);
}

}  // namespace
