#pragma once
// The engine: owns the scene objects, runs the frame loop and the lifecycle, keeps the clock, the
// random generator, timed invocations and waiting sequences, loads scenes, and steps the servers.
//
// One frame, in order (servers always in their stage order, see Stage):
//   1. the clock advances; servers' FrameStart (input, the asset loads put off to this frame
//      start, then the UI's pointer routing)
//   2. components enabled since the last frame start
//   3. fixed physics steps for the game time that passed: components' PhysicsStep, then servers'
//   4. components' EveryFrame
//   5. due invocations, then due sequences
//   6. components' AfterFrame, then servers' FrameEnd (navigation, animation, tweens, cameras...)
//   7. destruction of what was destroyed during the frame, then a pending scene switch
//   8. servers' Present (drawing)
// Nothing thrown inside a frame leaves it: a failing load, sequence, hook or server is logged with
// where it came from and fails alone. Every call into game code (hooks, handlers, contact and clip
// events, operations, callbacks) goes through Engine::Deliver, so one receiver that throws leaves
// the others of the same pass still called.
//
// The servers and the hooks they implement, in stage order (within a stage, in the order they were
// registered; each hook is given the frame's clock). A * marks a hook that calls into game code:
// the physics step delivers trigger and collision events, the animation server clip events, the
// tween server tween callbacks, and the UI server's FrameStart routes the frame's pointer events,
// delivering presses, drags and button clicks, before any component's EveryFrame.
//
//   stage       server           FrameStart      PhysicsStep       FrameEnd         Present  SceneChanged
//   input       InputServer      input events    -                 -                -        -
//   assets      AssetServer      put-off loads   -                 -                -        -
//   physics     PhysicsServer    -               world, contacts*  -                -        -
//   navigation  NavServer        -               -                 agents           -        rebuilds mesh
//   animation   AnimationServer  -               -                 clip events*     -        -
//   tweens      TweenServer      -               -                 callbacks*       -        -
//   cameras     CameraServer     -               -                 cameras          -        -
//   audio       AudioServer      -               -                 sources, output  -        -
//   effects     FxServer         -               -                 trails, shakes   -        -
//   effects     ParticleServer   -               -                 particles        -        -
//   UI          UiServer         clicks, drags*  -                 -                -        pointers
//   rendering   RenderWorld      -               -                 -                -        -
//   rendering   DevicePresenter  -               -                 -                draws    -
//   game        HordeServer      player snapshot player snapshot   -                -        forgets scene
//
// InputServer and AssetServer are the engine's own (engine.cpp); RenderWorld only answers the
// renderer; DevicePresenter, added with a window, draws its frame (render_device.cpp); HordeServer
// is the game's, made on first use.
#include <cassert>
#include <cstddef>
#include "platform/core/coro.h"
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/clock.h"
#include "platform/core/directory.h"
#include "platform/core/engine_slots.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/reflect.h"
#include "platform/core/services.h"
#include "platform/core/tag_index.h"
#include "platform/core/task.h"

namespace platform {

// The fixed order in which the frame loop steps the servers, each hook (FrameStart, PhysicsStep,
// FrameEnd, Present) in turn. Later stages read what earlier ones wrote in the same frame: bodies
// move, agents steer, animation and tweens pose objects, cameras follow the posed objects, the
// audio listener follows the camera, effects and UI lay out against the camera, and drawing comes
// last. Game-level servers step after every platform stage.
enum class Stage : uint8_t {
  Input,
  Assets,
  Physics,
  Navigation,
  Animation,
  Tweens,
  Cameras,
  Audio,
  Effects,
  Ui,
  Rendering,
  Game,
};
const char* StageName(Stage stage);  // "physics", for messages

// A domain that the frame loop steps: physics, navigation, audio, tweens, rendering...
// A server type names its stage with `static constexpr Stage kStage`; one that does not is a
// game-level server.
class Server {
 public:
  static constexpr Stage kStage = Stage::Game;
  virtual ~Server() = default;
  // The engine that steps this server; set when it is added.
  Engine& engine() const { return *engine_; }
  Stage stage() const { return stage_; }
  // Each hook is given the frame's clock; inside PhysicsStep the clock's deltaTime is the fixed
  // step, which `dt` repeats.
  virtual void FrameStart(const Clock& /*clock*/) {}
  virtual void PhysicsStep(const Clock& /*clock*/, float /*dt*/) {}
  virtual void FrameEnd(const Clock& /*clock*/) {}
  virtual void Present(const Clock& /*clock*/) {}
  // The active scene was replaced; its objects are gone.
  virtual void SceneChanged(const std::string& /*name*/) {}

