#pragma once
// Tweens: values that move from where they are to a goal over time, with an ease, and sequences
// of them. The tween server owns every tween in flat storage and steps them in FrameEnd, after
// every component's EveryFrame and AfterFrame, so a value set by a tween is what the renderer and
// the next frame's game code see. A tween made during a frame first advances in the next frame;
// one made before a frame (a test, start-up code) advances by that frame's time.
//
// Game code holds a Tween, a small value handle. Once the tween is killed (by hand, by its
// target's destruction, or because it completed) the handle reads as not active and every call
// on it does nothing, so keeping a stale handle is always safe.
//
//   using namespace platform;
//   tween::Move(*obj, {0, 1, 0}, 0.5f).SetEase(Ease::OutQuad).OnComplete([] { ... });
//   Sequence s = tween::NewSequence(obj);
//   s.Append(tween::Scale(*obj, Vec3(1.2f), 0.2f)).AppendInterval(0.1f).AppendCallback([] {});
//   s.SetLoops(-1, LoopType::Yoyo);
//   tween::Kill(obj);  // every tween whose target is obj, where it stands
//
// Timing rules:
//   - A delay runs before the first loop only. OnStart fires once, when the delay is over and the
//     tween first moves; the start value is read from the getter at that moment.
//   - loops: 1 plays once, n plays n times, -1 (or any negative) loops without end. Restart jumps
//     back to the start value each loop, Yoyo plays every other loop backwards, Incremental adds
//     the change again each loop.
//   - Unscaled tweens (SetUpdate(true)) advance by real frame time and run while the time scale
//     is 0; the others by game time.
//   - The default ease is Ease::OutQuad for tweens and Ease::Linear for sequences.
//   - A tween bound to a target stops silently (OnKill but no OnComplete) once the target is freed.
//     Members of a sequence whose own target is freed stop writing; the sequence plays on.
//   - Generic tweens take the value type from the goal: To(target, get, set, 1.0f, d), not 1.
//   - A relative Rotate turns by the given Euler angles (so 360 is a full turn).
//   - A callback, getter or setter that throws is logged under the tween's target (while it
//     lives) and the tween goes on as if it had returned.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace platform {

enum class Ease : uint8_t {
  Unset,  // the default of the tween kind (OutQuad for tweens, Linear for sequences)
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};
constexpr Ease kDefaultEase = Ease::OutQuad;
constexpr float kDefaultOvershoot = 1.70158f;  // back eases
constexpr float kDefaultPeriod = 0;            // elastic eases: 0 picks 0.3 (0.45 for in-out)

// The eased fraction for t in [0, 1]. `overshoot` is the back eases' overshoot and the elastic
// eases' amplitude (values below 1 read as 1 for elastic); `period` is the elastic period.
float EaseValue(Ease ease, float t, float overshoot = kDefaultOvershoot, float period = kDefaultPeriod);
// "OutQuad" <-> Ease::OutQuad; FindEase is false for an unknown name.
std::string_view EaseName(Ease ease);
bool FindEase(std::string_view name, Ease& out);

enum class LoopType : uint8_t { Restart, Yoyo, Incremental };

// How a rotation tween turns: Fast takes the shortest way to the goal orientation; Beyond360
// interpolates the Euler angles, so a turn by 360 degrees is a full turn.
enum class RotateMode : uint8_t { Fast, Beyond360 };

// What a tween is bound to: an object or a component. Killing, completing, pausing by target
// match this exact object or component; a freed target stops its tweens.
struct TweenTarget {
  TweenTarget() = default;
  TweenTarget(std::nullptr_t) {}
  TweenTarget(Object* o) : key(o), token(o ? o->lifeToken() : LifeRef{}), engine(o ? &o->engine() : nullptr) {}
  TweenTarget(Object& o) : TweenTarget(&o) {}
  TweenTarget(Component* c)
      : key(c), token(c ? c->lifeToken() : LifeRef{}), engine(c ? &c->engine() : nullptr), isComponent(c != nullptr) {}
  TweenTarget(Component& c) : TweenTarget(&c) {}
  template <class T>
  TweenTarget(const Handle<T>& h) : TweenTarget(h.get()) {}

