/*
 * Checks where rects end up on the screen, from single anchored rects through scaled canvases to
 * layout groups, scroll views and the draw list. Most tests build a small hierarchy under the
 * fixture's 1920 by 1080 canvas, run a frame or ask the UI server to update the layout, and
 * compare screen rects with sums worked out by hand. Screen coordinates start at the bottom left
 * with y going up, so lists and grids count down from the top. The later tests cover links kept
 * between hierarchy changes, drawing order, and image fill, which needs no engine.
 */
#include "ui_fixture.h"

#include "platform/tween/tween.h"

namespace {
using namespace platform;
using uitest::Centre;

// Gives these tests a suite name of their own on top of the shared fixture.
class Layout : public uitest::UiTest {};

TEST_F(Layout, AnchorsPivotAndSizePlaceARect) {
  // Top-right corner, pivot at its own top-right, 20 px in from both edges.
  RectTransform* rt = Element("Coins", nullptr, {-20, -20}, {300, 80}, {1, 1}, {1, 1});
  rt->SetPivot({1, 1});
  // The anchored position runs from the anchor to the pivot. Both are top-right here, so the
  // corner lands at 1920 - 20 and 1080 - 20, and the size of 300 by 80 extends left and down from
  // it.
  rt->SetAnchoredPosition({-20, -20});
  Rect r = rt->ScreenRect();
  EXPECT_EQ(r.max, Vec2(1900, 1060));
  EXPECT_EQ(r.min, Vec2(1600, 980));
  // Stretched across the bottom with 10 px margins each side.
  RectTransform* bar = Element("Bar", nullptr, {0, 0}, {-20, 100}, {0, 0}, {1, 0});
  // With the pivot in the middle of the bottom edge, the width of 1920 - 20 is centred and leaves
  // 10 px on each side, and the bar stands on the screen's edge.
  bar->SetPivot({0.5f, 0});
  bar->SetAnchoredPosition({0, 0});
  EXPECT_EQ(bar->ScreenRect(), (Rect{{10, 0}, {1910, 100}}));
  EXPECT_EQ(bar->size(), Vec2(1900, 100));
}

TEST_F(Layout, MovingTheObjectMovesTheRectAndTheAnchoredPositionFollows) {
  RectTransform* rt = Element("Card", nullptr, {1000, 0}, {200, 300});
  // Moves the object directly, without going through the rect; the anchored position must follow.
  rt->object().SetLocalPosition({0, 0, 0});  // as a slide back to the centre ends
  EXPECT_EQ(rt->anchoredPosition(), Vec2(0, 0));
  EXPECT_EQ(*ScreenCenterOf(rt->object()), Centre());
  rt->object().SetLocalScale(Vec3(1.5f));
  Frame();
  EXPECT_EQ(rt->ScreenRect().size(), Vec2(300, 450));
  EXPECT_EQ(rt->object().position(), Vec3(960, 540, 0)) << "a root canvas puts world positions in screen pixels";

  // A tween of the local position drives the rect as well.
  tween::LocalMove(rt->object(), {100, 50, 0}, 0.1f).SetEase(Ease::Linear);
  // Enough frames to carry the short tween to its end.
  for (int i = 0; i < 12; ++i) Frame();
  EXPECT_NEAR(rt->anchoredPosition().x, 100, 1e-3f);
  // The screen's middle at 540 plus the 50 that the tween moved up.
  EXPECT_NEAR(ScreenCenterOf(rt->object())->y, 590, 1e-3f);
}

// A screen, how far the scale follows height instead of width (0 is width alone, 1 height alone),
// and the factor expected against a 1920 by 1080 reference. At 2400 by 1080 the width ratio is
// 1.25 and the height ratio 1, so 0.5 gives sqrt(1.25), about 1.118.
struct ScaleCase {
  Vec2 screen;
  float match;
  float factor;
};

class CanvasScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(CanvasScale, ReferenceResolutionScalesToTheScreen) {
  const ScaleCase& c = GetParam();
  // Each case needs an engine with its own screen size, so this suite does without the shared
  // fixture.
  Engine engine(uitest::Config(c.screen));
  Object* o = engine.CreateObject("Canvas");
  auto* canvas = o->AddComponent<Canvas>();
  canvas->matchWidthOrHeight = c.match;
  EXPECT_NEAR(canvas->scaleFactor(), c.factor, 1e-4f);
  // A full-width element of the reference resolution fills the screen's width when matching it.
  Object* e = engine.CreateObject("Full", o);
  auto* rt = e->AddComponent<RectTransform>();
  // The canvas's size in its own units times the scale factor is the screen, so a stretched rect
  // covers the full width at any match value.
  rt->Stretch();
  EXPECT_NEAR(rt->ScreenRect().width(), c.screen.x, 1e-2f);
  Object* b = engine.CreateObject("Box", o);
  auto* box = b->AddComponent<RectTransform>();
  box->SetSizeDelta({100, 100});
  // A fixed size grows or shrinks with the factor: 100 units are 50 px at a factor of 0.5.
  EXPECT_NEAR(box->ScreenRect().width(), 100 * c.factor, 1e-2f);
  EXPECT_NEAR(box->ScreenCenter().x, c.screen.x / 2, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Screens, CanvasScale,
                         ::testing::Values(ScaleCase{{1920, 1080}, 0.5f, 1}, ScaleCase{{960, 540}, 0.5f, 0.5f},
                                           ScaleCase{{2400, 1080}, 0, 1.25f}, ScaleCase{{2400, 1080}, 1, 1},
                                           // A wider phone: the geometric mean of 1.25 and 1.
                                           ScaleCase{{2400, 1080}, 0.5f, 1.118034f}));

TEST_F(Layout, VerticalListOfRowsFitsItsContent) {
  RectTransform* list = Element("Content", nullptr, {0, 0}, {400, 0}, {0.5f, 1}, {0.5f, 1});
  // Hung from its top edge, so the list grows downwards when rows are added and its top stays at
  // 1080 - 100 = 980.
  list->SetPivot({0.5f, 1});
  list->SetAnchoredPosition({0, -100});
  auto* group = list->object().AddComponent<VerticalLayoutGroup>();
  // Left, right, top, bottom. The checks below use them apart: 10 shifts the rows in, 10 + 10
  // comes off their width, 20 sits above the first row and 5 below the last.
  group->padding = {10, 10, 20, 5};
  group->spacing = 8;
  group->childControlWidth = true;
  group->childForceExpandHeight = false;
  // Sets the list's own height from what the group asks for; it was created with a height of 0.
  list->object().AddComponent<ContentSizeFitter>();
  std::vector<RectTransform*> rows;
  for (int i = 0; i < 3; ++i) rows.push_back(Element("Row" + std::to_string(i), &list->object(), {0, 0}, {50, 60}));
  // A taller middle row, so that the offsets of the rows differ and an even spacing would fail.
  rows[1]->SetSizeDelta({rows[1]->sizeDelta().x, 90});
  // Inactive and very tall: counted by mistake, it would add 500 to the height.
  RectTransform* hidden = Element("Hidden", &list->object(), {0, 0}, {50, 500});
  hidden->object().SetActive(false);
  RectTransform* free = Element("Badge", &list->object(), {7, 7}, {30, 30});
  free->object().AddComponent<LayoutElement>()->ignoreLayout = true;
  Frame();

  EXPECT_FLOAT_EQ(list->size().y, 20 + 60 + 8 + 90 + 8 + 60 + 5);
  // Row tops come out at 960, 892 and 794: each is the one above less that row's height and the
  // spacing of 8.
  float top = 1080 - 100;
  const float tops[3] = {top - 20, top - 20 - 68, top - 20 - 68 - 98};
  for (int i = 0; i < 3; ++i) {
    Rect r = rows[static_cast<size_t>(i)]->ScreenRect();
    EXPECT_FLOAT_EQ(r.max.y, tops[i]) << "row " << i;
    EXPECT_FLOAT_EQ(r.min.x, 960 - 200 + 10) << "row " << i;
    EXPECT_FLOAT_EQ(r.width(), 380) << "the group controls the width";
  }
  EXPECT_EQ(free->anchoredPosition(), Vec2(7, 7)) << "ignored by the layout";

  // A row added at run time joins the list once the layout is brought up to date.
  RectTransform* extra = Element("Row3", &list->object(), {0, 0}, {50, 40});
  // Brings the layout up to date within the frame. The new row starts at 794 - 60 - 8 = 726, and
  // the list grows by 8 + 40.
  engine.ServerOf<UiServer>().UpdateLayout();
  EXPECT_FLOAT_EQ(extra->ScreenRect().max.y, tops[2] - 60 - 8);
  EXPECT_FLOAT_EQ(list->size().y, 20 + 60 + 8 + 90 + 8 + 60 + 8 + 40 + 5);
}

TEST_F(Layout, HorizontalRowSharesLeftoverSpaceAndAligns) {
  RectTransform* row = Element("Row", nullptr, {0, 0}, {600, 100});
  auto* group = row->object().AddComponent<HorizontalLayoutGroup>();
  group->spacing = 10;
  group->childForceExpandWidth = false;
  group->childForceExpandHeight = false;
  // The children take 100 + 10 + 200 = 310, which leaves 290. Centring puts 145 on each side,
  // counted from the row's left edge at 960 - 300 = 660.
  group->childAlignment = TextAnchor::MiddleCenter;
  RectTransform* a = Element("A", &row->object(), {0, 0}, {100, 40});
  RectTransform* b = Element("B", &row->object(), {0, 0}, {200, 80});
  Frame();
  // 310 used of 600: the pair is centred, each child centred across the row.
  EXPECT_FLOAT_EQ(a->ScreenRect().min.x, 660 + 145);
  EXPECT_FLOAT_EQ(b->ScreenRect().min.x, 660 + 145 + 110);
  EXPECT_FLOAT_EQ(a->ScreenCenter().y, 540);
  // The same 290 is now shared out: 245 and 345 with the spacing of 10 fill the 600, so the second
  // child ends at the right edge, 1260.
  group->childForceExpandWidth = true;
  group->childControlWidth = true;
  Frame();
  EXPECT_FLOAT_EQ(a->ScreenRect().width(), 100 + 145);
  EXPECT_FLOAT_EQ(b->ScreenRect().max.x, 1260);
}

TEST_F(Layout, GridFillsRowsFromTheTopLeft) {
  RectTransform* grid = Element("Relics", nullptr, {0, 0}, {330, 400});
  auto* g = grid->object().AddComponent<GridLayoutGroup>();
  // Three columns need 3 * 100 + 2 * 10 = 320 and fit in 330; a fourth would need 430. The tiles'
  // own size of 1 by 1 gives way to the cell size.
  g->cellSize = {100, 100};
  g->spacing = {10, 10};
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 7; ++i) cells.push_back(Element("Tile" + std::to_string(i), &grid->object(), {0, 0}, {1, 1}));
  Frame();
  int cols = 0, rows = 0;
  g->GridShape(7, cols, rows);
  EXPECT_EQ(cols, 3);
  EXPECT_EQ(rows, 3);
  Vec2 topLeft(960 - 165, 540 + 200);
  EXPECT_EQ(cells[0]->ScreenRect().min, topLeft + Vec2(0, -100));
  // The fifth tile is in the second row and column. Its left edge is one step of 110 in, and its
  // bottom edge one step plus its own height down, 210.
  EXPECT_EQ(cells[4]->ScreenRect().min, topLeft + Vec2(110, -210));
  EXPECT_EQ(cells[6]->ScreenRect().min, topLeft + Vec2(0, -320));
  EXPECT_EQ(cells[6]->size(), Vec2(100, 100));
  g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  g->constraintCount = 2;
  // Seven tiles in two columns make four rows: 2 * 100 + 10 wide and 4 * 100 + 3 * 10 high.
  EXPECT_EQ(g->PreferredSize(), Vec2(210, 430));
}

TEST_F(Layout, ScrollViewClipsDrawingAndInput) {
  RectTransform* view = Element("View", nullptr, {0, 0}, {400, 200});
  auto* scroll = view->object().AddComponent<ScrollRect>();
  // 400 taller than the view and centred in it, so 200 sticks out above and 200 below.
  RectTransform* content = Element("Content", &view->object(), {0, 0}, {400, 600});
  scroll->content = content;
  Image* below = Panel("Below", &content->object(), {0, -250}, {100, 50});  // outside the view
  Image* inside = Panel("Inside", &content->object(), {0, 0}, {100, 50});
  Frame();
  auto& ui = engine.ServerOf<UiServer>();
  EXPECT_EQ(ui.HitTest(below->rectTransform()->ScreenCenter()), nullptr);
  EXPECT_EQ(ui.HitTest(inside->rectTransform()->ScreenCenter()), inside);
  // If the draw list holds the hidden panel, it has to carry the view's rect as its clip, and that
  // clip must leave nothing of the panel visible.
  for (const DrawItem& d : ui.DrawList())
    if (d.graphic == below) {
      EXPECT_TRUE(d.clipped);
      EXPECT_EQ(d.clip, view->ScreenRect());
      EXPECT_FALSE(d.clip.Overlaps(below->rectTransform()->ScreenRect()));
    }
  // Scrolled to the bottom end, the lower panel comes into view.
  scroll->SetVerticalNormalizedPosition(0);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4f);
  EXPECT_NEAR(content->anchoredPosition().y, 200, 1e-3f);
  EXPECT_EQ(ui.HitTest(below->rectTransform()->ScreenCenter()), below);
}

