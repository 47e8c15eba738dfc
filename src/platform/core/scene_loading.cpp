// Scene loading: the build list, building a scene's objects from its file, and the switch.
#include "platform/core/engine.h"

#include <algorithm>

#include "platform/core/content.h"
#include "platform/core/json_parse.h"

namespace platform {

// ---- Scenes ----

int Engine::BuildIndexOf(std::string_view name) const {
  for (size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i] == name) return static_cast<int>(i);
  return -1;
}

std::vector<std::unique_ptr<Object>> Engine::BuildSceneObjects(std::string_view name, LoadContext& ctx) {
  std::vector<std::unique_ptr<Object>> objects;
  auto text = ReadTextFile(config_.contentRoot / "scenes" / (std::string(name) + ".json"));
  if (!text) {
    ctx.Error("no scene \"" + std::string(name) + "\"");
    return objects;
  }
  // Nesting beyond the limit is left out, and an error unless the scene already had one.
  ParsedJson parsed = ParseJson(*text);
  const size_t errorsBefore = ctx.errors().size();
  objects = BuildSceneFrom(parsed.value, ctx);
  if (parsed.tooDeep && ctx.errors().size() == errorsBefore) ctx.Error(parsed.error);
  return objects;
}

std::vector<std::unique_ptr<Object>> Engine::BuildSceneFrom(const Json& j, LoadContext& ctx) {
  std::vector<std::unique_ptr<Object>> objects;
  if (j.is_discarded() || !j.is_object()) {
    ctx.Error("not a JSON object");
    return objects;
  }
  for (auto& [k, v] : j.items())
    if (k != "objects") ctx.Error("unknown scene key \"" + k + "\"");
  // By reference: a copy of the objects tree would cost its size and recurse through its depth.
  static const Json kNoObjects = Json::array();
  auto it = j.find("objects");
  auto roots = BuildObjects(*this, it != j.end() ? *it : kNoObjects, ctx, objects);
  ctx.ResolveDeferred(roots, false);
  return objects;
}

void Engine::LoadSceneNow(std::string_view name) {
  LoadContext ctx((config_.contentRoot / "scenes" / (std::string(name) + ".json")).string());
  ctx.engine = this;
  auto objects = BuildSceneObjects(name, ctx);
  ctx.ThrowIfErrors();
  SwitchScene(std::string(name), std::move(objects));
}

void Engine::LoadScene(std::string_view name) {
  LoadSceneAsync(name);
  sceneLoads_.back().atOnce = true;  // finished at the end of this frame, not over two
}

void Engine::LoadScene(int index) {
  if (index < 0 || index >= static_cast<int>(buildList_.size())) {
    Log::Error("no scene with build index " + std::to_string(index));
    return;
  }
  LoadScene(buildList_[static_cast<size_t>(index)]);
}

std::shared_ptr<SceneLoad> Engine::LoadSceneAsync(std::string_view name) {
  auto load = std::make_shared<SceneLoad>();
  load->name = std::string(name);
  load->buildIndex = BuildIndexOf(name);
  sceneLoads_.push_back({load, {}, false, false});
  return load;
}

std::shared_ptr<SceneLoad> Engine::LoadSceneAsync(int index) {
  if (index < 0 || index >= static_cast<int>(buildList_.size())) {
    auto load = std::make_shared<SceneLoad>();
    load->buildIndex = index;
    load->isDone = true;
    load->error = "no scene with build index " + std::to_string(index);
    Log::Error(load->error);
    return load;
  }
  return LoadSceneAsync(buildList_[static_cast<size_t>(index)]);
}

void Engine::FinishSceneLoads() {
  // One frame reads and builds the scene; activation happens on a later frame when allowed.
  for (size_t i = 0; i < sceneLoads_.size(); ++i) {
    PendingLoad& p = sceneLoads_[i];
    if (!p.built) {
      LoadContext ctx((config_.contentRoot / "scenes" / (p.load->name + ".json")).string());
      ctx.engine = this;
      std::string error;
      try {
        p.objects = BuildSceneObjects(p.load->name, ctx);
        if (!ctx.ok()) error = ctx.errors().front().what();
      } catch (const std::exception& e) {  // a template or asset of the scene that is not valid content
        error = e.what();
      }
      p.built = true;
      p.load->progress = 0.9f;
      if (!error.empty()) {
        // The failed load ends here, its half-built objects with it; later loads go on.
        p.load->isDone = true;
        p.load->error = error;
        Log::Error("scene \"" + p.load->name + "\" failed to load: " + p.load->error);
        sceneLoads_.erase(sceneLoads_.begin() + static_cast<long>(i));
        --i;
        continue;
      }
      if (!p.atOnce) continue;
    }
    if (!p.load->allowSceneActivation) continue;
    PendingLoad done = std::move(p);
    sceneLoads_.erase(sceneLoads_.begin() + static_cast<long>(i));
    SwitchScene(done.load->name, std::move(done.objects));
    done.load->progress = 1;
    done.load->isDone = true;
    return;  // one scene switch per frame; later loads continue next frame
  }
}

void Engine::SwitchScene(std::string name, std::vector<std::unique_ptr<Object>> objects) {
  for (auto& o : objects_)
    if (o->sceneSlot_ == kActive && !o->parent_) destroyQueue_.push_back(o.get());
  FlushDestroyed();
  activeScene_ = std::move(name);
  TellServersSceneChanged();
  // Every component of the scene is woken and enabled before any starts.
  std::vector<Object*> roots;
  for (auto& o : objects)
    if (!o->parent_) roots.push_back(o.get());
  for (auto& o : objects) TakeLive(std::move(o), kActive);
  for (Object* r : roots)
    if (r->activeSelf_ && !r->destroyPending_) ActivateObject(*r);
  // Copies that removed themselves while waking (a second store, say) go before the first frame.
  FlushDestroyed();
}

}  // namespace platform
