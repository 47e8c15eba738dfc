// The animation server and the Animator component in front of it.
#include <algorithm>
#include <cmath>
#include <set>

#include "platform/anim/animation.h"

namespace platform {

// Plays state machines of clips: a server keeps one running slot per animator, moves its time
// forward at the end of a frame, takes transitions and sends clip events to components on the
// animator's object. A step works through the active slots first; Advance only queues the events
// that came due, and Dispatch calls their receivers after the loop. Animator is a front holding an
// index into the server's slot vector, claimed on first use. Its controller field can change
// directly, so stepping, CrossFade and the parameter setters compare it with the slot's copy and
// rebind before they use the graph.
constexpr double kSlack = 1e-5;

// One animator's running state.
struct AnimSlot {
  bool used = false;
  bool active = false;  // enabled and on an active object: stepped
  Animator* owner = nullptr;
  // Compared with the component's field to notice a swap. The two raw pointers below come from it,
  // and Bind sets all three together.
  std::shared_ptr<RuntimeController> controller;
  const AnimatorController* graph = nullptr;
  const std::vector<AnimClip>* clips = nullptr;
  // One float per graph parameter, in the graph's order. SetBool and SetTrigger store 0 or 1, and
  // integers are held as floats.
  std::vector<float> params;
  int state = -1;
  // Seconds in the state, already scaled by speed and not wrapped: a 2-second loop in its third
  // pass reads between 4 and 6.
  double time = 0;
  bool fresh = false;  // entered and not stepped yet: events at time 0 are still due
  int from = -1;       // the state fading out
  double fromTime = 0;
  // Both are in seconds and mean something only while from is 0 or more.
  float fade = 0, fadeDuration = 0;
};

struct AnimationServer::Impl {
  std::vector<AnimSlot> slots;
  std::vector<int> freeSlots;
  int count = 0;
  struct Pending {
    Handle<Animator> animator;
    std::string function;
    OpArg argument;
  };
  std::vector<Pending> pending;
  std::set<std::string, std::less<>> warned;

  int Allocate(Animator* owner) {
    int i;
    if (!freeSlots.empty()) {
      i = freeSlots.back();
      freeSlots.pop_back();
    } else {
      // Growing the vector can move the slots, so an AnimSlot reference must not be kept across a
      // call that may allocate. The index stays good.
      i = int(slots.size());
      slots.emplace_back();
    }
    slots[size_t(i)] = AnimSlot();
    slots[size_t(i)].used = true;
    slots[size_t(i)].owner = owner;
    ++count;
    return i;
  }

  void Release(int i) {
    // Resetting clears used, so Step passes over the slot, and lets go of the controller until the
    // index is handed out again.
    slots[size_t(i)] = AnimSlot();
    freeSlots.push_back(i);
    --count;
  }

  void Warn(const std::string& line) {
    // The set keeps each text it has seen, so a problem that recurs every frame is logged once.
    if (warned.insert(line).second) Log::Warning(line);
  }

  static void Bind(AnimSlot& s, std::shared_ptr<RuntimeController> c) {
    const AnimatorController* graph = c ? c->graph() : nullptr;
    bool sameGraph = graph && graph == s.graph;
    s.controller = std::move(c);
    s.graph = graph;
    s.clips = s.controller && graph ? &s.controller->clips() : nullptr;
    // With the same graph, the state and parameter indices still fit, so play goes on from the
    // same time and only the clips change.
    if (sameGraph) return;
    s.params.clear();
    s.from = -1;
    s.state = -1;
    if (!graph) return;
    // Parameters start at their authored values, in graph order, because conditions refer to them
    // by index.
    for (const AnimParameter& p : graph->parameters) s.params.push_back(p.value);
    s.state = graph->defaultStateIndex();
    s.time = 0;
    s.fresh = true;
  }

  static void Enter(AnimSlot& s, int state, float fadeSeconds) {
    // A fade needs a state to leave. If one is already running, the present state replaces the one
    // fading out, which is dropped at once.
    if (fadeSeconds > 0 && s.state >= 0) {
      s.from = s.state;
      s.fromTime = s.time;
      s.fade = 0;
      s.fadeDuration = fadeSeconds;
    } else {
      s.from = -1;
    }
    s.state = state;
    s.time = 0;
    s.fresh = true;
  }

  float Length(const AnimSlot& s, int state) const {
    int c = s.graph->states[size_t(state)].clipIndex;
    // A state without a clip counts as one second long, so its normalized time equals its seconds
    // and exit times still work.
    return c >= 0 ? (*s.clips)[size_t(c)].length : 1.0f;
  }

