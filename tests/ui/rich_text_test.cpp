/*
 * Checks how tagged strings become runs, stretches of text that share one colour, size and style,
 * and that the named colours stay legible. A table of cases compares the runs from ParseRichText
 * with expected pairs of text and colour; a tag it cannot use stays in the text as written.
 * Separate tests cover line breaks, nested styles and the Text component, which caches its parse.
 * The contrast test loads sprites through an engine and measures the colour names against their
 * fill.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine_fixture.h"
#include "platform/ui/graphic.h"
#include "platform/ui/register.h"
#include "platform/ui/sprite.h"
#include "platform/ui/rich_text.h"

namespace {
using namespace platform;

const Color kWhite{1, 1, 1, 1};
const Color kRed = *ParseColor("#ff6b6b");  // the game's red and green: light enough for its
const Color kGreen = *ParseColor("#5ee07a");  // dark panels

struct Case {
  const char* name;
  const char* text;
  std::vector<std::pair<std::string, Color>> runs;
};

class RichText : public ::testing::TestWithParam<Case> {};

TEST_P(RichText, GivesRunsOfTextAndColour) {
  const Case& c = GetParam();
  auto runs = ParseRichText(c.text, kWhite);
  // Ends the case on a mismatch, because the loop indexes c.runs by positions in runs and could
  // otherwise read past its end.
  ASSERT_EQ(runs.size(), c.runs.size()) << c.text;
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].text, c.runs[i].first) << c.text << " run " << i;
    EXPECT_EQ(runs[i].color, c.runs[i].second) << c.text << " run " << i;
  }
}

// Rejected tags start no run of their own but merge with the text around them. An opening tag
// counts only when its close is found, so in UnclosedOuterKeepsInner the red tag stays text while
// the green pair inside it still works. In CrossedTags the closing b falls inside the colour pair,
// so both b tags remain text. Hex alpha 80 is 128, hence 128/255. The Case names become test
// names, which GoogleTest limits to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RichText,
    ::testing::Values(
        Case{"Plain", "Level 1", {{"Level 1", kWhite}}},
        Case{"Empty", "", {}},
        Case{"Named", "<color=red>00:00</color>", {{"00:00", kRed}}},
        Case{"AroundText", "Price: <color=red>120</color> coins",
             {{"Price: ", kWhite}, {"120", kRed}, {" coins", kWhite}}},
        Case{"Hex", "<color=#00FF00>go</color>", {{"go", Color{0, 1, 0, 1}}}},
        Case{"HexWithAlpha", "<color=#ff000080>x</color>", {{"x", Color{1, 0, 0, 128 / 255.0f}}}},
        Case{"QuotedValue", "<color=\"red\">x</color>", {{"x", kRed}}},
        Case{"LineBreakInside", "<color=green>Complete:\nBoss</color>", {{"Complete:\nBoss", kGreen}}},
        Case{"Nested", "<color=red>a<color=green>b</color>c</color>", {{"a", kRed}, {"b", kGreen}, {"c", kRed}}},
        Case{"UnknownTagIsText", "<blink>x</blink>", {{"<blink>x</blink>", kWhite}}},
        Case{"UnknownColourIsText", "<color=chartreuse>x</color>", {{"<color=chartreuse>x</color>", kWhite}}},
        Case{"BadHexIsText", "<color=#12345>x</color>", {{"<color=#12345>x</color>", kWhite}}},
        Case{"UnclosedIsText", "<color=red>never closed", {{"<color=red>never closed", kWhite}}},
        Case{"StrayCloseIsText", "a</color>b", {{"a</color>b", kWhite}}},
        Case{"UnclosedOuterKeepsInner", "<color=red>a<color=green>b</color>",
             {{"<color=red>a", kWhite}, {"b", kGreen}}},
        Case{"CrossedTags", "<b><color=red>x</b></color>", {{"<b>", kWhite}, {"x</b>", kRed}}},
        Case{"LoneBrackets", "a < b > c <", {{"a < b > c <", kWhite}}},
        Case{"BracketBeforeTag", "1 <<color=red>2</color>", {{"1 <", kWhite}, {"2", kRed}}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// WCAG relative luminance and contrast ratio.
float Luminance(Color c) {
  // Undoes the sRGB curve for one channel: a straight line near black, a power above it.
  auto lin = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}
// Argument order does not matter, since the lighter colour always goes on top. Equal colours give
// 1, and black with white gives 1.05 / 0.05 = 21. Alpha plays no part.
float Contrast(Color a, Color b) {
  float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// Every colour name rich text knows reads on every panel the game draws text on: 4.5:1 or more
// against the panel's own fill (black excepted: it is there for light backgrounds).
TEST(RichTextColours, EveryNamedColourReadsOnTheGamesPanels) {
  RegisterUiTypes();
  Engine engine(testkit::GameConfig("ui/rich-text-contrast"));
  const char* panels[] = {"Sprites/Panel",          "Sprites/Pill",     "Sprites/Run/Window", "Sprites/Run/Card",
                          "Sprites/Hub/PanelSolid", "Sprites/Hub/Tile", "Sprites/Run/Pause",  "Sprites/SlotInactive"};
  for (const char* panel : panels) {
    auto sprite = engine.assets().Load<Sprite>(panel);
    // Must stop the test on failure, because the sprite is dereferenced below.
    ASSERT_TRUE(sprite) << panel;
    for (std::string_view name : RichTextColorNames()) {
      if (name == "black") continue;
      Color c = *ParseColor(name);
      EXPECT_GE(Contrast(c, sprite->color), 4.5f) << "<color=" << name << "> on " << panel;
    }
  }
}

// The texts of the hub's screens: a caption in yellow, and a line break written as a tag.
TEST(RichTextStyles, YellowAndTheLineBreakTag) {
  // The space after the closing tag is kept as a run of its own, which makes two.
  auto runs = ParseRichText("<color=yellow>Unlocked</color> ", kWhite);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, "Unlocked");
  EXPECT_EQ(runs[0].color, (Color{1, 1, 0, 1}));
  runs = ParseRichText("<color=green>Unlock</color><br>Kill 5", kWhite);
  ASSERT_EQ(runs.size(), 2u);
  // The break makes no run of its own: it becomes the first character of the text that follows.
  EXPECT_EQ(runs[1].text, "\nKill 5");
  EXPECT_EQ(StripRichText("a<BR>b<br/>c"), "a\nb<br/>c") << "only <br> itself";
}

TEST(RichTextStyles, BoldItalicAndSizeNest) {
  // 30 is the base size for text outside a size tag; the inner run changes the size but keeps the
  // bold of the tag around it.
  auto runs = ParseRichText("<b>big <size=50>bigger</size></b><i>it</i>", kWhite, 30);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_TRUE(runs[0].bold);
  EXPECT_EQ(runs[0].size, 30);
  EXPECT_TRUE(runs[1].bold);
  EXPECT_EQ(runs[1].size, 50);
  EXPECT_EQ(runs[1].text, "bigger");
  EXPECT_FALSE(runs[2].bold);
  EXPECT_TRUE(runs[2].italic);
}

TEST(RichTextStyles, TextComponentFollowsItsColourAndSwitch) {
  Text t;
  t.color = Color{0, 0, 1, 1};
  t.text = "a<color=red>b</color>";
  ASSERT_EQ(t.runs().size(), 2u);
  EXPECT_EQ(t.runs()[0].color, (Color{0, 0, 1, 1}));
  EXPECT_EQ(t.shownText(), "ab");
  t.color = kWhite;  // a cached parse must not outlive a colour change
  EXPECT_EQ(t.runs()[0].color, kWhite);
  // Switching this off must also drop the cached runs: the tags then show as plain characters in a
  // single run.
  t.richText = false;
  ASSERT_EQ(t.runs().size(), 1u);
  EXPECT_EQ(t.shownText(), "a<color=red>b</color>");
}

}  // namespace
