/*
 * Turns resource paths into shared asset instances. The constructor indexes the JSON files once;
 * Load then goes through the path check, the cache, the index and the cycle check before Read
 * parses the file and ReadFrom builds a template or a registered asset type. Faults gather in a
 * LoadContext, and Load throws them together before anything is cached. The TryLoad helpers turn
 * such a throw into an outcome, and put-off loads wait in a queue that goes through the same Load.
 */
#include "platform/core/assets.h"

#include <algorithm>
#include <typeindex>

#include "platform/core/content.h"
#include "platform/core/engine.h"
#include "platform/core/json_parse.h"
#include "platform/core/reflect.h"
#include "platform/core/services.h"

namespace platform {
namespace fs = std::filesystem;

namespace {
// Makes the keys of both index_ and cache_, so each lookup must pass through it. The unsigned char
// matters: tolower is undefined for negative values.
std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}
}  // namespace

// ---- ObjectList ----
void ObjectList::Add(Object* o) { items.emplace_back(o); }
// Drops the first match only; an object added twice stays listed once.
void ObjectList::Remove(Object* o) {
  auto it = std::find_if(items.begin(), items.end(), [o](const Handle<Object>& h) { return h.get() == o; });
  if (it != items.end()) items.erase(it);
}
bool ObjectList::Contains(const Object* o) const {
  return std::any_of(items.begin(), items.end(), [o](const Handle<Object>& h) { return h.get() == o; });
}