  // Advances a state's time, queueing the events passed on the way.
  void Advance(AnimSlot& s, int state, double& t, bool fresh, double step) {
    const AnimState& st = s.graph->states[size_t(state)];
    double from = t, to = t + step * st.speed;
    t = to;
    if (st.clipIndex < 0) return;
    const AnimClip& clip = (*s.clips)[size_t(st.clipIndex)];
    if (clip.events.empty()) return;
    // With the slack, an event at 0.5 is due when a step ends at 0.499995. The next step starts
    // there and needs more than 0.500005, so it does not send the event again. A fresh state also
    // takes events at its very start, which the open lower end would leave out.
    double L = clip.length;
    // Windows are (from, to], shifted by a hair so that frame times summed in float still reach a
    // time authored at a round number on the frame that should reach it.
    auto due = [&](double at) { return (fresh ? at >= from : at > from + kSlack) && at <= to + kSlack; };
    // Time runs on past the end of a clip that does not loop, so its events lie behind it and are
    // not sent again.
    if (!clip.loop) {
      for (const AnimEvent& e : clip.events)
        if (due(e.time)) pending.push_back({s.owner, e.function, e.argument});
      return;
    }
    // Each pass over the clip sends its events once; a frame that covers many passes sends at
    // most a few of them, the latest.
    int64_t first = int64_t(std::floor(from / L)), last = int64_t(std::floor(to / L));
    // For a 2-second loop stepped from 1.9 to 2.1, first is 0 and last is 1, and an event at time
    // 0 is due as 1 * 2 + 0. The limit keeps at most eight passes, so a huge step cannot flood the
    // queue.
    first = std::max(first, last - 7);
    for (int64_t k = first; k <= last; ++k)
      for (const AnimEvent& e : clip.events)
        if (due(double(k) * L + e.time)) pending.push_back({s.owner, e.function, e.argument});
  }

  static bool Met(const AnimSlot& s, const AnimCondition& c) {
    float v = s.params[size_t(c.param)];
    switch (c.mode) {
      case AnimConditionMode::Greater: return v > c.threshold;
      case AnimConditionMode::Less: return v < c.threshold;
      // Both sides are cut to whole numbers, so a stored 2.7 equals a threshold of 2.
      case AnimConditionMode::Equals: return int(v) == int(c.threshold);
      case AnimConditionMode::NotEqual: return int(v) != int(c.threshold);
      case AnimConditionMode::If: return v != 0;
      case AnimConditionMode::IfNot: return v == 0;
    }
    return false;
  }

  // Normalized times before and after this step's advance.
  bool Take(AnimSlot& s, const AnimTransition& t, double n0, double n1, bool fresh, bool looping) {
    // A transition from any state would otherwise restart its own target on each step while its
    // conditions hold.
    if (t.fromState < 0 && t.toState == s.state && !t.canTransitionToSelf) return false;
    // A negative exit time means there is none, and the conditions alone decide.
    if (t.exitTime >= 0) {
      if (looping) {
        // In a loop the exit point comes round once per pass and counts only on the step that
        // crosses it. With 0.75, going from 1.7 to 1.8 raises the floor from 0 to 1. The last test
        // holds back an exit time above 1: with 1.5, going from 0.4 to 0.6 also raises the floor,
        // but 0.6 is too early.
        double e = t.exitTime;
        double before = fresh ? n0 - 1e-9 : n0;
        if (!(std::floor(n1 + kSlack - e) > std::floor(before + kSlack - e)) || n1 + kSlack < e) return false;
      } else if (n1 + kSlack < t.exitTime) {
        return false;
      }
    }
    for (const AnimCondition& c : t.conditions)
      if (!Met(s, c)) return false;
    // Triggers are used up only after every condition has passed, so a transition that fails
    // leaves them set for another one or a later step.
    for (const AnimCondition& c : t.conditions)
      if (s.graph->parameters[size_t(c.param)].kind == AnimParamKind::Trigger) s.params[size_t(c.param)] = 0;
    Enter(s, t.toState, t.duration);
    return true;
  }

