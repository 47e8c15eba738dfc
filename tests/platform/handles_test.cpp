// Handles to objects and components: none once the target is freed, also after its slot has gone
// to a new object of this or another engine; prototypes inside templates have handles too.
#include "platform/fixture.h"

using namespace platform;
using fixture::Recorder;

namespace {

TEST(Handles, AFreedTargetStaysGoneWhenItsSlotIsReusedInAnotherEngine) {
  Handle<Object> object;
  Handle<Recorder> recorder;
  Handle<Component> component;
  uint32_t freedSlot = 0;
  auto a = std::make_unique<Engine>(fixture::Config());
  Engine b(fixture::Config());
  Object* keep = b.CreateObject("Keep");
  Handle<Object> kept = keep;
  {
    Object* o = a->CreateObject("A");
    object = o;
    recorder = o->AddComponent<Recorder>();
    component = recorder;
    freedSlot = o->lifeToken().slot;
    EXPECT_EQ(object.get(), o);
    EXPECT_EQ(component.get(), recorder.get());
    a->Destroy(o);
    EXPECT_TRUE(object) << "destruction waits for the end of the frame";
    a->Frame(fixture::kDt);
  }
  EXPECT_FALSE(object);
  EXPECT_FALSE(recorder);
  EXPECT_FALSE(component);
  EXPECT_EQ(object, nullptr);

  // The slot just freed is the next one given out: here to an object of the other engine.
  Object* reuse = b.CreateObject("Reuse");
  ASSERT_EQ(reuse->lifeToken().slot, freedSlot);
  EXPECT_EQ(object.get(), nullptr);
  EXPECT_EQ(Handle<Object>(reuse).get(), reuse);
  a.reset();
  EXPECT_EQ(kept.get(), keep) << "the other engine's objects are untouched";
}

TEST(Handles, PrototypesHaveHandlesThatLastAsLongAsTheirTemplate) {
  auto engine = std::make_unique<Engine>(fixture::Config());
  Template* t = engine->assets().LoadTemplate("Things/Squad");
  ASSERT_NE(t, nullptr);
  Handle<Object> prototype = t->root();
  ASSERT_TRUE(prototype);
  EXPECT_FALSE(prototype->live());
  Handle<Object> copy = engine->Instantiate(*t->root());
  ASSERT_TRUE(copy);
  EXPECT_NE(copy, prototype) << "a copy is a new identity";
  engine->Destroy(copy.get());
  engine->Destroy(prototype.get());  // prototypes belong to their template
  engine->Frame(fixture::kDt);
  EXPECT_FALSE(copy);
  EXPECT_TRUE(prototype);
  engine.reset();
  EXPECT_FALSE(prototype);
}

}  // namespace
