// A rect is worked out again only when it or a rect up its chain (or the canvas placing the chain)
// changed; everything else reads the kept one.
#include <cctype>
#include <functional>
#include <ostream>
#include <string>

#include "ui/ui_fixture.h"

using namespace uitest;

namespace {

// One change and what it must do to the cell: seen tells whether the stamp has to move. The word
// class inside the function type declares KeptRect ahead of its definition, which in turn needs
// this struct as its parameter type.
struct Case {
  const char* what;
  std::function<void(class KeptRect&)> change;
  bool seen;
  Vec2 size;  // the cell's size after it
};
// googletest finds this by argument lookup and prints the case's name; without it a failure would
// show the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// The members are public because the lambdas in the case table, which are outside the class, work
// on the fixture through a reference.
class KeptRect : public UiTest, public ::testing::WithParamInterface<Case> {
 public:
  // Canvas > Panel > Row > Cell, and a sibling Other beside Panel.
  KeptRect() {
    panel = Element("Panel", nullptr, {0, 0}, {400, 300});
    // Stretched across the panel's top edge: 400 - 20 = 380 wide, 60 high.
    row = Element("Row", &panel->object(), {0, 0}, {-20, 60}, {0, 1}, {1, 1});
    // Anchored to the left half of the row with no extra size, so it is 190 by 60. A change to the
    // width of either rect above it shows up here.
    cell = Element("Cell", &row->object(), {0, 0}, {0, 0}, {0, 0}, {0.5f, 1});
    other = Element("Other", nullptr, {0, 0}, {50, 50});
  }
  void AddElsewhere() { Element("New", nullptr, {0, 0}, {10, 10}); }
  void Screen(Vec2 size) { engine.SetScreenSize(size); }
  RectTransform *panel = nullptr, *row = nullptr, *cell = nullptr, *other = nullptr;
};

TEST_P(KeptRect, AChangeToTheRectOrUpItsChainIsSeenAndOneElsewhereIsNot) {
  const Case& c = GetParam();
  // The stamp is read before the rect. It has to be up to date by itself, since the rect read that
  // follows must not move it.
  const uint64_t stamp = cell->rectStamp();
  const Rect first = cell->rect();
  EXPECT_EQ(cell->rectStamp(), stamp) << "read twice, worked out once";
  c.change(*this);
  // The stamp is compared before anything reads the size again, so it must notice the change
  // without help from such a read.
  EXPECT_EQ(cell->rectStamp() != stamp, c.seen);
  EXPECT_EQ(cell->size(), c.size);
  if (!c.seen) {
    EXPECT_EQ(cell->rect(), first);
  }
  // A rect is measured from its own pivot. With size 190 by 60 and the pivot in the middle it runs
  // from (-95, -30) to (95, 30); with the pivot at (0, 0) it runs from (0, 0) to (190, 60).
  const Vec2 p = cell->pivot();
  EXPECT_EQ(cell->rect(), (Rect{-c.size * p, c.size * (Vec2(1) - p)}));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, KeptRect,
    ::testing::Values(Case{"nothing", [](KeptRect&) {}, false, {190, 60}},
                      Case{"a sibling's size",
                           [](KeptRect& t) {
                             t.other->SetSizeDelta({70, 70});
                           },
                           false,
                           {190, 60}},
                      Case{"a sibling's position",
                           [](KeptRect& t) {
                             t.other->SetAnchoredPosition({30, 40});
                           },
                           false,
                           {190, 60}},
                      Case{"its own position",
                           [](KeptRect& t) {
                             // Moving the cell shifts its pivot along with it, so the rect
                             // measured from that pivot stays the same.
                             t.cell->SetAnchoredPosition({5, 5});
                           },
                           false,
                           {190, 60}},
                      Case{"a new object elsewhere", [](KeptRect& t) { t.AddElsewhere(); }, false, {190, 60}},
                      Case{"a screen of the same shape",
                           [](KeptRect& t) {
                             // Half the size at the same proportions changes the canvas's scale
                             // but not its size in canvas units.
                             t.Screen({960, 540});
                           },
                           false,
                           {190, 60}},
                      Case{"its own size",
                           [](KeptRect& t) {
                             // Size delta is added to the anchored width: 190 + 10.
                             t.cell->SetSizeDelta({10, 0});
                           },
                           true,
                           {200, 60}},
                      Case{"its own anchors",
                           [](KeptRect& t) {
                             // Anchored to the whole row, the cell takes all of its 380.
                             t.cell->SetAnchors({0, 0}, {1, 1});
                           },
                           true,
                           {380, 60}},
                      Case{"its own pivot",
                           [](KeptRect& t) {
                             // The size stays, but the rect shifts against the pivot, so the stamp
                             // has to move even though the size check sees no difference.
                             t.cell->SetPivot({0, 0});
                           },
                           true,
                           {190, 60}},
                      Case{"its parent's size",
                           [](KeptRect& t) {
                             // The row becomes 400 - 100 = 300 wide and the cell half of that,
                             // with the row's new height of 80.
                             t.row->SetSizeDelta({-100, 80});
                           },
                           true,
                           {150, 80}},
                      Case{"its grandparent's size",
                           [](KeptRect& t) {
                             // Passes through two levels: 200 - 20 = 180 for the row and 90 for
                             // the cell. The row's height does not depend on the panel, so 60
                             // stays.
                             t.panel->SetSizeDelta({200, 300});
                           },
                           true,
                           {90, 60}},
                      Case{"a new parent",
                           [](KeptRect& t) { t.cell->object().SetParent(&t.other->object(), false); },
                           true,
                           {25, 50}}),
    [](const ::testing::TestParamInfo<Case>& info) {
      // Test names may not hold spaces or apostrophes, so "its own size" becomes its_own_size. The
      // results must stay distinct, as googletest rejects duplicate names.
      std::string n = info.param.what;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

using KeptRectChain = KeptRect;

// A canvas that scales with the screen gives its top rects a new size when the screen changes
// shape, and the change runs down the chain.
TEST_F(KeptRectChain, AStretchedChainFollowsTheCanvas) {
  // The panel now fills the canvas, so the cell is (1920 - 20) / 2 = 950 wide.
  panel->Stretch();
  EXPECT_EQ(cell->size(), Vec2(950, 60));
  const uint64_t stamp = cell->rectStamp();
  engine.SetScreenSize({1920, 540});  // wider than the reference: the canvas grows across
  EXPECT_NE(cell->rectStamp(), stamp);
  EXPECT_GT(cell->size().x, 950);
  // The same sum with the canvas's new width: less 20 for the row, then half for the cell.
  EXPECT_FLOAT_EQ(cell->size().x, (canvas->size().x - 20) / 2);
}

}  // namespace
