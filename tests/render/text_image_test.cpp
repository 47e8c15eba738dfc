// Text in the game's font, and PNG files.
#include <filesystem>

#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop

#include "temp_folder.h"
#include "fixture.h"

using namespace platform;

namespace {

// Checks the path from bytes to pixels: UTF-8 decoding, measuring and laying out glyphs, rendering
// text into an image, and writing PNG files. Files are read back with stb_image, so the writer is
// checked by an independent decoder. The tests on the default font share one fixture and skip when
// that font is not installed; loading errors and PNG files are tested without it.
TEST(Utf8Test, DecodesAndReplacesMalformedSequences) {
  struct Case {
    std::string text;
    std::vector<uint32_t> codepoints;
  };
  // A byte that cannot be part of a valid sequence gives one U+FFFD and decoding resumes at the
  // next byte, so the three bytes of the surrogate give three replacements.
  for (const Case& c : std::vector<Case>{
           {"Hi", {'H', 'i'}},
           {"\xc3\xa9", {0xe9}},                     // é
           {"\xe2\x82\xac", {0x20ac}},                // €
           {"\xf0\x9f\x98\x80", {0x1f600}},           // beyond the basic plane
           {"\xc3", {0xfffd}},                        // cut short
           {"\x80" "a", {0xfffd, 'a'}},               // a stray continuation byte
           {"\xc0\xaf", {0xfffd, 0xfffd}},            // an overlong '/'
           {"\xed\xa0\x80", {0xfffd, 0xfffd, 0xfffd}},  // a surrogate
       })
    EXPECT_EQ(DecodeUtf8(c.text), c.codepoints) << c.text;
}

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font = Font::Default(32);
    if (!font) GTEST_SKIP() << "the DejaVu Sans font is not installed";
  }
  std::shared_ptr<Font> font;
};

TEST_F(FontTest, MeasuresAndLaysOutLines) {
  // Comparing the shared pointers compares addresses, so this holds only if both calls return the
  // same Font object.
  EXPECT_EQ(Font::Default(32), font);  // baked once per size
  EXPECT_GT(font->ascent(), 20);
  EXPECT_GT(font->lineHeight(), font->pixelHeight() * 0.9f);
  float one = font->Measure("Coins").x;
  EXPECT_GT(one, 40);
  EXPECT_LT(one, 120);
  Vec2 two = font->Measure("Coins\nCoins and more");
  EXPECT_FLOAT_EQ(two.x, font->LineWidth("Coins and more"));
  // The width is that of the widest line. The height of two lines is one line step plus the ascent
  // above the first baseline and the descent below the last.
  EXPECT_NEAR(two.y, font->ascent() + font->descent() + font->lineHeight(), 1e-3f);

  std::vector<GlyphQuad> quads;
  // Layout works with y up: the first baseline is at 500 and the second one line height lower.
  font->Layout("Ab\ng", {100, 500}, quads);
  ASSERT_EQ(quads.size(), 3u);  // spaces and line breaks make no quads
  EXPECT_GE(quads[0].min.x, 99);
  EXPECT_LT(quads[0].max.x, quads[1].max.x);
  EXPECT_NEAR(quads[0].min.y, 500, 2);  // "A" sits on the baseline
  EXPECT_LT(quads[2].min.y, 500 - font->lineHeight());  // "g" hangs below the second baseline
  // The texture's v grows downwards while the layout's y grows upwards, so a glyph's top has the
  // smaller v.
  EXPECT_LT(quads[0].uvTopLeft.y, quads[0].uvBottomRight.y);
  // A glyph the font lacks shows as '?'.
  quads.clear();
  font->Layout("\xe4\xb8\xad?", {0, 0}, quads);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0].uvTopLeft, quads[1].uvTopLeft);
  EXPECT_NEAR(quads[0].max.x - quads[0].min.x, quads[1].max.x - quads[1].min.x, 1e-3f);
  EXPECT_NEAR(quads[0].max.y - quads[0].min.y, quads[1].max.y - quads[1].min.y, 1e-3f);
}

TEST_F(FontTest, RendersTextIntoAnImage) {
  PixelImage img = font->Render("HP 100", {1, 0.5f, 0, 1});
  EXPECT_GE(img.width, static_cast<int>(font->Measure("HP 100").x));
  int covered = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (img.At(x, y).a > 0.5f) {
        ++covered;
        // Exactly 1 even on partly covered pixels: the glyph's coverage goes into alpha and does
        // not darken the colour.
        EXPECT_EQ(img.At(x, y).r, 1);
      }
  EXPECT_GT(covered, 100);
  EXPECT_LT(covered, img.width * img.height / 2);
}

TEST(FontLoadTest, AMissingOrBrokenFileIsAnError) {
  std::string error;
  EXPECT_EQ(Font::Load("/no/such/font.ttf", 20, error), nullptr);
  EXPECT_NE(error.find("/no/such/font.ttf"), std::string::npos);
  auto notFont = std::filesystem::path(HOLDOUT_SOURCE_DIR) / "tests/render/content/resources/Models/Chest.json";
  // Cleared so that the message checked next can only come from the second load.
  error.clear();
  EXPECT_EQ(Font::Load(notFont, 20, error), nullptr);
  EXPECT_NE(error.find("not a TrueType font"), std::string::npos) << error;
}

TEST(PngTest, WritesAFileThatReadsBackAndReportsBadPaths) {
  PixelImage img(3, 2);
  // Reds run 0, 40, 80 in the first row and 120, 160, 200 in the second, so each pixel can be told
  // from the others.
  for (int i = 0; i < 6; ++i) img.rgba[static_cast<size_t>(i) * 4 + 0] = static_cast<uint8_t>(i * 40), img.rgba[static_cast<size_t>(i) * 4 + 3] = 255;
  auto file = testfs::Fresh("render-png") / "text.png";
  std::string error;
  ASSERT_TRUE(WritePng(file, img, error)) << error;
  int w = 0, h = 0, n = 0;
  unsigned char* back = stbi_load(file.c_str(), &w, &h, &n, 4);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(back[4 * 4], 160);  // second row, second pixel
  stbi_image_free(back);
  std::filesystem::remove(file);

  img.FlipRows();
  // After the flip the old second row is on top, and its first pixel is number 3: 3 x 40 = 120.
  EXPECT_EQ(img.At(0, 0).r, 120 / 255.0f);
  EXPECT_FALSE(WritePng("/proc/no-such-dir/x.png", img, error));
  EXPECT_NE(error.find("/proc/no-such-dir/x.png"), std::string::npos) << error;
  // This path was written successfully above, so the failure comes from the empty image.
  EXPECT_FALSE(WritePng(file, PixelImage(), error));
}

}  // namespace
