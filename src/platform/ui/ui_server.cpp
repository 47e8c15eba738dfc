#include "platform/ui/ui_server.h"

#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/layout.h"
#include "platform/ui/scroll_rect.h"

namespace platform {

namespace {

template <class T>
Component* FindUp(Object* o) {
  for (; o; o = o->parent())
    for (size_t i = 0; i < o->components().size(); ++i) {
      Component* c = o->components()[i].get();
      if (c->isActiveAndEnabled() && dynamic_cast<T*>(c)) return c;
    }
  return nullptr;
}

template <class T>
T* As(const Handle<Component>& h) {
  Component* c = h.get();
  return c && c->isActiveAndEnabled() ? dynamic_cast<T*>(c) : nullptr;
}

// The clip of the rect masks above an object (its own excepted); false when there is none.
bool ClipOf(const Object& o, Rect& clip) {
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

void LayoutTree(Object& o) {
  if (auto* rt = o.GetComponent<RectTransform>()) {
    if (auto* fit = o.GetComponent<ContentSizeFitter>(); fit && fit->enabled() && (fit->fitWidth || fit->fitHeight)) {
      Vec2 pref = PreferredSizeOf(o);
      if (fit->fitWidth) rt->SetSizeWithCurrentAnchors(0, pref.x);
      if (fit->fitHeight) rt->SetSizeWithCurrentAnchors(1, pref.y);
    }
    rt->Sync();
    for (auto* g : o.GetComponents<LayoutGroup>())
      if (g->enabled()) {
        g->Arrange();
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
  c->enableOrder_ = ++enableCounter_;
  if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}

void UiServer::Remove(Canvas* c) { std::erase(canvases_, c); }

std::vector<Canvas*> UiServer::SortedCanvases() const {
  std::vector<Canvas*> out;
  for (Canvas* c : canvases_)
    if (c->isActiveAndEnabled() && (c->isRoot() || c->overrideSorting)) out.push_back(c);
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
      if (&o != &canvas->object())
        if (auto* nested = o.GetComponent<Canvas>(); nested && nested->enabled() && nested->overrideSorting) return;
      for (Graphic* g : o.GetComponents<Graphic>())
        if (g->enabled()) visit(g, canvas);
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
    if (!c->isRoot()) continue;
    Object& o = c->object();
    if (!c->worldSpace && !o.parent()) {
      // A root screen-space canvas at the scene root: its children's world positions read in
      // screen pixels.
      float f = c->scaleFactor();
      Vec2 centre = o.engine().screenSize() * 0.5f;
      o.SetLocalPosition({centre.x, centre.y, 0});
      o.SetLocalRotation(Quat{1, 0, 0, 0});
      o.SetLocalScale({f, f, 1});
    }
    for (size_t i = 0; i < o.children().size(); ++i) {
      Object* child = o.children()[i];
      if (child->activeSelf() && !child->destroyed()) LayoutTree(*child);
    }
  }
}

std::vector<Graphic*> UiServer::Raycast(Vec2 screen) const {
  std::vector<Graphic*> drawn;
  ForEachGraphic([&](Graphic* g, Canvas* canvas) {
    if (g->raycastTarget && !canvas->rootCanvas()->worldSpace) drawn.push_back(g);
  });
  std::vector<Graphic*> hits;
  for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
    Graphic* g = *it;
    RectTransform* rt = g->rectTransform();
    if (!rt || !rt->ContainsScreenPoint(screen)) continue;
    if (!GroupStateOf(g->object()).blocksRaycasts) continue;
    if (!InsideMasks(g->object(), screen)) continue;
    hits.push_back(g);
  }
  return hits;
}

Graphic* UiServer::HitTest(Vec2 screen) const {
  auto hits = Raycast(screen);
  return hits.empty() ? nullptr : hits.front();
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
    if (item.color.a <= 0) return;
    item.corners = rt->ScreenCorners();
    item.clipped = ClipOf(g->object(), item.clip);
    out.push_back(item);
  });
  return out;
}

UiServer::PointerState& UiServer::StateOf(int id) {
  for (auto& p : pointers_)
    if (p.id == id) return p;
  pointers_.push_back({});
  pointers_.back().id = id;
  return pointers_.back();
}

bool UiServer::IsPointerOverUi(int pointerId) const {
  for (auto& p : pointers_)
    if (p.id == pointerId) return p.held && p.hit;
  return false;
}

void UiServer::FrameStart() {
  Engine* e = Engine::CurrentOrNull();
  if (!e) return;
  UpdateLayout();
  // A handler may queue input or create canvases; walk a copy of this frame's events.
  std::vector<InputEvent> events = e->input().frameEvents();
  for (const InputEvent& ev : events)
    if (ev.isPointer()) Route(ev);
}

void UiServer::SceneChanged(const std::string&) { pointers_.clear(); }

void UiServer::Route(const InputEvent& e) {
  if (!e.isPointer()) return;
  int id = e.pointerId();
  auto event = [&](const PointerState& s) {
    PointerEvent pe;
    pe.pointerId = s.id;
    pe.position = s.position;
    pe.pressPosition = s.pressPosition;
    pe.pressedObject = s.hit.get();
    pe.dragging = s.dragging;
    return pe;
  };

  auto move = [&](Vec2 to) {
    PointerState& s = StateOf(id);
    Vec2 delta = to - s.position;
    s.position = to;
    if (!s.held) return;
    if (!s.dragging && As<DragHandler>(s.drag) && glm::length(to - s.pressPosition) >= dragThreshold) {
      s.dragging = true;
      PointerEvent pe = event(s);
      pe.delta = delta;
      if (auto* d = As<DragHandler>(s.drag)) d->OnBeginDrag(pe);
      PointerState& s2 = StateOf(id);
      if (s2.press && s2.press.get() != s2.drag.get()) {
        // The drag takes the pointer over from the pressed control: its press ends, no click.
        if (auto* up = As<PointerUpHandler>(s2.press)) up->OnPointerUp(event(s2));
        StateOf(id).press.reset();
        StateOf(id).eligibleForClick = false;
      }
    }
    PointerState& s3 = StateOf(id);
    if (s3.dragging)
      if (auto* d = As<DragHandler>(s3.drag)) {
        PointerEvent pe = event(s3);
        pe.delta = delta;
        d->OnDrag(pe);
      }
  };

  auto release = [&](Vec2 at) {
    if (!StateOf(id).held) return;
    if (StateOf(id).position != at) move(at);
    PointerState s = StateOf(id);  // a copy: handlers may route more events
    StateOf(id).held = false;
    StateOf(id).dragging = false;
    PointerEvent pe = event(s);
    if (auto* up = As<PointerUpHandler>(s.press)) up->OnPointerUp(pe);
    if (s.eligibleForClick && s.click) {
      Graphic* under = HitTest(at);
      Component* clickUnder = under ? FindUp<PointerClickHandler>(&under->object()) : nullptr;
      if (clickUnder == s.click.get())
        if (auto* c = As<PointerClickHandler>(s.click)) c->OnPointerClick(pe);
    }
    if (s.dragging)
      if (auto* d = As<DragHandler>(s.drag)) d->OnEndDrag(pe);
    PointerState& after = StateOf(id);
    after.press.reset();
    after.click.reset();
    after.drag.reset();
    after.hit.reset();
  };

  if (e.isDown()) {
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
    Component* down = FindUp<PointerDownHandler>(o);
    s.press = down ? down : s.click.get();
    if (auto* d = As<PointerDownHandler>(s.press)) d->OnPointerDown(event(s));
  } else if (e.isMove()) {
    move(e.position);
  } else if (e.isUp()) {
    release(e.position);
  }
}

std::optional<Vec2> ScreenCenterOf(const Object& o) {
  auto* rt = o.GetComponent<RectTransform>();
  if (!rt) {
    auto* c = o.GetComponent<Canvas>();
    if (!c || c->worldSpace || !c->isRoot()) return std::nullopt;
    return o.engine().screenSize() * 0.5f;
  }
  if (auto* ui = o.engine().server<UiServer>()) ui->UpdateLayout();
  return rt->ScreenCenter();
}

}  // namespace platform
