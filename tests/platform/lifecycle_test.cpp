// The order of lifecycle calls, activation, and deferred destruction with handles.
#include <algorithm>

#include "platform/fixture.h"

using namespace platform;
using fixture::Events;
using fixture::Recorder;

namespace {

// Pins down the order of lifecycle callbacks, activation and deferred destruction, then component
// searches and transforms. Recorder components append entries such as "A.wake" to one shared event
// list; a test acts, calls Take and compares the exact sequence, so every Take also sets the
// starting point for the next check. Adding a component to an active object wakes and enables it
// at once, while its start waits for the next frame. The transform tests use engines of their own
// and compare world positions with values worked out by hand.
class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { Events().clear(); }
  Engine engine{fixture::Config()};
  Object* Make(const std::string& name, Object* parent = nullptr) {
    Object* o = engine.CreateObject(name, parent);
    o->AddComponent<Recorder>();
    return o;
  }
  // Copies the list before clearing it, since Events returns the shared list itself.
  std::vector<std::string> Take() {
    auto e = Events();
    Events().clear();
    return e;
  }
};

TEST_F(LifecycleTest, SceneLoadWakesAndEnablesEveryComponentBeforeAnyStarts) {
  engine.LoadSceneNow("Alpha");
  EXPECT_EQ(Take(), (std::vector<std::string>{"A.wake", "A.enable", "B.wake", "B.enable", "C.wake", "C.enable"}));
  engine.Frame(fixture::kDt);
  // All pending starts run before the first frame callback, so a component may rely on the others
  // having started.
  EXPECT_EQ(Take(), (std::vector<std::string>{"A.start", "B.start", "C.start", "A.frame", "B.frame", "C.frame"}));
  engine.Frame(fixture::kDt);
  EXPECT_EQ(Take(), (std::vector<std::string>{"A.frame", "B.frame", "C.frame"}));
}

TEST_F(LifecycleTest, SceneReferencesResolveByPath) {
  engine.LoadSceneNow("Alpha");
  Object* b = engine.Find("B");
  ASSERT_NE(b, nullptr);
  auto* r = b->GetComponent<Recorder>();
  EXPECT_EQ(r->target.get(), engine.Find("A"));
  EXPECT_EQ(r->peer.get(), engine.Find("Holder/C")->GetComponent<Recorder>());
  Object* c = engine.FindWithTag("Enemy");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->layer(), 10);
  EXPECT_EQ(c->position(), Vec3(1, 2, 3));
}

TEST_F(LifecycleTest, ComponentAddedDuringAFrameStartsBeforeItsFirstFrame) {
  Object* a = Make("A");
  engine.Frame(fixture::kDt);
  Take();
  Object* late = Make("Late");
  EXPECT_EQ(Take(), (std::vector<std::string>{"Late.wake", "Late.enable"}));
  engine.Frame(fixture::kDt);
  // Late starts ahead of A's frame callback although A is older: the starts form a separate pass
  // before the frame callbacks.
  EXPECT_EQ(Take(), (std::vector<std::string>{"Late.start", "A.frame", "Late.frame"}));
  (void)a;
  (void)late;
}

TEST_F(LifecycleTest, InactiveObjectsWakeWhenFirstActivatedAndDisableWithTheirParent) {
  Object* parent = Make("P");
  Object* child = engine.CreateObject("C", parent);
  // Switched off before the Recorder is added, otherwise the component would wake inside
  // AddComponent.
  child->SetActive(false);
  child->AddComponent<Recorder>();
  engine.Frame(fixture::kDt);
  auto e = Take();
  // Counts C's entry alone, because the list also holds the parent's wake, enable, start and
  // frame.
  EXPECT_EQ(std::count(e.begin(), e.end(), "C.wake"), 0);

  child->SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"C.wake", "C.enable"}));
  parent->SetActive(false);
  EXPECT_EQ(Take(), (std::vector<std::string>{"P.disable", "C.disable"}));
  // The parent's state affects only the combined value. The child keeps its own flag, which is why
  // it comes back by itself when the parent is switched on.
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  engine.Frame(fixture::kDt);
  EXPECT_TRUE(Take().empty()) << "inactive objects get no frames";
  parent->SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"P.enable", "C.enable"}));
  engine.Frame(fixture::kDt);
  // C starts only now because it was disabled again before any frame ran. P started in the first
  // frame and does not start twice.
  EXPECT_EQ(Take(), (std::vector<std::string>{"C.start", "P.frame", "C.frame"}));
}

