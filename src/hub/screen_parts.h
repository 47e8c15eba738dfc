#pragma once
// Lookups and clean-up that every hub screen does on the tiles and rows it builds.
#include <string_view>

#include "platform/core/object.h"
#include "platform/ui/ui.h"

namespace hubparts {

// The component at `path` below `o`, or null when either is missing (a screen authored without
// one of its optional children still opens).
template <typename T>
T* At(platform::Object* o, std::string_view path) {
  platform::Object* at = o ? o->Find(path) : nullptr;
  return at ? at->GetComponent<T>() : nullptr;
}
inline platform::Text* TextAt(platform::Object* o, std::string_view path) { return At<platform::Text>(o, path); }
inline platform::Image* ImageAt(platform::Object* o, std::string_view path) { return At<platform::Image>(o, path); }

// Detached first, so the old tiles take no tap and no layout in the frame they wait to be destroyed.
inline void RemoveChildren(platform::Object* parent) {
  if (!parent) return;
  auto children = parent->children();
  for (platform::Object* c : children) {
    c->SetParent(nullptr, false);
    c->engine().Destroy(c);
  }
}

}  // namespace hubparts