  void StepSlot(AnimSlot& s, float dt, float udt) {
    Animator& a = *s.owner;
    // The field can be assigned without SetController; the swap then takes effect here, before any
    // index is used.
    if (a.controller.get() != s.controller.get()) Bind(s, a.controller);
    if (!s.graph || s.state < 0) return;
    // A negative speed counts as 0, since the event windows expect time to stand still or move
    // forward.
    double step = double(a.unscaledTime ? udt : dt) * std::max(0.0f, a.speed);
    // The state and its fresh flag are copied because the step changes the flag, and a transition
    // changes both.
    int state = s.state;
    bool fresh = s.fresh;
    float L = Length(s, state);
    double n0 = s.time / L;
    Advance(s, state, s.time, fresh, step);
    s.fresh = false;
    double n1 = s.time / L;
    if (s.from >= 0) {
      Advance(s, s.from, s.fromTime, false, step);
      // The fade runs on the animator's step, not the state's speed: at animator speed 2, a fade
      // of 0.5 seconds takes 0.25. A loop's exit point crossed during the fade is passed over
      // until the next pass.
      s.fade += float(step);
      if (s.fade >= s.fadeDuration) s.from = -1;
      return;  // no transitions while a fade runs
    }
    int clip = s.graph->states[size_t(state)].clipIndex;
    bool looping = clip >= 0 && (*s.clips)[size_t(clip)].loop;
    // Transitions from any state come before the state's own, each group in authored order. The
    // first one taken ends the step, and the new state starts at time 0 on the next.
    for (const AnimTransition& t : s.graph->transitions)
      if (t.fromState < 0 && Take(s, t, n0, n1, fresh, looping)) return;
    for (const AnimTransition& t : s.graph->transitions)
      if (t.fromState == state && Take(s, t, n0, n1, fresh, looping)) return;
  }

  void Dispatch() {
    // The queue is moved out first, so events queued while receivers run land in a new list
    // instead of the one being walked.
    auto events = std::move(pending);
    pending.clear();
    for (Pending& p : events) {
      Animator* a = p.animator.get();
      if (!a || a->destroyed()) continue;
      Engine& engine = a->engine();
      // Receivers are collected as handles before any is called, because an operation may add or
      // destroy components. Each handle is looked up again just before its call.
      std::vector<Handle<Component>> receivers;
      for (auto& c : a->object().components())
        if (!c->destroyed() && c->type().operations.count(p.function)) receivers.emplace_back(c.get());
      if (receivers.empty()) {
        Warn("animation event \"" + p.function + "\" on " + a->object().Path() + " has no receiver");
        continue;
      }
      for (auto& r : receivers)
        if (Component* c = r.get()) engine.CallOperation(*c, p.function, p.argument, "clip event");
    }
  }
};

// ---- The server ----

AnimationServer::AnimationServer() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
AnimationServer::~AnimationServer() = default;

void AnimationServer::FrameEnd(const Clock& clock) { Step(clock.deltaTime, clock.unscaledDeltaTime); }

// Both time deltas are passed down because each animator chooses its own clock. Inactive slots
// keep their state and time.
void AnimationServer::Step(float dt, float udt) {
  // Slots may be added by events only, which run after the loop.
  for (AnimSlot& s : impl_->slots)
    if (s.used && s.active) impl_->StepSlot(s, dt, udt);
  impl_->Dispatch();
}

int AnimationServer::animatorCount() const { return impl_->count; }

// ---- The component ----

void Animator::Describe(TypeBuilder<Animator>& t) {
  t.Field("controller", &Animator::controller);
  t.Field("speed", &Animator::speed);
  t.Field("unscaledTime", &Animator::unscaledTime);
}

int Animator::StringToHash(std::string_view name) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (char c : name) {
    // The cast to an unsigned byte keeps characters above 127 from being sign-extended into the
    // hash.
    h ^= uint8_t(c);
    h *= 16777619u;
  }
  // Dropping the top bit keeps ids from being negative: "a" hashes to 0xE40C292C and gives
  // 0x640C292C. OnLoaded stores parameter ids through this same function, so the two agree.
  return int(h & 0x7fffffff);
}

int Animator::Slot() const {
  if (slot_ < 0) {
    // Const getters may be the first to need a slot, so it is claimed here on demand and bound at
    // once to give them the authored values.
    auto& self = const_cast<Animator&>(*this);
    auto& impl = engine().ServerOf<AnimationServer>().impl();
    self.slot_ = impl.Allocate(&self);
    AnimationServer::Impl::Bind(impl.slots[size_t(slot_)], controller);
  }
  return slot_;
}

namespace {
AnimSlot& SlotOf(const Animator& a, int slot) {
  return a.engine().ServerOf<AnimationServer>().impl().slots[size_t(slot)];
}
}  // namespace

void Animator::OnWake() { Slot(); }

void Animator::OnEnable() { SlotOf(*this, Slot()).active = true; }

void Animator::OnDisable() {
  // Only the stepping stops; enabling again resumes the same state at the same time. No slot is
  // claimed just to turn it off.
  if (slot_ >= 0) SlotOf(*this, slot_).active = false;
}

