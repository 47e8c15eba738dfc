// The UI as triangles, headless: what the UI pass would draw for images, fills, slices, texts,
// clip rects and UI particles.
#include <algorithm>

#include "fixture.h"

using namespace platform;
using rendertest::RenderTest;

namespace {

// Each test lays out elements, rebuilds the mesh and inspects its triangles in screen pixels, with
// y growing upwards. Covers and Bounds read the mesh of the last build, so a changed element shows
// in them only after another Build.
class UiMeshTest : public RenderTest {
 protected:
  // At 1920x1080 one canvas unit is one pixel, so expected rects follow straight from the panel
  // sizes. Tests of scaling set a smaller screen themselves.
  void SetUp() override { engine->SetScreenSize({1920, 1080}); }

  const ColorMesh& Build() {
    // The exact counts that tests expect after several builds rely on this call replacing the
    // mesh's old contents, not appending to them.
    BuildUiMesh(*engine, mesh);
    return mesh;
  }
  // Whether any triangle of the mesh covers a screen point.
  bool Covers(Vec2 p) const {
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
      Vec2 a(mesh.vertices[mesh.indices[i]].position), b(mesh.vertices[mesh.indices[i + 1]].position),
          c(mesh.vertices[mesh.indices[i + 2]].position);
      // Twice the signed area of the triangle u, v, q: the sign tells on which side of the line
      // from u to v the point q lies, and zero means on the line.
      auto side = [](Vec2 u, Vec2 v, Vec2 q) { return (v.x - u.x) * (q.y - u.y) - (v.y - u.y) * (q.x - u.x); };
      float d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
      // A point is outside only if it has strictly positive and strictly negative sides at once.
      // That accepts either winding, and a point on an edge counts as covered.
      bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
      if (!(neg && pos)) return true;
    }
    return false;
  }
  // Box around a span of vertices. Quads take four vertices each, so Bounds(4 * n, 4) measures the
  // nth quad, counted from 0. The end is cut to the mesh's size, and an empty span leaves the box
  // inverted, with min at 1e9 and max at -1e9.
  Rect Bounds(size_t firstVertex = 0, size_t count = SIZE_MAX) const {
    Rect r{Vec2(1e9f), Vec2(-1e9f)};
    for (size_t i = firstVertex; i < std::min(mesh.vertices.size(), firstVertex + count); ++i) {
      r.min = glm::min(r.min, Vec2(mesh.vertices[i].position));
      r.max = glm::max(r.max, Vec2(mesh.vertices[i].position));
    }
    return r;
  }

  ColorMesh mesh;
};

TEST_F(UiMeshTest, RadialFillsCoverWhatTheImageSaysTheyCover) {
  Image* img = Panel("Logo", {0, 0}, {200, 100}, {1, 1, 1, 1});
  img->type = Image::Type::Filled;
  img->fillMethod = Image::FillMethod::Radial;
  // The panel's rect on screen: 200x100 about the centre (960, 540).
  const Rect r{{860, 490}, {1060, 590}};
  for (int origin = 0; origin < 4; ++origin)
    for (bool clockwise : {true, false})
      for (float amount : {0.05f, 0.3f, 0.5f, 0.62f, 0.9f}) {
        img->fillOrigin = origin;
        img->fillClockwise = clockwise;
        img->fillAmount = amount;
        Build();
        int wrong = 0;
        for (int y = 0; y < 20; ++y)
          for (int x = 0; x < 20; ++x) {
            // The uneven offsets keep samples off the rect's edges, centre lines and diagonals,
            // where rounding could decide the answer. The first sample is uv (0.0185, 0.0305),
            // which is the screen point (863.7, 493.05).
            Vec2 uv{(static_cast<float>(x) + 0.37f) / 20, (static_cast<float>(y) + 0.61f) / 20};
            // The triangles are checked against the image's own answer for the same point, so the
            // mesh and FillCovers must change together.
            if (Covers(r.min + uv * r.size()) != img->FillCovers(uv)) ++wrong;
          }
        EXPECT_EQ(wrong, 0) << "origin " << origin << (clockwise ? " clockwise " : " anticlockwise ") << amount;
      }
  img->fillAmount = 0;
  EXPECT_EQ(Build().triangleCount(), 0u);
  img->fillAmount = 1;
  EXPECT_EQ(Build().triangleCount(), 2u) << "a full fill is the plain quad";
}

