#pragma once
// Animation state machines. A controller asset (content) holds the clips, the parameters, the
// states and the transitions; an override asset swaps some of a controller's clips by name (a
// weapon's attack set). The Animator component is the thin front-end that game code talks to; the
// AnimationServer owns every animator's running state in flat storage and steps it in FrameEnd.
//
// No skeleton is posed here: what an animator produces is its current state, the time and
// normalized time in it, the cross-fade from the previous state, and clip events; a pose set
// (platform/anim/pose.h) turns that into limbs at draw time. Events call an operation
// (by its registered name) on every component of the animator's object that has one, once per pass
// over their time, also when one frame steps over several of them. They are sent after every
// animator has been stepped, so an event may change animators, make objects or destroy them.
//
// Content (content/resources/<path>.json):
//   { "type": "AnimatorController",
//     "parameters": [ {"name": "Move", "kind": "Float"}, {"name": "Attack", "kind": "Trigger"} ],
//     "clips": [ {"name": "Zombie_Attack", "length": 1.2, "loop": false,
//                 "events": [ {"time": 0.5, "function": "DoAttack", "float": 1} ]} ],
//     "states": [ {"name": "Idle", "clip": "Zombie_Idle"}, {"name": "Attack", "clip": "Zombie_Attack"} ],
//     "defaultState": "Idle",
//     "transitions": [
//       {"from": "Idle", "to": "Attack", "conditions": [{"parameter": "Attack", "mode": "If"}], "duration": 0.1},
//       {"from": "Attack", "to": "Idle", "exitTime": 1, "duration": 0.2},
//       {"from": "Any", "to": "Death", "conditions": [{"parameter": "Dead", "mode": "If"}]} ] }
//   { "type": "AnimatorOverride", "controller": "Anim/Player",
//     "clips": [ {"original": "Attack_1", "clip": {"name": "Sword_Attack_1", "length": 0.8}} ] }
//
// Rules:
//   - Parameter kinds: Float, Bool, Int, Trigger. A trigger stays set until a transition uses it
//     or ResetTrigger clears it.
//   - Condition modes: Greater, Less (floats and ints), Equals, NotEqual (ints), If, IfNot (bools
//     and triggers).
//   - A transition needs conditions, an exit time, or both. The exit time is in normalized time
//     (1 = the end of the clip); in a looping state it is met each time a pass crosses it.
//     `duration` is the cross-fade in seconds. "Any" transitions are checked first, then those of
//     the current state, in authored order; one transition at most per step, none during a fade.
//     An "Any" transition does not re-enter its own target unless `canTransitionToSelf` is set.
//   - CrossFade and Play switch at once: the named state becomes current at time 0, and the old
//     one fades out over the fade time. Entering a state again restarts it.
//   - Time in a state advances by frame time (game time, or real time for unscaled animators)
//     times the animator's speed times the state's speed. A state without a clip lasts 1 second.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace platform {

// A call made by a clip at a time (seconds from the clip's start).
struct AnimEvent {
  float time = 0;
  std::string function;
  OpArg argument;  // none, a float, an int or a string
};

struct AnimClip {
  std::string name;
  float length = 1;  // seconds
  bool loop = false;
  std::vector<AnimEvent> events;  // ordered by time
  static void Describe(TypeBuilder<AnimClip>& t);
};

enum class AnimParamKind : uint8_t { Float, Bool, Int, Trigger };

struct AnimParameter {
  std::string name;
  AnimParamKind kind = AnimParamKind::Float;
  float value = 0;  // the default; bools and triggers are 0 or 1
  int id = 0;       // Animator::StringToHash(name)
  static void Describe(TypeBuilder<AnimParameter>& t);
};

enum class AnimConditionMode : uint8_t { Greater, Less, Equals, NotEqual, If, IfNot };

struct AnimCondition {
  std::string parameter;
  AnimConditionMode mode = AnimConditionMode::If;
  float threshold = 0;
  int param = -1;  // index, resolved at load
  static void Describe(TypeBuilder<AnimCondition>& t);
};

struct AnimState {
  std::string name;
  std::string clip;  // a clip name, or empty for a state without motion
  float speed = 1;
  int clipIndex = -1;  // resolved at load
  static void Describe(TypeBuilder<AnimState>& t);
};

struct AnimTransition {
  std::string from;  // a state name, or "Any"
  std::string to;
  std::vector<AnimCondition> conditions;
  float exitTime = -1;  // normalized; below 0: none
  float duration = 0;   // cross-fade seconds
  bool canTransitionToSelf = false;
  int fromState = -1;  // resolved at load; -1 for "Any"
  int toState = -1;
  static void Describe(TypeBuilder<AnimTransition>& t);
};

class AnimatorController;

// What an animator plays: a controller, or an override set of one. Shares the controller's
// states, parameters and transitions, with its own list of clips.
class RuntimeController : public Asset {
 public:
  static constexpr const char* kTypeName = "RuntimeController";
  virtual const AnimatorController* graph() const = 0;
  // The clips in play, in the controller's order, with any overrides applied.
  virtual const std::vector<AnimClip>& clips() const = 0;
  // The first clip whose name contains `text` (case-sensitive), or none.
  const AnimClip* FindClipContaining(std::string_view text) const;
  const AnimClip* FindClip(std::string_view name) const;
};

class AnimatorController : public RuntimeController {
 public:
  static constexpr const char* kTypeName = "AnimatorController";
  std::vector<AnimParameter> parameters;
  std::vector<AnimClip> clipList;
  std::vector<AnimState> states;
  std::string defaultState;
  std::vector<AnimTransition> transitions;