void Animator::OnDestroy() {
  if (slot_ < 0) return;
  // The server may already be gone when the component is destroyed. The index is forgotten
  // afterwards because another animator can be given it.
  if (auto* server = engine().server<AnimationServer>()) server->impl().Release(slot_);
  slot_ = -1;
}

void Animator::SetController(std::shared_ptr<RuntimeController> c) {
  controller = std::move(c);
  // Binding now rather than at the next step lets calls right after this one see the new graph.
  AnimationServer::Impl::Bind(SlotOf(*this, Slot()), controller);
}

const std::vector<AnimClip>& Animator::clips() const {
  static const std::vector<AnimClip> none;
  return controller ? controller->clips() : none;
}

namespace {

// The slot, synced with the component's controller field, and the parameter's index; -1 (with a
// warning) when there is no such parameter.
int ParamOf(const Animator& a, AnimSlot& s, std::string_view name, AnimationServer::Impl& impl) {
  // Rebinding comes before the lookup, because an index from the old graph could point at another
  // parameter in the new one.
  if (a.controller.get() != s.controller.get()) AnimationServer::Impl::Bind(s, a.controller);
  int i = s.graph ? s.graph->ParameterIndex(name) : -1;
  if (i < 0) impl.Warn("animator on " + a.object().Path() + " has no parameter \"" + std::string(name) + "\"");
  return i;
}

int ParamById(const Animator& a, AnimSlot& s, int id, AnimationServer::Impl& impl) {
  if (a.controller.get() != s.controller.get()) AnimationServer::Impl::Bind(s, a.controller);
  int i = s.graph ? s.graph->ParameterIndexById(id) : -1;
  if (i < 0) impl.Warn("animator on " + a.object().Path() + " has no parameter with id " + std::to_string(id));
  return i;
}

}  // namespace

namespace {
// The server's state and the animator's slot in it, for the calls below.
struct SlotRef {
  AnimationServer::Impl& impl;
  AnimSlot& slot;
};
// Callers pass Slot() as the argument, so any allocation is over before the reference into the
// vector is taken.
SlotRef RefOf(const Animator& a, int slot) {
  auto& impl = a.engine().ServerOf<AnimationServer>().impl();
  return {impl, impl.slots[size_t(slot)]};
}
}  // namespace

void Animator::SetFloat(std::string_view name, float v) {
  auto [impl, s] = RefOf(*this, Slot());
  if (int i = ParamOf(*this, s, name, impl); i >= 0) s.params[size_t(i)] = v;
}
void Animator::SetBool(std::string_view name, bool v) {
  auto [impl, s] = RefOf(*this, Slot());
  if (int i = ParamOf(*this, s, name, impl); i >= 0) s.params[size_t(i)] = v ? 1.0f : 0.0f;
}
void Animator::SetInteger(std::string_view name, int v) {
  auto [impl, s] = RefOf(*this, Slot());
  // Whole numbers above 16777216 lose precision as floats: 16777217 is stored as 16777216.
  if (int i = ParamOf(*this, s, name, impl); i >= 0) s.params[size_t(i)] = float(v);
}
void Animator::SetTrigger(std::string_view name) {
  auto [impl, s] = RefOf(*this, Slot());
  // The trigger stays set until a transition uses it or ResetTrigger clears it. Setting it twice
  // still fires one transition.
  if (int i = ParamOf(*this, s, name, impl); i >= 0) s.params[size_t(i)] = 1;
}
void Animator::ResetTrigger(std::string_view name) {
  auto [impl, s] = RefOf(*this, Slot());
  if (int i = ParamOf(*this, s, name, impl); i >= 0) s.params[size_t(i)] = 0;
}
float Animator::GetFloat(std::string_view name) const {
  auto [impl, s] = RefOf(*this, Slot());
  int i = ParamOf(*this, s, name, impl);
  return i >= 0 ? s.params[size_t(i)] : 0.0f;
}
bool Animator::GetBool(std::string_view name) const { return GetFloat(name) != 0; }
int Animator::GetInteger(std::string_view name) const { return int(GetFloat(name)); }
bool Animator::HasParameter(std::string_view name) const {
  // Asks the component's own controller, so it needs no slot and a missing name gives no warning.
  return controller && controller->graph() && controller->graph()->ParameterIndex(name) >= 0;
}
void Animator::SetFloat(int id, float v) {
  auto [impl, s] = RefOf(*this, Slot());
  if (int i = ParamById(*this, s, id, impl); i >= 0) s.params[size_t(i)] = v;
}
void Animator::SetInteger(int id, int v) { SetFloat(id, float(v)); }
void Animator::SetBool(int id, bool v) { SetFloat(id, v ? 1.0f : 0.0f); }
float Animator::GetFloat(int id) const {
  auto [impl, s] = RefOf(*this, Slot());
  int i = ParamById(*this, s, id, impl);
  return i >= 0 ? s.params[size_t(i)] : 0.0f;
}

