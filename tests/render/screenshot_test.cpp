// Drawing for real: a hidden window on the display (Xvfb with Mesa's software renderer in CI),
// a small fixture scene, and the colours of the captured frame. Skips itself with no display.
#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/render/gl.h"

#define STBI_NO_HDR
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop

#include "temp_folder.h"
#include "fixture.h"

using namespace platform;
using rendertest::RenderTest;

namespace {

TEST_F(RenderTest, HeadlessRunsTakeNoScreenshot) {
  Box("Red", {0, 0, 0}, {1, 0, 0, 1});
  engine->Frame(rendertest::kDt);
  std::string error;
  EXPECT_FALSE(TakeScreenshot(*engine, (testfs::Path("shots") / "never.png").string(), error));
  EXPECT_NE(error.find("headless"), std::string::npos) << error;
  EXPECT_EQ(RenderDeviceOf(*engine), nullptr);
}

bool Near(Color a, Color b, float tolerance = 0.03f) {
  return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance && std::fabs(a.b - b.b) <= tolerance;
}
std::string Show(Color c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}
float Brightness(Color c) { return c.r + c.g + c.b; }

class ScreenshotTest : public RenderTest {
 protected:
  void SetUp() override {
    if (!DisplayAvailable()) GTEST_SKIP() << "no display; run under xvfb-run";
    setenv("LP_NUM_THREADS", "2", 0);  // Mesa's software renderer shares the machine
    std::string error;
    window = OpenWindow(*engine, {320, 180}, error, {.title = "test", .hidden = true, .vsync = false});
    ASSERT_TRUE(window) << error;
    BuildScene();
    BuildUi();
  }

  // The fixture: a red box in the middle of a grey ground under a moon, seen from above and behind
  // as the game's camera sees the player; a white box on the left throws its shadow to the right
  // and away from the camera.
  void BuildScene() {
    camera = CameraAt({0, 4, -8}, {0, 0.5f, 0});
    Object* moon = Make("Moon");
    moon->SetRotation(LookRotation(glm::normalize(Vec3{1, -1.5f, 1})));
    light = moon->AddComponent<DirectionalLight>();
    light->color = {1, 1, 1, 1};
    light->intensity = 0.8f;
    light->shadowStrength = 0.8f;
    ambient = Make("Sky")->AddComponent<AmbientLight>();
    ambient->color = {0.4f, 0.4f, 0.45f, 1};
    Box("Ground", {0, 0, 0}, {0.5f, 0.5f, 0.5f, 1}, PrimitiveMesh::Plane);
    red = Box("Red", {0, 0.5f, 0}, {1, 0, 0, 1});
    Box("Pillar", {-3, 0.5f, 0}, {1, 1, 1, 1});
  }

  // The UI over it, on a 1920x1080 canvas shown at a sixth of its size: a title in white on a
  // black bar at the top, a round blue badge in the top-right corner, and on the right a clipped
  // viewport whose green row is twice as tall as the viewport.
  void BuildUi() {
    Image* bar = Panel("Title Bar", {0, -30}, {1200, 240}, {0, 0, 0, 1});
    Anchor(bar->rectTransform(), {0.5f, 1});
    title = Label("Title", {0, 0}, {1200, 240}, "HOLDOUT", 180, &bar->object());
    title->alignment = TextAnchor::MiddleCenter;
    title->color = {1, 1, 1, 1};
    Image* badge = Panel("Badge", {-30, -30}, {270, 270}, {0.1f, 0.3f, 1, 1});
    badge->sprite = MakeSprite(SpriteShape::Circle, {64, 64}, {1, 1, 1, 1});
    Anchor(badge->rectTransform(), {1, 1});
    RectTransform* view = Element("Viewport", {0, 0}, {240, 480});
    Anchor(view, {1, 0.5f});
    view->object().AddComponent<RectMask>();
    Panel("Row", {0, 0}, {240, 960}, {0, 1, 0, 1}, &view->object());
  }
  static void Anchor(RectTransform* rt, Vec2 at) {
    Vec2 pos = rt->anchoredPosition();
    rt->SetAnchors(at, at);
    rt->SetPivot(at);
    rt->SetAnchoredPosition(pos);
  }