 private:
  friend class Engine;
  Engine* engine_ = nullptr;
  Stage stage_ = Stage::Game;
  int typeId_ = -1;
};

namespace detail {
int NextServerTypeId();
// A small number per server type, given on first use; the engine keeps its servers by it.
template <class S>
int ServerTypeId() {
  static const int id = NextServerTypeId();
  return id;
}
void AddServerFactory(Stage stage, int typeId, std::unique_ptr<Server> (*make)());
}  // namespace detail

// Makes every engine constructed afterwards create a server of this type when it starts. The
// platform libraries register theirs from their Register...Types(); servers that take
// constructor arguments, or are not registered, are made on first use and still step in their
// stage. Within one stage, servers step in the order they were registered.
template <class S>
void RegisterServer() {
  static_assert(std::is_base_of_v<Server, S>);
  detail::AddServerFactory(S::kStage, detail::ServerTypeId<S>(),
                           []() -> std::unique_ptr<Server> { return std::make_unique<S>(); });
}

struct EngineConfig {
  std::filesystem::path contentRoot = "content";
  std::filesystem::path dataFolder;  // empty: DefaultDataFolder()
  uint64_t seed = 1;
  Vec2 screenSize{1920, 1080};
  bool headless = true;
  // Development keys (saving, wiping the record, dropping weapons ...) answer only when this is on:
  // `holdout --dev`, and tests that use them.
  bool developmentKeys = false;
};

// A scene load in the background. Progress stops at 0.9 while activation is held.
struct SceneLoad {
  std::string name;
  int buildIndex = -1;
  float progress = 0;
  bool isDone = false;
  bool allowSceneActivation = true;
  std::string error;  // set when the scene could not be loaded
};

// Fields added to each trace line; a provider that returns nothing leaves its field out.
class TraceFields {
 public:
  void Add(std::string name, std::function<std::optional<Json>()> provider);
  Json Snapshot(Json base) const;

 private:
  std::vector<std::pair<std::string, std::function<std::optional<Json>()>>> fields_;
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of the running frame loop; the latest constructed one that is still alive.
  static Engine& Current();
  static Engine* CurrentOrNull();

  const EngineConfig& config() const { return config_; }
  Clock& time() { return clock_; }
  const Clock& time() const { return clock_; }
  Random& random() { return random_; }
  Assets& assets() { return *assets_; }
  Input& input() { return *input_; }
  Prefs& prefs() { return prefs_; }
  Analytics& analytics() { return analytics_; }
  TraceFields& trace() { return trace_; }
  // The published managers of this engine (engine_singleton.h).
  EngineSlots& slots() { return slots_; }
  // The parts of the scene that register for others to find (directory.h).
  Directory& directory() { return directory_; }
  const std::filesystem::path& dataFolder() const { return dataFolder_; }
  Vec2 screenSize() const { return config_.screenSize; }
  void SetScreenSize(Vec2 size) { config_.screenSize = size; }

  // ---- Servers ----
  // The engine's server of the type, or none; a constant-time look-up by the type's id.
  template <class S>
  S* server() const {
    size_t id = static_cast<size_t>(detail::ServerTypeId<S>());
    return id < serverById_.size() ? static_cast<S*>(serverById_[id]) : nullptr;
  }
  // The engine's server of the type; registered ones exist from the start, others are made on
  // first use. Components reach their server this way.
  template <class S>
  S& ServerOf() {
    if (S* s = server<S>()) return *s;
    return AddServer<S>();
  }
  // Adds a server in its stage (after the servers already there); one per type.
  template <class S, class... A>
  S& AddServer(A&&... args) {
    assert(!server<S>() && "one server per type and engine");
    auto s = std::make_unique<S>(std::forward<A>(args)...);
    S& ref = *s;
    InsertServer(std::move(s), detail::ServerTypeId<S>(), S::kStage);
    return ref;
  }
  // The servers in stepping order.
  const std::vector<std::unique_ptr<Server>>& servers() const { return servers_; }

  // ---- The frame loop ----
  void Frame(float unscaledDeltaTime);
  void RunFrames(int count, float unscaledDeltaTime);
  bool quitRequested() const { return quit_; }
  void Quit() { quit_ = true; }

