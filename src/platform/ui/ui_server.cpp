/*
 * Lays out the canvases, turns pointer input into handler calls and lists the graphics to draw.
 * FrameStart updates the layout first and then routes the frame's pointer events, since hit tests
 * read the rects that layout produced. ForEachGraphic defines one back-to-front order: DrawList
 * keeps it, and the hit tests walk it in reverse to find the topmost graphic. The entries in
 * pointers_ tie a press to its later moves and release. Handlers run in the middle of routing and
 * may change objects or pointer states, hence the handles and repeated lookups.
 */
#include "platform/ui/ui_server.h"

#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/layout.h"
#include "platform/ui/scroll_rect.h"

namespace platform {

namespace {

// The first object from `o` up that has an active component implementing T. As in most UI
// toolkits, the event then goes to every such component on that object.
template <class T>
Object* FindUp(Object* o) {
  // The search starts at `o` itself. A null start returns null, which Route relies on when a press
  // hits nothing.
  for (; o; o = o->parent())
    for (size_t i = 0; i < o->components().size(); ++i) {
      Component* c = o->components()[i].get();
      if (c->isActiveAndEnabled() && c->As<T>()) return o;
    }
  return nullptr;
}

// Each handler is delivered by itself: one that throws is logged and the others still hear.
template <class T, class F>
void Send(const Handle<Object>& target, const char* hook, F&& call) {
  Object* o = target.get();
  if (!o) return;
  // Handles are collected before the first call because a handler may add or remove components.
  // Each is resolved again just before its turn, so one destroyed or disabled by an earlier
  // handler is skipped.
  std::vector<Handle<Component>> handlers;
  for (auto& c : o->components())
    if (c->template As<T>()) handlers.emplace_back(c.get());
  for (auto& h : handlers)
    if (Component* c = h.get(); c && c->isActiveAndEnabled())
      Engine::Deliver(*c, hook, [&] { call(*c->template As<T>()); });
}

// The clip of the rect masks above an object (its own excepted); false when there is none.
bool ClipOf(const Object& o, Rect& clip) {
  // Nested masks intersect, so the result is the area common to them all. `clip` is left untouched
  // when the function returns false.
  bool any = false;
  for (const Object* p = o.parent(); p; p = p->parent()) {
    auto* mask = p->GetComponent<RectMask>();
    auto* rt = p->GetComponent<RectTransform>();
    if (!mask || !mask->enabled() || !rt) continue;
    Rect r = rt->ScreenRect();
    clip = any ? clip.Intersect(r) : r;
    any = true;
  }
  return any;
}

// The pointer counterpart of ClipOf: it considers the same masks, so a part clipped away in
// drawing takes no input either. Without masks any point passes.
bool InsideMasks(const Object& o, Vec2 screen) {
  for (const Object* p = o.parent(); p; p = p->parent()) {
    auto* mask = p->GetComponent<RectMask>();
    auto* rt = p->GetComponent<RectTransform>();
    if (mask && mask->enabled() && rt && !rt->ContainsScreenPoint(screen)) return false;
  }
  return true;
}

Color Tinted(const Graphic& g) {
  // A control on the graphic's object or its parent that draws through it tints it.
  for (const Object* o = &g.object(); o; o = o == &g.object() ? o->parent() : nullptr)
    for (auto* s : o->GetComponents<Selectable>())
      if (s->enabled() && s->graphic() == &g) {
        Color t = s->tint();
        return {g.color.r * t.r, g.color.g * t.g, g.color.b * t.b, g.color.a * t.a};
      }
  return g.color;
}

// Works from parent to child: the fitter sets this object's size, Sync applies it, the layout
// group places the children, and then the children are laid out in turn. An object without a
// RectTransform is passed through to its children.
void LayoutTree(Object& o) {
  if (auto* rt = o.GetComponent<RectTransform>()) {
    if (auto* fit = o.GetComponent<ContentSizeFitter>(); fit && fit->enabled() && (fit->fitWidth || fit->fitHeight)) {
      // Measured once, before either axis is changed, so fitting the width does not alter the
      // height used below.
      Vec2 pref = PreferredSizeOf(o);
      if (fit->fitWidth) rt->SetSizeWithCurrentAnchors(0, pref.x);
      if (fit->fitHeight) rt->SetSizeWithCurrentAnchors(1, pref.y);
    }
    rt->Sync();
    for (auto& c : o.components())
      if (auto* g = c->As<LayoutGroup>(); g && !g->destroyed() && g->enabled()) {
        g->Arrange();
        // The first enabled layout group arranges the children; further ones on the same object
        // are ignored.
        break;
      }
  }
  for (size_t i = 0; i < o.children().size(); ++i) {
    Object* child = o.children()[i];
    if (child->activeSelf() && !child->destroyed()) LayoutTree(*child);
  }
}

}  // namespace

void UiServer::Add(Canvas* c) {
  // A canvas that is added again gets a new, higher number even if it is already listed, which
  // puts it above others with the same sortingOrder.
  c->enableOrder_ = ++enableCounter_;
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}

void UiServer::Remove(Canvas* c) { std::erase(canvases_, c); }

std::vector<Canvas*> UiServer::SortedCanvases() const {
  std::vector<Canvas*> out;
  // A nested canvas without overrideSorting is left out, as its graphics are visited in the walk
  // of the canvas around it.
  for (Canvas* c : canvases_)
    if (c->isActiveAndEnabled() && (c->isRoot() || c->overrideSorting)) out.push_back(c);
  // Sorted from back to front. A canvas with order 0 enabled third comes before one with order 1
  // enabled first; the enable number decides between equal orders.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->enableOrder() < b->enableOrder();
  });
  return out;
}