TEST_F(LifecycleTest, DisabledComponentIsWokenButNotStartedUntilEnabled) {
  Object* o = engine.CreateObject("O");
  o->SetActive(false);
  auto* r = o->AddComponent<Recorder>();
  // The object is still inactive, so the component is disabled before it has ever woken.
  // Activation then yields the wake alone, with enable and start held back.
  r->SetEnabled(false);
  o->SetActive(true);
  engine.Frame(fixture::kDt);
  EXPECT_EQ(Take(), (std::vector<std::string>{"O.wake"}));
  r->SetEnabled(true);
  engine.Frame(fixture::kDt);
  EXPECT_EQ(Take(), (std::vector<std::string>{"O.enable", "O.start", "O.frame"}));
}

TEST_F(LifecycleTest, DestructionIsDeferredToTheEndOfTheFrame) {
  Object* a = Make("A");
  Object* child = Make("Child", a);
  Handle<Object> ha = a, hc = child;
  Handle<Recorder> hr = child->GetComponent<Recorder>();
  engine.Frame(fixture::kDt);
  Take();

  engine.Destroy(a);
  EXPECT_TRUE(ha) << "still there until the frame ends";
  EXPECT_TRUE(hr);
  engine.Frame(fixture::kDt);
  // The doomed objects still get their frame callback. Then every disable comes before any
  // destroy, parent first in both passes, so no OnDestroy runs while another part of the group is
  // still enabled.
  EXPECT_EQ(Take(), (std::vector<std::string>{"A.frame", "Child.frame", "A.disable", "Child.disable", "A.destroy",
                                              "Child.destroy"}));
  EXPECT_FALSE(ha);
  EXPECT_FALSE(hc);
  EXPECT_FALSE(hr);
  EXPECT_EQ(engine.objects().size(), 0u);
}

TEST_F(LifecycleTest, DelayedDestroyRunsOnGameTimeAndDestroyTwiceIsHarmless) {
  Object* a = Make("A");
  Handle<Object> h = a;
  engine.Destroy(a, 0.5f);
  // Both requests fall due for the same object, which must be destroyed once.
  engine.Destroy(a, 0.5f);
  engine.time().timeScale = 0;
  engine.RunFrames(60, fixture::kDt);
  EXPECT_TRUE(h) << "game time stands still at time scale 0";
  engine.time().timeScale = 1;
  // The half second of game time must lie between 29 and 31 frames of kDt. Checking two frames
  // later, not one, leaves room for rounding in the summed time.
  engine.RunFrames(29, fixture::kDt);
  EXPECT_TRUE(h);
  engine.RunFrames(2, fixture::kDt);
  EXPECT_FALSE(h);
}

// A component that destroys its own object and makes a new one from its callbacks.
class SelfDestroyer : public Component {
 public:
  int frames = 0;
  void EveryFrame() override {
    if (++frames == 2) {
      // Destroy only marks the object, so this component is still valid for the engine() call on
      // the next line. That call adds an object while the engine is in the middle of its frame
      // callbacks.
      engine().Destroy(&object());
      engine().CreateObject("Spawned")->AddComponent<Recorder>();
    }
  }
  // Requests a further destruction while the engine is already carrying one out.
  void OnDestroy() override { engine().Destroy(engine().Find("Other")); }
};

TEST_F(LifecycleTest, DestroyFromCallbacksIsSafe) {
  engine.CreateObject("Self")->AddComponent<SelfDestroyer>();
  Handle<Object> other = Make("Other");
  engine.RunFrames(3, fixture::kDt);
  EXPECT_EQ(engine.Find("Self"), nullptr);
  EXPECT_FALSE(other) << "destroyed from OnDestroy in the same flush";
  EXPECT_NE(engine.Find("Spawned"), nullptr);
}

TEST_F(LifecycleTest, DestroyedComponentLeavesItsObject) {
  Object* o = Make("O");
  auto* r = o->GetComponent<Recorder>();
  engine.Frame(fixture::kDt);
  Take();
  // Destroying a component leaves its object alive. The pointer r is dead after the next frame, so
  // the check below looks the component up afresh.
  engine.Destroy(r);
  engine.Frame(fixture::kDt);
  EXPECT_EQ(Take(), (std::vector<std::string>{"O.frame", "O.disable", "O.destroy"}));
  EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
  EXPECT_TRUE(o->components().empty());
}

