// Drawing for real: a hidden window on the display (Xvfb with Mesa's software renderer in CI),
// a small fixture scene, and the colours of the captured frame. Skips itself with no display.
#include <cstdlib>
#include <filesystem>
#include <set>

#include <epoxy/gl.h>

#define STBI_NO_HDR
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop

#include "fixture.h"

using namespace platform;
using rendertest::RenderTest;

namespace {

TEST_F(RenderTest, HeadlessRunsTakeNoScreenshot) {
  Box("Red", {0, 0, 0}, {1, 0, 0, 1});
  engine->Frame(rendertest::kDt);
  std::string error;
  EXPECT_FALSE(TakeScreenshot(*engine, "/tmp/never.png", error));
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
  auto file = std::filesystem::temp_directory_path() / ("holdout-shot-" + std::to_string(::getpid()) + ".png");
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
