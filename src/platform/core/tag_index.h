#pragma once
// Each engine's live objects by tag, so that finding by tag looks one list up instead of walking
// every object of the scene.
//
// A list holds the objects that carry its tag, are live and are not being destroyed, in creation
// order (the order of Engine::objects()): an object joins when it becomes live or is given the tag
// while live, and leaves when its tag changes or it is destroyed. Objects keep the default tag
// ("Untagged") unless content or code gives them one; those are not listed at all, so making and
// destroying untagged objects costs nothing here.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class Object;

class TagIndex {
 public:
  // Adds a live object under its tag, in its place by creation serial (at the end, nearly always).
  void Add(Object& o);
  // Takes an object out of its tag's list, if it is in one.
  void Remove(Object& o);
  // The same for a whole batch of objects (those destroyed in one pass), one sweep per tag touched.
  void RemoveAll(const std::vector<Object*>& objects);
  // The objects listed under the tag, in creation order; null if none ever carried it.
  const std::vector<Object*>* Find(std::string_view tag) const;

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // Lists stay when they empty: the same few tags come and go all game.
  std::unordered_map<std::string, std::vector<Object*>, Hash, std::equal_to<>> byTag_;
  std::vector<std::vector<Object*>*> touched_;  // scratch of RemoveAll
};

}  // namespace platform
