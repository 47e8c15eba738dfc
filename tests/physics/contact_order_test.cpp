// Contact events go out in an order fixed by when things joined the world, not by where they sit
// in memory; a horde leaving the world at once ends exactly its own pairs.
#include <memory>

#include "physics/physics_fixture.h"

using namespace platform;
using phys::ContactLog;

namespace {

// A ground with a log, a trigger zone with a log over its middle, and `n` crates resting on the
// ground in a row, every one of them joining the world in the same frame. `scramble` fills the
// heap between the crates' allocations so that they land at other addresses.
struct Yard {
  Engine engine{phys::Config()};
  PhysicsServer& physics = engine.ServerOf<PhysicsServer>();
  ContactLog* groundLog = nullptr;
  ContactLog* zoneLog = nullptr;
  std::vector<Object*> crates;

  Object* Box(const std::string& name, Vec3 at, Vec3 size, bool trigger) {
    Object* o = engine.CreateObject(name);
    o->SetPosition(at);
    auto* c = o->AddComponent<BoxCollider>();
    c->size = size;
    c->SetTrigger(trigger);
    return o;
  }
  Yard(int n, bool scramble) {
    engine.time().fixedDeltaTime = phys::kStep;
    groundLog = Box("Ground", {0, -0.5f, 0}, {80, 1, 40}, false)->AddComponent<ContactLog>();
    zoneLog = Box("Zone", {0, 0.5f, 0}, {80, 1, 2}, true)->AddComponent<ContactLog>();
    std::vector<std::unique_ptr<char[]>> junk;
    for (int i = 0; i < n; ++i) {
      if (scramble)
        for (int k = 0; k < (i * 7) % 5 + 1; ++k)
          junk.push_back(std::make_unique<char[]>(static_cast<size_t>(64 * (k + i % 3 + 1))));
      Object* c = Box("Crate" + std::to_string(i), {static_cast<float>(i) * 1.5f - 30, 0.49f, 0}, {1, 1, 1}, false);
      c->AddComponent<Rigidbody>();
      crates.push_back(c);
    }
  }
  void Step(int frames = 1) { engine.RunFrames(frames, phys::kStep); }
};

TEST(ContactOrder, EventsFollowTheOrderOfJoiningWhateverTheAddresses) {
  std::vector<std::string> expectHits, expectEnters;
  for (int i = 0; i < 12; ++i) {
    expectHits.push_back("hit Crate" + std::to_string(i));
    expectEnters.push_back("enter Crate" + std::to_string(i));
  }
  std::vector<std::string> first;
  for (bool scramble : {false, true}) {
    SCOPED_TRACE(scramble ? "scrambled heap" : "plain heap");
    Yard yard(12, scramble);
    yard.Step();
    EXPECT_EQ(yard.groundLog->Take(), expectHits);
    EXPECT_EQ(yard.zoneLog->Take(), expectEnters);
    // Lifted away together: the exits come in the same order.
    for (Object* c : yard.crates) c->GetComponent<Rigidbody>()->SetPosition(c->position() + Vec3(0, 5, 0));
    yard.Step();
    std::vector<std::string> log = yard.groundLog->Take();
    auto exits = yard.zoneLog->Take();
    log.insert(log.end(), exits.begin(), exits.end());
    if (first.empty()) first = log;
    else EXPECT_EQ(log, first);
    ASSERT_EQ(log.size(), 24u);
    EXPECT_EQ(log.front(), "part Crate0");
    EXPECT_EQ(log[11], "part Crate11");
    EXPECT_EQ(log[12], "exit Crate0");
  }
}

// Half a horde destroyed in one frame: exactly their pairs end, silently; the others' stay.
TEST(ContactOrder, AHordeLeavingAtOnceEndsOnlyItsOwnPairs) {
  Yard yard(40, false);
  yard.Step(3);
  ASSERT_EQ(yard.physics.stats().contactPairs, 40);
  ASSERT_EQ(yard.physics.stats().triggerPairs, 40);
  yard.groundLog->Take();
  yard.zoneLog->Take();
  for (size_t i = 0; i < yard.crates.size(); i += 2) yard.engine.Destroy(yard.crates[i]);
  yard.Step();  // the frame they die in still reports them; they leave at its end
  EXPECT_EQ(yard.physics.stats().contactPairs, 20);
  EXPECT_EQ(yard.physics.stats().triggerPairs, 20);
  yard.zoneLog->Take();
  yard.Step(3);
  EXPECT_TRUE(yard.groundLog->Take().empty());  // no exits for the dead, no new hits for the living
  std::vector<std::string> zone = yard.zoneLog->Take();
  for (const std::string& e : zone) EXPECT_EQ(e.rfind("stay ", 0), 0u) << e;
  EXPECT_EQ(zone.size(), 20u * 3);
  EXPECT_EQ(yard.physics.stats().contactPairs, 20);
}

}  // namespace