TEST_F(LifecycleTest, FindsSkipInactiveObjects) {
  Object* a = Make("Zed");
  a->SetTag("Enemy");
  Object* b = Make("Zed2");
  b->SetTag("Enemy");
  EXPECT_EQ(engine.FindAllWithTag("Enemy").size(), 2u);
  b->SetActive(false);
  EXPECT_EQ(engine.FindAllWithTag("Enemy"), std::vector<Object*>{a});
  EXPECT_EQ(engine.Find("Zed2"), nullptr);
  // Inactive objects are left out by default; passing true includes them.
  EXPECT_EQ(engine.FindObjectsOfType<Recorder>().size(), 1u);
  EXPECT_EQ(engine.FindObjectsOfType<Recorder>(true).size(), 2u);
}

// Two interfaces, so that finding a component by the second one must move the pointer.
struct ILoud {
  virtual ~ILoud() = default;
  virtual int Volume() const = 0;
};
struct IBright {
  virtual ~IBright() = default;
  virtual int Glow() const = 0;
};
// IBright is the second interface here but the only one in QuietLamp, so its offset inside the
// object can differ. A pointer adjustment remembered for one dynamic type must not be applied to
// the other.
class Lamp : public Component, public ILoud, public IBright {
 public:
  int Volume() const override { return 1; }
  int Glow() const override { return 7; }
};
class QuietLamp : public Component, public IBright {
 public:
  int Glow() const override { return 3; }
};
// Also matches a search for Lamp. It overrides Volume alone, so Glow stays 7.
class Siren : public Lamp {
 public:
  int Volume() const override { return 9; }
};

// Searches by a type a component derives from answer what the standard cast answers, for each
// dynamic type on its own, however often and in whatever order the types are asked for.
TEST_F(LifecycleTest, ComponentSearchesByInterfaceMatchTheStandardCast) {
  Object* o = engine.CreateObject("Fixtures");
  // The order added is what the searches are checked against: QuietLamp is at index 1, Lamp at 2
  // and Siren at 3. The first ILoud is thus the Lamp with volume 1, the first IBright the
  // QuietLamp with glow 3.
  o->AddComponent<Recorder>();
  o->AddComponent<QuietLamp>();
  o->AddComponent<Lamp>();
  o->AddComponent<Siren>();
  // The second round repeats each search, so an answer remembered from the first must still be
  // right.
  for (int round = 0; round < 2; ++round) {
    ASSERT_NE(o->GetComponent<ILoud>(), nullptr);
    EXPECT_EQ(o->GetComponent<ILoud>()->Volume(), 1) << "the first loud one is the lamp, not the quiet lamp";
    EXPECT_EQ(o->GetComponent<IBright>()->Glow(), 3);
    EXPECT_EQ(o->GetComponent<Lamp>(), dynamic_cast<Lamp*>(o->components()[2].get()));
    EXPECT_EQ(o->GetComponent<Siren>()->Volume(), 9);
    std::vector<int> glows;
    for (IBright* b : o->GetComponents<IBright>()) glows.push_back(b->Glow());
    EXPECT_EQ(glows, (std::vector<int>{3, 7, 7}));
    for (auto& c : o->components()) {
      // A component without the type must give null on both sides, as the Recorder does here.
      EXPECT_EQ(c->As<IBright>(), dynamic_cast<IBright*>(c.get()));
      EXPECT_EQ(c->As<ILoud>(), dynamic_cast<ILoud*>(c.get()));
      EXPECT_EQ(c->As<Siren>(), dynamic_cast<Siren*>(c.get()));
      EXPECT_EQ(c->As<Component>(), c.get());
    }
    // Counts components, not objects: Lamp and Siren sit on the same one.
    EXPECT_EQ(engine.FindObjectsOfType<ILoud>().size(), 2u);
  }
  // Removes the Lamp and not the Siren, because the Lamp comes first among the matches.
  engine.Destroy(o->GetComponent<Lamp>());
  engine.Frame(fixture::kDt);
  EXPECT_EQ(o->GetComponent<ILoud>()->Volume(), 9) << "the siren is the loud one left";
}