template <class F>
void UiServer::ForEachGraphic(F&& visit) const {
  for (Canvas* canvas : SortedCanvases()) {
    auto walk = [&](auto&& self, Object& o) -> void {
      // A nested canvas that sorts itself has its own entry in SortedCanvases, so entering it here
      // would visit its graphics twice. The first test lets the walk start on such a canvas.
      if (&o != &canvas->object())
        if (auto* nested = o.GetComponent<Canvas>(); nested && nested->enabled() && nested->overrideSorting) return;
      // An object's own graphics come before its children's, so children are drawn over their
      // parent and later siblings over earlier ones.
      for (size_t i = 0; i < o.components().size(); ++i) {
        Component* c = o.components()[i].get();
        if (!c->enabled() || c->destroyed()) continue;
        if (auto* g = c->As<Graphic>()) visit(g, canvas);
      }
      for (size_t i = 0; i < o.children().size(); ++i) {
        Object* child = o.children()[i];
        if (child->activeSelf() && !child->destroyed()) self(self, *child);
      }
    };
    walk(walk, canvas->object());
  }
}

void UiServer::UpdateLayout() {
  for (Canvas* c : SortedCanvases()) {
    // Nested canvases are laid out as part of their root's tree.
    if (!c->isRoot()) continue;
    Object& o = c->object();
    if (!c->worldSpace && !o.parent()) {
      // A root screen-space canvas at the scene root: its children's world positions read in
      // screen pixels.
      float f = c->scaleFactor();
      Vec2 centre = o.engine().screenSize() * 0.5f;
      // Set only when it changed, so that the canvas's elements keep their world transforms.
      if (o.localPosition() != Vec3(centre, 0)) o.SetLocalPosition({centre.x, centre.y, 0});
      if (o.localRotation() != Quat{1, 0, 0, 0}) o.SetLocalRotation(Quat{1, 0, 0, 0});
      if (o.localScale() != Vec3(f, f, 1)) o.SetLocalScale({f, f, 1});
    }
    for (size_t i = 0; i < o.children().size(); ++i) {
      Object* child = o.children()[i];
      if (child->activeSelf() && !child->destroyed()) LayoutTree(*child);
    }
  }
}

namespace {
// Three conditions hold for a hit: the point is in the rect, the enclosing group state lets
// raycasts stop here, and no mask above cuts the point off.
bool Hits(Graphic* g, Vec2 screen) {
  RectTransform* rt = g->rectTransform();
  return rt && rt->ContainsScreenPoint(screen) && GroupStateOf(g->object()).blocksRaycasts &&
         InsideMasks(g->object(), screen);
}
}  // namespace

std::vector<Graphic*> UiServer::Raycast(Vec2 screen) const {
  std::vector<Graphic*> drawn;
  ForEachGraphic([&](Graphic* g, Canvas* canvas) {
    if (g->raycastTarget && !canvas->rootCanvas()->worldSpace) drawn.push_back(g);
  });
  std::vector<Graphic*> hits;
  // Reverse drawing order, so the result lists the topmost graphic first.
  for (auto it = drawn.rbegin(); it != drawn.rend(); ++it)
    if (Hits(*it, screen)) hits.push_back(*it);
  return hits;
}