TEST_F(Layout, DrawListIsInHierarchyAndSortingOrderWithGroupAlpha) {
  Image* a = Panel("A", nullptr, {0, 0}, {10, 10});
  Image* b = Panel("B", nullptr, {0, 0}, {10, 10});
  a->object().AddComponent<CanvasGroup>()->alpha = 0.5f;
  Object* top = engine.CreateObject("Popup");
  // Sorting order decides between canvases before the hierarchy does: -1 is drawn first, then the
  // main canvas with A before B, then 5 on top.
  top->AddComponent<Canvas>()->sortingOrder = 5;
  Object* co = engine.CreateObject("Under");
  co->AddComponent<Canvas>()->sortingOrder = -1;
  Image* c = co->AddComponent<Image>();
  co->AddComponent<RectTransform>();
  Image* d = top->AddComponent<Image>();
  top->AddComponent<RectTransform>();
  auto list = engine.ServerOf<UiServer>().DrawList();
  // An ASSERT, since the checks below index the list.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].graphic, c);
  EXPECT_EQ(list[1].graphic, a);
  EXPECT_FLOAT_EQ(list[1].color.a, 0.5f);
  EXPECT_EQ(list[2].graphic, b);
  EXPECT_EQ(list[3].graphic, d);
}

// A rect keeps what it found up the hierarchy (its parent's rect, its canvases) between reads:
// every change of the hierarchy must reach it, however often it was read before.
TEST_F(Layout, KeptLinksFollowTheHierarchy) {
  RectTransform* wide = Element("Wide", nullptr, {0, 0}, {800, 100});
  RectTransform* narrow = Element("Narrow", nullptr, {0, 0}, {200, 100});
  // Stretched over its parent with no extra size, so its size is always the parent's and shows
  // which parent it last read.
  RectTransform* bar = Element("Bar", &wide->object(), {0, 0}, {0, 0}, {0, 0}, {1, 1});
  EXPECT_EQ(bar->size(), Vec2(800, 100));
  bar->object().SetParent(&narrow->object(), false);
  EXPECT_EQ(bar->size(), Vec2(200, 100)) << "moved under another parent";
  engine.Frame(uitest::kDt);  // a layout pass keeps every size it met
  narrow->SetSizeDelta({300, 50});
  EXPECT_EQ(bar->size(), Vec2(300, 50)) << "the parent grew after the pass";

  // A parent without a rect gives none; one added to it gives its own.
  Object* plain = engine.CreateObject("Plain", canvasObject);
  bar->object().SetParent(plain, false);
  // Without a parent rect there is nothing to stretch over, and with no size of its own the bar is
  // empty.
  EXPECT_EQ(bar->size(), Vec2(0, 0));
  plain->AddComponent<RectTransform>()->SetSizeDelta({40, 20});
  EXPECT_EQ(bar->size(), Vec2(40, 20)) << "the parent was given a rect";
  engine.Destroy(plain->GetComponent<RectTransform>());
  // Destruction takes effect at the end of a frame, so one has to pass before the rect is gone.
  engine.Frame(uitest::kDt);
  EXPECT_EQ(bar->size(), Vec2(0, 0)) << "the parent's rect was destroyed";

  // A canvas under the main one places nothing itself; switched off above it, it becomes a root.
  Object* inner = engine.CreateObject("Inner", canvasObject);
  auto* innerCanvas = inner->AddComponent<Canvas>();
  inner->AddComponent<RectTransform>()->SetSizeDelta({10, 10});
  EXPECT_EQ(innerCanvas->rootCanvas(), canvas);
  EXPECT_EQ(inner->GetComponent<RectTransform>()->canvas(), innerCanvas);
  // Switching the upper canvas off changes no parent link, yet what was kept about canvases below
  // it has to be found again.
  canvas->SetEnabled(false);
  EXPECT_EQ(innerCanvas->rootCanvas(), innerCanvas) << "the canvas above was switched off";
  EXPECT_TRUE(innerCanvas->isRoot());
  EXPECT_EQ(inner->GetComponent<RectTransform>()->size(), innerCanvas->size()) << "a root canvas places itself";
  canvas->SetEnabled(true);
  EXPECT_FALSE(innerCanvas->isRoot());
  // Its own size comes back: being a root for a while did not overwrite it.
  EXPECT_EQ(inner->GetComponent<RectTransform>()->size(), Vec2(10, 10));
  EXPECT_EQ(bar->canvas(), canvas);
  bar->object().SetParent(inner, false);
  EXPECT_EQ(bar->canvas(), innerCanvas) << "moved under the inner canvas";
}