  const void* key = nullptr;
  LifeRef token;
  Engine* engine = nullptr;
  bool isComponent = false;  // the key is a Component (else an Object)
  bool alive() const { return !token || token.alive(); }
};

class TweenServer;
class Sequence;

// A handle to one tween or sequence.
class Tween {
 public:
  Tween() = default;

  // Not killed yet (playing, paused, waiting for its delay, or complete but kept).
  bool IsActive() const;
  bool IsPlaying() const;
  bool IsComplete() const;
  // The server's id of the tween; 0 for an empty handle.
  uint64_t id() const { return id_; }

  // ---- Settings: made before or after it starts; they return the handle for chaining. ----
  Tween& SetEase(Ease ease, float overshoot = kDefaultOvershoot, float period = kDefaultPeriod);
  Tween& SetDelay(float seconds);
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& SetUpdate(bool unscaledTime);
  // The goal is an offset from the start value rather than an absolute value.
  Tween& SetRelative(bool relative = true);
  // Killed when complete (the default). A tween that is not can be rewound and played again.
  Tween& SetAutoKill(bool autoKill);
  Tween& SetTimeScale(float scale);
  Tween& SetTarget(TweenTarget target);

  Tween& OnStart(std::function<void()> fn);
  Tween& OnUpdate(std::function<void()> fn);
  Tween& OnStepComplete(std::function<void()> fn);  // at the end of each loop
  Tween& OnComplete(std::function<void()> fn);
  Tween& OnKill(std::function<void()> fn);

  // ---- Control ----
  void Pause();
  void Play();
  // Jumps to the end (the end of the last loop; of one loop for endless tweens) and completes.
  void Complete();
  // Stops it for good; with `complete`, first jumps to the end and fires OnComplete.
  void Kill(bool complete = false);
  // Back to the start values, before its delay, paused.
  void Rewind();
  // Back to the start and playing.
  void Restart();
  // To a time (seconds from the start of the first loop, the delay excluded).
  void Goto(float seconds, bool andPlay = false);

  // One loop's length, or every loop's (infinity for endless tweens).
  float Duration(bool includeLoops = false) const;
  int CompletedLoops() const;

  friend bool operator==(const Tween& a, const Tween& b) { return a.id_ == b.id_ && a.server_ == b.server_; }

  // Made by the server.
  Tween(TweenServer* server, uint64_t id) : server_(server), id_(id) {}

 protected:
  TweenServer* server_ = nullptr;
  uint64_t id_ = 0;
};

// A timeline of tweens, intervals and callbacks. Tweens added to a sequence belong to it: they
// no longer play by themselves, and their own delays shift where they start on the timeline.
// Endless loops inside a sequence play once.
class Sequence : public Tween {
 public:
  Sequence() = default;
  // At the end of the timeline.
  Sequence& Append(Tween t);
  // At the start of the timeline; everything else moves later.
  Sequence& Prepend(Tween t);
  // At the start of the latest appended (or prepended) item, to play alongside it.
  Sequence& Join(Tween t);
  Sequence& Insert(float atSeconds, Tween t);
  Sequence& AppendInterval(float seconds);
  Sequence& PrependInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> fn);
  Sequence& JoinCallback(std::function<void()> fn);
  Sequence& InsertCallback(float atSeconds, std::function<void()> fn);

  // Made by the server.
  Sequence(TweenServer* server, uint64_t id) : Tween(server, id) {}
};

// A value a tween drives: float, Vec2, Vec3, Vec4, Color or Quat.
template <class T>
concept TweenValue = std::is_same_v<T, float> || std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
                     std::is_same_v<T, Vec4> || std::is_same_v<T, Color> || std::is_same_v<T, Quat>;

// The goal's type picks the value type; getters and setters are any callables.
template <class T>
using Getter = std::function<std::type_identity_t<T>()>;
template <class T>
using Setter = std::function<void(std::type_identity_t<T>)>;