// Uses the same candidates and order as Raycast but stops at the first hit.
Graphic* UiServer::HitTest(Vec2 screen) const {
  std::vector<Graphic*> drawn;
  ForEachGraphic([&](Graphic* g, Canvas* canvas) {
    if (g->raycastTarget && !canvas->rootCanvas()->worldSpace) drawn.push_back(g);
  });
  for (auto it = drawn.rbegin(); it != drawn.rend(); ++it)
    if (Hits(*it, screen)) return *it;
  return nullptr;
}

std::vector<DrawItem> UiServer::DrawList() {
  UpdateLayout();
  std::vector<DrawItem> out;
  ForEachGraphic([&](Graphic* g, Canvas* canvas) {
    RectTransform* rt = g->rectTransform();
    if (!rt) return;
    DrawItem item;
    item.graphic = g;
    item.canvas = canvas;
    item.worldSpace = canvas->rootCanvas()->worldSpace;
    item.color = Tinted(*g);
    item.color.a *= GroupStateOf(g->object()).alpha;
    // Alpha is the product of graphic, tint and group; at 0 the graphic is not listed. Hits does
    // not look at the colour, so a graphic with a transparent colour can still serve as a raycast
    // target.
    if (item.color.a <= 0) return;
    item.corners = rt->ScreenCorners();
    item.clipped = ClipOf(g->object(), item.clip);
    out.push_back(item);
  });
  return out;
}

// Creates an idle entry on first use. The reference may become invalid when another pointer is
// added, so do not keep it across a handler call.
UiServer::PointerState& UiServer::StateOf(int id) {
  for (auto& p : pointers_)
    if (p.id == id) return p;
  pointers_.push_back({});
  pointers_.back().id = id;
  return pointers_.back();
}

bool UiServer::IsPointerOverUi(int pointerId) const {
  // True only while the pointer is held and its press hit a graphic; merely hovering does not
  // count.
  for (auto& p : pointers_)
    if (p.id == pointerId) return p.held && p.hit;
  return false;
}

void UiServer::LayOutOncePerFrame() {
  // FrameStart records its frame here too, so later calls in that frame return at once.
  if (laidOutFrame_ == engine().time().frameCount) return;
  UpdateLayout();
  laidOutFrame_ = engine().time().frameCount;
}

void UiServer::FrameStart(const Clock& clock) {
  UpdateLayout();
  laidOutFrame_ = clock.frameCount;
  // A handler may queue input or create canvases; walk a copy of this frame's events.
  std::vector<InputEvent> events = engine().input().frameEvents();
  for (const InputEvent& ev : events)
    if (ev.isPointer()) Route(ev);
}

// Forgets presses and drags without sending OnPointerUp or OnEndDrag.
void UiServer::SceneChanged(const std::string&) { pointers_.clear(); }

