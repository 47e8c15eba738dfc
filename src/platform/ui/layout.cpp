/*
 * Measures and places the children of row, column and grid groups. Measuring is recursive: a
 * linear group's PreferredSize() asks PreferredSizeOf() for each child, which asks that child's
 * own group in turn. Arrange() works in a space with x right and y down from the group's top-left
 * corner, and Place() alone converts that to anchors and pivots. Arrange() reads the group's
 * current size, so a parent has to be sized before its children are arranged.
 */
#include "platform/ui/layout.h"

#include <algorithm>
#include <cmath>

namespace platform {

void Padding::Describe(TypeBuilder<Padding>& t) {
  t.Field("left", &Padding::left);
  t.Field("right", &Padding::right);
  t.Field("top", &Padding::top);
  t.Field("bottom", &Padding::bottom);
}

void LayoutElement::Describe(TypeBuilder<LayoutElement>& t) {
  t.Field("ignoreLayout", &LayoutElement::ignoreLayout);
  t.Field("preferredWidth", &LayoutElement::preferredWidth);
  t.Field("preferredHeight", &LayoutElement::preferredHeight);
}

void ContentSizeFitter::Describe(TypeBuilder<ContentSizeFitter>& t) {
  t.Field("fitWidth", &ContentSizeFitter::fitWidth);
  t.Field("fitHeight", &ContentSizeFitter::fitHeight);
}

namespace {

LayoutGroup* GroupOf(const Object& o) {
  for (auto* g : o.GetComponents<LayoutGroup>())
    if (g->enabled()) return g;
  return nullptr;
}

// Puts a child at a rect given from the parent's top-left corner (x right, y down), keeping its
// pivot.
void Place(RectTransform& rt, Vec2 topLeft, Vec2 size) {
  // Anchors are set before size and position, which are both relative to them; with the two
  // anchors on one point the size delta is the full size.
  rt.SetAnchors(Vec2(0, 1), Vec2(0, 1));
  rt.SetSizeDelta(size);
  // The pivot's y counts from the bottom and the anchored y points up, hence 1 - pivot and the
  // minus sign. A 100x50 child at (10, 20) with a centred pivot gets (60, -45).
  rt.SetAnchoredPosition({topLeft.x + size.x * rt.pivot().x, -(topLeft.y + size.y * (1 - rt.pivot().y))});
}

}  // namespace

Vec2 PreferredSizeOf(const Object& o) {
  auto* rt = o.GetComponent<RectTransform>();
  Vec2 size = rt ? rt->size() : Vec2(0);
  if (LayoutGroup* g = GroupOf(o)) size = g->PreferredSize();
  if (auto* le = o.GetComponent<LayoutElement>(); le && le->enabled()) {
    // Overrides go axis by axis, so an element may give only a width and keep the measured height.
    // Zero is a real size; only negatives mean not given.
    if (le->preferredWidth >= 0) size.x = le->preferredWidth;
    if (le->preferredHeight >= 0) size.y = le->preferredHeight;
  }
  return size;
}

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
  std::vector<RectTransform*> out;
  for (Object* child : object().children()) {
    // Tests the child's own active flag, not its parents', so a group can be measured while it is
    // itself inactive.
    if (!child->activeSelf() || child->destroyed()) continue;
    auto* rt = child->GetComponent<RectTransform>();
    if (!rt) continue;
    if (auto* le = child->GetComponent<LayoutElement>(); le && le->enabled() && le->ignoreLayout) continue;
    out.push_back(rt);
  }
  return out;
}

Vec2 LayoutGroup::AlignmentFactors() const {
  int a = static_cast<int>(childAlignment);
  // Relies on TextAnchor listing three columns per row from the top: MiddleRight is 5, so 5 % 3 =
  // 2 gives x = 1 and 5 / 3 = 1 gives y = 0.5.
  return {(a % 3) * 0.5f, (a / 3) * 0.5f};
}

// ---- Rows and columns ----

Vec2 LinearLayoutGroup::PreferredSize() const {
  int main = axis_, cross = 1 - axis_;
  bool controlMain = main == 0 ? childControlWidth : childControlHeight;
  bool controlCross = cross == 0 ? childControlWidth : childControlHeight;
  Vec2 total(0);
  auto children = LayoutChildren();
  for (RectTransform* rt : children) {
    Vec2 pref = PreferredSizeOf(rt->object()), cur = rt->size();
    total[main] += controlMain ? pref[main] : cur[main];
    total[cross] = std::max(total[cross], controlCross ? pref[cross] : cur[cross]);
  }
  // Gaps lie only between children: three of 100 with spacing 10 and padding 5 at both ends come
  // to 300 + 20 + 10 = 330.
  if (!children.empty()) total[main] += spacing * static_cast<float>(children.size() - 1);
  total += Vec2(padding.left + padding.right, padding.top + padding.bottom);
  return total;
}

void LinearLayoutGroup::Arrange() {
  auto* self = object().GetComponent<RectTransform>();
  if (!self) return;
  auto children = LayoutChildren();
  if (children.empty()) return;
  if (reverseArrangement) std::reverse(children.begin(), children.end());
  int main = axis_, cross = 1 - axis_;
  bool control[2] = {childControlWidth, childControlHeight};
  bool expand[2] = {childForceExpandWidth, childForceExpandHeight};
  Vec2 inner = self->size() - Vec2(padding.left + padding.right, padding.top + padding.bottom);
  Vec2 align = AlignmentFactors();  // x from the left, y from the top

  // All sizes are gathered before anything is placed, since the leftover space depends on their
  // sum.
  std::vector<Vec2> sizes;
  float used = 0;
  for (RectTransform* rt : children) {
    Vec2 pref = PreferredSizeOf(rt->object()), cur = rt->size(), s;
    s[main] = control[main] ? pref[main] : cur[main];
    if (control[cross]) s[cross] = expand[cross] ? inner[cross] : pref[cross];
    else s[cross] = cur[cross];
    sizes.push_back(s);
    used += s[main];
  }
  float n = static_cast<float>(children.size());
  used += spacing * (n - 1);
  // Children that need more than the inner size are not shrunk; they run past the end from a lead
  // of zero.
  float extra = std::max(0.0f, inner[main] - used);
  // With 400 inside, two children of 100 and spacing 20, used is 220 and extra 180. Expanding
  // gives each slot 90 more; otherwise centring moves the row by 90.
  float slotExtra = expand[main] ? extra / n : 0;
  // Space left once the slots are shared out moves the whole row by the alignment.
  float lead = expand[main] ? 0 : extra * align[main];

  float at = lead;
  for (size_t i = 0; i < children.size(); ++i) {
    Vec2 s = sizes[i];
    float slot = s[main] + slotExtra;
    // A controlled child fills its slot. An uncontrolled one keeps its size and is aligned within
    // the slot: 100 in a slot of 190, centred, shifts by 45.
    if (control[main]) s[main] = slot;
    Vec2 topLeft;
    topLeft[main] = at + (slot - s[main]) * align[main];
    topLeft[cross] = (inner[cross] - s[cross]) * align[cross];
    topLeft += Vec2(padding.left, padding.top);
    Place(*children[i], topLeft, s);
    at += slot + spacing;
  }
}

// ---- Grid ----

void GridLayoutGroup::Describe(TypeBuilder<GridLayoutGroup>& t) {
  DescribeGroup(t);
  t.Field("cellSize", &GridLayoutGroup::cellSize);
  t.Field("spacing", &GridLayoutGroup::spacing);
  t.Field("startCorner", &GridLayoutGroup::startCorner);
  t.Field("startAxis", &GridLayoutGroup::startAxis);
  t.Field("constraint", &GridLayoutGroup::constraint);
  t.Field("constraintCount", &GridLayoutGroup::constraintCount);
}

void GridLayoutGroup::GridShape(int count, int& columns, int& rows) const {
  // Both floors keep the divisions below from dividing by zero, and a count of at least 1 keeps
  // the clamp's bounds in order.
  int fixed = std::max(1, constraintCount);
  count = std::max(count, 1);
  if (constraint == Constraint::FixedColumnCount) {
    columns = fixed;
    // Rounds up, so a part-filled row counts: 7 cells in 3 columns take 3 rows.
    rows = (count + columns - 1) / columns;
  } else if (constraint == Constraint::FixedRowCount) {
    rows = fixed;
    columns = (count + rows - 1) / rows;
  } else {
    auto* rt = object().GetComponent<RectTransform>();
    float width = (rt ? rt->size().x : 0) - padding.left - padding.right;
    float step = cellSize.x + spacing.x;
    // The last column has no gap after it, so one spacing is added to the width: 320 wide with
    // cells of 100 and spacing 10 gives 330 / 110 = 3. The small term keeps an exact fit from
    // losing a column to float rounding.
    columns = step > 0 ? static_cast<int>(std::floor((width + spacing.x + 1e-3f) / step)) : 1;
    columns = std::clamp(columns, 1, count);
    rows = (count + columns - 1) / columns;
  }
}

Vec2 GridLayoutGroup::PreferredSize() const {
  int cols = 1, rows = 1;
  auto n = static_cast<int>(LayoutChildren().size());
  GridShape(n, cols, rows);
  // GridShape() counts no cells as one, so the rows are reset here and an empty grid's height is
  // its padding alone.
  if (n == 0) rows = 0;
  Vec2 size(cols * cellSize.x + std::max(0, cols - 1) * spacing.x, rows * cellSize.y + std::max(0, rows - 1) * spacing.y);
  return size + Vec2(padding.left + padding.right, padding.top + padding.bottom);
}

void GridLayoutGroup::Arrange() {
  auto* self = object().GetComponent<RectTransform>();
  auto children = LayoutChildren();
  if (!self || children.empty()) return;
  int n = static_cast<int>(children.size()), cols = 1, rows = 1;
  GridShape(n, cols, rows);
  Vec2 inner = self->size() - Vec2(padding.left + padding.right, padding.top + padding.bottom);
  Vec2 used(cols * cellSize.x + (cols - 1) * spacing.x, rows * cellSize.y + (rows - 1) * spacing.y);
  // The block of cells is aligned as a whole; a block larger than the rect starts at the padding
  // corner.
  Vec2 lead = glm::max(inner - used, Vec2(0)) * AlignmentFactors();
  bool right = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
  bool bottom = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
  for (int i = 0; i < n; ++i) {
    // Horizontal fills row by row, vertical column by column: with 3 rows, vertical puts cell 4 at
    // column 1, row 1.
    int col = startAxis == Axis::Horizontal ? i % cols : i / rows;
    int row = startAxis == Axis::Horizontal ? i / cols : i % rows;
    // Other start corners mirror the index over the full grid, so in 3 columns from the right,
    // column 0 becomes 2 and a short row leaves its gap on the left.
    if (right) col = cols - 1 - col;
    if (bottom) row = rows - 1 - row;
    Vec2 topLeft = Vec2(padding.left, padding.top) + lead +
                   Vec2(col * (cellSize.x + spacing.x), row * (cellSize.y + spacing.y));
    Place(*children[static_cast<size_t>(i)], topLeft, cellSize);
  }
}

}  // namespace platform
