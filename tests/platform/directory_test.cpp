// The engine's directory: who is returned for a type after registrations, leaves, destruction and
// switched-off objects.
#include <string>
#include <vector>

#include "platform/fixture.h"

using namespace platform;

namespace {

// Exercises the engine's directory through a test component that registers itself under two
// interfaces as it wakes. The main test is a table: each case gets an engine of its own, performs
// one operation per step, then checks the earliest registrant, the earliest active one and the
// whole list in order. Objects are compared by name, with "-" for none. A second test checks which
// pointer comes back and what a look-up gives while the registrant's own destruction is under way.
// Destruction is deferred, so both run a frame before expecting a destroyed object to be gone.
class IGreeter {
 public:
  virtual ~IGreeter() = default;
  virtual std::string Name() const = 0;
};
class IOther {
 public:
  virtual ~IOther() = default;
};

// Registers as it wakes and leaves as it is destroyed, as the run's parts do. The interface is not
// its first base, so a returned pointer that skipped the cast would read the wrong bytes.
class Greeter : public Component, public IOther, public IGreeter {
 public:
  static constexpr const char* kTypeName = "Test.Greeter";
  bool leaves = true;
  std::string Name() const override { return object().name; }
  void OnWake() override { engine().directory().Register<IGreeter, IOther>(*this); }
  void OnDestroy() override {
    // Withdraws only the IGreeter entry. The IOther entry is left for the directory to drop,
    // whatever the flag says.
    if (leaves) engine().directory().Leave<IGreeter>(*this);
  }
};

std::string Found(Engine& e, Reach reach) {
  IGreeter* g = e.directory().Find<IGreeter>(reach);
  return g ? g->Name() : "-";
}
std::string AllOf(Engine& e, Reach reach) {
  std::string out;
  for (IGreeter* g : e.directory().All<IGreeter>(reach)) out += (out.empty() ? "" : " ") + g->Name();
  return out.empty() ? "-" : out;
}

TEST(Directory, ReturnsTheEarliestRegisteredThatIsStillThereAndReached) {
  Register<Greeter>();
  enum Op { Make, MakeAsleep, Wake, Leave, Destroy, DestroySilently, Off, On, Again };
  struct Step {
    Op op;
    const char* who;
    const char* find;  // Find with Reach::Any
    const char* findActive;
    const char* all;  // All with Reach::Any
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"register", {{Make, "A", "A", "A", "A"}}},
      {"a second registrant: the first stays the one found",
       {{Make, "A", "A", "A", "A"}, {Make, "B", "A", "A", "A B"}, {Leave, "A", "B", "B", "B"}}},
      {"leave: only the one leaving goes",
       {{Make, "A", "A", "A", "A"},
        {Make, "B", "A", "A", "A B"},
        {Make, "C", "A", "A", "A B C"},
        {Leave, "B", "A", "A", "A C"},
        {Leave, "B", "A", "A", "A C"}}},
      {"registering again keeps the first place",
       {{Make, "A", "A", "A", "A"}, {Make, "B", "A", "A", "A B"}, {Again, "A", "A", "A", "A B"}}},
      {"destroyed: gone from the frame's end, also when it never left",
       {{Make, "A", "A", "A", "A"},
        {Make, "B", "A", "A", "A B"},
        {Destroy, "A", "B", "B", "B"},
        {DestroySilently, "B", "-", "-", "-"}}},
      {"inactive: listed, but not reached by an active-only look-up",
       {{Make, "A", "A", "A", "A"},
        {Make, "B", "A", "A", "A B"},
        {Off, "A", "A", "B", "A B"},
        {Off, "B", "A", "-", "A B"},
        {On, "A", "A", "A", "A B"}}},
      {"an object that was never active has not woken and is not listed",
       {{MakeAsleep, "A", "-", "-", "-"}, {Make, "B", "B", "B", "B"}, {Wake, "A", "B", "B", "B A"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e(fixture::Config());
    // Walks the full object list because Engine::Find skips inactive objects, which the Wake and
    // On steps must reach. A missing name gives null, so a step may only name an object made
    // earlier in its case and not yet destroyed.
    auto object = [&](const char* name) {
      for (auto& o : e.objects())
        if (o->name == name) return o.get();
      return static_cast<Object*>(nullptr);
    };
    int i = 0;
    for (const Step& s : c.steps) {
      SCOPED_TRACE("step " + std::to_string(i++) + " on " + s.who);
      switch (s.op) {
        case Make: e.CreateObject(s.who)->AddComponent<Greeter>(); break;
        case MakeAsleep: {
          Object* o = e.CreateObject(s.who);
          // Must come before AddComponent: on an active object the component would wake at once
          // and register itself.
          o->SetActive(false);
          o->AddComponent<Greeter>();
          break;
        }
        case Wake:
        // The same call with two outcomes. After MakeAsleep it is the first activation, so OnWake
        // runs and A joins behind B, "B A". After Off the component has long woken and kept its
        // entry, so the order stays "A B".
        case On: object(s.who)->SetActive(true); break;
        case Off: object(s.who)->SetActive(false); break;
        case Leave: e.directory().Leave<IGreeter>(*object(s.who)->GetComponent<Greeter>()); break;
        // A repeated registration must neither add an entry nor move one: the list stays "A B",
        // not "A B A" or "B A".
        case Again: e.directory().Register<IGreeter>(*object(s.who)->GetComponent<Greeter>()); break;
        case Destroy:
        case DestroySilently:
          // Destroy lets OnDestroy withdraw the entry; DestroySilently suppresses that, so the
          // directory has to notice by itself.
          object(s.who)->GetComponent<Greeter>()->leaves = s.op == Destroy;
          e.Destroy(object(s.who));
          e.Frame(fixture::kDt);
          break;
      }
      EXPECT_EQ(Found(e, Reach::Any), s.find);
      EXPECT_EQ(Found(e, Reach::Active), s.findActive);
      EXPECT_EQ(AllOf(e, Reach::Any), s.all);
    }
  }
}

// Asks for the type from its own OnDestroy, as a part torn down with the scene might.
class Asker : public Component {
 public:
  static constexpr const char* kTypeName = "Test.Asker";
  bool* sawOne = nullptr;
  // The answer goes out through a pointer because the component no longer exists when the test
  // reads it.
  void OnDestroy() override { *sawOne = engine().directory().Find<IGreeter>() != nullptr; }
};

TEST(Directory, ReturnsTheInterfaceAndSkipsARegistrantFromItsDestructionOn) {
  Register<Greeter>();
  Register<Asker>();
  Engine e(fixture::Config());
  Greeter* a = e.CreateObject("A")->AddComponent<Greeter>();
  a->leaves = false;
  Handle<Greeter> held = a;
  EXPECT_EQ(e.directory().Find<IGreeter>(), static_cast<IGreeter*>(a)) << "the interface, cast, not the component";
  EXPECT_EQ(e.directory().Find<IOther>(), static_cast<IOther*>(a));
  EXPECT_EQ(e.directory().Find<Greeter>(), nullptr) << "only the types it registered under";
  // Starts true, so the later false also proves that the Asker's OnDestroy ran and wrote its
  // answer.
  bool sawOne = true;
  a->object().AddComponent<Asker>()->sawOne = &sawOne;
  e.Destroy(&a->object());
  EXPECT_EQ(e.directory().Find<IGreeter>(), static_cast<IGreeter*>(a)) << "destruction waits for the frame's end";
  e.Frame(fixture::kDt);
  EXPECT_FALSE(sawOne) << "a registrant being destroyed is not returned";
  EXPECT_FALSE(held);
  EXPECT_EQ(e.directory().Find<IGreeter>(), nullptr);
  EXPECT_TRUE(e.directory().All<IOther>().empty()) << "it never left, and is dropped all the same";
}

}  // namespace