TEST_F(UiMeshTest, LinearFillsCropTheQuadAndItsTexture) {
  Image* img = Panel("Bar", {0, 0}, {400, 40}, {0, 1, 0, 1});
  img->type = Image::Type::Filled;
  img->fillAmount = 0.25f;
  struct Case {
    Image::FillMethod method;
    int origin;
    Rect expected;
    float uMin, uMax;
  };
  // The full bar spans 760 to 1160 by 520 to 560. A quarter is 100 pixels across or 10 up; origin
  // 0 keeps the left or bottom end, origin 1 the right or top. A vertical fill leaves u at its
  // full 0 to 1.
  for (const Case& c : std::vector<Case>{
           {Image::FillMethod::Horizontal, 0, {{760, 520}, {860, 560}}, 0, 0.25f},
           {Image::FillMethod::Horizontal, 1, {{1060, 520}, {1160, 560}}, 0.75f, 1},
           {Image::FillMethod::Vertical, 0, {{760, 520}, {1160, 530}}, 0, 1},
           {Image::FillMethod::Vertical, 1, {{760, 550}, {1160, 560}}, 0, 1},
       }) {
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    Build();
    ASSERT_EQ(mesh.vertices.size(), 4u);
    EXPECT_EQ(Bounds(), c.expected) << static_cast<int>(c.method) << " " << c.origin;
    float uMin = 1, uMax = 0;
    for (auto& v : mesh.vertices) uMin = std::min(uMin, v.uv.x), uMax = std::max(uMax, v.uv.x);
    EXPECT_FLOAT_EQ(uMin, c.uMin);
    EXPECT_FLOAT_EQ(uMax, c.uMax);
  }
}

TEST_F(UiMeshTest, SlicedImagesKeepTheirCornersAtTheCanvasScale) {
  engine->SetScreenSize({1280, 720});  // two thirds of the reference resolution
  auto sprite = MakeSprite(SpriteShape::RoundedRect, {64, 64}, {1, 1, 1, 1});
  // The first two borders meet at the bottom-left corner and the last two at the top-right.
  // Unequal pairs show up a mix-up between opposite sides.
  sprite->border = {12, 12, 24, 24};
  Image* img = Panel("Panel", {0, 0}, {600, 300}, {0.1f, 0.1f, 0.1f, 0.8f});
  img->sprite = sprite;
  img->type = Image::Type::Sliced;
  Build();
  ASSERT_EQ(mesh.triangleCount(), 18u);  // nine quads
  ASSERT_EQ(mesh.ranges.size(), 1u);
  EXPECT_EQ(mesh.ranges[0].texture.kind, MeshTexture::Kind::Sprite);
  // The bottom-left corner quad: 12 sprite pixels are 8 screen pixels; its texture is the
  // sprite's corner (v grows down the sprite).
  Rect corner = Bounds(0, 4);
  // The panel is 400x200 pixels here, about (640, 360), so its left edge is at 640 - 200 = 440.
  EXPECT_NEAR(corner.min.x, 440, 1e-3f);
  EXPECT_NEAR(corner.size().x, 8, 1e-3f);
  EXPECT_NEAR(corner.size().y, 8, 1e-3f);
  // Vertex 2 is the corner quad's inner corner, where the border ends: u is 12 / 64 = 0.1875 and v
  // is 1 - 0.1875 = 0.8125.
  EXPECT_FLOAT_EQ(mesh.vertices[2].uv.x, 12.0f / 64);
  EXPECT_FLOAT_EQ(mesh.vertices[2].uv.y, 1 - 12.0f / 64);
  // The top-right one: 24 pixels -> 16.
  Rect far = Bounds(32, 4);
  // Vertices 32 to 35 are the ninth quad, so these checks also fix the order of the quads:
  // bottom-left first, top-right last.
  EXPECT_NEAR(far.size().x, 16, 1e-3f);
  EXPECT_NEAR(far.max.x, 840, 1e-3f);
  EXPECT_NEAR(far.max.y, 460, 1e-3f);
  for (auto& v : mesh.vertices) EXPECT_FLOAT_EQ(v.color.a, 0.8f);

  // Borders wider than the rect shrink in proportion and leave no middle.
  img->rectTransform()->SetSizeDelta({18, 300});
  // The rect is now 18 x 2/3 = 12 pixels wide, but its side borders want 8 + 16 = 24. Both are
  // halved, to 4 and 8. The middle column vanishes, leaving two columns of three rows: 6 quads, 12
  // triangles.
  Build();
  EXPECT_NEAR(Bounds(0, 4).size().x, 4, 1e-3f);
  EXPECT_EQ(mesh.triangleCount(), 12u);
}

