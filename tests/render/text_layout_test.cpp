// Laying out rich text for drawing: alignment in a box, wrapping, and the runs' styles.
#include "fixture.h"

using namespace platform;

namespace {

class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Font::Default(32)) GTEST_SKIP() << "the DejaVu Sans font is not installed";
  }
  static Rect BoundsOf(const TextLayout& l) {
    Rect r{Vec2(1e9f), Vec2(-1e9f)};
    for (auto& g : l.glyphs)
      for (Vec2 c : g.corners) r.min = glm::min(r.min, c), r.max = glm::max(r.max, c);
    return r;
  }
  static std::vector<TextRun> Plain(std::string text) { return {{std::move(text), {1, 1, 1, 1}}}; }
};

TEST_F(TextLayoutTest, AlignsTheBlockInItsBox) {
  const Vec2 box{600, 300};
  for (int v = 0; v < 3; ++v)
    for (int h = 0; h < 3; ++h) {
      TextLayoutOptions o;
      o.horizontal = h;
      o.vertical = v;
      TextLayout l;
      ASSERT_TRUE(LayoutText(Plain("Hold out\nuntil dawn"), box, o, l));
      ASSERT_EQ(l.lines, 2);
      Rect r = BoundsOf(l);
      // Ink sits a pixel or two inside the pen's box, and a line's ink within its ascent.
      const float left[3] = {r.min.x, r.center().x, r.max.x};
      EXPECT_NEAR(left[h], box.x * static_cast<float>(h) / 2, 4) << h << v;
      const float ascent = Font::Default(32)->ascent(), descent = Font::Default(32)->descent();
      const float top[3] = {r.max.y, r.center().y, r.min.y};
      const float slack[3] = {ascent * 0.3f, ascent * 0.3f, descent + 2};
      EXPECT_NEAR(top[v], box.y * static_cast<float>(2 - v) / 2, slack[v]) << h << v;
      EXPECT_GT(l.size.y, 2 * 32 * 0.9f);
    }
}

TEST_F(TextLayoutTest, WrapsAtSpacesWithinTheWidth) {
  TextLayoutOptions o;
  o.wrapWidth = 200;
  TextLayout l;
  ASSERT_TRUE(LayoutText(Plain("Survive the night and reach the helicopter"), {200, 100}, o, l));
  EXPECT_GE(l.lines, 3);
  EXPECT_LE(l.size.x, 200);
  // Every line starts at the left edge; the lines go down the box.
  float lastBaseline = 1e9f;
  int starts = 0;
  for (size_t i = 0; i < l.glyphs.size(); ++i) {
    float y = l.glyphs[i].corners[0].y;
    if (i == 0 || l.glyphs[i].corners[0].x < l.glyphs[i - 1].corners[0].x) {
      ++starts;
      EXPECT_LT(l.glyphs[i].corners[0].x, 4);
      EXPECT_LT(y, lastBaseline);
      lastBaseline = y;
    }
  }
  EXPECT_EQ(starts, l.lines);

  // A word longer than the line stays whole; an explicit break still breaks.
  ASSERT_TRUE(LayoutText(Plain("Pneumonoultramicroscopic"), {200, 100}, o, l));
  EXPECT_EQ(l.lines, 1);
  EXPECT_GT(l.size.x, 200);
  o.wrapWidth = 0;
  ASSERT_TRUE(LayoutText(Plain("a b c d e f g h i j k l m n o p q r s t u v w x y z"), {50, 100}, o, l));
  EXPECT_EQ(l.lines, 1);
  ASSERT_TRUE(LayoutText(Plain("one\n\nthree"), {50, 100}, o, l));
  EXPECT_EQ(l.lines, 3);
}

TEST_F(TextLayoutTest, RunsKeepTheirColourSizeBoldAndItalic) {
  TextLayoutOptions o;
  o.pixelSize = 20;
  o.tagScale = 0.5f;
  TextLayout l;
  auto runs = ParseRichText("<color=#00ff00>+5</color> <b>Gold</b> <size=80>!</size> <i>l</i>", {1, 1, 1, 1});
  ASSERT_TRUE(LayoutText(runs, {500, 100}, o, l));
  ASSERT_EQ(l.glyphs.size(), 8u);
  EXPECT_EQ(l.glyphs[0].color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(l.glyphs[1].color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(l.glyphs[2].color, (Color{1, 1, 1, 1}));
  EXPECT_EQ(l.glyphs[2].font, Font::Default(20, true).get());
  EXPECT_NE(Font::Default(20, true), Font::Default(20)) << "bold has its own face";
  EXPECT_EQ(l.glyphs[6].font, Font::Default(40).get()) << "size 80 at half scale";
  EXPECT_EQ(l.glyphs[0].font, Font::Default(20).get());
  // Glyphs follow each other along the line.
  for (size_t i = 1; i < l.glyphs.size(); ++i) EXPECT_GT(l.glyphs[i].corners[0].x, l.glyphs[i - 1].corners[0].x);
  // The italic glyph leans right: its top is further right than its bottom.
  const PlacedGlyph& lean = l.glyphs[7];
  EXPECT_GT(lean.corners[1].x, lean.corners[0].x + 1);
  EXPECT_FLOAT_EQ(l.glyphs[5].corners[1].x, l.glyphs[5].corners[0].x);
}

}  // namespace
