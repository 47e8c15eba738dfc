// The renderer: a night-time town of 500 primitive objects (buildings, lamps, zombies, cars, the
// player) under the isometric camera with a full game UI over it (a currency bar, a shop panel
// with a scroll list of 30 rows, buttons, a joystick, a radial cooldown), batched and built
// (headless) and drawn (in a hidden window; with no display the drawing benchmark skips itself).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "platform/anim/animation.h"
#include "platform/core/engine.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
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
  cam->SetTag("MainCamera");
  cam->SetEulerAngles({45, 45, 0});
  cam->SetPosition(Vec3{0, 1, 0} - cam->forward() * 22.0f);
  return count;
}

// The UI of a run with the shop open, on a 1920x1080 canvas: 3 currency pills, a title, a
// shop panel with a scroll list of 30 rows (a sliced row, an icon, a rich-text name, a price and
// a buy button each), four buttons along the bottom, a joystick and a dash button with a radial
// cooldown.
int BuildUi(Engine& e) {
  int graphics = 0;
  auto pill = MakeSprite(SpriteShape::RoundedRect, {96, 64}, {1, 1, 1, 1});
  pill->cornerRadius = 24;
  pill->border = Vec4(24);
  pill->Rasterize();
  auto disc = MakeSprite(SpriteShape::Circle, {64, 64}, {1, 1, 1, 1});
  auto ring = MakeSprite(SpriteShape::Ring, {128, 128}, {1, 1, 1, 1});
  Object* canvas = e.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<RectTransform>();
  auto element = [&](const char* name, Object* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
    Object* o = e.CreateObject(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->SetAnchors(anchor, anchor);
    rt->SetPivot(anchor);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return o;
  };
  auto image = [&](Object* o, const std::shared_ptr<Sprite>& sprite, Color c, Image::Type type = Image::Type::Simple) {
    auto* img = o->AddComponent<Image>();
    img->sprite = sprite;
    img->color = c;
    img->type = type;
    ++graphics;
    return img;
  };
  auto text = [&](Object* parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size, std::string s, float font,
                  TextAnchor align = TextAnchor::MiddleLeft) {
    auto* t = element(name, parent, anchor, pos, size)->AddComponent<Text>();
    t->text = std::move(s);
    t->fontSize = font;
    t->alignment = align;
    ++graphics;
    return t;
  };
  auto button = [&](Object* parent, const char* label, Vec2 anchor, Vec2 pos, Vec2 size, Color c) {
    Object* b = element(label, parent, anchor, pos, size);
    image(b, pill, c, Image::Type::Sliced);
    b->AddComponent<Button>();
    text(b, "Label", {0.5f, 0.5f}, {0, 0}, size, label, 40, TextAnchor::MiddleCenter)->bold = true;
  };
  const Color panel{0.05f, 0.07f, 0.11f, 0.85f};
  // The currency bar.
  const char* values[] = {"1,250", "<color=#ffd54a>37</color>", "5/5"};
  const Color icons[] = {{0.5f, 0.3f, 1, 1}, {1, 0.8f, 0.2f, 1}, {0.95f, 0.3f, 0.4f, 1}};
  for (int i = 0; i < 3; ++i) {
    Object* p = element("Pill", canvas, {0, 1}, {30 + 280.0f * static_cast<float>(i), -30}, {250, 76});
    image(p, pill, panel, Image::Type::Sliced);
    image(element("Icon", p, {0, 0.5f}, {6, 0}, {64, 64}), disc, icons[i]);
    text(p, "Value", {0, 0.5f}, {80, 0}, {160, 70}, values[i], 38)->bold = true;
  }
  text(canvas, "Clock", {0.5f, 1}, {0, -20}, {400, 90}, "07:42", 72, TextAnchor::MiddleCenter)->bold = true;
  // The shop with its scroll list.
  Object* shop = element("Shop", canvas, {1, 0.5f}, {-40, 0}, {760, 900});
  image(shop, pill, panel, Image::Type::Sliced);
  text(shop, "Title", {0.5f, 1}, {0, -20}, {700, 80}, "Armoury", 56, TextAnchor::MiddleCenter)->bold = true;
  Object* viewport = element("Viewport", shop, {0.5f, 0.5f}, {0, -40}, {700, 740});
  viewport->AddComponent<RectMask>();
  Object* content = element("Content", viewport, {0.5f, 1}, {0, 0}, {700, 30 * 130.0f});
  auto* rows = content->AddComponent<VerticalLayoutGroup>();
  rows->spacing = 10;
  rows->childForceExpandHeight = false;
  auto* scroll = viewport->AddComponent<ScrollRect>();
  scroll->content = content->GetComponent<RectTransform>();
  for (int i = 0; i < 30; ++i) {
    Object* row = element("Row", content, {0.5f, 1}, {0, 0}, {700, 120});
    image(row, pill, {0.12f, 0.15f, 0.22f, 0.9f}, Image::Type::Sliced);
    image(element("Icon", row, {0, 0.5f}, {16, 0}, {88, 88}), disc, icons[i % 3]);
    text(row, "Name", {0, 0.5f}, {120, 18}, {360, 50}, "<b>Shotgun</b> <color=#9fb3cc>Lv " + std::to_string(i + 1) + "</color>", 34);
    text(row, "Price", {0, 0.5f}, {120, -26}, {360, 40}, std::to_string(100 * (i + 1)) + " coins", 28);
    button(row, "Buy", {1, 0.5f}, {-16, 0}, {160, 80}, {0.18f, 0.55f, 0.95f, 1});
  }
  // The buttons along the bottom, the joystick and the dash button's cooldown.
  const char* labels[] = {"Talents", "Relics", "Heroes", "Play"};
  for (int i = 0; i < 4; ++i)
    button(canvas, labels[i], {0, 0}, {40 + 220.0f * static_cast<float>(i), 40}, {200, 110}, {0.2f, 0.6f, 0.3f, 1});
  Object* stick = element("Joystick", canvas, {0, 0}, {200, 220}, {260, 260});
  image(stick, ring, {1, 1, 1, 0.5f});
  image(element("Knob", stick, {0.5f, 0.5f}, {30, 20}, {120, 120}), disc, {0.8f, 0.85f, 1, 0.9f});
  Object* dash = element("Dash", canvas, {0, 0}, {910, 40}, {200, 200});
  image(dash, disc, {0.2f, 0.5f, 1, 1});
  Image* cooldown = image(element("Cooldown", dash, {0.5f, 0.5f}, {0, 0}, {200, 200}), disc, {0, 0, 0, 0.5f}, Image::Type::Filled);
  cooldown->fillMethod = Image::FillMethod::Radial;
  cooldown->fillOrigin = 2;
  cooldown->fillAmount = 0.4f;
  return graphics;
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

// A horde of 100 zombie bodies (the game's Walker: 8 parts) walking in front of the camera, posed
// by their animators (1) or drawn as authored (0): the difference over 100 is a drawn body's pose.
void BM_CollectBodies(benchmark::State& state) {
  EngineConfig config = Config();
  config.contentRoot = std::filesystem::path(HOLDOUT_SOURCE_DIR) / "content";
  Engine engine(config);
  auto model = engine.assets().Load<Model>("Models/Zombie/Walker");
  auto controller = engine.assets().Load<RuntimeController>("Anim/Zombie");
  Object* cam = engine.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->SetPosition({0, 14, -14});
  cam->LookAt({0, 0, 0});
  const bool posed = state.range(0) != 0;
  for (int i = 0; i < 100; ++i) {
    Object* zombie = engine.CreateObject("Zombie");
    zombie->SetPosition({static_cast<float>(i % 10) - 5, 0, static_cast<float>(i / 10) - 5});
    auto* animator = zombie->AddComponent<Animator>();
    animator->SetController(controller);
    animator->SetBool("Move", true);
    animator->SetEnabled(posed);
    engine.CreateObject("Body", zombie)->AddComponent<ModelRenderer>()->model = model;
  }
  engine.Frame(0.37f);  // into the walk, past its fade
  auto view = FindView(engine, engine.screenSize());
  FrameData frame;
  RenderWorld& world = engine.ServerOf<RenderWorld>();
  for (auto _ : state) {
    world.Collect(*view, frame);
    benchmark::DoNotOptimize(frame.instances);
  }
  state.counters["drawn"] = static_cast<double>(frame.instances);
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_CollectBodies)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The UI's triangles for a frame, headless: the draw list, the layout of every text, slices and
// fills.
void BM_BuildUiMesh(benchmark::State& state) {
  Engine engine(Config());
  int graphics = BuildUi(engine);
  engine.Frame(1 / 60.f);
  ColorMesh mesh;
  for (auto _ : state) {
    BuildUiMesh(engine, mesh);
    benchmark::DoNotOptimize(mesh.vertices.data());
  }
  state.counters["graphics"] = graphics;
  state.counters["triangles"] = static_cast<double>(mesh.triangleCount());
  state.counters["ranges"] = static_cast<double>(mesh.ranges.size());
}
BENCHMARK(BM_BuildUiMesh)->Unit(benchmark::kMicrosecond);

// The UI server's share of it: the layout and the draw list alone.
void BM_UiDrawList(benchmark::State& state) {
  Engine engine(Config());
  BuildUi(engine);
  engine.Frame(1 / 60.f);
  UiServer& ui = engine.ServerOf<UiServer>();
  for (auto _ : state) benchmark::DoNotOptimize(ui.DrawList());
}
BENCHMARK(BM_UiDrawList)->Unit(benchmark::kMicrosecond);

// A whole frame in the window at 1280x720 under whatever OpenGL the display offers (Mesa's
// software renderer under Xvfb), waited for: the town, its effects pass and the full UI; the
// argument switches the moon's shadows on.
void BM_RenderFrame(benchmark::State& state) {
  if (!DisplayAvailable()) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  setenv("LP_NUM_THREADS", "2", 0);
  Engine engine(Config());
  BuildTown(engine);
  BuildUi(engine);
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
