// Scene files: objects are built as the file describes them (names, children, components, layers
// and tags), never deeper than the nesting limit, parents before their children.
#include <unordered_set>

#include "content_engine.h"
#include "platform/core/content.h"
#include "platform/core/json_parse.h"

using platform::Json;
using platform::Object;

namespace {

// Counts the object itself, so a root is level 1, its child level 2, and null gives 0.
int LevelOf(const Object* o) {
  int level = 0;
  for (; o; o = o->parent()) ++level;
  return level;
}

// Call this only after a load without errors: the typed reads below assume each key holds the kind
// of value the loader accepted. Children are matched by index, so a child built out of file order
// fails here too.
void Compare(const Json& j, const Object& o, const std::string& at) {
  if (auto n = j.find("name"); n != j.end()) FUZZ_CHECK(o.name == n->get<std::string>(), at + ": name " + o.name);
  if (auto t = j.find("tag"); t != j.end()) FUZZ_CHECK(o.tag() == t->get<std::string>(), at + ": tag");
  if (auto l = j.find("layer"); l != j.end()) FUZZ_CHECK(o.layer() == l->get<int>(), at + ": layer");
  if (auto a = j.find("active"); a != j.end()) FUZZ_CHECK(o.activeSelf() == a->get<bool>(), at + ": active");
  // Name, tag, layer and active state given beside a template must still hold, which is why they
  // are compared first. Components and children are not compared, since the template adds its own
  // and the counts in this entry would not match.
  if (j.contains("template")) return;  // the template's own objects
  if (!j.contains("name")) FUZZ_CHECK(o.name == "Object", at + ": default name");
  auto c = j.find("components");
  FUZZ_CHECK(o.components().size() == (c == j.end() ? 0 : c->size()), at + ": components");
  auto ch = j.find("children");
  size_t n = ch == j.end() ? 0 : ch->size();
  FUZZ_CHECK(o.children().size() == n, at + ": children");
  for (size_t i = 0; i < n; ++i) Compare((*ch)[i], *o.children()[i], at + "/" + std::to_string(i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::Engine& engine = fuzz::ContentEngine();
  Json j = platform::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size)).value;
  platform::LoadContext ctx("fuzz.json");
  ctx.engine = &engine;
  std::vector<std::unique_ptr<Object>> objects;
  try {
    objects = engine.BuildSceneFrom(j, ctx);
  } catch (const platform::ContentError&) {
    return 0;
  }
  std::unordered_set<const Object*> seen;
  std::vector<const Object*> roots;
  // These two checks run even when the load reported errors, so a partly built scene must also
  // respect depth and order.
  for (auto& o : objects) {
    FUZZ_CHECK(LevelOf(o.get()) <= platform::kMaxObjectDepth, "level " + std::to_string(LevelOf(o.get())));
    FUZZ_CHECK(!o->parent() || seen.count(o->parent()), o->name + " comes before its parent");
    // Inserted after the parent test, so an object cannot count as its own predecessor.
    seen.insert(o.get());
    if (!o->parent()) roots.push_back(o.get());
  }
  if (!ctx.ok()) return 0;
  auto it = j.find("objects");
  // Without an "objects" key the roster is an empty array, so any root built is a failure. The
  // named constant keeps that array alive for the reference below.
  const Json list = it == j.end() ? Json::array() : Json();
  const Json& roster = it == j.end() ? list : *it;
  FUZZ_CHECK(roots.size() == roster.size(), "roots");
  for (size_t i = 0; i < roots.size(); ++i) Compare(roster[i], *roots[i], "objects[" + std::to_string(i) + "]");
  return 0;
}
