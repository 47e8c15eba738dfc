// Cars: N cars driven in tight circles on the run map "Main" while a horde of 1000 zombie bodies
// (kinematic capsules on the enemies' layer, walking small circles) mills around them. One
// iteration is one game frame of exactly one physics step: the cars' input and crash handlers,
// the wheels' rays, the world step and the contact events.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

#include "combat/health_system.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "run/controller_extention.h"
#include "types.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

constexpr float kStep = 0.02f;

void BM_VehicleStep(benchmark::State& state) {
  holdout::RegisterAllTypes();
  EngineConfig c;
  c.contentRoot = fs::path(HOLDOUT_SOURCE_DIR) / "content";
  c.dataFolder = fs::temp_directory_path() / "holdout-bench-cars";
  Engine engine(c);
  engine.LoadSceneNow("Main");
  engine.time().fixedDeltaTime = kStep;
  const int n = static_cast<int>(state.range(0));

  // The map's four cars and more of the same kinds, in two rows across the middle.
  const char* kinds[] = {"Vehicle/Hatchback", "Vehicle/Pickup", "Vehicle/Van", "Vehicle/Truck"};
  std::vector<Object*> cars = engine.FindAllWithTag("Car");
  while (static_cast<int>(cars.size()) < n) cars.push_back(engine.Instantiate(kinds[cars.size() % 4]));
  while (static_cast<int>(cars.size()) > n) {
    engine.Destroy(cars.back());
    cars.pop_back();
  }
  Object* driver = engine.CreateObject("Driver");
  for (size_t i = 0; i < cars.size(); ++i) {
    Object* car = cars[i];
    Vec3 at{-18.0f + 12.0f * static_cast<float>(i % 4), 1.4f, i < 4 ? -6.0f : 6.0f};
    if (auto* body = car->GetComponent<Rigidbody>()) {
      body->SetPosition(at);
      body->SetRotation(EulerDegrees({0, 90.0f * static_cast<float>(i), 0}));
    }
    auto* health = car->GetComponent<Kavrel::HealthSystem>();
    health->maxHealth = 1 << 29;  // a benchmark car never wrecks
    health->rawHealth = static_cast<float>(health->maxHealth);
    health->health = health->maxHealth;
    auto* ext = car->GetComponent<Kavrel::ControllerExtention>();
    ext->SetPlayer(driver);
    ext->controller->SetInput(1, 0.5f);
  }

  // The horde: a ring of capsules outside the cars' circles, each walking its own small circle.
  std::vector<Object*> horde;
  for (int i = 0; horde.size() < 1000; ++i) {
    float angle = static_cast<float>(i) * 2.39996f;  // the golden angle spreads them evenly
    float radius = 24 + 18 * std::sqrt(static_cast<float>(i % 1000) / 1000.0f);
    Object* z = engine.CreateObject("Zombie");
    z->SetTag("Enemy");
    z->SetLayer(10);
    z->SetPosition({radius * std::cos(angle), 0, radius * std::sin(angle)});
    auto* capsule = z->AddComponent<CapsuleCollider>();
    capsule->radius = 0.4f;
    capsule->height = 1.8f;
    capsule->center = {0, 0.9f, 0};
    auto* body = z->AddComponent<Rigidbody>();
    body->isKinematic = true;
    body->useGravity = false;
    horde.push_back(z);
  }
  engine.RunFrames(100, kStep);  // settled, circling

  std::vector<Vec3> home;
  for (Object* z : horde) home.push_back(z->position());
  int64_t frame = 0;
  for (auto _ : state) {
    float t = static_cast<float>(frame++) * kStep;
    for (size_t i = 0; i < horde.size(); ++i) {
      float a = t + static_cast<float>(i);
      horde[i]->SetPosition(home[i] + Vec3(std::cos(a), 0, std::sin(a)) * 0.5f);
    }
    engine.Frame(kStep);
  }
  state.counters["cars"] = static_cast<double>(cars.size());
  state.counters["contacts"] = engine.ServerOf<PhysicsServer>().stats().contactPairs;
}
BENCHMARK(BM_VehicleStep)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace
