#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/camera/camera.h"
#include "platform/ui/canvas.h"

namespace platform {

Rect Rect::Intersect(const Rect& o) const {
  Rect r{glm::max(min, o.min), glm::min(max, o.max)};
  // Disjoint rects give an empty rect, not a negative size: x 0..10 against 20..30 becomes 20..20.
  r.max = glm::max(r.max, r.min);
  return r;
}

void RectTransform::Describe(TypeBuilder<RectTransform>& t) {
  t.Field("anchorMin", &RectTransform::anchorMin_);
  t.Field("anchorMax", &RectTransform::anchorMax_);
  t.Field("pivot", &RectTransform::pivot_);
  t.Field("sizeDelta", &RectTransform::sizeDelta_);
  t.Field("anchoredPosition", &RectTransform::anchoredPosition_);
}

namespace {
// A canvas that places its own object (a root canvas); its rect is the canvas rect.
Canvas* PlacingCanvas(const Object& o) {
  Canvas* c = o.GetComponent<Canvas>();
  return c && c->isRoot() ? c : nullptr;
}

Rect CanvasRect(const Canvas& c) {
  Vec2 s = c.size();
  return {-s * 0.5f, s * 0.5f};
}
}  // namespace

const RectTransform::Links& RectTransform::links() const {
  if (links_.epoch != detail::g_hierarchyEpoch) {
    const Object* p = object().parent();
    links_.parentRect = p ? p->GetComponent<RectTransform>() : nullptr;
    links_.parentPlacing = p && !links_.parentRect ? PlacingCanvas(*p) : nullptr;
    links_.selfPlacing = PlacingCanvas(object());
    links_.canvas = object().GetComponentInParent<Canvas>();
    links_.epoch = detail::g_hierarchyEpoch;
  }
  return links_;
}

namespace {
uint64_t g_rectStamps = 0;  // every rect worked out takes the next: a stamp names one rect
uint64_t g_rectEdits = 1;  // counts the changes to any rect's fields
}  // namespace

void RectTransform::Edit(Vec2& field, Vec2 v) {
  // The layout sets most fields every frame to what they already hold: no change to mark.
  if (field == v) return;
  field = v;
  ++changes_;
  ++g_rectEdits;
}
void RectTransform::SetAnchorMin(Vec2 v) { Edit(anchorMin_, v); }
void RectTransform::SetAnchorMax(Vec2 v) { Edit(anchorMax_, v); }
void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  Edit(anchorMin_, min);
  Edit(anchorMax_, max);
}
void RectTransform::SetPivot(Vec2 v) { Edit(pivot_, v); }
void RectTransform::SetSizeDelta(Vec2 v) { Edit(sizeDelta_, v); }

bool RectTransform::Fresh(const Links& l) const {
  if (stamp_ == 0 || keptChanges_ != changes_) return false;
  if (Canvas* c = l.selfPlacing ? l.selfPlacing : l.parentRect ? nullptr : l.parentPlacing)
    return keptFrom_ == c && keptCanvasSize_ == c->size();
  if (l.parentRect) return keptFrom_ == l.parentRect && l.parentRect->rectStamp() == keptParentStamp_;
  return keptFrom_ == nullptr;
}

const Rect& RectTransform::KeptRect() const {
  // Checked already with no rect edited, nothing moved in the hierarchy and the same screen since:
  // the chain is as it was. A frame's layout checks each rect once, top down, so the check of a
  // rect below stops at its parent.
  const Vec2 screen = engine().screenSize();
  if (checkedEdits_ == g_rectEdits && checkedEpoch_ == detail::g_hierarchyEpoch && checkedScreen_ == screen)
    return rect_;
  const Links& l = links();
  checkedEdits_ = g_rectEdits;
  checkedEpoch_ = detail::g_hierarchyEpoch;
  checkedScreen_ = screen;
  if (Fresh(l)) return rect_;
  Vec2 s(0);
  keptFrom_ = nullptr;
  if (Canvas* c = l.selfPlacing) {
    s = c->size();
    keptFrom_ = c;
    keptCanvasSize_ = s;
  } else {
    Vec2 parent(0);
    if (l.parentRect) {
      parent = l.parentRect->KeptRect().size();
      keptFrom_ = l.parentRect;
      keptParentStamp_ = l.parentRect->stamp_;
    } else if (l.parentPlacing) {
      parent = l.parentPlacing->size();
      keptFrom_ = l.parentPlacing;
      keptCanvasSize_ = parent;
    }
    s = parent * (anchorMax_ - anchorMin_) + sizeDelta_;
  }
  Vec2 min = -s * pivot_;
  rect_ = {min, min + s};
  keptChanges_ = changes_;
  stamp_ = ++g_rectStamps;
  return rect_;
}

uint64_t RectTransform::rectStamp() const {
  KeptRect();
  return stamp_;
}

Rect RectTransform::ParentRect() const {
  const Links& l = links();
  if (l.parentRect) return l.parentRect->rect();
  if (l.parentPlacing) return CanvasRect(*l.parentPlacing);
  return {};
}

