#include "platform/core/tag_index.h"

#include <algorithm>
#include <cassert>

#include "platform/core/object.h"

namespace platform {

namespace {
bool BySerial(const Object* a, const Object* b) { return a->creationSerial() < b->creationSerial(); }
}  // namespace

void TagIndex::Add(Object& o) {
  assert(!o.tagIndexed_);
  auto it = byTag_.find(std::string_view(o.tag()));
  if (it == byTag_.end()) it = byTag_.emplace(o.tag(), std::vector<Object*>{}).first;
  auto& list = it->second;
  // Tags are mostly set before an object goes live, or on the newest object; a tag given to an
  // older object later goes in its place, so the list stays in creation order.
  if (list.empty() || BySerial(list.back(), &o)) list.push_back(&o);
  else list.insert(std::upper_bound(list.begin(), list.end(), &o, BySerial), &o);
  o.tagIndexed_ = true;
}

void TagIndex::Remove(Object& o) {
  if (!o.tagIndexed_) return;
  o.tagIndexed_ = false;
  auto& list = byTag_.find(std::string_view(o.tag()))->second;
  auto at = std::lower_bound(list.begin(), list.end(), &o, BySerial);
  assert(at != list.end() && *at == &o);
  list.erase(at);
}

void TagIndex::RemoveAll(const std::vector<Object*>& objects) {
  touched_.clear();
  for (Object* o : objects) {
    if (!o->tagIndexed_) continue;
    o->tagIndexed_ = false;
    auto* list = &byTag_.find(std::string_view(o->tag()))->second;
    if (std::find(touched_.begin(), touched_.end(), list) == touched_.end()) touched_.push_back(list);
  }
  for (auto* list : touched_) std::erase_if(*list, [](const Object* o) { return !o->tagIndexed_; });
  touched_.clear();
}

const std::vector<Object*>* TagIndex::Find(std::string_view tag) const {
  auto it = byTag_.find(tag);
  return it == byTag_.end() ? nullptr : &it->second;
}

}  // namespace platform
