#pragma once
// Shared pieces of the physics and navigation tests: an engine at a 0.02 s frame (one physics
// step per frame), object makers, and a component that records contact events.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/fixture.h"
#include "platform/physics/physics.h"

namespace phys {

constexpr float kStep = 0.02f;

inline platform::EngineConfig Config() {
  platform::RegisterPhysicsTypes();
  return fixture::Config("tests/physics/content");
}

// Records contact events as "enter B", "stay B", "exit B", "hit B", "part B".
class ContactLog : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Test.ContactLog";
  std::vector<std::string> events;
  std::vector<platform::Collision> hits;
  void OnTriggerEnter(platform::Collider& o) override { events.push_back("enter " + o.object().name); }
  void OnTriggerStay(platform::Collider& o) override { events.push_back("stay " + o.object().name); }
  void OnTriggerExit(platform::Collider& o) override { events.push_back("exit " + o.object().name); }
  void OnCollisionEnter(const platform::Collision& c) override {
    events.push_back("hit " + (c.other ? c.other->name : std::string("?")));
    hits.push_back(c);
  }
  void OnCollisionExit(const platform::Collision& c) override {
    events.push_back("part " + (c.other ? c.other->name : std::string("?")));
  }
  std::vector<std::string> Take() { return std::exchange(events, {}); }
};

// Runs of equal events: {"enter B", 1}, {"stay B", 12}, {"exit B", 1}.
inline std::vector<std::pair<std::string, int>> Runs(const std::vector<std::string>& events) {
  std::vector<std::pair<std::string, int>> out;
  for (auto& e : events) {
    if (!out.empty() && out.back().first == e) ++out.back().second;
    else out.emplace_back(e, 1);
  }
  return out;
}

class World : public ::testing::Test {
 protected:
  platform::Engine engine{Config()};
  platform::PhysicsServer& physics = engine.ServerOf<platform::PhysicsServer>();

  void SetUp() override { engine.time().fixedDeltaTime = kStep; }
  void Step(int frames = 1) { engine.RunFrames(frames, kStep); }

  platform::Object* Make(const std::string& name, platform::Vec3 position, int layer = 0) {
    platform::Object* o = engine.CreateObject(name);
    o->SetPosition(position);
    o->SetLayer(layer);
    return o;
  }
  platform::BoxCollider* AddBox(platform::Object* o, platform::Vec3 size, bool trigger = false) {
    auto* c = o->AddComponent<platform::BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    c->Refresh();
    return c;
  }
  platform::Rigidbody* AddBody(platform::Object* o, bool kinematic, float mass = 1, bool gravity = true) {
    auto* rb = o->AddComponent<platform::Rigidbody>();
    rb->mass = mass;
    rb->isKinematic = kinematic;
    rb->useGravity = gravity;
    rb->SetMass(mass);
    return rb;
  }
  // A static ground slab whose top is at y = 0.
  platform::Object* Ground(float size = 100, int layer = 0) {
    platform::Object* g = Make("Ground", {0, -0.5f, 0}, layer);
    AddBox(g, {size, 1, size});
    return g;
  }
};

}  // namespace phys
