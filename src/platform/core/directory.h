#pragma once
// Where the parts of a scene that others need are listed, so nobody walks the scene for them.
//
// A component registers under a type it answers to (an interface, usually) when it wakes, and leaves
// when it is destroyed:
//
//   void OnWake() override { engine().directory().Register<IRunClock>(*this); }
//   void OnDestroy() override { engine().directory().Leave<IRunClock>(*this); }
//   if (IRunClock* clock = engine.directory().Find<IRunClock>(Reach::Active)) ...
//
// Not on enable and disable: a part on an object that is switched off for a while (the driver on
// the player, which is inactive while it drives) stays listed, and a caller that wants only active
// ones says so with Reach::Active.
//
// The rules:
// - Register: listed under I from then on; registering again changes nothing (the place kept is
//   the first). The component must answer to I (Component::As<I>()).
// - Several registrants of one type: Find returns the earliest registered that is still there (and
//   reached), All returns them all in registration order. Components register as they wake, which
//   is the order of creation for everything a scene or a template makes at once, so this is the one
//   a search of the scene in creation order would find.
// - Leave: only that component goes; the others keep their places. Leaving when not listed does
//   nothing.
// - Destroyed while listed (it never left): from the frame's destruction on it is never returned,
//   and once it is freed its handle reads none and its entry is dropped at the next look-up.
// - Reach::Active skips registrants whose object is not active in the hierarchy (as a search of
//   active objects would); Reach::Any counts them.
//
// The directory knows no game type. Main thread only, as the objects are.
#include <cstdint>
#include <vector>

#include "platform/core/object.h"

namespace platform {

enum class Reach : uint8_t { Any, Active };

class Directory {
 public:
  template <class... I>
  void Register(Component& c) {
    (Add(KeyOf<I>(), c, c.As<I>() != nullptr), ...);
  }
  template <class... I>
  void Leave(Component& c) {
    (Remove(KeyOf<I>(), c), ...);
  }

  template <class I>
  I* Find(Reach reach = Reach::Any) {
    Entries* list = ListOf(KeyOf<I>());
    if (!list) return nullptr;
    for (size_t i = 0; i < list->size();) {
      Component* c = (*list)[i].get();
      if (!c) {
        list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      ++i;
      if (Reached(*c, reach)) return c->As<I>();
    }
    return nullptr;
  }

  template <class I>
  std::vector<I*> All(Reach reach = Reach::Any) {
    std::vector<I*> out;
    Entries* list = ListOf(KeyOf<I>());
    if (!list) return out;
    std::erase_if(*list, [](const Handle<Component>& h) { return !h; });
    for (const Handle<Component>& h : *list)
      if (Reached(*h, reach)) out.push_back(h->As<I>());
    return out;
  }

 private:
  using Entries = std::vector<Handle<Component>>;
  static uint32_t NextKey();
  template <class I>
  static uint32_t KeyOf() {
    static const uint32_t key = NextKey();
    return key;
  }
  static bool Reached(const Component& c, Reach reach) {
    if (c.destroyed() || c.object().destroyed()) return false;
    return reach == Reach::Any || c.object().activeInHierarchy();
  }
  Entries* ListOf(uint32_t key) { return key < lists_.size() ? &lists_[key] : nullptr; }
  void Add(uint32_t key, Component& c, bool answers);
  void Remove(uint32_t key, const Component& c);

  std::vector<Entries> lists_;  // by KeyOf
};

}  // namespace platform