Vec2 RectTransform::parentSize() const { return ParentRect().size(); }

Vec2 RectTransform::size() const { return KeptRect().size(); }

Rect RectTransform::rect() const { return KeptRect(); }

void RectTransform::SetSize(Vec2 s) { SetSizeDelta(s - parentSize() * (anchorMax_ - anchorMin_)); }

void RectTransform::SetSizeWithCurrentAnchors(int axis, float s) {
  Vec2 d = sizeDelta_;
  d[axis] = s - parentSize()[axis] * (anchorMax_[axis] - anchorMin_[axis]);
  SetSizeDelta(d);
}

void RectTransform::Stretch() {
  SetAnchors(Vec2(0), Vec2(1));
  SetSizeDelta(Vec2(0));
  SetAnchoredPosition(Vec2(0));
}

Vec2 RectTransform::AnchorReference() const {
  Rect pr = ParentRect();
  Vec2 lo = pr.min + pr.size() * anchorMin_;
  Vec2 hi = pr.min + pr.size() * anchorMax_;
  return lo + (hi - lo) * pivot_;
}

Vec2 RectTransform::anchoredPosition() const {
  Vec2 local(object().localPosition());
  // Someone moved the object itself (a tween, SetPosition): the anchored position follows.
  if (synced_ && local != written_) return local - writtenRef_;
  return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
  if (links().selfPlacing) return;  // the canvas places itself
  Vec2 ref = AnchorReference();
  Vec3 local = object().localPosition();
  anchoredPosition_ = p;
  written_ = ref + p;
  writtenRef_ = ref;
  synced_ = true;
  // The layout syncs every rect every frame: one already in place keeps its world transform.
  if (local.x != written_.x || local.y != written_.y) object().SetLocalPosition({written_.x, written_.y, local.z});
}

void RectTransform::Sync() { SetAnchoredPosition(anchoredPosition()); }

Canvas* RectTransform::canvas() const { return links().canvas; }

Canvas* RectTransform::rootCanvas() const {
  Canvas* c = canvas();
  return c ? c->rootCanvas() : nullptr;
}

Mat4 LocalMatrix(const Object& o) {
  Vec3 p = o.localPosition();
  if (auto* rt = o.GetComponent<RectTransform>()) {
    Vec2 xy = rt->AnchorReference() + rt->anchoredPosition();
    p.x = xy.x;
    p.y = xy.y;
  }
  return glm::translate(Mat4(1.0f), p) * glm::mat4_cast(o.localRotation()) * glm::scale(Mat4(1.0f), o.localScale());
}

Mat4 RectTransform::LocalToRoot() const {
  Canvas* root = rootCanvas();
  Mat4 m(1.0f);
  for (const Object* o = &object(); o; o = o->parent()) {
    // The root canvas's ToRoot stands in for its object's own transform, so the walk ends here.
    if (root && o == &root->object()) return root->ToRoot() * m;
    m = LocalMatrix(*o) * m;
  }
  return m;
}

std::array<Vec2, 4> RectTransform::ScreenCorners() const {
  Rect r = rect();
  Mat4 m = LocalToRoot();
  Canvas* root = rootCanvas();
  Camera* cam = root && root->worldSpace ? Camera::Main(engine()) : nullptr;
  Vec2 local[4] = {{r.min.x, r.min.y}, {r.min.x, r.max.y}, {r.max.x, r.max.y}, {r.max.x, r.min.y}};
  std::array<Vec2, 4> out{};
  for (int i = 0; i < 4; ++i) {
    Vec3 p(m * Vec4(local[i], 0, 1));
    out[static_cast<size_t>(i)] = cam ? Vec2(cam->WorldToScreenPoint(p)) : Vec2(p);
  }
  return out;
}

Rect RectTransform::ScreenRect() const {
  auto c = ScreenCorners();
  // Starts from a real corner; a zero rect would pull the screen origin into the box.
  Rect r{c[0], c[0]};
  for (auto& p : c) {
    r.min = glm::min(r.min, p);
    r.max = glm::max(r.max, p);
  }
  return r;
}

bool RectTransform::ScreenToLocal(Vec2 screen, Vec2& local) const {
  Canvas* root = rootCanvas();
  if (!root || root->worldSpace) return false;
  // The rect's plane seen straight on: screen = a * x + b * y + t.
  Mat4 m = LocalToRoot();
  Vec2 a(m[0]), b(m[1]), t(m[3]);
  float det = a.x * b.y - b.x * a.y;
  if (std::fabs(det) < 1e-12f) return false;
  Vec2 d = screen - t;
  // Cramer's rule. With a = (2, 0), b = (0, 2) and t = (100, 50), screen point (120, 60) maps to
  // (10, 5).
  local = {(d.x * b.y - b.x * d.y) / det, (a.x * d.y - d.x * a.y) / det};
  return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
  Vec2 local;
  // local is set only on success, so the mapping must be tested first. Testing in local space
  // keeps the answer exact for rotated elements.
  return ScreenToLocal(screen, local) && rect().Contains(local);
}

}  // namespace platform
