/*
 * Turns authored JSON into object trees, where an object is either built from its own keys or
 * copied from a template. BuildObjects walks a list and calls BuildObject, which recurses through
 * the children; both kinds of object share one header reader. All new objects land in one list
 * that the caller owns. Faults are collected in the load context, whose nested scopes spell out
 * the place, and reading goes on with the next part.
 */
#include "platform/core/content.h"

#include <algorithm>

#include "platform/core/engine.h"

namespace platform {
namespace {

// A missing key leaves the object's value alone, which lets a template copy keep the transform of
// its root. A key that is present replaces the whole value: the local starts neutral, not from the
// object's current one.
void ReadTransform(Object& o, const Json& j, LoadContext& ctx) {
  if (auto it = j.find("position"); it != j.end()) {
    ScopedWhere w(ctx, ".position");
    Vec3 p{0};
    Codec<Vec3>::Read(p, *it, ctx);
    o.SetLocalPosition(p);
  }
  if (auto it = j.find("rotation"); it != j.end()) {
    ScopedWhere w(ctx, ".rotation");
    Quat q{1, 0, 0, 0};
    Codec<Quat>::Read(q, *it, ctx);
    o.SetLocalRotation(q);
  }
  if (auto it = j.find("scale"); it != j.end()) {
    ScopedWhere w(ctx, ".scale");
    Vec3 s{1};
    // A plain number scales all axes alike: 2 gives (2, 2, 2). If that number fails to read, s
    // stays 1 on each axis.
    if (float uniform = 1; !it->is_number()) Codec<Vec3>::Read(s, *it, ctx);
    else if (ReadFloat(uniform, *it, ctx)) s = Vec3(uniform);
    o.SetLocalScale(s);
  }
}

void ReadHeader(Object& o, const Json& j, LoadContext& ctx) {
  if (auto it = j.find("name"); it != j.end()) {
    if (it->is_string()) o.name = it->get<std::string>();
    else ctx.Error("\"name\" must be a text");
  }
  if (auto it = j.find("tag"); it != j.end()) {
    if (it->is_string() && !it->get<std::string>().empty()) o.SetTag(it->get<std::string>());
    else ctx.Error("\"tag\" must be a text that is not empty");
  }
  if (auto it = j.find("layer"); it != j.end()) {
    // The integer test comes before get, which throws on a value of another kind such as a text. A
    // number written 3.0 is not an integer to the parser and is refused too.
    if (it->is_number_integer() && it->get<int>() >= 0 && it->get<int>() <= 31) o.SetLayer(it->get<int>());
    else ctx.Error("\"layer\" must be a whole number from 0 to 31");
  }
  if (auto it = j.find("active"); it != j.end()) {
    if (it->is_boolean()) o.SetActive(it->get<bool>());
    else ctx.Error("\"active\" must be true or false");
  }
  ReadTransform(o, j, ctx);
}

void ReadComponents(Engine& engine, Object& o, const Json& list, LoadContext& ctx) {
  (void)engine;
  if (!list.is_array()) return ctx.Error("\"components\" must be a list");
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& c = list[i];
    ScopedWhere w(ctx, "components[" + std::to_string(i) + "]");
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
      ctx.Error("a component needs a \"type\"");
      continue;
    }
    std::string typeName = c["type"].get<std::string>();
    const TypeInfo* type = Registry::Get().Find(typeName);
    if (!type || type->kind != TypeKind::Component) {
      ctx.Error("unknown component type \"" + typeName + "\"");
      continue;
    }
    ScopedWhere w2(ctx, typeName);
    Component* comp = o.AddComponent(*type);
    if (!comp) {
      ctx.Error("component type \"" + typeName + "\" cannot be created from content");
      continue;
    }
    if (auto it = c.find("enabled"); it != c.end()) {
      if (it->is_boolean()) comp->SetEnabled(it->get<bool>());
      else ctx.Error("\"enabled\" must be true or false");
    }
    // The last argument names the keys consumed above, which are not fields of the type.
    ReadFields(*type, type->selfOfComponent(comp), c, ctx, {"type", "enabled"});
  }
}

// Levels from a root down to the object (a root is at level 1); 0 for none.
int LevelOf(const Object* o) {
  int level = 0;
  for (; o; o = o->parent()) ++level;
  return level;
}