namespace tween {
// Any value through a getter and a setter (below).
template <TweenValue T>
Tween To(TweenTarget target, Getter<T> getter, Setter<T> setter, T goal, float duration);
}  // namespace tween

// Shake and punch shapes. `vibrato` is the number of swings over the whole tween; a punch's
// `elasticity` (0..1) is how far each swing goes back past the rest value; a shake's `randomness`
// (0..180 degrees) is how far each new direction may turn from the opposite of the last one.
struct PunchShape {
  int vibrato = 10;
  float elasticity = 1;
};
struct ShakeShape {
  int vibrato = 10;
  float randomness = 90;
  bool fadeOut = true;
};

// Made by the tween functions below (namespace tween), which are the one way game code makes,
// kills and asks about tweens.
class TweenServer : public Server {
 public:
  static constexpr Stage kStage = Stage::Tweens;
  TweenServer();
  ~TweenServer() override;
  TweenServer(const TweenServer&) = delete;
  TweenServer& operator=(const TweenServer&) = delete;

  void FrameEnd(const Clock& clock) override;
  // Steps every tween by the given game and real times (FrameEnd uses the engine's clock).
  void Step(float deltaTime, float unscaledDeltaTime);

  // Tweens that are not killed, sequences' members included.
  int ActiveCount() const;

  struct Impl;

 private:
  friend class Tween;
  friend class Sequence;
  friend Impl& ImplOf(TweenServer& server);  // the tween functions' way in (tween_server.cpp)
  template <TweenValue T>
  friend Tween tween::To(TweenTarget target, Getter<T> getter, Setter<T> setter, T goal, float duration);
  struct Value {
    float v[4] = {0, 0, 0, 0};
  };
  using ValueGet = std::function<Value()>;
  using ValueSet = std::function<void(const Value&)>;
  Tween MakeValueTween(TweenTarget target, int kind, int size, ValueGet get, ValueSet set, Value goal,
                       float duration);
  template <TweenValue T>
  static Value Pack(const T& v);
  template <TweenValue T>
  static T Unpack(const Value& v);
  std::unique_ptr<Impl> impl_;
};

template <TweenValue T>
TweenServer::Value TweenServer::Pack(const T& v) {
  Value out;
  if constexpr (std::is_same_v<T, float>) out.v[0] = v;
  else if constexpr (std::is_same_v<T, Vec2>) out = {{v.x, v.y, 0, 0}};
  else if constexpr (std::is_same_v<T, Vec3>) out = {{v.x, v.y, v.z, 0}};
  else if constexpr (std::is_same_v<T, Vec4>) out = {{v.x, v.y, v.z, v.w}};
  else if constexpr (std::is_same_v<T, Color>) out = {{v.r, v.g, v.b, v.a}};
  else out = {{v.w, v.x, v.y, v.z}};
  return out;
}

template <TweenValue T>
T TweenServer::Unpack(const Value& p) {
  const float* v = p.v;
  if constexpr (std::is_same_v<T, float>) return v[0];
  else if constexpr (std::is_same_v<T, Vec2>) return Vec2(v[0], v[1]);
  else if constexpr (std::is_same_v<T, Vec3>) return Vec3(v[0], v[1], v[2]);
  else if constexpr (std::is_same_v<T, Vec4>) return Vec4(v[0], v[1], v[2], v[3]);
  else if constexpr (std::is_same_v<T, Color>) return Color{v[0], v[1], v[2], v[3]};
  else return Quat(v[0], v[1], v[2], v[3]);
}