TEST_F(UiMeshTest, TextsTakeTheCanvasScaleTheirRunColoursAndTheGroupAlpha) {
  if (!Font::Default(24)) GTEST_SKIP() << "the DejaVu Sans font is not installed";
  engine->SetScreenSize({1280, 720});
  RectTransform* group = Element("Group", {0, 0}, {800, 400});
  group->object().AddComponent<CanvasGroup>()->alpha = 0.5f;
  Text* t = Label("Health", {0, 0}, {400, 100}, "<color=#ff0000>HP</color> 100", 36, &group->object());
  t->alignment = TextAnchor::MiddleCenter;
  Build();
  ASSERT_EQ(mesh.vertices.size(), 5u * 4);  // H, P, 1, 0, 0: the space makes no quad
  for (auto& r : mesh.ranges) {
    EXPECT_EQ(r.texture.kind, MeshTexture::Kind::Font);
    EXPECT_FLOAT_EQ(r.texture.font->pixelHeight(), 24) << "36 canvas units at two thirds";
  }
  // Glyph g starts at vertex g * 4. The tag colours only H and P, while the group's alpha halves
  // that of all five.
  for (size_t g = 0; g < 5; ++g) {
    Vec4 c = mesh.vertices[g * 4].color;
    EXPECT_EQ(c, g < 2 ? Vec4(1, 0, 0, 0.5f) : Vec4(1, 1, 1, 0.5f)) << g;
  }
  // Centred on the screen's centre, where the rect is.
  Rect b = Bounds();
  EXPECT_NEAR(b.center().x, 640, 2);
  EXPECT_NEAR(b.center().y, 360, 6);
  EXPECT_NEAR(b.size().y, 24 * 0.75f, 4) << "capitals and digits are about three quarters of the size";

  // Upper-left puts the first glyph at the rect's top-left corner.
  t->alignment = TextAnchor::UpperLeft;
  Build();
  Rect ul = Bounds();
  // The rect is about 266.7 x 66.7 pixels, which puts its top-left corner near (506.7, 393.3). The
  // tolerances leave room between that corner and the glyphs' ink.
  EXPECT_NEAR(ul.min.x, 640 - 400.0f / 3, 3);
  EXPECT_NEAR(ul.max.y, 360 + 100.0f / 3, 6);
}

// A text kept from an earlier frame is drawn exactly as a fresh layout would draw it, whatever
// about it changed, and texts no longer drawn are forgotten.
TEST_F(UiMeshTest, KeptTextLayoutsFollowEveryChange) {
  if (!Font::Default(24)) GTEST_SKIP() << "the DejaVu Sans font is not installed";
  engine->SetScreenSize({1280, 720});
  Text* t = Label("Score", {0, 0}, {400, 100}, "Kills 12", 36);
  Text* clock = Label("Clock", {0, 200}, {300, 60}, "04:00", 30);
  TextLayouts kept;
  // Builds the same frame without and with the kept layouts and compares them exactly. The same
  // store goes through all the calls, so each change below meets the layout left by the step
  // before it. A failed ASSERT leaves only this lambda, and the test goes on.
  auto drawnAsFresh = [&](const char* what) {
    ColorMesh fresh;
    BuildUiMesh(*engine, fresh);
    BuildUiMesh(*engine, mesh, &kept);
    ASSERT_EQ(mesh.vertices.size(), fresh.vertices.size()) << what;
    // Two empty meshes would also compare equal, so something must have been drawn.
    ASSERT_GT(mesh.vertices.size(), 0u) << what;
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
      EXPECT_EQ(mesh.vertices[i].position, fresh.vertices[i].position) << what << ", vertex " << i;
      EXPECT_EQ(mesh.vertices[i].uv, fresh.vertices[i].uv) << what << ", vertex " << i;
      EXPECT_EQ(mesh.vertices[i].color, fresh.vertices[i].color) << what << ", vertex " << i;
    }
  };
  drawnAsFresh("the first frame");
  drawnAsFresh("nothing changed");
  EXPECT_EQ(kept.size(), 2u);
  // Only a character differs, so a check by length alone would wrongly reuse the old layout.
  t->text = "Kills 13";
  drawnAsFresh("a new text of the same length");
  t->fontSize = 48;
  drawnAsFresh("a larger font");
  t->rectTransform()->SetSizeDelta({120, 100});
  drawnAsFresh("a box too narrow for one line");
  t->rectTransform()->SetAnchoredPosition({50, -30});
  drawnAsFresh("the rect moved");
  t->alignment = TextAnchor::LowerRight;
  drawnAsFresh("another alignment");
  t->text = "<color=#00ff00>Kills</color> 13";
  drawnAsFresh("a coloured run");
  clock->object().SetActive(false);
  drawnAsFresh("the clock hidden");
  EXPECT_EQ(kept.size(), 1u) << "the hidden clock is forgotten";
}