std::string TooDeep() {
  return "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels";
}

const std::initializer_list<std::string_view> kObjectKeys = {
    "name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children", "template"};

}  // namespace

Object* BuildObject(Engine& engine, const Json& j, LoadContext& ctx, Object* parent,
                    std::vector<std::unique_ptr<Object>>& out) {
  if (!j.is_object()) {
    ctx.Error("an object must be a JSON object");
    return nullptr;
  }
  for (auto& [key, v] : j.items()) {
    (void)v;
    if (std::find(kObjectKeys.begin(), kObjectKeys.end(), key) == kObjectKeys.end())
      ctx.Error("unknown object key \"" + key + "\"");
  }

  if (auto t = j.find("template"); t != j.end()) {
    if (!t->is_string()) {
      ctx.Error("\"template\" must be a resource path");
      return nullptr;
    }
    Template* tmpl = nullptr;
    // A broken template costs only this object: the exception becomes an error at this place and
    // the rest of the content is still read.
    try {
      tmpl = engine.assets().LoadTemplate(t->get<std::string>());
    } catch (const ContentError& e) {
      ctx.Error("template \"" + t->get<std::string>() + "\" is broken: " + e.what());
      return nullptr;
    }
    if (!tmpl || !tmpl->root()) {
      ctx.Error("no template \"" + t->get<std::string>() + "\"");
      return nullptr;
    }
    int height = 0;
    // Height counts the levels inside the template, its root being 1. Under a parent at level 250
    // a template of height 6 ends at level 256 and fits; height 7 is refused before anything is
    // copied.
    for (auto& o : tmpl->objects) height = std::max(height, LevelOf(o.get()));
    if (LevelOf(parent) + height > kMaxObjectDepth) {
      ctx.Error("a copy of template \"" + t->get<std::string>() + "\" here: " + TooDeep());
      return nullptr;
    }
    auto copy = engine.Clone(*tmpl->root());
    // Clone puts the root first. The raw pointer stays good when the owners move to out below,
    // since only the unique_ptr moves, not the object.
    Object* root = copy.front().get();
    ScopedWhere w(ctx, root->name);
    ReadHeader(*root, j, ctx);
    if (j.contains("components") || j.contains("children"))
      ctx.Error("a template copy takes only name, tag, layer, active and transform values");
    if (parent) root->SetParent(parent, false);
    for (auto& o : copy) out.push_back(std::move(o));
    return root;
  }

  // Building, copying and placing objects follow the hierarchy recursively: a limit keeps a
  // deep file from exhausting the stack.
  if (LevelOf(parent) + 1 > kMaxObjectDepth) {
    ctx.Error(TooDeep());
    return nullptr;
  }
  auto owned = std::make_unique<Object>(&engine, "Object");
  Object* o = owned.get();
  // Stored before the children are built, so parents precede children in out. Growth of that
  // vector moves only the owners, so o stays valid through the recursion.
  out.push_back(std::move(owned));
  ReadHeader(*o, j, ctx);
  // Opened after the header is read, so that errors in components and children carry the authored
  // name instead of the default "Object".
  ScopedWhere w(ctx, o->name);
  if (parent) o->SetParent(parent, false);
  if (auto it = j.find("components"); it != j.end()) ReadComponents(engine, *o, *it, ctx);
  if (auto it = j.find("children"); it != j.end()) {
    if (!it->is_array()) ctx.Error("\"children\" must be a list");
    else
      for (size_t i = 0; i < it->size(); ++i) {
        ScopedWhere wc(ctx, "/children[" + std::to_string(i) + "]");
        BuildObject(engine, (*it)[i], ctx, o, out);
      }
  }
  return o;
}

std::vector<Object*> BuildObjects(Engine& engine, const Json& list, LoadContext& ctx,
                                  std::vector<std::unique_ptr<Object>>& out) {
  std::vector<Object*> roots;
  if (!list.is_array()) {
    ctx.Error("\"objects\" must be a list");
    return roots;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    ScopedWhere w(ctx, "objects[" + std::to_string(i) + "]");
    // A failed root is skipped, so roots may be shorter than list and its indices need not match.
    if (Object* r = BuildObject(engine, list[i], ctx, nullptr, out)) roots.push_back(r);
  }
  return roots;
}

}  // namespace platform
