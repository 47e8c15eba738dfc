/*
 * Turns a canvas's settings and the screen size into a scale factor, a rect size and a matrix, and
 * folds canvas groups into one state. Both size() and ToRoot() go through scaleFactor(), so the
 * rect and the matrix agree. The root and the scale are cached in mutable members, so const calls
 * write to the object.
 */
#include "platform/ui/canvas.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_server.h"

namespace platform {

void Canvas::Describe(TypeBuilder<Canvas>& t) {
  t.Field("worldSpace", &Canvas::worldSpace);
  t.Field("scaleWithScreenSize", &Canvas::scaleWithScreenSize);
  t.Field("referenceResolution", &Canvas::referenceResolution);
  t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
  t.Field("sortingOrder", &Canvas::sortingOrder);
  t.Field("overrideSorting", &Canvas::overrideSorting);
}

void Canvas::OnEnable() { engine().ServerOf<UiServer>().Add(this); }
void Canvas::OnDisable() {
  if (auto* s = engine().server<UiServer>()) s->Remove(this);
}

Canvas* Canvas::FindRoot() const {
  if (rootEpoch_ != detail::g_hierarchyEpoch) {
    root_ = const_cast<Canvas*>(this);
    // The walk does not stop at the first canvas found: the last enabled one on the way up, the
    // topmost, wins.
    for (const Object* o = object().parent(); o; o = o->parent())
      if (auto* c = o->GetComponent<Canvas>(); c && c->enabled()) root_ = c;
    rootEpoch_ = detail::g_hierarchyEpoch;
  }
  return root_;
}

bool Canvas::isRoot() const { return FindRoot() == this; }

Canvas* Canvas::rootCanvas() { return FindRoot(); }

float Canvas::scaleFactor() const {
  const ScaleKey key{engine().screenSize(), referenceResolution, matchWidthOrHeight, worldSpace, scaleWithScreenSize};
  if (key == scaleKey_) return scale_;
  // Stored before the early returns, so their fallback scale of 1 is cached too.
  scaleKey_ = key;
  if (worldSpace || !scaleWithScreenSize) return scale_ = 1;
  Vec2 screen = key.screen;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return scale_ = 1;
  float lw = std::log2(screen.x / referenceResolution.x);
  float lh = std::log2(screen.y / referenceResolution.y);
  float m = std::fmin(1.0f, std::fmax(0.0f, matchWidthOrHeight));
  // Blending in log space averages ratios: a 3840x1080 screen on a 1920x1080 reference gives lw 1
  // and lh 0, so a match of 0.5 yields 2^0.5, about 1.41.
  return scale_ = std::exp2(lw + (lh - lw) * m);
}

Vec2 Canvas::size() const {
  if (worldSpace) {
    auto* rt = object().GetComponent<RectTransform>();
    return rt ? rt->sizeDelta() : Vec2(0);
  }
  return engine().screenSize() / scaleFactor();
}

Mat4 Canvas::ToRoot() const {
  if (worldSpace) return object().localToWorld();
  float f = scaleFactor();
  Vec2 c = engine().screenSize() * 0.5f;
  // Scales first, then moves: with f = 2 on a 1920x1080 screen, (10, 0) lands at (980, 540).
  return glm::scale(glm::translate(Mat4(1.0f), Vec3(c, 0)), Vec3(f, f, 1));
}

void CanvasGroup::Describe(TypeBuilder<CanvasGroup>& t) {
  t.Field("alpha", &CanvasGroup::alpha);
  t.Field("interactable", &CanvasGroup::interactable);
  t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  t.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

GroupState GroupStateOf(const Object& start) {
  GroupState s;
  for (const Object* o = &start; o; o = o->parent()) {
    bool stop = false;
    for (auto* g : o->GetComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      s.alpha *= g->alpha;
      s.interactable = s.interactable && g->interactable;
      s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
      stop = stop || g->ignoreParentGroups;
    }
    // Checked after the inner loop, so every enabled group on the stopping object still counts.
    if (stop) break;
  }
  return s;
}

}  // namespace platform