  static void Describe(TypeBuilder<AnimatorController>& t);
  // Resolves names to indices; a broken reference is a ContentError naming the file and place.
  void OnLoaded() override;

  const AnimatorController* graph() const override { return this; }
  const std::vector<AnimClip>& clips() const override { return clipList; }
  int StateIndex(std::string_view name) const;
  int ParameterIndex(std::string_view name) const;
  int ParameterIndexById(int id) const;
  int defaultStateIndex() const { return defaultIndex_; }

 private:
  int defaultIndex_ = 0;
};

struct AnimClipOverride {
  std::string original;  // the name of the controller's clip to replace
  AnimClip clip;
  static void Describe(TypeBuilder<AnimClipOverride>& t);
};

class AnimatorOverride : public RuntimeController {
 public:
  static constexpr const char* kTypeName = "AnimatorOverride";
  std::shared_ptr<AnimatorController> controller;
  std::vector<AnimClipOverride> overrides;

  static void Describe(TypeBuilder<AnimatorOverride>& t);
  void OnLoaded() override;

  const AnimatorController* graph() const override { return controller.get(); }
  const std::vector<AnimClip>& clips() const override { return effective_; }

 private:
  std::vector<AnimClip> effective_;
};

class AnimationServer;

// One state as an animator shows it: none, or the state at a normalized time in its clip (the
// override's, where one replaces it; none for a state without a clip).
struct AnimPlayback {
  const AnimState* state = nullptr;
  const AnimClip* clip = nullptr;
  float normalizedTime = 0;
  bool loop = false;
};

class Animator : public Component {
 public:
  static constexpr const char* kTypeName = "Animator";
  std::shared_ptr<RuntimeController> controller;
  float speed = 1;
  bool unscaledTime = false;

  static void Describe(TypeBuilder<Animator>& t);
  // A stable id for a parameter or state name.
  static int StringToHash(std::string_view name);

  // Swaps the controller. An override of the same controller (or the controller of the current
  // override) keeps the state, its time and the parameters; any other controller starts over in
  // its default state with default parameters.
  void SetController(std::shared_ptr<RuntimeController> c);
  const std::shared_ptr<RuntimeController>& runtimeController() const { return controller; }
  // The clips of the controller in use (empty without one).
  const std::vector<AnimClip>& clips() const;

  void SetSpeed(float s) { speed = s; }

  // Parameters. An unknown name is ignored with a warning.
  void SetFloat(std::string_view name, float v);
  void SetBool(std::string_view name, bool v);
  void SetInteger(std::string_view name, int v);
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  float GetFloat(std::string_view name) const;
  bool GetBool(std::string_view name) const;
  int GetInteger(std::string_view name) const;
  bool HasParameter(std::string_view name) const;
  // The same by StringToHash id.
  void SetFloat(int id, float v);
  void SetInteger(int id, int v);
  void SetBool(int id, bool v);
  float GetFloat(int id) const;

  // Switches to a state at once, fading the old one out over `fadeSeconds`. False (with a
  // warning) for an unknown state.
  bool CrossFade(std::string_view state, float fadeSeconds);
  bool Play(std::string_view state) { return CrossFade(state, 0); }

  // What is playing.
  const std::string& currentStateName() const;
  bool IsInState(std::string_view name) const;
  const AnimClip* currentClip() const;
  float stateTime() const;       // seconds in the current state
  float normalizedTime() const;  // passes of the clip: 0.5 halfway through the first, 1.5 in the second
  bool isInTransition() const;
  const std::string& previousStateName() const;  // the state fading out, or empty
  float fadeWeight() const;                      // 0 at the start of a fade, 1 when it is done
  // The same for drawing: these read what the last step left and change nothing (no binding of a
  // newly set controller, no warning), so a frame drawn or not plays the same.
  AnimPlayback playing() const;
  AnimPlayback fadingOut() const;
  float PeekFloat(int id) const;  // 0 for a parameter the controller lacks

  void OnWake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class AnimationServer;
  int Slot() const;
  int slot_ = -1;
};

class AnimationServer : public Server {
 public:
  static constexpr Stage kStage = Stage::Animation;
  AnimationServer();
  ~AnimationServer() override;
  AnimationServer(const AnimationServer&) = delete;
  AnimationServer& operator=(const AnimationServer&) = delete;

  void FrameEnd(const Clock& clock) override;
  // Steps every enabled animator by the given game and real times, then sends the clip events.
  void Step(float deltaTime, float unscaledDeltaTime);
  int animatorCount() const;

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  friend class Animator;
  std::unique_ptr<Impl> impl_;
};

template <>
struct Codec<AnimEvent> {
  static void Read(AnimEvent& e, const Json& j, LoadContext& ctx);
  static Json Write(const AnimEvent& e);
  static void Remap(AnimEvent&, const std::function<Object*(Object*)>&) {}
};
template <>
struct Codec<AnimParamKind> {
  static void Read(AnimParamKind& k, const Json& j, LoadContext& ctx);
  static Json Write(const AnimParamKind& k);
  static void Remap(AnimParamKind&, const std::function<Object*(Object*)>&) {}
};
template <>
struct Codec<AnimConditionMode> {
  static void Read(AnimConditionMode& m, const Json& j, LoadContext& ctx);
  static Json Write(const AnimConditionMode& m);
  static void Remap(AnimConditionMode&, const std::function<Object*(Object*)>&) {}
};

}  // namespace platform