TEST(ScreenCenter, NoneWithoutARect) {
  Engine engine(uitest::Config());
  Object* plain = engine.CreateObject("Enemy");
  // The result is optional, so an object without a rect gives an empty one instead of a made-up
  // position.
  EXPECT_FALSE(ScreenCenterOf(*plain).has_value());
}

TEST(Fill, HorizontalVerticalAndRadial) {
  // No engine or object is needed: the fill test works from the image's fields and a point given
  // in fractions of the rect, from the bottom left.
  Image img;
  img.type = Image::Type::Filled;
  img.fillAmount = 0.25f;
  EXPECT_TRUE(img.FillCovers({0.2f, 0.5f}));
  EXPECT_FALSE(img.FillCovers({0.3f, 0.5f}));
  // Fills from the other side, so the covered quarter is x above 0.75.
  img.fillOrigin = 1;
  EXPECT_TRUE(img.FillCovers({0.8f, 0.5f}));
  img.fillMethod = Image::FillMethod::Vertical;
  img.fillOrigin = 0;
  EXPECT_TRUE(img.FillCovers({0.5f, 0.1f}));
  EXPECT_FALSE(img.FillCovers({0.5f, 0.9f}));
  // Radial from the top, clockwise: a quarter covers the upper-right quadrant.
  img.fillMethod = Image::FillMethod::Radial;
  img.fillOrigin = 2;
  // Seen from the centre the point is 0.2 right and 0.3 up, about 34 degrees clockwise from the
  // top and within the quarter's 90. Its mirror image is about 326 degrees round, until the
  // direction is reversed below.
  EXPECT_TRUE(img.FillCovers({0.7f, 0.8f}));
  EXPECT_FALSE(img.FillCovers({0.3f, 0.8f}));
  img.fillClockwise = false;
  EXPECT_TRUE(img.FillCovers({0.3f, 0.8f}));
  // The setter limits the amount to 1, so 3 counts as full.
  img.SetFillAmount(3);
  EXPECT_EQ(img.fillAmount, 1);
}

}  // namespace