void UiServer::Route(const InputEvent& e) {
  if (!e.isPointer()) return;
  int id = e.pointerId();
  auto event = [&](const PointerState& s, Vec2 delta = Vec2(0)) {
    PointerEvent pe;
    pe.pointerId = s.id;
    pe.position = s.position;
    pe.pressPosition = s.pressPosition;
    pe.delta = delta;
    pe.pressedObject = s.hit.get();
    pe.dragging = s.dragging;
    return pe;
  };

  // Handlers may route further events and so move the states: every step looks its state up again.
  auto move = [&](Vec2 to) {
    PointerState& s = StateOf(id);
    Vec2 delta = to - s.position;
    s.position = to;
    // Without a press a move only records the position.
    if (!s.held) return;
    // Measured from the press, not from the last event, so slow movement adds up. With a threshold
    // of 10, two moves of 6 to the right start the drag on the second.
    if (!s.dragging && s.drag && glm::length(to - s.pressPosition) >= dragThreshold) {
      s.dragging = true;
      PointerEvent pe = event(s, delta);
      Handle<Object> drag = s.drag;
      Send<DragHandler>(drag, "OnBeginDrag", [&](DragHandler& h) { h.OnBeginDrag(pe); });
      PointerState& s2 = StateOf(id);
      // When the same object takes both press and drag, its press goes on and it can still be
      // clicked on release.
      if (s2.press && s2.press.get() != s2.drag.get()) {
        // The drag takes the pointer over from the pressed control: its press ends, no click.
        Handle<Object> press = s2.press;
        // Cleared before the handlers run, so the later release does not send a second
        // OnPointerUp.
        s2.press.reset();
        s2.eligibleForClick = false;
        PointerEvent up = event(s2);
        Send<PointerUpHandler>(press, "OnPointerUp", [&](PointerUpHandler& h) { h.OnPointerUp(up); });
      }
    }
    PointerState& s3 = StateOf(id);
    // Also reached by the move that began the drag, so OnBeginDrag is followed at once by an
    // OnDrag with the same delta.
    if (s3.dragging) {
      PointerEvent pe = event(s3, delta);
      Handle<Object> drag = s3.drag;
      Send<DragHandler>(drag, "OnDrag", [&](DragHandler& h) { h.OnDrag(pe); });
    }
  };

  auto release = [&](Vec2 at) {
    if (!StateOf(id).held) return;
    // Delivers the last stretch as a move, so a drag reaches the release point before it ends.
    if (StateOf(id).position != at) move(at);
    PointerState s = StateOf(id);  // a copy, as handlers may route more events
    {
      PointerState& live = StateOf(id);
      // The live state is emptied before any handler is called, so an event routed from within a
      // handler finds the pointer free.
      live.held = live.dragging = false;
      live.press.reset();
      live.click.reset();
      live.drag.reset();
      live.hit.reset();
    }
    PointerEvent pe = event(s);
    Send<PointerUpHandler>(s.press, "OnPointerUp", [&](PointerUpHandler& h) { h.OnPointerUp(pe); });
    if (s.eligibleForClick && s.click) {
      // Tested again at the release point and after OnPointerUp, so it sees what those handlers
      // changed. The click is sent only if the search up from there ends at the object found at
      // the press.
      Graphic* under = HitTest(at);
      Object* clickUnder = under ? FindUp<PointerClickHandler>(&under->object()) : nullptr;
      if (clickUnder == s.click.get())
        Send<PointerClickHandler>(s.click, "OnPointerClick", [&](PointerClickHandler& h) { h.OnPointerClick(pe); });
    }
    if (s.dragging) Send<DragHandler>(s.drag, "OnEndDrag", [&](DragHandler& h) { h.OnEndDrag(pe); });
  };

  if (e.isDown()) {
    // A second press without a release in between first ends the old one at its last position, so
    // its handlers still get their OnPointerUp.
    if (StateOf(id).held) release(StateOf(id).position);
    Graphic* hit = HitTest(e.position);
    Object* o = hit ? &hit->object() : nullptr;
    PointerState& s = StateOf(id);
    s.held = true;
    s.dragging = false;
    s.eligibleForClick = true;
    s.position = s.pressPosition = e.position;
    s.hit = o;
    s.click = FindUp<PointerClickHandler>(o);
    s.drag = FindUp<DragHandler>(o);
    Object* down = FindUp<PointerDownHandler>(o);
    // Falls back to the click handler, so that a drag taken by another object, such as a scroll
    // view around a button, finds a press to end and cancels the click.
    s.press = down ? down : s.click.get();
    PointerEvent pe = event(s);
    Handle<Object> target = down;
    Send<PointerDownHandler>(target, "OnPointerDown", [&](PointerDownHandler& h) { h.OnPointerDown(pe); });
  } else if (e.isMove()) {
    move(e.position);
  } else if (e.isUp()) {
    release(e.position);
  }
}

std::optional<Vec2> ScreenCenterOf(const Object& o) {
  auto* rt = o.GetComponent<RectTransform>();
  // Without a RectTransform only a root screen-space canvas has a centre, that of the screen.
  if (!rt) {
    auto* c = o.GetComponent<Canvas>();
    if (!c || c->worldSpace || !c->isRoot()) return std::nullopt;
    return o.engine().screenSize() * 0.5f;
  }
  // Brings the rects up to date if no layout has been recorded for this frame yet.
  if (auto* ui = o.engine().server<UiServer>()) ui->LayOutOncePerFrame();
  return rt->ScreenCenter();
}

}  // namespace platform