// Tweens for game code, made on the tween server of the target's engine (or of the running
// engine when there is no target).
namespace tween {
TweenServer& ServerFor(const TweenTarget& target);

// Any value through a getter and a setter. The start value is read from the getter when the tween
// starts.
template <TweenValue T>
Tween To(TweenTarget target, Getter<T> getter, Setter<T> setter, T goal, float duration) {
  using Value = TweenServer::Value;
  using ValueGet = TweenServer::ValueGet;
  using ValueSet = TweenServer::ValueSet;
  // Kinds: 0 components blend linearly; 1 a rotation slerps.
  constexpr int kind = std::is_same_v<T, Quat> ? 1 : 0;
  constexpr int size = std::is_same_v<T, float> ? 1 : std::is_same_v<T, Vec2> ? 2 : std::is_same_v<T, Vec3> ? 3 : 4;
  ValueGet get = getter ? ValueGet([g = std::move(getter)] { return TweenServer::Pack<T>(g()); }) : ValueGet();
  ValueSet set =
      setter ? ValueSet([s = std::move(setter)](const Value& v) { s(TweenServer::Unpack<T>(v)); }) : ValueSet();
  TweenServer& server = ServerFor(target);
  return server.MakeValueTween(std::move(target), kind, size, std::move(get), std::move(set),
                               TweenServer::Pack<T>(goal), duration);
}
// A float from `from` to `to`, handed to `onValue` every step (counters, custom effects).
Tween Float(float from, float to, float duration, std::function<void(float)> onValue, TweenTarget target = {});
Sequence NewSequence(TweenTarget target = {});

Tween Move(Object& o, Vec3 goal, float duration);
Tween LocalMove(Object& o, Vec3 goal, float duration);
Tween MoveX(Object& o, float goal, float duration);
Tween MoveY(Object& o, float goal, float duration);
Tween MoveZ(Object& o, float goal, float duration);
Tween LocalMoveX(Object& o, float goal, float duration);
Tween LocalMoveY(Object& o, float goal, float duration);
Tween LocalMoveZ(Object& o, float goal, float duration);
Tween Rotate(Object& o, Vec3 eulerDegrees, float duration, RotateMode mode = RotateMode::Fast);
Tween LocalRotate(Object& o, Vec3 eulerDegrees, float duration, RotateMode mode = RotateMode::Fast);
Tween Scale(Object& o, Vec3 goal, float duration);
Tween Scale(Object& o, float goal, float duration);
// Punches swing away from the rest value and come back to it; `vibrato` and `elasticity` as in
// PunchShape.
Tween PunchPosition(Object& o, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
Tween PunchScale(Object& o, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
Tween PunchRotation(Object& o, Vec3 punchDegrees, float duration, int vibrato = 10, float elasticity = 1);
// Shakes jump about the rest value by up to `strength` per axis and end on it (ShakeShape).
Tween ShakePosition(Object& o, Vec3 strength, float duration, int vibrato = 10, float randomness = 90,
                    bool fadeOut = true);
Tween ShakeRotation(Object& o, Vec3 strengthDegrees, float duration, int vibrato = 10, float randomness = 90,
                    bool fadeOut = true);
Tween ShakeScale(Object& o, Vec3 strength, float duration, int vibrato = 10, float randomness = 90,
                 bool fadeOut = true);
// Moves to `goal` along `jumps` arcs of height `power` (world or local position).
Tween Jump(Object& o, Vec3 goal, float power, int jumps, float duration);
Tween LocalJump(Object& o, Vec3 goal, float power, int jumps, float duration);

// By target: every tween bound to that exact object or component. Each returns how many tweens
// it touched.
int Kill(const TweenTarget& target, bool complete = false);
int Complete(const TweenTarget& target);
int Rewind(const TweenTarget& target);
int Pause(const TweenTarget& target);
int Play(const TweenTarget& target);
bool IsTweening(const TweenTarget& target, bool playingOnly = false);
// Every tween of the running engine.
int KillAll(bool complete = false);
}  // namespace tween

// Eases are authored by name ("OutQuad"), loop types by name ("Restart", "Yoyo", "Incremental").
template <>
struct Codec<Ease> {
  static void Read(Ease& e, const Json& j, LoadContext& ctx);
  static Json Write(const Ease& e) { return Json(std::string(EaseName(e))); }
  static void Remap(Ease&, const std::function<Object*(Object*)>&) {}
};
template <>
struct Codec<LoopType> {
  static void Read(LoopType& e, const Json& j, LoadContext& ctx);
  static Json Write(const LoopType& e);
  static void Remap(LoopType&, const std::function<Object*(Object*)>&) {}
};

void RegisterTweenTypes();

}  // namespace platform
