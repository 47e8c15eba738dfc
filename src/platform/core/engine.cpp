/*
 * Runs the life of a game's objects: creates or clones them, wakes, enables and starts their
 * components, calls them during frames, and destroys them. Frame drives this, passing control to
 * the servers in stage order and to components through one list per hook. Changes made inside
 * hooks are queued or marked so that loops in progress stay valid: starts wait in startQueue_,
 * destruction waits for FlushDestroyed, and list removals leave null slots. Hooks run through
 * Deliver, so one that throws is logged and the pass goes on. Engines can nest; g_current names
 * the one in charge.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <cmath>

#include "platform/core/content.h"
#include "platform/core/json_parse.h"

namespace platform {

namespace {
// Null before the first engine is constructed. Frame and the destructor switch it for their own
// length, so hooks that ask for Engine::Current get the engine that is running them.
Engine* g_current = nullptr;
const char* const kListNames[kHookLists] = {"EveryFrame", "AfterFrame", "PhysicsStep"};

// Input is a server so that it takes its frame's events first.
class InputServer : public Server {
 public:
  static constexpr Stage kStage = Stage::Input;
  Input input;
  void FrameStart(const Clock&) override { input.BeginFrame(); }
};

class AssetServer : public Server {
 public:
  static constexpr Stage kStage = Stage::Assets;
  explicit AssetServer(Assets& a) : assets(a) {}
  Assets& assets;
  void FrameStart(const Clock&) override { assets.RunPutOffLoads(); }
};

struct ServerFactory {
  Stage stage;
  int typeId;
  std::unique_ptr<Server> (*make)();
};
// Registered once per type, kept in stage order (registration order within a stage).
std::vector<ServerFactory>& ServerFactories() {
  static std::vector<ServerFactory> factories;
  return factories;
}
}  // namespace

// ---- Servers ----

const char* StageName(Stage stage) {
  static const char* const names[] = {"input",   "assets", "physics", "navigation", "animation", "tweens",
                                      "cameras", "audio",  "effects", "UI",         "rendering", "game"};
  return names[static_cast<size_t>(stage)];
}

int detail::NextServerTypeId() {
  static int next = 0;
  return next++;
}

void detail::AddServerFactory(Stage stage, int typeId, std::unique_ptr<Server> (*make)()) {
  auto& all = ServerFactories();
  for (auto& f : all)
    if (f.typeId == typeId) return;
  auto at = std::upper_bound(all.begin(), all.end(), stage,
                             [](Stage s, const ServerFactory& f) { return s < f.stage; });
  all.insert(at, {stage, typeId, make});
}

void Engine::InsertServer(std::unique_ptr<Server> s, int typeId, Stage stage) {
  s->engine_ = this;
  s->stage_ = stage;
  s->typeId_ = typeId;
  auto at = std::upper_bound(servers_.begin(), servers_.end(), stage,
                             [](Stage st, const std::unique_ptr<Server>& x) { return st < x->stage_; });
  // The pass position follows the insert. With server 5 stepping, an insert at index 5 pushes the
  // running server to 6, so steppingServer_ becomes 6 too; otherwise the pass would step that
  // server twice and a throw would be reported under the wrong name.
  size_t index = static_cast<size_t>(at - servers_.begin());
  // A server made while the servers step (first use inside another's hook) joins the pass only
  // if its stage is still to come.
  if (steppingServer_ != SIZE_MAX && index <= steppingServer_) ++steppingServer_;
  if (serverById_.size() <= static_cast<size_t>(typeId)) serverById_.resize(static_cast<size_t>(typeId) + 1, nullptr);
  serverById_[static_cast<size_t>(typeId)] = s.get();
  servers_.insert(at, std::move(s));
}

template <class Fn>
void Engine::StepServers(Fn&& step) {
  // The position lives in a member, not a local, so InsertServer can correct it in the middle of a
  // pass. SIZE_MAX means that no pass runs.
  for (steppingServer_ = 0; steppingServer_ < servers_.size(); ++steppingServer_) {
    try {
      step(*servers_[steppingServer_]);
    } catch (const std::exception& e) {
      ReportThrow(std::string("the ") + StageName(servers_[steppingServer_]->stage()) + " server", {}, nullptr, nullptr,
                  e.what());
    } catch (...) {
      ReportThrow(std::string("the ") + StageName(servers_[steppingServer_]->stage()) + " server", {}, nullptr, nullptr,
                  nullptr);
    }
  }
  steppingServer_ = SIZE_MAX;
}

void Engine::TellServersSceneChanged() {
  StepServers([this](Server& s) { s.SceneChanged(activeScene_); });
}

// ---- Trace fields ----

void TraceFields::Add(std::string name, std::function<std::optional<Json>()> provider) {
  fields_.emplace_back(std::move(name), std::move(provider));
}

Json TraceFields::Snapshot(Json base) const {
  // A provider that throws leaves its field out of this line.
  for (auto& field : fields_)
    Engine::Deliver("the trace field " + field.first, [&] {
      if (auto v = field.second()) base[field.first] = std::move(*v);
    });
  return base;
}

// ---- Construction ----

Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      dataFolder_(config_.dataFolder.empty() ? DefaultDataFolder() : config_.dataFolder),
      random_(config_.seed),
      prefs_(dataFolder_),
      analytics_(dataFolder_) {
  previous_ = g_current;
  g_current = this;
  Register<Template>();
  Register<ObjectList>();
  assets_ = std::make_unique<Assets>(*this, config_.contentRoot);
  input_ = &AddServer<InputServer>().input;
  AddServer<AssetServer>(*assets_);
  // Every registered server exists from the start, so the stepping order never depends on which
  // component happened to reach its server first.
  for (auto& f : ServerFactories())
    if (static_cast<size_t>(f.typeId) >= serverById_.size() || !serverById_[static_cast<size_t>(f.typeId)])
      InsertServer(f.make(), f.typeId, f.stage);

  // A missing file leaves the build list empty, and entries that are not text are passed over.
  if (auto text = ReadTextFile(config_.contentRoot / "scenes" / "build.json")) {
    Json j = ParseJson(*text).value;
    if (j.is_object() && j.contains("scenes") && j["scenes"].is_array())
      for (auto& s : j["scenes"])
        if (s.is_string()) buildList_.push_back(s.get<std::string>());
  }
}

Engine::~Engine() {
  // Hooks run during teardown must see this engine as the current one, even when another was in
  // charge.
  Engine* outer = g_current;
  g_current = this;
  // Every object is disabled and destroyed as at the end of a frame, so components that publish
  // themselves in static fields take themselves out again.
  sceneLoads_.clear();
  for (auto& o : objects_)
    if (!o->parent_) destroyQueue_.push_back(o.get());
  FlushDestroyed();
  // Sequences still waiting will never resume; their frames go with the engine.
  auto waits = std::move(waits_);
  // The waits are taken out first: destroying a frame runs the destructors of its locals, which
  // may reach back into waits_ while the loop runs.
  waits_.clear();
  for (auto& w : waits) w.handle.destroy();
  invocations_.clear();
  objects_.clear();
  sceneLoads_.clear();
  // Later stages may refer to earlier ones; they go first.
  while (!servers_.empty()) {
    size_t id = static_cast<size_t>(servers_.back()->typeId_);
    servers_.back().reset();
    serverById_[id] = nullptr;
    servers_.pop_back();
  }
  serverById_.clear();
  // After the servers, because the asset server holds a reference to it.
  assets_.reset();
  // The files saved since the last pause (in the objects' destruction too) are made durable.
  FlushWrittenFolders();
  g_current = outer == this ? previous_ : outer;
}

Engine& Engine::Current() {
  assert(g_current && "no engine is running");
  return *g_current;
}
Engine* Engine::CurrentOrNull() { return g_current; }

// ---- Objects ----

Object* Engine::CreateObject(std::string name, Object* parent) {
  auto o = std::make_unique<Object>(this, std::move(name));
  Object* raw = o.get();
  TakeLive(std::move(o), parent ? parent->sceneSlot_ : kActive);
  if (parent) raw->SetParent(parent, false);
  return raw;
}

void Engine::TakeLive(std::unique_ptr<Object> o, int sceneSlot) {
  o->live_ = true;
  o->sceneSlot_ = sceneSlot;
  o->serial_ = nextSerial_++;
  // Comes after live_ is set, because IndexTag passes over objects that are not live.
  IndexTag(*o);
  objects_.push_back(std::move(o));
}

void Engine::IndexTag(Object& o) {
  if (o.live_ && !o.destroyPending_ && o.tag_ != Object::kUntagged) tags_.Add(o);
}

// Makes a copy that is not live yet, in two passes: first the objects and components, then the
// references. One pass would not do, because a field may refer to an object that is copied later.
// Parents come before children, so front() is the root, and no hook runs until the copy is
// adopted.
std::vector<std::unique_ptr<Object>> Engine::Clone(const Object& original) {
  std::vector<std::unique_ptr<Object>> out;
  std::vector<std::pair<const Object*, Object*>> map;
  auto copy = [&](auto&& self, const Object& src, Object* parent) -> void {
    auto o = std::make_unique<Object>(this, src.name);
    Object* dst = o.get();
    out.push_back(std::move(o));
    map.emplace_back(&src, dst);
    dst->tag_ = src.tag_;
    dst->layer_ = src.layer_;
    dst->activeSelf_ = src.activeSelf_;
    dst->localPosition_ = src.localPosition_;
    dst->localRotation_ = src.localRotation_;
    dst->localScale_ = src.localScale_;
    if (parent) {
      dst->parent_ = parent;
      parent->children_.push_back(dst);
    }
    for (auto& c : src.components_) {
      // Parts already marked as destroyed, and types that cannot be created, are left out. Only
      // the fields and enabled_ are carried over, not the run state, so the copy wakes and starts
      // afresh.
      if (c->destroyPending_ || !c->type_->createComponent) continue;
      auto nc = c->type_->createComponent();
      const TypeInfo& t = *c->type_;
      for (auto& f : t.fields) f.copy(t.selfOfComponent(c.get()), t.selfOfComponent(nc.get()));
      nc->enabled_ = c->enabled_;
      nc->object_ = dst;
      nc->type_ = &t;
      nc->hooks_ = t.hooks;
      dst->components_.push_back(std::move(nc));
    }
    for (Object* child : src.children_)
      if (!child->destroyPending_) self(self, *child, dst);
  };
  copy(copy, original, nullptr);

  // References to objects inside the original now point at their copies.
  auto remap = [&map](Object* o) -> Object* {
    // For a tree A with child B, a field naming B gets the copy of B, while a reference to an
    // object outside the tree finds no match and is kept.
    for (auto& [from, to] : map)
      if (from == o) return to;
    return o;
  };
  for (auto& o : out)
    for (auto& c : o->components_) {
      const TypeInfo& t = *c->type_;
      for (auto& f : t.fields) f.remap(t.selfOfComponent(c.get()), remap);
    }
  return out;
}

Object* Engine::Instantiate(const Object& original, Object* parent) {
  auto tree = Clone(original);
  Object* root = tree.front().get();
  if (parent) {
    root->parent_ = parent;
    parent->children_.push_back(root);
  }
  Adopt(std::move(tree), parent ? parent->sceneSlot_ : kActive);
  return root;
}

Object* Engine::Instantiate(const Object& original, Vec3 position, Quat rotation, Object* parent) {
  auto tree = Clone(original);
  Object* root = tree.front().get();
  if (parent) {
    root->parent_ = parent;
    parent->children_.push_back(root);
  }
  // Linked to the parent first and adopted last: OnWake and OnEnable then find the object already
  // at its final place.
  root->SetPosition(position);
  root->SetRotation(rotation);
  Adopt(std::move(tree), parent ? parent->sceneSlot_ : kActive);
  return root;
}

Object* Engine::Instantiate(std::string_view templatePath, Object* parent) {
  Template* t = assets_->LoadTemplate(templatePath);
  if (!t || !t->root()) return nullptr;
  return Instantiate(*t->root(), parent);
}

void Engine::Adopt(std::vector<std::unique_ptr<Object>> tree, int sceneSlot) {
  if (tree.empty()) return;
  Object* root = tree.front().get();
  // The whole tree goes live before the first hook runs, so an OnWake can already look up other
  // active parts of it by tag or name.
  for (auto& o : tree) TakeLive(std::move(o), sceneSlot);
  if (root->activeInHierarchy()) ActivateObject(*root);
}

void Engine::ActivateObject(Object& o) {
  // Wake and enable depth first; an object switched off by a callback stops the walk below it.
  if (!o.activeInHierarchy() || o.destroyPending_) return;
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (!c.destroyPending_) Activate(c);
    if (!o.activeInHierarchy()) return;
  }
  for (size_t i = 0; i < o.children_.size(); ++i)
    if (o.children_[i]->activeSelf_) ActivateObject(*o.children_[i]);
}

void Engine::DeactivateObject(Object& o) {
  for (size_t i = 0; i < o.components_.size(); ++i) Deactivate(*o.components_[i]);
  for (size_t i = 0; i < o.children_.size(); ++i)
    if (o.children_[i]->activeSelf_) DeactivateObject(*o.children_[i]);
}

void Engine::Activate(Component& c) {
  // The flags are set before each hook, so a hook that throws leaves the component as woken
  // and enabled as one that returned: it is still destroyed, disabled and started in turn.
  if (!c.woken_) {
    c.woken_ = true;
    Deliver(c, "OnWake", [&c] { c.OnWake(); });
    // When the object is switched off during OnWake, the component is not enabled now. woken_
    // stays set, so the next activation goes straight to OnEnable.
    if (c.destroyPending_ || !c.object_->activeInHierarchy()) return;
  }
  if (!c.enabled_ || c.running_) return;
  c.running_ = true;
  Deliver(c, "OnEnable", [&c] { c.OnEnable(); });
  if (!c.running_) return;  // disabled itself
  // A component enabled again after its start returns to the lists at once; a new one waits for
  // RunStarts. startQueued_ keeps it from being queued twice when it is disabled and enabled
  // before then.
  if (c.started_) AddToLists(c);
  else if (!c.startQueued_) {
    c.startQueued_ = true;
    startQueue_.push_back(&c);
  }
}

void Engine::Deactivate(Component& c) {
  if (!c.running_) return;
  c.running_ = false;
  RemoveFromLists(c);
  Deliver(c, "OnDisable", [&c] { c.OnDisable(); });
}

void Engine::AddToLists(Component& c) {
  // Bit k of hooks_ selects list k: a value of 5 has bits 0 and 2, hence EveryFrame and
  // PhysicsStep. A slot of -1 means not listed, so a second call adds nothing.
  for (int k = 0; k < kHookLists; ++k)
    if ((c.hooks_ & (1 << k)) && c.slot_[k] < 0) {
      c.slot_[k] = static_cast<int>(lists_[k].size());
      lists_[k].push_back(&c);
    }
}

void Engine::RemoveFromLists(Component& c) {
  for (int k = 0; k < kHookLists; ++k)
    if (c.slot_[k] >= 0) {
      // The slot is blanked, not erased, since RunList may be walking the list by index and the
      // slot_ numbers of later components must hold. RunList closes the gaps afterwards.
      lists_[k][c.slot_[k]] = nullptr;
      c.slot_[k] = -1;
      listDirty_[k] = true;
    }
}

void Engine::RunStarts() {
  // Starts may enable further components; those start in this pass too.
  for (size_t i = 0; i < startQueue_.size(); ++i) {
    Component* c = startQueue_[i];
    if (!c) continue;
    // Cleared before the checks, so that a component disabled while it waited leaves the queue and
    // can be queued again when it is next enabled.
    c->startQueued_ = false;
    if (!c->running_ || c->started_ || c->destroyPending_) continue;
    c->started_ = true;
    Deliver(*c, "OnStart", [c] { c->OnStart(); });
    if (c->running_) AddToLists(*c);
  }
  startQueue_.clear();
}

void Engine::ReportThrow(std::string_view where, std::string_view name, const Component* c, const Object* o,
                         const char* what) {
  std::string line(where);
  if (!name.empty()) line += " \"" + std::string(name) + "\"";
  if (c) {
    line += " of " + (c->type_ ? c->type_->name : std::string("?"));
    o = c->object_;
  }
  if (o) line += " on \"" + o->Path() + "\"";
  line += " threw: ";
  line += what ? what : "an exception that is not a std::exception";
  Log::Error(line);
}

template <int kList, class Fn>
void Engine::RunList(Fn&& call) {
  auto& list = lists_[kList];
  // Counts nested passes over the same list. Only the outermost may compact, because an inner one
  // would shift entries under the outer loop's index.
  ++iterating_[kList];
  // Components added during the pass wait for the next one. One component that throws is logged
  // and the pass goes on with the next.
  size_t n = list.size();
  for (size_t i = 0; i < n; ++i)
    if (Component* c = list[i]) Deliver(*c, kListNames[kList], [&] { call(*c); });
  --iterating_[kList];
  if (iterating_[kList] == 0 && listDirty_[kList]) {
    // Closes the gaps in place and keeps the order: [A, null, C] becomes [A, C], and C's slot goes
    // from 2 to 1.
    size_t w = 0;
    for (size_t i = 0; i < list.size(); ++i)
      if (Component* c = list[i]) {
        c->slot_[kList] = static_cast<int>(w);
        list[w++] = c;
      }
    list.resize(w);
    listDirty_[kList] = false;
  }
}

// Without a delay this only queues the object, which stays alive and usable until FlushDestroyed
// near the end of the frame.
void Engine::Destroy(Object* o, float delay) {
  if (!o || o->destroyPending_) return;
  if (delay > 0) {
    // Due in game time, so the wait stretches with a slow time scale and stands still at 0. If the
    // object is gone by then, its handle reads none and FlushDestroyed just drops the entry.
    delayedDestroys_.push_back({o, nullptr, clock_.time + delay});
    return;
  }
  if (!o->live_) return;  // prototypes belong to their template
  destroyQueue_.push_back(o);
}

void Engine::Destroy(Component* c, float delay) {
  if (!c || c->destroyPending_) return;
  if (delay > 0) {
    delayedDestroys_.push_back({nullptr, c, clock_.time + delay});
    return;
  }
  componentDestroyQueue_.push_back(c);
}

void Engine::DontDestroyOnLoad(Object* o) {
  if (!o || !o->live_) return;
  // The whole tree is marked from its root, since destroying a root takes its children along.
  // Objects made under it later take over the slot of their parent.
  Object* r = o->root();
  auto mark = [](auto&& self, Object& x) -> void {
    x.sceneSlot_ = kSurviving;
    for (Object* c : x.children_) self(self, *c);
  };
  mark(mark, *r);
}

void Engine::FlushDestroyed() {
  for (size_t i = 0; i < delayedDestroys_.size();) {
    auto& d = delayedDestroys_[i];
    if (clock_.time + kTimeEpsilon >= d.due) {
      if (d.object) destroyQueue_.push_back(d.object.get());
      if (d.component) componentDestroyQueue_.push_back(d.component.get());
      delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  // OnDisable and OnDestroy may destroy more; loop until nothing is left.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    // Taken out as a batch, so whatever the hooks below queue lands in a fresh list for the next
    // round instead of growing the one being walked.
    auto comps = std::move(componentDestroyQueue_);
    componentDestroyQueue_.clear();
    for (Component* c : comps) {
      if (c->destroyPending_) continue;
      c->destroyPending_ = true;
      Deactivate(*c);
      if (c->woken_) Deliver(*c, "OnDestroy", [c] { c->OnDestroy(); });
      // The start queue holds raw pointers, so the entry is nulled before the component is freed
      // below; RunStarts skips nulls.
      if (c->startQueued_) std::replace(startQueue_.begin(), startQueue_.end(), c, static_cast<Component*>(nullptr));
      auto& list = c->object_->components_;
      auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
      if (it != list.end()) list.erase(it);
    }

    auto objs = std::move(destroyQueue_);
    destroyQueue_.clear();
    std::vector<Object*> doomed;
    auto collect = [&doomed](auto&& self, Object* o) -> void {
      // The mark doubles as a visited check. With A and its child B both queued, B is collected
      // under A and passed over when its own turn comes, so it is doomed once.
      if (o->destroyPending_) return;
      o->destroyPending_ = true;
      doomed.push_back(o);
      for (Object* c : o->children_) self(self, c);
    };
    for (Object* o : objs) collect(collect, o);
    tags_.RemoveAll(doomed);
    // The passes are kept apart: components of all doomed trees are disabled before the first
    // OnDestroy of those trees, and the objects are freed only after those hooks have run, so a
    // hook can still reach its doomed neighbours.
    for (Object* o : doomed)
      for (auto& c : o->components_) {
        Deactivate(*c);
        c->destroyPending_ = true;
      }
    for (Object* o : doomed)
      for (size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i].get();
        if (c->woken_) Deliver(*c, "OnDestroy", [c] { c->OnDestroy(); });
        if (c->startQueued_) std::replace(startQueue_.begin(), startQueue_.end(), c, static_cast<Component*>(nullptr));
      }
    for (Object* o : doomed)
      if (o->parent_ && !o->parent_->destroyPending_) std::erase(o->parent_->children_, o);
    if (!doomed.empty())
      std::erase_if(objects_, [](const std::unique_ptr<Object>& o) { return o->destroyPending_; });
  }
}

// The default tag is not indexed (nearly every object has it): a search for it walks the objects.
Object* Engine::FindWithTag(std::string_view tag) const {
  if (tag == Object::kUntagged) {
    for (auto& o : objects_)
      if (o->tag_ == tag && !o->destroyPending_ && o->activeInHierarchy()) return o.get();
    return nullptr;
  }
  if (const auto* list = tags_.Find(tag))
    for (Object* o : *list)
      if (!o->destroyPending_ && o->activeInHierarchy()) return o;
  return nullptr;
}

std::vector<Object*> Engine::FindAllWithTag(std::string_view tag) const {
  std::vector<Object*> out;
  if (tag == Object::kUntagged) {
    for (auto& o : objects_)
      if (o->tag_ == tag && !o->destroyPending_ && o->activeInHierarchy()) out.push_back(o.get());
    return out;
  }
  if (const auto* list = tags_.Find(tag))
    for (Object* o : *list)
      if (!o->destroyPending_ && o->activeInHierarchy()) out.push_back(o);
  return out;
}

Object* Engine::Find(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (auto& o : objects_) {
    if (o->parent_ || o->destroyPending_ || o->name != first) continue;
    // Roots can share a name: for "A/B" a root A without an active B is passed over and the next A
    // is tried. Without a slash, first is the whole path and the root itself is the match.
    Object* found = slash == std::string_view::npos ? o.get() : o->Find(path.substr(slash + 1));
    if (found && found->activeInHierarchy()) return found;
  }
  // A bare name also finds an active object anywhere in the hierarchy.
  if (slash == std::string_view::npos)
    for (auto& o : objects_)
      if (o->name == path && !o->destroyPending_ && o->activeInHierarchy()) return o.get();
  return nullptr;
}

// ---- Application ----

bool Engine::CallOperation(Component& target, std::string_view op, const OpArg& arg, const char* via) {
  // An operation that throws was still found: the answer is true.
  bool found = false;
  auto call = [&] { found = target.type_ && target.type_->Call(target, op, arg); };
  if (!Guard(&target, nullptr, via, op, call)) return true;
  if (found) return true;
  Log::Warning("no operation \"" + std::string(op) + "\" on " + (target.type_ ? target.type_->name : "?"));
  return false;
}

void Engine::NotifyPause(bool paused) {
  // The size is read anew at each turn, since a hook may create objects; those go to the end of
  // the list and can be reached too.
  for (size_t i = 0; i < objects_.size(); ++i) {
    Object& o = *objects_[i];
    if (o.destroyPending_ || !o.activeInHierarchy()) continue;
    for (size_t k = 0; k < o.components_.size(); ++k)
      if (Component& c = *o.components_[k]; c.running_) Deliver(c, "OnPause", [&c, paused] { c.OnPause(paused); });
  }
  // Listeners added by a listener hear the next notification.
  for (size_t i = 0, n = pauseListeners_.size(); i < n; ++i)
    Deliver("a pause listener", [&] { pauseListeners_[i](paused); });
  // Where the saves' folder flushes were put off to: a game sent to the background may be ended
  // without another word, and a quit passes here too. After the listeners, whose own saves it
  // then covers.
  if (paused) FlushWrittenFolders();
}

void Engine::NotifyQuit() {
  if (quitNotified_) return;
  quitNotified_ = true;
  for (size_t i = 0; i < objects_.size(); ++i) {
    Object& o = *objects_[i];
    if (o.destroyPending_ || !o.activeInHierarchy()) continue;
    for (size_t k = 0; k < o.components_.size(); ++k)
      if (Component& c = *o.components_[k]; c.running_) Deliver(c, "OnQuit", [&c] { c.OnQuit(); });
  }
  // Comes last, so that it covers what the OnQuit hooks saved.
  FlushWrittenFolders();
}

// ---- The frame loop ----

void Engine::Frame(float dt) {
  Engine* outer = g_current;
  g_current = this;
  clock_.frameCount++;
  clock_.unscaledDeltaTime = dt;
  clock_.unscaledTime += dt;
  // The cap applies before the scale: dt 0.5 with a cap of 1/3 and a scale of 2 gives about 0.667
  // game seconds, while unscaledTime still gains the full 0.5.
  clock_.deltaTime = std::min(dt, clock_.maximumDeltaTime) * clock_.timeScale;
  clock_.time += clock_.deltaTime;

  StepServers([this](Server& s) { s.FrameStart(clock_); });
  RunStarts();

  if (clock_.timeScale > 0) {
    physicsAccumulator_ += clock_.deltaTime;
    float frameDelta = clock_.deltaTime;
    int steps = 0;
    // With a fixed step of 0.02, a frame of 0.05 runs 2 steps and leaves 0.01 for the next, where
    // 0.06 makes 3. The epsilon lets a step run when rounding leaves the sum a hair short. Sixteen
    // steps are the limit of one frame, 0.32 seconds at this step.
    while (physicsAccumulator_ + kTimeEpsilon >= clock_.fixedDeltaTime && steps < 16) {
      physicsAccumulator_ -= clock_.fixedDeltaTime;
      clock_.fixedTime += clock_.fixedDeltaTime;
      clock_.inPhysicsStep = true;
      clock_.deltaTime = clock_.fixedDeltaTime;
      RunList<kPhysicsStepList>([](Component& c) { c.PhysicsStep(); });
      StepServers([this](Server& s) { s.PhysicsStep(clock_, clock_.fixedDeltaTime); });
      clock_.inPhysicsStep = false;
      // Put back after each step, so that EveryFrame and the later hooks read the frame's own
      // delta again.
      clock_.deltaTime = frameDelta;
      ++steps;
    }
    if (steps == 16) physicsAccumulator_ = 0;  // a very slow frame drops the backlog
  }

  RunList<kEveryFrameList>([](Component& c) { c.EveryFrame(); });
  RunInvocations();
  RunWaits();
  RunList<kAfterFrameList>([](Component& c) { c.AfterFrame(); });
  StepServers([this](Server& s) { s.FrameEnd(clock_); });

  // Destruction comes before the scene loads are finished and before Present, so the servers
  // present the objects that remain, with finished loads in place.
  FlushDestroyed();
  FinishSceneLoads();
  StepServers([this](Server& s) { s.Present(clock_); });
  g_current = outer ? outer : this;
}

void Engine::RunFrames(int count, float dt) {
  // quit_ is checked between frames only, so the frame in which it is set runs to its end.
  for (int i = 0; i < count && !quit_; ++i) Frame(dt);
}

}  // namespace platform