  PixelImage Capture() {
    engine->Frame(rendertest::kDt);
    PixelImage img;
    std::string error;
    EXPECT_TRUE(CaptureFrame(*engine, img, error)) << error;
    return img;
  }
  // Where a world point shows in the capture (x from the left, y from the top).
  Color At(const PixelImage& img, Vec3 world) {
    auto v = FindView(*engine, engine->screenSize());
    Vec4 c = v->viewProjection * Vec4(world, 1);
    Vec2 ndc = Vec2(c) / c.w;
    int x = static_cast<int>((ndc.x * 0.5f + 0.5f) * static_cast<float>(img.width));
    int y = static_cast<int>((0.5f - ndc.y * 0.5f) * static_cast<float>(img.height));
    return img.At(x, y);
  }

  std::unique_ptr<Window> window;
  Object* camera = nullptr;
  DirectionalLight* light = nullptr;
  AmbientLight* ambient = nullptr;
  MeshRenderer* red = nullptr;
  Text* title = nullptr;
};

TEST_F(ScreenshotTest, TheFixtureSceneHasItsSizeItsRedBoxAndItsSky) {
  EXPECT_EQ(engine->screenSize(), window->drawableSize());
  PixelImage img = Capture();
  ASSERT_EQ(img.width, static_cast<int>(engine->screenSize().x));
  ASSERT_EQ(img.height, static_cast<int>(engine->screenSize().y));
  std::set<uint32_t> colours;
  for (size_t i = 0; i < img.rgba.size(); i += 4)
    colours.insert(static_cast<uint32_t>(img.rgba[i]) << 16 | static_cast<uint32_t>(img.rgba[i + 1]) << 8 | img.rgba[i + 2]);
  EXPECT_GT(colours.size(), 8u) << "the frame is blank";

  Color middle = img.At(img.width / 2, img.height / 2);
  EXPECT_GT(middle.r, 0.5f) << Show(middle);
  EXPECT_LT(middle.g, 0.2f) << Show(middle);
  EXPECT_LT(middle.b, 0.2f) << Show(middle);
  // Above the ground's far edge is the night sky (the view's background).
  Color sky = img.At(2, 2);
  EXPECT_TRUE(Near(sky, View().background)) << Show(sky);
  // The lit ground: grey x (ambient + moon x cos of its angle).
  Color ground = At(img, {2, 0, -3});
  float expected = 0.5f * (0.4f + 0.8f * 1.5f / std::sqrt(4.25f));
  EXPECT_TRUE(Near(ground, {expected, expected, expected + 0.5f * 0.05f, 1}, 0.03f)) << Show(ground);
}

TEST_F(ScreenshotTest, ThePillarShadowsTheGroundBesideIt) {
  PixelImage img = Capture();
  Color shadowed = At(img, {-2.2f, 0, 0.8f});
  Color lit = At(img, {-2.2f, 0, -2.5f});
  EXPECT_LT(Brightness(shadowed), Brightness(lit) * 0.75f) << Show(shadowed) << " vs " << Show(lit);
  light->shadows = false;
  Color unshadowed = At(Capture(), {-2.2f, 0, 0.8f});
  EXPECT_TRUE(Near(unshadowed, lit, 0.04f)) << Show(unshadowed) << " vs " << Show(lit);
}

TEST_F(ScreenshotTest, LightsFogAndTheFlashChangeThePicture) {
  Color day = At(Capture(), {0, 0.5f, -0.5f});
  ambient->intensity = 0.2f;  // dusk
  light->intensity = 0.2f;
  Color dusk = At(Capture(), {0, 0.5f, -0.5f});
  EXPECT_LT(dusk.r, day.r * 0.6f) << Show(dusk) << " vs " << Show(day);

  // The wind-up flash washes a colour with some of every channel out to white.
  red->color = {0.9f, 0.1f, 0.1f, 1};
  red->material()->SetColor("_Color", {100, 100, 100, 100});
  Color flash = At(Capture(), {0, 0.5f, -0.5f});
  EXPECT_TRUE(Near(flash, {1, 1, 1, 1}, 0.02f)) << Show(flash);

  auto* fog = Make("Mist")->AddComponent<Fog>();
  fog->color = {0, 0.5f, 1, 1};
  fog->start = 0;
  fog->end = 0.5f;  // everything is deep in it
  Color fogged = At(Capture(), {0, 0.5f, -0.5f});
  EXPECT_TRUE(Near(fogged, fog->color, 0.02f)) << Show(fogged);
}

TEST_F(ScreenshotTest, TheUiDrawsItsTextImageAndClippedRowOverTheWorld) {
  PixelImage img = Capture();
  ASSERT_EQ(img.width, 320);
  // The title bar: 200 x 40 pixels, 5 below the top edge; the text's area holds white glyph
  // pixels on black and nothing else (no red box, no sky).
  int white = 0, black = 0, other = 0;
  for (int y = 12; y < 38; ++y)
    for (int x = 100; x < 220; ++x) {
      Color c = img.At(x, y);
      if (Near(c, {1, 1, 1, 1}, 0.1f)) ++white;
      else if (Near(c, {0, 0, 0, 1}, 0.1f)) ++black;
      else if (std::fabs(c.r - c.g) > 0.05f || std::fabs(c.g - c.b) > 0.05f) ++other;  // not grey
    }
  EXPECT_GT(white, 120) << "the text's strokes";
  EXPECT_GT(black, 1000) << "the bar between the letters";
  EXPECT_EQ(other, 0) << "only white on black and their blends";
  EXPECT_TRUE(Near(img.At(62, 25), {0, 0, 0, 1}, 0.02f)) << "the bar beyond the text: " << Show(img.At(62, 25));
  // The badge: a blue disc in its square, the sky in the square's corner.
  EXPECT_TRUE(Near(img.At(292, 27), {0.1f, 0.3f, 1, 1}, 0.03f)) << Show(img.At(292, 27));
  EXPECT_TRUE(Near(img.At(271, 6), View().background, 0.03f)) << Show(img.At(271, 6));
  // The row shows inside its viewport (rows 50 to 130) and is cut off above and below it.
  EXPECT_TRUE(Near(img.At(300, 90), {0, 1, 0, 1}, 0.02f)) << Show(img.At(300, 90));
  EXPECT_TRUE(Near(img.At(300, 52), {0, 1, 0, 1}, 0.02f)) << Show(img.At(300, 52));
  EXPECT_FALSE(Near(img.At(300, 46), {0, 1, 0, 1}, 0.3f)) << Show(img.At(300, 46));
  EXPECT_FALSE(Near(img.At(300, 134), {0, 1, 0, 1}, 0.3f)) << Show(img.At(300, 134));
  // The red box in the middle is still the world's.
  EXPECT_GT(img.At(160, 90).r, 0.5f);

  // Fading the bar's group takes the text with it.
  title->object().parent()->AddComponent<CanvasGroup>()->alpha = 0.5f;
  PixelImage faded = Capture();
  float brightest = 0;
  for (int y = 12; y < 38; ++y)
    for (int x = 100; x < 220; ++x) brightest = std::max(brightest, faded.At(x, y).g);
  EXPECT_LT(brightest, 0.85f);
  EXPECT_GT(brightest, 0.3f);
}

TEST_F(ScreenshotTest, EffectsDrawOverTheWorldAndOutlinesRingTheBox) {
  // Where the red box ends on the middle row, before and after the outline.
  const int row = 90;
  auto edge = [&](const PixelImage& img) {
    int x = img.width / 2;
    while (x > 0 && img.At(x - 1, row).r > 0.5f && img.At(x - 1, row).g < 0.3f) --x;
    return x;
  };
  PixelImage before = Capture();
  int left = edge(before);
  ASSERT_GT(left, 100);
  auto* outline = red->object().AddComponent<Outline>();
  outline->color = {1, 1, 0, 1};
  outline->width = 3;
  auto* bar = red->object().AddComponent<HealthBar>();
  bar->Show(50, 100);
  bar->offset = {0, 1.2f, 0};
  PixelImage after = Capture();
  EXPECT_EQ(edge(after), left) << "the box itself is unchanged";
  EXPECT_TRUE(Near(after.At(left - 2, row), {1, 1, 0, 1}, 0.05f)) << Show(after.At(left - 2, row));
  EXPECT_FALSE(Near(after.At(left - 6, row), {1, 1, 0, 1}, 0.3f)) << Show(after.At(left - 6, row));
  // The bar over the box: green on its left half, its dark back on the right.
  Vec3 top{0, 1.7f, 0};
  EXPECT_TRUE(Near(At(after, top - Vec3(0.25f, 0, 0)), bar->fillColor, 0.05f)) << Show(At(after, top - Vec3(0.25f, 0, 0)));
  EXPECT_LT(Brightness(At(after, top + Vec3(0.25f, 0, 0))), 0.6f) << Show(At(after, top + Vec3(0.25f, 0, 0)));
  outline->SetEnabled(false);
  EXPECT_FALSE(Near(Capture().At(left - 2, row), {1, 1, 0, 1}, 0.3f)) << "switched off, the outline goes";
}

// A building between the camera and the player: where the player stands behind it, its shape shows
// through in its hidden colour, so the player's pixels are not the building's; the rest of the
// building and a player in plain view are drawn as before.
TEST_F(ScreenshotTest, AnObjectBehindABuildingShowsThroughIt) {
  MeshRenderer* building = Box("Building", {0, 1, -3}, {0.9f, 0.9f, 0.9f, 1});
  building->object().SetLocalScale({3, 2, 0.5f});
  const Vec3 player{0, 0.5f, 0};
  PixelImage hidden = Capture();
  Color wall = At(hidden, player);
  EXPECT_LT(std::fabs(wall.r - wall.b), 0.1f) << "without it the building covers the player " << Show(wall);

  auto* outline = red->object().AddComponent<Outline>();
  outline->width = 0;
  outline->hiddenColor = {0.3f, 0.6f, 1, 0.8f};
  PixelImage seen = Capture();
  Color through = At(seen, player);
  EXPECT_GT(through.b - through.r, 0.3f) << "the player shows through the building " << Show(through);
  Color beside = At(seen, {1.3f, 1.6f, -3.3f});
  EXPECT_TRUE(Near(beside, At(hidden, {1.3f, 1.6f, -3.3f}))) << "the rest of the building is unchanged";

  building->object().SetActive(false);  // in plain view the player is drawn as itself
  Color plain = At(Capture(), player);
  EXPECT_GT(plain.r, 0.5f) << Show(plain);
  EXPECT_LT(plain.b, 0.2f) << Show(plain);
}

// A pass that fills a corner, drawn after the world.
class CornerPass : public RenderPass {
 public:
  int order() const override { return 1000; }
  void Draw(RenderContext& ctx) override {
    ++calls;
    sawView = ctx.hasView && !ctx.frame.batches.empty();
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 10, 10);  // bottom-left
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }
  int calls = 0;
  bool sawView = false;
};