TEST(TransformTest, WorldAndLocalValuesComposeThroughParents) {
  Engine engine(fixture::Config());
  Object* p = engine.CreateObject("P");
  p->SetLocalPosition({10, 0, 0});
  p->SetLocalEulerAngles({0, 90, 0});
  p->SetLocalScale({2, 2, 2});
  Object* c = engine.CreateObject("C", p);
  c->SetLocalPosition({0, 0, 1});
  Vec3 w = c->position();
  // The local point (0,0,1) is scaled to (0,0,2), turned 90 degrees about y to (2,0,0), then moved
  // by (10,0,0) to (12,0,0).
  EXPECT_NEAR(w.x, 12, 1e-4);
  EXPECT_NEAR(w.z, 0, 1e-4);
  // A world position is converted into the parent's space; here the local position becomes (0,
  // 2.5, -5), and reading it back must undo that.
  c->SetPosition({0, 5, 0});
  EXPECT_NEAR(c->position().y, 5, 1e-4);
  // With no second argument the world values are kept, so the scale of 2 inherited from P has to
  // move into C's own.
  c->SetParent(nullptr);
  EXPECT_NEAR(c->position().y, 5, 1e-4) << "keeps its world position";
  EXPECT_NEAR(c->lossyScale().x, 2, 1e-4);

  Object* looker = engine.CreateObject("L");
  looker->LookAt({0, 0, -5});
  EXPECT_NEAR(looker->forward().z, -1, 1e-4);
  for (Vec3 e : {Vec3{10, 20, 30}, Vec3{80, 200, 5}, Vec3{0, 359, 0}}) {
    Vec3 back = ToEulerDegrees(EulerDegrees(e));
    Quat a = EulerDegrees(e), b = EulerDegrees(back);
    // Compares rotations, not angles, since different angles can describe the same turn, such as
    // 359 and -1. The absolute value is needed because a quaternion and its negative are the same
    // rotation.
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1, 1e-4) << e.x << "," << e.y << "," << e.z;
  }
}

// World values are kept between reads: every way a parent above can move must reach the reads
// below it, however deep, and however often they were read before.
TEST(TransformTest, KeptWorldValuesFollowEveryMoveAbove) {
  Engine engine(fixture::Config());
  Object* a = engine.CreateObject("A");
  Object* b = engine.CreateObject("B", a);
  Object* c = engine.CreateObject("C", b);
  c->SetLocalPosition({0, 0, 1});
  auto near = [](Vec3 p, Vec3 q) { return glm::length(p - q) < 1e-4f; };
  Object* other = engine.CreateObject("Other");
  other->SetLocalPosition({0, 100, 0});
  // Each move, and where C stands afterwards.
  const std::vector<std::pair<std::string, Vec3>> moves = {
      {"the grandparent moves", {5, 0, 1}},
      {"the parent moves in the world", {5, 2, 1}},
      {"the grandparent turns", {6, 2, 0}},
      {"the grandparent grows", {7, 4, 0}},
      {"the parent goes under another root", {0, 102, 1}},
      {"that root turns", {1, 102, 0}},
      {"C itself moves", {3, 102, 0}},
      {"the parent leaves every parent", {0, 2, 3}},
  };
  // The moves build on one another, and the case numbers must follow the order of the table. For
  // example, after move 1 B's local position is (0,2,0); turning A swings C's offset (0,0,1) to
  // (1,0,0), giving (6,2,0).
  for (size_t i = 0; i < moves.size(); ++i) {
    (void)c->position();  // read, so that a kept value exists before the move
    (void)c->localToWorld();
    switch (i) {
      case 0: a->SetLocalPosition({5, 0, 0}); break;
      case 1: b->SetPosition({5, 2, 0}); break;
      case 2: a->SetLocalEulerAngles({0, 90, 0}); break;
      case 3: a->SetLocalScale({2, 2, 2}); break;
      // False keeps the local values instead of the world ones: B stays at (0,2,0) under Other at
      // height 100, so C lands at (0,102,1).
      case 4: b->SetParent(other, false); break;
      case 5: other->SetLocalEulerAngles({0, 90, 0}); break;
      case 6: c->SetLocalPosition({0, 0, 3}); break;
      default: b->SetParent(nullptr, false); break;
    }
    EXPECT_TRUE(near(c->position(), moves[i].second)) << moves[i].first;
    // The object's own origin must land on its position, which checks the point transform as well
    // as the position getter.
    EXPECT_TRUE(near(c->TransformPoint({0, 0, 0}), moves[i].second)) << moves[i].first;
  }
  // An instance placed under a parent that was read before composes through it at once.
  Object* proto = engine.CreateObject("Proto");
  engine.CreateObject("Child", proto)->SetLocalPosition({1, 0, 0});
  // Undoes the scale and turn left by the moves. Otherwise the child's offset of (1,0,0) would be
  // doubled and turned, and the simple sum below would not hold.
  a->SetLocalScale({1, 1, 1});
  a->SetRotation(Quat{1, 0, 0, 0});
  (void)a->position();
  Object* copy = engine.Instantiate(*proto, a);
  // A still stands at (5,0,0), so the copied child is expected at (6,0,0).
  EXPECT_TRUE(near(copy->Find("Child")->position(), a->position() + Vec3(1, 0, 0)));
}

}  // namespace