TEST_F(UiMeshTest, DrawOrderAndClipRectsComeFromTheDrawList) {
  Panel("Back", {0, 0}, {1000, 600}, {0, 0, 1, 1});
  RectTransform* view = Element("Viewport", {0, 0}, {400, 200});
  view->object().AddComponent<RectMask>();
  Panel("Row", {0, 150}, {300, 200}, {0, 1, 0, 1}, &view->object());  // half outside the viewport
  Label("Title", {0, 250}, {600, 80}, "Scores", 40);
  Build();
  // One range each for the panel, the row and the title, in drawing order.
  ASSERT_EQ(mesh.ranges.size(), 3u);
  EXPECT_EQ(mesh.ranges[0].texture.kind, MeshTexture::Kind::White);
  EXPECT_FALSE(mesh.ranges[0].clipped);
  EXPECT_TRUE(mesh.ranges[1].clipped);
  // The clip rect is the viewport's own, 400x200 about (960, 540).
  EXPECT_EQ(mesh.ranges[1].clipMin, Vec2(760, 440));
  EXPECT_EQ(mesh.ranges[1].clipMax, Vec2(1160, 640));
  EXPECT_EQ(mesh.vertices[mesh.indices[mesh.ranges[1].firstIndex]].color, Vec4(0, 1, 0, 1));
  EXPECT_EQ(mesh.ranges[2].texture.kind, MeshTexture::Kind::Font);
  EXPECT_FALSE(mesh.ranges[2].clipped);

  // A row scrolled right out of its viewport draws nothing.
  view->object().Find("Row")->GetComponent<RectTransform>()->SetAnchoredPosition({0, 900});
  // The row now spans 1340 to 1540 in y, far above the viewport's top at 640, so only the panel
  // and the title keep a range.
  Build();
  EXPECT_EQ(mesh.ranges.size(), 2u);
}

TEST_F(UiMeshTest, UiParticlesFlyOverTheirCanvasAtItsScale) {
  engine->SetScreenSize({960, 540});  // half the reference resolution
  Panel("Back", {0, 0}, {1000, 600}, {0, 0, 1, 1});
  RectTransform* at = Element("Burst", {0, 0}, {10, 10});
  auto* e = at->object().AddComponent<UiParticleEmitter>();
  // With no steady emission, the burst alone decides the count of six.
  e->emissionRate = 0;
  e->burstCount = 6;
  e->startSize = 40;
  e->color = {1, 0.8f, 0, 1};
  e->Play();
  e->Step(0.05f);
  ASSERT_EQ(e->count(), 6);
  Build();
  ASSERT_EQ(mesh.ranges.size(), 2u) << "the panel, then the particles over it";
  EXPECT_EQ(mesh.ranges[1].texture.kind, MeshTexture::Kind::Dot) << "no sprite: the soft dot";
  ASSERT_EQ(mesh.ranges[1].indexCount, 6u * 6);
  for (int i = 0; i < 6; ++i) {
    // The panel holds the first four vertices, so particle i starts at 4 + 4 * i; particle 2 has
    // vertices 12 to 15.
    Rect r = Bounds(4 + static_cast<size_t>(i) * 4, 4);
    // 40 canvas units at half scale are 20 pixels.
    EXPECT_NEAR(r.size().x, 20, 1e-3f);
    // The emitter's position is compared without any scaling, so it has to be in screen pixels
    // already.
    EXPECT_NEAR(glm::distance(r.center(), e->position(i)), 0, 1e-3f);
  }
}

}  // namespace