TEST_F(ScreenshotTest, AddedPassesDrawOverTheWorldEveryFrame) {
  auto pass = std::make_unique<CornerPass>();
  CornerPass* p = pass.get();
  window->device().AddPass(std::move(pass));
  engine->Frame(rendertest::kDt);  // Present draws to the window
  EXPECT_EQ(p->calls, 1);
  PixelImage img = Capture();
  EXPECT_EQ(p->calls, 3);
  EXPECT_TRUE(p->sawView);
  EXPECT_TRUE(Near(img.At(2, img.height - 3), {0, 1, 0, 1}, 0.01f)) << Show(img.At(2, img.height - 3));
  EXPECT_FALSE(Near(img.At(img.width - 3, img.height - 3), {0, 1, 0, 1}, 0.1f));
  EXPECT_GT(window->device().stats().drawCalls, 0);
}

TEST_F(ScreenshotTest, TakeScreenshotWritesThePng) {
  auto file = testfs::Fresh("shot") / "shot.png";
  std::string error;
  engine->Frame(rendertest::kDt);
  ASSERT_TRUE(TakeScreenshot(*engine, file.string(), error)) << error;
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(file.c_str(), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, static_cast<int>(engine->screenSize().x));
  EXPECT_EQ(h, static_cast<int>(engine->screenSize().y));
  const unsigned char* middle = px + (static_cast<size_t>(h / 2) * static_cast<size_t>(w) + static_cast<size_t>(w / 2)) * 3;
  EXPECT_GT(middle[0], 128);
  EXPECT_LT(middle[1], 50);
  stbi_image_free(px);
  if (const char* keep = std::getenv("HOLDOUT_KEEP_SCREENSHOT")) std::filesystem::copy_file(file, keep, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove(file);
  // The window closing stops the drawing: the engine keeps running without a device.
  window.reset();
  EXPECT_EQ(RenderDeviceOf(*engine), nullptr);
  engine->Frame(rendertest::kDt);
  EXPECT_FALSE(TakeScreenshot(*engine, file.string(), error));
}

}  // namespace