bool Animator::CrossFade(std::string_view state, float fadeSeconds) {
  auto [impl, s] = RefOf(*this, Slot());
  if (controller.get() != s.controller.get()) AnimationServer::Impl::Bind(s, controller);
  int target = s.graph ? s.graph->StateIndex(state) : -1;
  if (target < 0) {
    impl.Warn("animator on " + object().Path() + " has no state \"" + std::string(state) + "\"");
    return false;
  }
  // Enters the state whatever the transitions say, even during a fade. Naming the current state
  // restarts it, and a fade of 0 or less is a plain cut.
  AnimationServer::Impl::Enter(s, target, std::max(0.0f, fadeSeconds));
  return true;
}

namespace {
// The name getters return references, so the "no state" answer has to outlive the call.
const std::string kNoState;
}

const std::string& Animator::currentStateName() const {
  AnimSlot& s = SlotOf(*this, Slot());
  return s.graph && s.state >= 0 ? s.graph->states[size_t(s.state)].name : kNoState;
}

bool Animator::IsInState(std::string_view name) const { return currentStateName() == name; }

const AnimClip* Animator::currentClip() const {
  AnimSlot& s = SlotOf(*this, Slot());
  if (!s.graph || s.state < 0) return nullptr;
  int c = s.graph->states[size_t(s.state)].clipIndex;
  return c >= 0 ? &(*s.clips)[size_t(c)] : nullptr;
}

float Animator::stateTime() const {
  AnimSlot& s = SlotOf(*this, Slot());
  return float(s.time);
}

float Animator::normalizedTime() const {
  auto [impl, s] = RefOf(*this, Slot());
  if (!s.graph || s.state < 0) return 0;
  // Whole numbers count finished passes: 2.25 in a loop is a quarter of the way through the third.
  return float(s.time / impl.Length(s, s.state));
}

bool Animator::isInTransition() const {
  AnimSlot& s = SlotOf(*this, Slot());
  return s.from >= 0;
}

const std::string& Animator::previousStateName() const {
  AnimSlot& s = SlotOf(*this, Slot());
  return s.graph && s.from >= 0 ? s.graph->states[size_t(s.from)].name : kNoState;
}

float Animator::fadeWeight() const {
  AnimSlot& s = SlotOf(*this, Slot());
  // The weight of the state being entered: 0.1 seconds into a 0.4-second fade gives 0.25. Without
  // a fade it is 1.
  return s.from >= 0 && s.fadeDuration > 0 ? std::min(1.0f, s.fade / s.fadeDuration) : 1.0f;
}

AnimPlayback Animator::playing() const {
  // Only looks, so an animator without a slot gets an empty answer instead of claiming one.
  if (slot_ < 0) return {};
  auto [impl, s] = RefOf(*this, slot_);
  if (!s.graph || s.state < 0) return {};
  int c = s.graph->states[size_t(s.state)].clipIndex;
  const AnimClip* clip = c >= 0 ? &(*s.clips)[size_t(c)] : nullptr;
  return {&s.graph->states[size_t(s.state)], clip, float(s.time / impl.Length(s, s.state)), clip && clip->loop};
}

AnimPlayback Animator::fadingOut() const {
  if (slot_ < 0) return {};
  auto [impl, s] = RefOf(*this, slot_);
  if (!s.graph || s.from < 0) return {};
  int c = s.graph->states[size_t(s.from)].clipIndex;
  const AnimClip* clip = c >= 0 ? &(*s.clips)[size_t(c)] : nullptr;
  return {&s.graph->states[size_t(s.from)], clip, float(s.fromTime / impl.Length(s, s.from)), clip && clip->loop};
}

float Animator::PeekFloat(int id) const {
  if (slot_ < 0) return 0;
  auto [impl, s] = RefOf(*this, slot_);
  int i = s.graph ? s.graph->ParameterIndexById(id) : -1;
  // Unlike GetFloat, this neither claims a slot, rebinds nor warns; an unknown id simply reads as
  // 0.
  return i >= 0 && size_t(i) < s.params.size() ? s.params[size_t(i)] : 0.0f;
}

}  // namespace platform
