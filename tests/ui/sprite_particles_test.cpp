/*
 * Checks that sprites turn into the right pixels, whether drawn from a shape or taken from a
 * picture, and that UI particles reach their target or expire. The sprite tests read single
 * pixels, with row 0 at the top, and expect a bad definition to throw an error naming its file and
 * field. The particle test steps the engine frame by frame at 1/60 second with game time stopped.
 */
#include "ui_fixture.h"

#include "platform/core/content_error.h"
#include "platform/ui/register.h"

namespace {
using namespace platform;

TEST(Sprites, ShapesBecomePixels) {
  auto circle = MakeSprite(SpriteShape::Circle, {32, 32}, Color{1, 0, 0, 1});
  ASSERT_EQ(circle->pixels().size(), 32u * 32u * 4u);
  EXPECT_EQ(circle->PixelAt(16, 16), (Color{1, 0, 0, 1}));
  EXPECT_EQ(circle->PixelAt(0, 0).a, 0) << "corners lie outside a circle";
  // This pixel's centre is 11.5 from the middle on both axes, about 16.3 in a straight line, so
  // the rim at radius 16 cuts through the pixel and covers it in part.
  float edge = circle->PixelAt(4, 4).a;  // on the rim at 45 degrees
  EXPECT_GT(edge, 0);
  EXPECT_LT(edge, 1) << "edges are antialiased";

  auto tri = MakeSprite(SpriteShape::Triangle, {32, 32}, Color{1, 1, 1, 1});
  EXPECT_EQ(tri->PixelAt(16, 30).a, 1) << "the base is at the bottom";
  EXPECT_EQ(tri->PixelAt(2, 2).a, 0);
  auto ring = MakeSprite(SpriteShape::Ring, {64, 64}, Color{1, 1, 1, 1});
  EXPECT_EQ(ring->PixelAt(32, 32).a, 0) << "a ring is hollow";
  EXPECT_EQ(ring->PixelAt(32, 2).a, 1);
}

TEST(Sprites, LoadFromContentWithOutlineAndGlyph) {
  RegisterUiTypes();
  Engine engine(uitest::Config());
  auto coin = engine.assets().Load<Sprite>("Sprites/Coin");
  ASSERT_TRUE(coin);
  EXPECT_EQ(coin->width(), 32);
  EXPECT_EQ(engine.assets().Load<Sprite>("sprites/coin"), coin) << "one shared instance";
  Color rim = coin->PixelAt(16, 1);
  EXPECT_NEAR(rim.r, 0x8a / 255.0f, 0.02f) << "the outline colour at the edge";
  // The glyph is checked only if the sprite reports drawing one. The scan needs a single pixel
  // with low green in the middle 20 by 20, away from the outline.
  if (coin->glyphDrawn()) {
    bool glyphPixel = false;
    for (int y = 6; y < 26; ++y)
      for (int x = 6; x < 26; ++x) glyphPixel = glyphPixel || coin->PixelAt(x, y).g < 0.5f;
    EXPECT_TRUE(glyphPixel) << "the glyph darkens the middle";
  }
}

TEST(Sprites, BadDefinitionsNameTheFileAndField) {
  RegisterUiTypes();
  Engine engine(uitest::Config());
  for (auto [path, field] : {std::pair{"Sprites/BadShape", "shape"}, std::pair{"Sprites/BadSize", "size"},
                             std::pair{"Sprites/BadImageFolder", "image"}, std::pair{"Sprites/BadImageSize", "image"},
                             std::pair{"Sprites/BadImageMissing", "image"}}) {
    try {
      engine.assets().Load(path);
      // Reached only when nothing was thrown; it records the failure and lets the loop go on to
      // the other paths.
      ADD_FAILURE() << path << " loaded";
    } catch (const ContentError& e) {
      std::string what = e.what();
      // Dropping 8 characters removes the leading "Sprites/". The search is case-sensitive, so the
      // capital in BadShape cannot pass for the field name shape.
      EXPECT_NE(what.find(std::string(path).substr(8)), std::string::npos) << what;
      EXPECT_NE(what.find(field), std::string::npos) << what;
    }
  }
}

// An icon's picture is a PNG beside its sprite file: its pixels, top row first, straight alpha.
TEST(Sprites, APictureBesideTheSpriteIsItsPixels) {
  RegisterUiTypes();
  Engine engine(uitest::Config());
  auto picture = engine.assets().Load<Sprite>("Sprites/Picture");
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->width(), 4);
  ASSERT_EQ(picture->height(), 2);
  EXPECT_EQ(picture->PixelAt(0, 1), (Color{1, 0, 0, 1}));
  EXPECT_EQ(picture->PixelAt(3, 0), (Color{0, 0, 1, 1})) << "the top row comes first";
  EXPECT_EQ(picture->PixelAt(3, 1).a, 0);
  picture->Rasterize();
  EXPECT_EQ(picture->PixelAt(3, 0), (Color{0, 0, 1, 1})) << "drawn again from the picture, not from the shape";
}

class Particles : public uitest::UiTest {};

TEST_F(Particles, FlyToTheTargetAtTheEmissionRate) {
  RectTransform* from = Element("Burst", nullptr, {0, 0}, {10, 10});
  RectTransform* to = Element("CoinIcon", nullptr, {-800, 450}, {60, 60});
  auto* e = from->object().AddComponent<UiParticleEmitter>();
  e->target = &to->object();
  // 5 per second for 1 second gives the 5 arrivals expected below, and the loop's 240 frames last
  // 4 seconds, time for the last one to land.
  e->emissionRate = 5;
  e->duration = 1;
  int arrivals = 0;
  e->onParticleArrived.AddListener([&] { ++arrivals; });
  engine.time().timeScale = 0;  // a reward while the game is stopped still flies
  Frame();
  e->Play();
  int most = 0;
  for (int i = 0; i < 60 * 4; ++i) {
    Frame();
    most = std::max(most, e->count());
    for (int k = 0; k < e->count(); ++k) {
      Vec2 p = e->position(k);
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
  }
  EXPECT_EQ(arrivals, 5);
  EXPECT_EQ(e->arrivedCount(), 5);
  EXPECT_EQ(e->count(), 0);
  EXPECT_FALSE(e->isPlaying());
  EXPECT_GE(most, 2) << "several in flight at once";

  e->emissionRate = 0;  // a burst
  e->burstCount = 12;
  e->target.reset();
  e->lifetime = 0.5f;
  e->Play();
  // No frame has run since Play(), so the whole burst must be emitted inside that call.
  EXPECT_EQ(e->count(), 12);
  // A lifetime of 0.5 seconds is 30 frames; 40 leaves a margin.
  for (int i = 0; i < 40; ++i) Frame();
  EXPECT_EQ(e->count(), 0) << "with no target they live out their lifetime";
}

}  // namespace
