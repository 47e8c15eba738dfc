/*
 * Keeps the registry of described types and does the untemplated work of loading content.
 * ReadFields matches JSON keys to a type's fields and runs their readers, which record errors in
 * the LoadContext or defer object paths. ResolveDeferred then runs the postponed assignments
 * against the finished objects. ThrowIfErrors belongs after it, since unresolved paths only become
 * errors there.
 */
#include "platform/core/reflect.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

#include "platform/core/engine.h"

namespace platform {

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

bool TypeInfo::Call(Component& c, std::string_view op, const OpArg& arg) const {
  auto it = operations.find(op);
  if (it == operations.end()) return false;
  it->second(c, arg);
  return true;
}

Registry& Registry::Get() {
  static Registry r;
  return r;
}

const TypeInfo* Registry::Find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::Find(std::type_index t) const {
  auto it = byType_.find(t);
  return it == byType_.end() ? nullptr : it->second.get();
}

TypeInfo& Registry::Add(std::unique_ptr<TypeInfo> info) {
  TypeInfo& ref = *info;
  // byType_ owns the TypeInfo and byName_ only points at it. Moving the unique_ptr leaves the
  // object where it is, so the pointer and the returned reference stay valid, and TypeOf fills in
  // the fields through that reference afterwards.
  auto [it, added] = byName_.emplace(ref.name, &ref);
  assert(added && "two types registered under one name");
  (void)it;
  (void)added;
  byType_.emplace(ref.cpp, std::move(info));
  return ref;
}

std::vector<const TypeInfo*> Registry::All() const {
  std::vector<const TypeInfo*> out;
  for (auto& [n, t] : byName_) out.push_back(t);
  return out;
}

std::string DemangledName(const std::type_info& t) {
  int status = 0;
  char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && d ? d : t.name();
  // __cxa_demangle allocates its result with malloc, so it is freed here after being copied;
  // freeing null after a failure does nothing.
  std::free(d);
  // Content names use dots between namespaces.
  for (size_t p; (p = out.find("::")) != std::string::npos;) out.replace(p, 2, ".");
  return out;
}

void LoadContext::Error(const std::string& message) { errors_.emplace_back(file_, Where(), message); }

void LoadContext::ThrowIfErrors() const {
  if (errors_.empty()) return;
  if (errors_.size() == 1) throw errors_.front();
  // Three collected errors give the first message followed by "(and 2 more)".
  std::string more = errors_.front().message + " (and " + std::to_string(errors_.size() - 1) + " more)";
  throw ContentError(errors_.front().file, errors_.front().where, more);
}

std::string LoadContext::Where() const {
  std::string out;
  for (auto& w : where_) {
    // Parts that start with '[' or '.' attach to the one before: "objects[2]", "Player", ".speed"
    // become "objects[2] Player.speed".
    if (!out.empty() && w.front() != '[' && w.front() != '.') out += ' ';
    out += w;
  }
  return out;
}

void LoadContext::Defer(std::string path, std::function<void(Object*)> assign) {
  // The place is captured now because the scopes that describe it have been popped by the time the
  // path is resolved.
  pending_.push_back({std::move(path), Where(), std::move(assign)});
}

void LoadContext::ResolveDeferred(const std::vector<Object*>& roots, bool templateRoot) {
  // Taking the list first lets an assignment defer further paths without changing the vector being
  // walked; those wait for another call.
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto& p : pending) {
    Object* found = nullptr;
    // A template path starts below its single root, while a scene path names the root first:
    // "Canvas/Fader" looks for "Fader" under a root called "Canvas".
    if (templateRoot) {
      if (!roots.empty()) found = roots.front()->Find(p.path);
    } else {
      std::string_view path = p.path;
      size_t slash = path.find('/');
      std::string_view first = path.substr(0, slash);
      for (Object* r : roots)
        if (r->name == first) {
          found = slash == std::string_view::npos ? r : r->Find(path.substr(slash + 1));
          // Roots may share a name, so the search goes on until one of them contains the rest of
          // the path.
          if (found) break;
        }
    }
    if (!found) {
      errors_.emplace_back(file_, p.where, "no object at path \"" + p.path + "\"");
      continue;
    }
    p.assign(found);
  }
}

void ReadFields(const TypeInfo& type, void* self, const Json& json, LoadContext& ctx,
                std::initializer_list<std::string_view> skip) {
  for (auto& [key, value] : json.items()) {
    if (std::find(skip.begin(), skip.end(), key) != skip.end()) continue;
    const FieldInfo* f = type.FindField(key);
    ScopedWhere w(ctx, "." + key);
    if (!f) {
      ctx.Error("unknown field \"" + key + "\" of " + type.name);
      continue;
    }
    f->read(self, value, ctx);
  }
  // Runs even when a field failed to read, so a check can meet values left as they were before
  // loading. Keys absent from the JSON leave their fields untouched too.
  if (type.check) type.check(self, ctx);
}

void Codec<Color>::Read(Color& c, const Json& j, LoadContext& ctx) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    auto hex = [](char ch) -> int {
      if (ch >= '0' && ch <= '9') return ch - '0';
      if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
      if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
      return -1;
    };
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float v[4] = {1, 1, 1, 1};
      bool good = true;
      // Each pass takes two digits after the '#'. "#ff8000" gives 1, 128/255 and 0 in three
      // passes, and alpha keeps its default of 1.
      for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        int hi = hex(s[1 + i * 2]), lo = hex(s[2 + i * 2]);
        if (hi < 0 || lo < 0) good = false;
        else v[i] = (hi * 16 + lo) / 255.0f;
      }
      if (good) {
        c = {v[0], v[1], v[2], v[3]};
        return;
      }
    }
    return ctx.Error("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    float v[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) return ctx.Error("expected a colour as numbers from 0 to 1");
      // ReadFloat has already reported the error; returning before the assignment leaves the
      // colour as it was.
      if (!ReadFloat(v[i], j[i], ctx)) return;
    }
    c = {v[0], v[1], v[2], v[3]};
    return;
  }
  ctx.Error("expected a colour \"#rrggbb\" or a list of 3 or 4 numbers");
}

Json Codec<Color>::Write(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }

std::shared_ptr<Asset> LoadAssetForField(LoadContext& ctx, const std::string& path, const TypeInfo& type) {
  if (!ctx.engine) {
    ctx.Error("resource \"" + path + "\" cannot be loaded here");
    return nullptr;
  }
  std::shared_ptr<Asset> a;
  try {
    a = ctx.engine->assets().Load(path);
  } catch (const ContentError& e) {
    ctx.Error("resource \"" + path + "\" is broken: " + e.what());
    return nullptr;
  }
  if (!a) ctx.Error("no resource \"" + path + "\" (a " + type.name + ")");
  return a;
}

void WrongAssetType(LoadContext& ctx, const Asset& a, const TypeInfo& wanted) {
  ctx.Error("resource \"" + a.path + "\" is a " + (a.type ? a.type->name : "?") + ", not a " + wanted.name);
}

}  // namespace platform