// Accepts "Map/Map1"; refuses "/Map", "Map/", "Map//Map1" and "Map/../Map1", since each part
// between slashes must be a real name.
bool IsSafeResourcePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  if (path.find('\\') != std::string_view::npos || path.find(':') != std::string_view::npos) return false;
  if (path.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

Assets::Assets(Engine& engine, fs::path contentRoot) : engine_(engine), root_(std::move(contentRoot)) { Index(); }

void Assets::Index() {
  index_.clear();
  fs::path res = root_ / "resources";
  std::error_code ec;
  // Without a resources folder the index stays empty and each Load finds nothing; it is no error
  // here.
  if (!fs::is_directory(res, ec)) return;
  for (auto it = fs::recursive_directory_iterator(res, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file() || it->path().extension() != ".json") continue;
    // resources/Weapon/Pistol.json becomes "Weapon/Pistol", with forward slashes on each platform.
    std::string rel = fs::relative(it->path(), res).replace_extension().generic_string();
    // Of two paths that differ only in case, emplace keeps the first one met.
    index_.emplace(Lower(rel), rel);
  }
}

fs::path Assets::FileOf(std::string_view path) const {
  auto it = index_.find(Lower(path));
  // A path outside the index is used as written, so messages can still name a file.
  std::string rel = it == index_.end() ? std::string(path) : it->second;
  return root_ / "resources" / (rel + ".json");
}

std::vector<std::string> Assets::PathsUnder(std::string_view folder) const {
  // The slash added after the prefix makes "Map" match "Map/Map1" but not "MapOld/Map1". Results
  // follow the order of the lower-case keys.
  std::string prefix = Lower(folder);
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  std::vector<std::string> out;
  for (auto& [low, real] : index_)
    if (prefix.empty() || low.rfind(prefix + "/", 0) == 0 || low == prefix) out.push_back(real);
  return out;
}

std::vector<std::string> Assets::AllPaths() const { return PathsUnder(""); }

std::shared_ptr<Asset> Assets::Read(std::string_view path, LoadContext& ctx) {
  auto text = ReadTextFile(FileOf(path));
  if (!text) {
    ctx.Error("cannot read the file");
    return nullptr;
  }
  // Nesting beyond the limit is left out while reading; it is an error of its own unless what
  // was read already had one (objects deeper than they may nest say so first).
  ParsedJson parsed = ParseJson(*text);
  // Counted rather than tested for empty, because the caller's context may already hold errors.
  const size_t errorsBefore = ctx.errors().size();
  auto asset = ReadFrom(path, parsed.value, ctx);
  if (parsed.tooDeep && ctx.errors().size() == errorsBefore) {
    ctx.Error(parsed.error);
    return nullptr;
  }
  return asset;
}

// A returned asset may still be faulty: some errors are only noted in `ctx` so that more can be
// found in one pass. Callers must look at `ctx` before using the result.
std::shared_ptr<Asset> Assets::ReadFrom(std::string_view path, const Json& j, LoadContext& ctx) {
  if (j.is_discarded() || !j.is_object()) {
    ctx.Error("not a JSON object");
    return nullptr;
  }
  auto typeIt = j.find("type");
  if (typeIt == j.end() || !typeIt->is_string()) {
    ctx.Error("an asset needs a \"type\"");
    return nullptr;
  }
  std::string typeName = typeIt->get<std::string>();
  if (typeName == Template::kTypeName) {
    auto t = std::make_shared<Template>();
    t->path = std::string(path);
    t->type = &TypeOf<Template>();
    for (auto& [k, v] : j.items())
      if (k != "type" && k != "object") ctx.Error("unknown template key \"" + k + "\"");
    auto obj = j.find("object");
    if (obj == j.end()) {
      ctx.Error("a template needs an \"object\"");
      return nullptr;
    }
    {
      ScopedWhere w(ctx, "object");
      BuildObject(engine_, *obj, ctx, nullptr, t->objects);
    }
    if (t->root()) ctx.ResolveDeferred({t->root()}, true);
    return t;
  }
  const TypeInfo* type = Registry::Get().Find(typeName);
  if (!type || type->kind != TypeKind::Asset || !type->createAsset) {
    ctx.Error("unknown asset type \"" + typeName + "\"");
    return nullptr;
  }
  auto asset = type->createAsset();
  asset->path = std::string(path);
  asset->type = type;
  ReadFields(*type, type->selfOfAsset(asset.get()), j, ctx, {"type"});
  ctx.ResolveDeferred({}, true);  // assets hold no object paths; any that were written are errors
  asset->Check(ctx);
  // Runs even after errors were noted, so an OnLoaded must cope with fields that failed to read or
  // check.
  asset->OnLoaded();
  return asset;
}

std::shared_ptr<Asset> Assets::Loaded(std::string_view path) const {
  auto it = cache_.find(Lower(path));
  return it == cache_.end() ? nullptr : it->second;
}

std::shared_ptr<Asset> Assets::Load(std::string_view path) {
  if (!IsSafeResourcePath(path)) {
    Log::Warning("refused resource path \"" + std::string(path) + "\"");
    return nullptr;
  }
  std::string key = Lower(path);
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  auto idx = index_.find(key);
  if (idx == index_.end()) return nullptr;
  // If A refers to B and B back to A, loading_ holds both when A is asked for again. A is not
  // cached until its read ends, so without this test the loads would recurse without end.
  if (std::find(loading_.begin(), loading_.end(), key) != loading_.end())
    throw ContentError(FileOf(path).string(), "", "refers to itself through its references");
  loading_.push_back(key);
  LoadContext ctx(FileOf(path).string());
  ctx.engine = &engine_;
  std::shared_ptr<Asset> asset;
  try {
    // Passes the stored spelling, so the asset's path is the same whatever case the caller used.
    asset = Read(idx->second, ctx);
  } catch (...) {
    // A key left behind would make the next try at this path look like a cycle.
    loading_.pop_back();
    throw;
  }
  loading_.pop_back();
  // Must come before the caching: a broken file is then read again, and throws again, at each
  // Load. Read notes an error whenever it returns null, so no null is cached either.
  ctx.ThrowIfErrors();
  cache_[key] = asset;
  return asset;
}

std::shared_ptr<Asset> Assets::LoadOrSayWhy(std::string_view path, LoadOutcome& out) {
  out.path = std::string(path);
  try {
    auto a = Load(path);
    if (!a) out.why = LoadWhy::Missing;
    // `wanted` is still empty here; TryLoad fills it through NoAsset, and Reason needs it.
    return a;
  } catch (const ContentError& e) {
    out.why = LoadWhy::Broken;
    out.message = e.what();
    return nullptr;
  }
}

void Assets::NoAsset(LoadOutcome& out, const Asset* found, const std::type_info& wanted) {
  const TypeInfo* info = Registry::Get().Find(std::type_index(wanted));
  out.wanted = info ? info->name : DemangledName(wanted);
  // Nothing was found, so the Missing or Broken set by LoadOrSayWhy stands.
  if (!found) return;
  out.why = LoadWhy::WrongType;
  out.message = found->type ? found->type->name : DemangledName(typeid(*found));
}

std::string LoadOutcome::Reason() const {
  switch (why) {
    case LoadWhy::None: return "";
    case LoadWhy::Missing: return "no resource \"" + path + "\" (a " + wanted + ")";
    case LoadWhy::Broken: return "\"" + path + "\" is broken: " + message;
    case LoadWhy::WrongType: return "\"" + path + "\" is a " + message + ", not a " + wanted;
  }
  return "";
}

std::shared_ptr<AssetRequest> Assets::LoadAtNextFrameStart(std::string_view path) {
  auto r = std::make_shared<AssetRequest>();
  r->path = std::string(path);
  pending_.push_back(r);
  return r;
}

void Assets::RunPutOffLoads() {
  // Taking the queue first lets a load that requests another one add to the next batch without
  // disturbing this loop.
  auto pending = std::move(pending_);
  pending_.clear();
  // One bad file fails its own request only; the others in the batch still load.
  for (auto& r : pending) {
    try {
      // A missing file doesn't throw: the request ends done, with no asset and an empty error.
      r->asset = Load(r->path);
    } catch (const std::exception& e) {
      r->error = e.what();
      Log::Error("asset \"" + r->path + "\" failed to load: " + r->error);
    }
    r->isDone = true;
  }
}

void FailAsset(const Asset& a, const std::string& where, const std::string& message) {
  std::string file = a.path + ".json";
  // Without a running engine the message names just the relative file, such as
  // "Weapon/Pistol.json".
  if (Engine* e = Engine::CurrentOrNull()) file = e->assets().FileOf(a.path).string();
  throw ContentError(file, where, message);
}

}  // namespace platform