  // ---- Objects ----
  Object* CreateObject(std::string name, Object* parent = nullptr);
  // A deep copy of `original` (a live object or a template's prototype) with references inside
  // the copy remapped to the copy; woken and enabled before it returns.
  Object* Instantiate(const Object& original, Object* parent = nullptr);
  Object* Instantiate(const Object& original, Vec3 position, Quat rotation, Object* parent = nullptr);
  // The template at a resource path; none if there is no such template.
  Object* Instantiate(std::string_view templatePath, Object* parent = nullptr);
  // Destruction happens at the end of the frame, or `delay` game seconds later.
  // A copy that is not live yet: the root first, parents before children.
  std::vector<std::unique_ptr<Object>> Clone(const Object& original);
  void Destroy(Object* object, float delay = 0);
  void Destroy(Component* component, float delay = 0);
  void DontDestroyOnLoad(Object* object);
  // Live objects in creation order, inactive ones included.
  const std::vector<std::unique_ptr<Object>>& objects() const { return objects_; }

  // Finds over active objects, in creation order. FindObjectOfType<T> and FindObjectsOfType<T>
  // take any type a component derives from; they walk every object, so parts that others look
  // for often register in directory() instead. Objects being destroyed are skipped.
  Object* FindWithTag(std::string_view tag) const;
  std::vector<Object*> FindAllWithTag(std::string_view tag) const;
  // A root name, or a path from a root ("Canvas/Notice/popup").
  Object* Find(std::string_view nameOrPath) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (auto& o : objects_)
      if (!o->destroyed() && (includeInactive || o->activeInHierarchy()))
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto& o : objects_)
      if (!o->destroyed() && (includeInactive || o->activeInHierarchy()))
        for (T* t : o->GetComponents<T>()) out.push_back(t);
    return out;
  }

  // ---- Scenes ----
  // The build list, from content/scenes/build.json.
  const std::vector<std::string>& buildList() const { return buildList_; }
  int BuildIndexOf(std::string_view name) const;
  const std::string& activeSceneName() const { return activeScene_; }
  int activeSceneIndex() const { return BuildIndexOf(activeScene_); }
  // Replaces the active scene at the end of this frame.
  void LoadScene(std::string_view name);
  void LoadScene(int buildIndex);
  // Replaces the active scene after a background load that finishes on a later frame.
  std::shared_ptr<SceneLoad> LoadSceneAsync(std::string_view name);
  std::shared_ptr<SceneLoad> LoadSceneAsync(int buildIndex);
  // Loads a scene at once, outside the frame loop (start-up, tests); throws ContentError.
  void LoadSceneNow(std::string_view name);
  // Builds a scene's objects from its file without making them live (content check, benchmarks).
  std::vector<std::unique_ptr<Object>> BuildSceneObjects(std::string_view name, LoadContext& ctx);
  // The same from a scene's parsed text (a discarded parse is reported as not a JSON object).
  std::vector<std::unique_ptr<Object>> BuildSceneFrom(const Json& scene, LoadContext& ctx);

  // ---- Timed work ----
  void Invoke(Component& target, std::string_view operation, float delay, float rate = -1);
  void CancelInvoke(const Component& target, std::string_view operation = {});
  bool IsInvoking(const Component& target, std::string_view operation) const;
  // Used by the awaitables of task.h.
  void ResumeAfterRealTime(std::coroutine_handle<> h, double seconds);
  void ResumeAfterGameTime(std::coroutine_handle<> h, double seconds);
  void ResumeNextFrame(std::coroutine_handle<> h);
  void ResumeWhen(std::coroutine_handle<> h, std::function<bool()> condition);
  size_t waitingSequences() const { return waits_.size(); }

  // ---- Application ----
  // The pause notification: sent to every active component, then to the listeners.
  void NotifyPause(bool paused);
  void OnPause(std::function<void(bool)> listener) { pauseListeners_.push_back(std::move(listener)); }
  // The quit notification, once per engine: whatever ends the application (a closed window, a
  // script's quit, the end of --seconds or --frames, Quit()) sends it to every active component,
  // after the pause notification where there is one; then the written folders are flushed.
  void NotifyQuit();
  bool quitNotified() const { return quitNotified_; }

  // Calls an operation by name on a component; false (with a log line) if its type has none.
  // The call is delivered (below); `via` names the caller in the log line if it throws
  // ("invocation", "clip event", "UI call").
  bool CallOperation(Component& target, std::string_view operation, const OpArg& arg = {},
                     const char* via = "operation");

  // ---- Delivery into game code ----
  // Every call from the engine and its servers into game code (a component's hook or handler, an
  // operation, a callback) goes through Deliver: whatever the call throws is logged with where it
  // went, as `<hook> of <Type> on "<path>" threw: <what>` (or `<hook> on "<path>"` for an object,
  // `<hook>` alone with neither), and goes no further, so the caller goes on with the next
  // receiver. True when the call returned normally.
  template <class Fn>
  static bool Deliver(const Component& receiver, std::string_view hook, Fn&& call) {
    return Guard(&receiver, nullptr, hook, {}, call);
  }
  template <class Fn>
  static bool Deliver(const Object& receiver, std::string_view hook, Fn&& call) {
    return Guard(nullptr, &receiver, hook, {}, call);
  }
  template <class Fn>
  static bool Deliver(std::string_view where, Fn&& call) {
    return Guard(nullptr, nullptr, where, {}, call);
  }

 private:
  friend class Object;
  friend class Component;
  friend class Assets;

  // Times closer than this count as equal (due invocations, waits, physics steps).
  static constexpr double kTimeEpsilon = 1e-9;
  // The engine's scene table: objects that survive scene loads, and those of the active scene.
  static constexpr int kSurviving = 0, kActive = 1;

  void Adopt(std::vector<std::unique_ptr<Object>> tree, int sceneSlot);
  // Makes an object live, last in creation order, in the scene slot.
  void TakeLive(std::unique_ptr<Object> o, int sceneSlot);
  // Lists a live object that is not being destroyed under its tag (not the default one).
  void IndexTag(Object& o);
  void ActivateObject(Object& o);
  void DeactivateObject(Object& o);
  void Activate(Component& c);
  void Deactivate(Component& c);
  void AddToLists(Component& c);
  void RemoveFromLists(Component& c);
  void RunStarts();
  template <int kList, class Fn>
  void RunList(Fn&& call);
  // The one try/catch of Deliver; `name` (an operation's) is quoted after the hook.
  template <class Fn>
  static bool Guard(const Component* c, const Object* o, std::string_view hook, std::string_view name, Fn& call) {
    try {
      call();
      return true;
    } catch (const std::exception& e) {
      ReportThrow(hook, name, c, o, e.what());
    } catch (...) {
      ReportThrow(hook, name, c, o, nullptr);
    }
    return false;
  }
  static void ReportThrow(std::string_view where, std::string_view name, const Component* c, const Object* o,
                          const char* what);
  void RunInvocations();
  void RunWaits();
  void FlushDestroyed();
  void FinishSceneLoads();
  void SwitchScene(std::string name, std::vector<std::unique_ptr<Object>> objects);
  void InsertServer(std::unique_ptr<Server> s, int typeId, Stage stage);
  template <class Fn>
  void StepServers(Fn&& step);
  void TellServersSceneChanged();


  EngineConfig config_;
  std::filesystem::path dataFolder_;
  Clock clock_;
  Random random_;
  std::unique_ptr<Assets> assets_;
  Input* input_ = nullptr;
  Prefs prefs_;
  Analytics analytics_;
  TraceFields trace_;
  EngineSlots slots_;
  Directory directory_;
  std::vector<std::unique_ptr<Server>> servers_;  // in stage order
  std::vector<Server*> serverById_;                // by detail::ServerTypeId
  size_t steppingServer_ = SIZE_MAX;               // the server being stepped, if any
  Engine* previous_ = nullptr;
  bool quit_ = false;
  bool quitNotified_ = false;
  double physicsAccumulator_ = 0;

  std::vector<std::unique_ptr<Object>> objects_;
  uint64_t nextSerial_ = 1;  // creation order of live objects
  TagIndex tags_;
  std::vector<Component*> lists_[kHookLists];
  bool listDirty_[kHookLists] = {};
  int iterating_[kHookLists] = {};
  std::vector<Component*> startQueue_;
  std::vector<Object*> destroyQueue_;
  std::vector<Component*> componentDestroyQueue_;
  struct DelayedDestroy {
    Handle<Object> object;
    Handle<Component> component;
    double due;
  };
  std::vector<DelayedDestroy> delayedDestroys_;

  struct Invocation {
    Handle<Component> target;
    std::string operation;
    double due;
    float rate;  // < 0: once
    uint64_t id;
  };
  std::vector<Invocation> invocations_;
  uint64_t nextInvocationId_ = 0;

  struct Wait {
    std::coroutine_handle<> handle;
    enum Kind { Real, Game, Frame, Until } kind;
    double due = 0;
    int64_t frame = 0;
    std::function<bool()> condition;
  };
  std::vector<Wait> waits_;

  std::vector<std::string> buildList_;
  std::string activeScene_;
  struct PendingLoad {
    std::shared_ptr<SceneLoad> load;
    std::vector<std::unique_ptr<Object>> objects;
    bool built = false;
    bool atOnce = false;
  };
  std::vector<PendingLoad> sceneLoads_;
  std::vector<std::function<void(bool)>> pauseListeners_;
};

// Shorthands for the running engine, for game code.
inline Engine& engine() { return Engine::Current(); }
inline Clock& Time() { return Engine::Current().time(); }

}  // namespace platform
