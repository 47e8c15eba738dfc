/*
 * Keeps one list of handles per type key, where adding and removing also sweep out entries whose
 * component is gone.
 */
#include "platform/core/directory.h"

#include <algorithm>
#include <cassert>

namespace platform {

uint32_t Directory::NextKey() {
  static uint32_t next = 0;
  return next++;
}

void Directory::Add(uint32_t key, Component& c, bool answers) {
  assert(answers && "a component registers only under a type it answers to");
  if (!answers) return;
  // Keys are handed out from 0 upward, so they index lists_ directly; ListOf answers null for
  // those past its end.
  if (key >= lists_.size()) lists_.resize(key + 1);
  Entries& list = lists_[key];
  std::erase_if(list, [](const Handle<Component>& h) { return !h; });
  if (std::find(list.begin(), list.end(), &c) == list.end()) list.emplace_back(&c);
}

void Directory::Remove(uint32_t key, const Component& c) {
  Entries* list = ListOf(key);
  if (!list) return;
  std::erase_if(*list, [&c](const Handle<Component>& h) { return !h || h.get() == &c; });
}

}  // namespace platform
