// The renderer: a night-time town of 500 primitive objects (buildings, lamps, zombies, cars, the
// player) under the isometric camera, batched (headless) and drawn (in a hidden window; with no
// display the drawing benchmark skips itself).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "platform/core/engine.h"
#include "platform/render/render.h"
#include "types.h"

using namespace platform;

namespace {

EngineConfig Config() {
  holdout::RegisterAllTypes();
  EngineConfig c;
  c.contentRoot = std::filesystem::path(HOLDOUT_SOURCE_DIR) / "bench/content";
  c.dataFolder = std::filesystem::temp_directory_path() / "holdout-bench-data";
  c.screenSize = {1280, 720};
  return c;
}

Color Hex(uint32_t rgb) {
  return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
          static_cast<float>(rgb & 0xff) / 255.0f, 1};
}

MeshRenderer* Put(Engine& e, PrimitiveMesh mesh, Vec3 at, Vec3 scale, Color color, Color emission = {0, 0, 0, 1}) {
  Object* o = e.CreateObject("Prop");
  o->SetPosition(at);
  o->SetLocalScale(scale);
  auto* r = o->AddComponent<MeshRenderer>();
  r->mesh = mesh;
  r->color = color;
  if (emission.r + emission.g + emission.b > 0) r->material()->emission = emission;
  return r;
}

// Exactly 500 renderers: the town's blocks, its lamps, a horde around the player, cars, chests.
int BuildTown(Engine& e) {
  int count = 0;
  auto put = [&](PrimitiveMesh m, Vec3 at, Vec3 s, Color c, Color glow = {0, 0, 0, 1}) {
    if (count >= 500) return;
    Put(e, m, at, s, c, glow);
    ++count;
  };
  const Color walls[] = {Hex(0x4a4f5c), Hex(0x5c5148), Hex(0x3f4a55), Hex(0x56505e)};
  const Color roofs[] = {Hex(0x7a3b32), Hex(0x33414f), Hex(0x5a4636)};
  put(PrimitiveMesh::Plane, {0, 0, 0}, {8, 1, 8}, Hex(0x2b2d33));  // the streets
  // Blocks of houses between streets every 12 units.
  for (int bx = -3; bx <= 3; ++bx)
    for (int bz = -3; bz <= 3; ++bz) {
      if (bx == 0 && bz == 0) continue;  // the square where the player stands
      float x = static_cast<float>(bx) * 12, z = static_cast<float>(bz) * 12;
      float h = 3 + static_cast<float>((bx * 7 + bz * 13 + 49) % 5);
      int k = (bx + bz + 8) % 4;
      put(PrimitiveMesh::Box, {x, h / 2, z}, {7, h, 7}, walls[k]);
      put(PrimitiveMesh::Cone, {x, h + 1, z}, {8, 2, 8}, roofs[(bx * bz + 9) % 3]);
      put(PrimitiveMesh::Box, {x, 1, z - 3.55f}, {1.2f, 2, 0.1f}, Hex(0x2a1d14));            // door
      put(PrimitiveMesh::Quad, {x + 2, h * 0.6f, z - 3.56f}, {1.2f, 1, 1}, Hex(0x3a3010), Hex(0xb08a30));  // lit window
      put(PrimitiveMesh::Box, {x + 4, 0.1f, z}, {1, 0.2f, 7}, Hex(0x55585f));               // kerb
    }
  // Street lamps at the corners.
  for (int lx = -3; lx <= 3; ++lx)
    for (int lz = -3; lz <= 3; lz += 2) {
      float x = static_cast<float>(lx) * 12 + 6, z = static_cast<float>(lz) * 12 + 6;
      put(PrimitiveMesh::Cylinder, {x, 1.5f, z}, {0.15f, 1.5f, 0.15f}, Hex(0x202228));
      put(PrimitiveMesh::Sphere, {x, 3.1f, z}, {0.5f, 0.5f, 0.5f}, Hex(0xffe9a0), Hex(0xc0a050));
    }
  // The player, in bright blue.
  put(PrimitiveMesh::Capsule, {0, 0.9f, 0}, {0.6f, 0.45f, 0.6f}, Hex(0x2f7dff));
  put(PrimitiveMesh::Sphere, {0, 1.75f, 0}, {0.45f, 0.45f, 0.45f}, Hex(0xf0c8a0));
  // Cars in solid colours.
  const Color cars[] = {Hex(0xc0392b), Hex(0xf1c40f), Hex(0x16a085)};
  for (int i = 0; i < 6; ++i) {
    float x = -15 + static_cast<float>(i) * 6, z = 6;
    put(PrimitiveMesh::Box, {x, 0.5f, z}, {1.8f, 0.6f, 3.6f}, cars[i % 3]);
    put(PrimitiveMesh::Box, {x, 1.05f, z - 0.2f}, {1.5f, 0.5f, 1.8f}, Hex(0x1c2833));
  }
  // Chests in gold with a glow.
  for (int i = 0; i < 4; ++i)
    put(PrimitiveMesh::Box, {-4.5f + static_cast<float>(i) * 3, 0.35f, -4}, {0.9f, 0.7f, 0.6f}, Hex(0xf2c230), Hex(0x604800));
  // The horde fills the rest: zombies in sickly greens and greys, a red-tinted boss among them.
  const Color skins[] = {Hex(0x6f8f4e), Hex(0x7d8a6a), Hex(0x5d7a48), Hex(0x8a8f80)};
  for (int i = 0; count < 500; ++i) {
    float a = static_cast<float>(i) * 2.39996f, d = 3 + 0.45f * std::sqrt(static_cast<float>(i)) * 3;
    Vec3 at{std::cos(a) * d, 0, std::sin(a) * d};
    bool boss = i == 7;
    float s = boss ? 1.8f : 1;
    put(PrimitiveMesh::Capsule, at + Vec3{0, 0.9f * s, 0}, Vec3{0.55f, 0.45f, 0.45f} * s, boss ? Hex(0x9b3b32) : skins[i % 4]);
    put(PrimitiveMesh::Sphere, at + Vec3{0, 1.7f * s, 0}, Vec3(0.42f * s), boss ? Hex(0xb0584a) : skins[(i + 1) % 4]);
  }
  // The moonlit night.
  Object* moon = e.CreateObject("Moon");
  moon->SetEulerAngles({50, -30, 0});
  auto* light = moon->AddComponent<DirectionalLight>();
  light->color = Hex(0xaab8ff);
  light->intensity = 0.9f;
  light->shadowDistance = 25;
  auto* ambient = e.CreateObject("Night")->AddComponent<AmbientLight>();
  ambient->color = Hex(0x334066);
  ambient->intensity = 1.2f;
  auto* fog = e.CreateObject("Mist")->AddComponent<Fog>();
  fog->color = Hex(0x0b0f1c);
  fog->start = 25;
  fog->end = 60;
  // The isometric camera: 45 degrees down, turned 45 degrees, 22 units back from the player.
  Object* cam = e.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->SetEulerAngles({45, 45, 0});
  cam->SetPosition(Vec3{0, 1, 0} - cam->forward() * 22.0f);
  return count;
}

