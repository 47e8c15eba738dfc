// The broadphase keeps the bodies of a layer that does not meet itself in a tree of their own: their
// trigger pairs must still begin and end on the very step their shapes start and stop overlapping,
// whether they creep inside the tree's margin, dash past it, jump, or rest and then move.
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "physics/physics_fixture.h"

using namespace platform;
using phys::ContactLog;

namespace {

constexpr int kHorde = 9;  // does not meet itself
constexpr int kCrawlers = 8;  // does not meet itself, meets the horde

class Broadphase : public phys::World {
 protected:
  void SetUp() override {
    World::SetUp();
    physics.IgnoreLayerCollision(kHorde, kHorde);
    physics.IgnoreLayerCollision(kCrawlers, kCrawlers);
  }
  Object* Sphere(const std::string& name, Vec3 at, int layer, bool kinematic = true) {
    Object* o = Make(name, at, layer);
    o->AddComponent<SphereCollider>()->radius = kRadius;
    AddBody(o, kinematic, 1, false);
    return o;
  }
  static constexpr float kRadius = 0.5f;
};

// Back and forth between a and b at `speed` a step.
Vec3 PingPong(Vec3 a, Vec3 b, float speed, int step) {
  float span = glm::length(b - a);
  float d = std::fmod(speed * static_cast<float>(step), 2 * span);
  float t = (d < span ? d : 2 * span - d) / span;
  return a + (b - a) * t;
}

float SphereBoxGap(Vec3 centre, Vec3 boxCentre, Vec3 half) {
  Vec3 d = glm::max(glm::abs(centre - boxCentre) - half, Vec3(0));
  return glm::length(d);
}

TEST_F(Broadphase, TriggerPairsOfLayersKeptApartStartAndEndOnTheirStep) {
  struct Zone {
    const char* name;
    Vec3 at;
    int layer;
    bool moves;  // on a kinematic body, sliding along z
  };
  const std::vector<Zone> zones = {
      {"ZoneA", {0, 0, 0}, 0, false},
      {"ZoneH", {6, 0, 0}, kHorde, false},
      {"Reach", {12, 0, 0}, kCrawlers, true},
  };
  struct Mover {
    const char* name;
    int layer;
    std::function<Vec3(int)> at;  // its place at a step
  };
  const std::vector<Mover> movers = {
      // Well inside the tree's margin from one step to the next.
      {"Creep", kHorde,
       [](int s) {
         return PingPong({-2, 0, 0}, {14, 0, 0}, 0.013f, s);
       }},
      // Past the margin every step.
      {"Dash", kHorde,
       [](int s) {
         return PingPong({-3, 0, 0.3f}, {15, 0, 0.3f}, 0.37f, s);
       }},
      // Jumps in and out.
      {"Blink", kHorde, [](int s) { return (s / 7) % 2 ? Vec3(0.2f, 0, 0) : Vec3(6.3f, 0, 9); }},
      // Still for a long while (Bullet's own tree would have filed it as fixed), then off.
      {"Rest", kHorde,
       [](int s) {
         return s < 120 ? Vec3(3, 0, 0) : PingPong({3, 0, 0}, {13, 0, 0}, 0.21f, s - 120);
       }},
      {"Walker", 0,
       [](int s) {
         return PingPong({-3, 0, -0.4f}, {15, 0, -0.4f}, 0.2f, s);
       }},
      {"Crawler", kCrawlers,
       [](int s) {
         return PingPong({15, 0.3f, 0}, {-3, 0.3f, 0}, 0.12f, s);
       }},
  };
  const Vec3 half(1);
  std::vector<Object*> zoneObjects;
  std::vector<ContactLog*> logs;
  for (const Zone& z : zones) {
    Object* o = Make(z.name, z.at, z.layer);
    AddBox(o, half * 2.0f, true);
    if (z.moves) AddBody(o, true, 1, false);
    zoneObjects.push_back(o);
    logs.push_back(o->AddComponent<ContactLog>());
  }
  std::vector<Object*> moverObjects;
  for (const Mover& m : movers) moverObjects.push_back(Sphere(m.name, m.at(0), m.layer));
  auto zoneAt = [&](size_t z, int s) {
    return zones[z].moves ? zones[z].at + Vec3(0, 0, 3 * std::sin(0.05f * static_cast<float>(s))) : zones[z].at;
  };

  std::vector<std::set<std::string>> before(zones.size());
  int checked = 0;
  for (int s = 0; s < 400; ++s) {
    for (size_t m = 0; m < movers.size(); ++m) moverObjects[m]->SetPosition(movers[m].at(s));
    for (size_t z = 0; z < zones.size(); ++z) zoneObjects[z]->SetPosition(zoneAt(z, s));
    Step();
    for (size_t z = 0; z < zones.size(); ++z) {
      std::set<std::string> entered, inside;
      for (const std::string& e : logs[z]->Take()) {
        if (e.rfind("enter ", 0) == 0) entered.insert(e.substr(6));
        if (e.rfind("enter ", 0) == 0 || e.rfind("stay ", 0) == 0) inside.insert(e.substr(e.find(' ') + 1));
      }
      // Every pair that overlaps is reported, entering on its first step; Bullet's contact
      // points outlast a parting by a little, so a pair just apart may still be reported.
      std::set<std::string> overlapping, near;
      for (size_t m = 0; m < movers.size(); ++m) {
        if (!physics.LayersCollide(zones[z].layer, movers[m].layer)) continue;
        float gap = SphereBoxGap(movers[m].at(s), zoneAt(z, s), half) - kRadius;
        if (gap < -0.02f) overlapping.insert(movers[m].name);
        if (gap < 0.25f) near.insert(movers[m].name);
      }
      for (const std::string& n : overlapping) {
        ++checked;
        EXPECT_EQ(inside.count(n), 1u) << zones[z].name << " misses " << n << " at step " << s;
        EXPECT_EQ(entered.count(n), before[z].count(n) ? 0u : 1u) << zones[z].name << " and " << n << " at step " << s;
      }
      for (const std::string& n : inside) EXPECT_EQ(near.count(n), 1u) << zones[z].name << " and far " << n;
      before[z] = inside;
    }
  }
  EXPECT_GT(checked, 300);
  // The horde's and the crawlers' bodies and zones stayed out of the shared trees: four of the
  // horde, the crawler, the horde's zone, and the crawlers' reach with its body.
  EXPECT_EQ(physics.stats().keptApart, 8);
}

// A layer that comes to meet itself leaves its own tree, and its bodies find each other at once;
// ignoring itself again, it goes back. Queries see bodies wherever they are kept.
TEST_F(Broadphase, ALayerMeetingItselfAgainFindsItsOwnPairs) {
  Object* a = Sphere("A", {0, 0, 0}, kHorde, false);
  Sphere("B", {0.6f, 0, 0}, kHorde, false);
  auto* log = a->AddComponent<ContactLog>();
  Step();
  EXPECT_EQ(physics.stats().keptApart, 2);
  EXPECT_TRUE(log->Take().empty());

  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({-5, 0, 0}, {1, 0, 0}, &hit, 20, LayerBit(kHorde)));
  EXPECT_EQ(hit.object(), a);
  EXPECT_EQ(physics.OverlapSphere({0.3f, 0, 0}, 0.1f, LayerBit(kHorde)).size(), 2u);

  physics.IgnoreLayerCollision(kHorde, kHorde, false);
  Step();
  EXPECT_EQ(physics.stats().keptApart, 0);
  EXPECT_EQ(log->Take(), (std::vector<std::string>{"hit B"}));

  physics.IgnoreLayerCollision(kHorde, kHorde);
  Step();
  EXPECT_EQ(physics.stats().keptApart, 2);
  EXPECT_TRUE(physics.Raycast({-5, 0, 0}, {1, 0, 0}, &hit, 20, LayerBit(kHorde)));
}

}  // namespace
