#pragma once
// Authored assets by resource path: "Weapon/Pistol" is content/resources/Weapon/Pistol.json.
// Paths are matched without regard to case, as the content refers to them ("Map/Map1" and
// "Map/map1" are one asset). Loading a path twice gives the same shared instance.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/content_error.h"
#include "platform/core/object.h"

namespace platform {

class Engine;
class LoadContext;

// A scene-object template: a prototype hierarchy that Engine::Instantiate copies.
class Template : public Asset {
 public:
  static constexpr const char* kTypeName = "Template";
  Object* root() const { return objects.empty() ? nullptr : objects.front().get(); }
  std::vector<std::unique_ptr<Object>> objects;  // flat, the root first
};

// The shared-list asset: scene objects that content and code share (the living enemies).
class ObjectList : public Asset {
 public:
  static constexpr const char* kTypeName = "ObjectList";
  std::vector<Handle<Object>> items;
  void Add(Object* o);
  void Remove(Object* o);
  bool Contains(const Object* o) const;
  void Clear() { items.clear(); }
};

struct AssetRequest {
  std::string path;
  bool isDone = false;
  std::shared_ptr<Asset> asset;
  std::string error;  // set when the file exists but could not be read as content
};

// Why TryLoad has no asset to give.
enum class LoadWhy {
  None,  // loaded
  Missing,  // no file at the path (or the path is unsafe)
  Broken,  // the file is there but is not valid content
  WrongType,  // the asset is there but is not of the type asked for
};

// TryLoad's answer without the asset: why there is none, and what to tell the log.
struct LoadOutcome {
  LoadWhy why = LoadWhy::None;
  std::string path;
  std::string message;  // Broken: the content error's text; WrongType: the type the asset is
  std::string wanted;  // the type asked for (when there is no asset)
  // One log line's worth: `no resource "Map/Map9" (a Kavrel.LevelSO)`, `"Skill/Bad" is broken:
  // <the error>`, `"Skill/Items" is a Kavrel.ItemSO, not a Kavrel.SkillSO`; empty when loaded.
  std::string Reason() const;
};

template <class T>
struct LoadResult : LoadOutcome {
  std::shared_ptr<T> asset;
  explicit operator bool() const { return asset != nullptr; }
};

// False for paths that could leave the resource folder or are malformed.
bool IsSafeResourcePath(std::string_view path);

class Assets {
 public:
  Assets(Engine& engine, std::filesystem::path contentRoot);

  // The asset at a path, or none when there is no such file (or the path is unsafe). Throws
  // ContentError when the file exists but is not valid content.
  std::shared_ptr<Asset> Load(std::string_view path);
  template <class T>
  std::shared_ptr<T> Load(std::string_view path) {
    return std::dynamic_pointer_cast<T>(Load(path));
  }
  Template* LoadTemplate(std::string_view path) { return Load<Template>(path).get(); }
  // The asset at a path as a T, or why there is none; never throws for bad content, and an asset
  // of another type is told apart from a missing one.
  template <class T>
  LoadResult<T> TryLoad(std::string_view path) {
    LoadResult<T> r;
    std::shared_ptr<Asset> a = LoadOrSayWhy(path, r);
    if (a) r.asset = std::dynamic_pointer_cast<T>(a);
    if (!r.asset) NoAsset(r, a.get(), typeid(T));
    return r;
  }
  // Every asset of the type in a folder and its subfolders, ordered by path.
  template <class T>
  std::vector<std::shared_ptr<T>> LoadAll(std::string_view folder) {
    std::vector<std::shared_ptr<T>> out;
    for (auto& p : PathsUnder(folder))
      if (auto a = std::dynamic_pointer_cast<T>(Load(p))) out.push_back(std::move(a));
    return out;
  }
  // A load put off to the start of the next frame, where it runs on the main thread like Load; a
  // fault is logged and left in the request's `error` rather than thrown.
  std::shared_ptr<AssetRequest> LoadAtNextFrameStart(std::string_view path);
  // Runs the loads put off so far (the engine calls it at the start of each frame).
  void RunPutOffLoads();

  // The asset at a path if something loaded it already; never reads a file (a watcher of the game
  // must not change what is loaded when).
  std::shared_ptr<Asset> Loaded(std::string_view path) const;
  std::vector<std::string> PathsUnder(std::string_view folder) const;
  std::vector<std::string> AllPaths() const;
  const std::filesystem::path& contentRoot() const { return root_; }
  std::filesystem::path FileOf(std::string_view path) const;
  // Reads an asset into a fresh instance without caching it (content check).
  std::shared_ptr<Asset> Read(std::string_view path, LoadContext& ctx);
  // The same from the file's parsed text, as if it were stored at `path`.
  std::shared_ptr<Asset> ReadFrom(std::string_view path, const Json& json, LoadContext& ctx);

 private:
  void Index();
  std::shared_ptr<Asset> LoadOrSayWhy(std::string_view path, LoadOutcome& out);
  static void NoAsset(LoadOutcome& out, const Asset* found, const std::type_info& wanted);
  Engine& engine_;
  std::filesystem::path root_;
  std::map<std::string, std::string> index_;  // lower-case path -> path as stored
  std::map<std::string, std::shared_ptr<Asset>> cache_;
  std::vector<std::string> loading_;
  std::vector<std::shared_ptr<AssetRequest>> pending_;
};

// For checks that run after an asset's fields are read, where no LoadContext is at hand: throws a
// ContentError naming the asset's file (through the running engine's content, when there is one)
// and the place in it.
[[noreturn]] void FailAsset(const Asset& a, const std::string& where, const std::string& message);

}  // namespace platform