void BM_CollectFrame(benchmark::State& state) {
  Engine engine(Config());
  int n = BuildTown(engine);
  engine.Frame(1 / 60.f);
  auto view = FindView(engine, engine.screenSize());
  FrameData frame;
  RenderWorld& world = engine.ServerOf<RenderWorld>();
  for (auto _ : state) {
    world.Collect(*view, frame);
    benchmark::DoNotOptimize(frame.instances);
  }
  state.counters["drawn"] = static_cast<double>(frame.instances);
  state.counters["batches"] = static_cast<double>(frame.batches.size());
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CollectFrame)->Unit(benchmark::kMicrosecond);

// A whole frame in the window at 1280x720 under whatever OpenGL the display offers (Mesa's
// software renderer under Xvfb), waited for; the argument switches the moon's shadows on.
void BM_RenderFrame(benchmark::State& state) {
  if (!DisplayAvailable()) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  setenv("LP_NUM_THREADS", "2", 0);
  Engine engine(Config());
  BuildTown(engine);
  engine.FindObjectOfType<DirectionalLight>()->shadows = state.range(0) != 0;
  std::string error;
  auto window = OpenWindow(engine, {1280, 720}, error, {.title = "bench", .hidden = true, .vsync = false});
  if (!window) {
    state.SkipWithError(error.c_str());
    return;
  }
  engine.Frame(1 / 60.f);
  window->device().Finish();
  if (const char* shot = std::getenv("HOLDOUT_BENCH_SCREENSHOT"); shot && state.range(0)) {
    if (!TakeScreenshot(engine, shot, error)) state.SkipWithError(error.c_str());
  }
  for (auto _ : state) {
    engine.Frame(1 / 60.f);
    window->device().Finish();
  }
  const RenderStats& s = window->device().stats();
  state.counters["drawCalls"] = s.drawCalls;
  state.counters["drawn"] = static_cast<double>(s.instances);
  state.counters["shadowCasters"] = static_cast<double>(s.shadowInstances);
}
BENCHMARK(BM_RenderFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
