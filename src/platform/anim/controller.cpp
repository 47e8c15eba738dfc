// Controller and override assets: their authored form and the checks that resolve their names.
#include <algorithm>

#include "platform/anim/animation.h"

namespace platform {

namespace {

// Describes the authored fields of controller and override assets, reads and writes their events
// and enums as JSON, and on load checks them and turns names into indices. Clips, parameters and
// states are checked before transitions, which look up states and parameters by name. The animator
// then works with the stored indices alone while stepping. An override copies its controller's
// clip list and replaces entries in place, so indices resolved for the controller fit the copy
// too.
std::string At(const char* list, size_t i) { return std::string(list) + "[" + std::to_string(i) + "]"; }

void CheckClip(const Asset& a, const AnimClip& c, const std::string& where) {
  if (c.name.empty()) FailAsset(a, where + ".name", "a clip needs a name");
  // Written as a negation so that NaN is refused along with 0 and less. Stepping divides by the
  // length.
  if (!(c.length > 0)) FailAsset(a, where + ".length", "a clip's length must be above 0 seconds");
  // An event exactly at the clip's length is accepted. Failures name the exact place, such as
  // clips[0].events[2].time.
  for (size_t i = 0; i < c.events.size(); ++i)
    if (c.events[i].time > c.length)
      FailAsset(a, where + "." + At("events", i) + ".time", "the event lies after the end of the clip");
}

void SortEvents(AnimClip& c) {
  // Events are queued in list order, so sorting makes them go out by time. The stable sort keeps
  // the authored order for events at the same time.
  std::stable_sort(c.events.begin(), c.events.end(),
                   [](const AnimEvent& x, const AnimEvent& y) { return x.time < y.time; });
}

bool NumericMode(AnimConditionMode m) {
  return m == AnimConditionMode::Greater || m == AnimConditionMode::Less || m == AnimConditionMode::Equals ||
         m == AnimConditionMode::NotEqual;
}

}  // namespace

// ---- Authored forms ----

void AnimClip::Describe(TypeBuilder<AnimClip>& t) {
  t.Field("name", &AnimClip::name);
  t.Field("length", &AnimClip::length);
  t.Field("loop", &AnimClip::loop);
  t.Field("events", &AnimClip::events);
}

void AnimParameter::Describe(TypeBuilder<AnimParameter>& t) {
  // The id is left out of the authored form because OnLoaded computes it from the name.
  t.Field("name", &AnimParameter::name);
  t.Field("kind", &AnimParameter::kind);
  t.Field("value", &AnimParameter::value);
}

void AnimCondition::Describe(TypeBuilder<AnimCondition>& t) {
  // The parameter is authored by name; OnLoaded stores its index in param, which is what stepping
  // reads.
  t.Field("parameter", &AnimCondition::parameter);
  t.Field("mode", &AnimCondition::mode);
  t.Field("threshold", &AnimCondition::threshold);
}

void AnimState::Describe(TypeBuilder<AnimState>& t) {
  t.Field("name", &AnimState::name);
  t.Field("clip", &AnimState::clip);
  t.Field("speed", &AnimState::speed);
}

void AnimTransition::Describe(TypeBuilder<AnimTransition>& t) {
  // Both ends are authored as state names, with "Any" allowed for from. OnLoaded turns them into
  // fromState and toState.
  t.Field("from", &AnimTransition::from);
  t.Field("to", &AnimTransition::to);
  t.Field("conditions", &AnimTransition::conditions);
  t.Field("exitTime", &AnimTransition::exitTime);
  t.Field("duration", &AnimTransition::duration);
  t.Field("canTransitionToSelf", &AnimTransition::canTransitionToSelf);
}

void AnimClipOverride::Describe(TypeBuilder<AnimClipOverride>& t) {
  t.Field("original", &AnimClipOverride::original);
  t.Field("clip", &AnimClipOverride::clip);
}

void AnimatorController::Describe(TypeBuilder<AnimatorController>& t) {
  t.Field("parameters", &AnimatorController::parameters);
  // The authored key is "clips" although the member is clipList; error paths use the key.
  t.Field("clips", &AnimatorController::clipList);
  t.Field("states", &AnimatorController::states);
  t.Field("defaultState", &AnimatorController::defaultState);
  t.Field("transitions", &AnimatorController::transitions);
}

void AnimatorOverride::Describe(TypeBuilder<AnimatorOverride>& t) {
  t.Field("controller", &AnimatorOverride::controller);
  t.Field("clips", &AnimatorOverride::overrides);
}

void Codec<AnimEvent>::Read(AnimEvent& e, const Json& j, LoadContext& ctx) {
  if (!j.is_object()) return ctx.Error("expected an event: {\"time\": seconds, \"function\": name}");
  int arguments = 0;
  // Starting from a fresh event keeps nothing of the old value, so a key that is absent leaves its
  // default.
  e = AnimEvent();
  for (auto& [key, value] : j.items()) {
    ScopedWhere w(ctx, key);
    if (key == "time") {
      if (!value.is_number() || value.get<float>() < 0) ctx.Error("expected a time of 0 seconds or more");
      else ReadFloat(e.time, value, ctx);
    } else if (key == "function") {
      if (!value.is_string() || value.get<std::string>().empty()) ctx.Error("expected an operation name");
      else e.function = value.get<std::string>();
    } else if (key == "float") {
      // Counted before the value is checked, so a second argument key is reported even if one of
      // them is malformed.
      ++arguments;
      // The key, not the look of the number, picks the argument's type: 2 under "float" is stored
      // as a float and under "int" as an int.
      if (float f = 0; ReadFloat(f, value, ctx)) e.argument = f;
    } else if (key == "int") {
      ++arguments;
      if (!value.is_number_integer()) ctx.Error("expected a whole number");
      else e.argument = value.get<int>();
    } else if (key == "string") {
      ++arguments;
      if (!value.is_string()) ctx.Error("expected a text");
      else e.argument = value.get<std::string>();
    } else {
      ctx.Error("unknown event key \"" + key + "\"");
    }
  }
  // Asks only about a missing key, since an empty or wrong value was already reported in the loop.
  if (e.function.empty() && !j.contains("function")) ctx.Error("an event needs a \"function\"");
  if (arguments > 1) ctx.Error("an event takes one argument at most (\"float\", \"int\" or \"string\")");
}

Json Codec<AnimEvent>::Write(const AnimEvent& e) {
  Json j = Json::object();
  j["time"] = e.time;
  j["function"] = e.function;
  // The held type picks the key, so Read gets the same type back. An event without an argument
  // writes none of the three.
  if (auto* f = std::get_if<float>(&e.argument)) j["float"] = *f;
  else if (auto* i = std::get_if<int>(&e.argument)) j["int"] = *i;
  else if (auto* s = std::get_if<std::string>(&e.argument)) j["string"] = *s;
  return j;
}

namespace {
// Positions in both lists must match the enums' values: reading casts the position to the enum,
// and writing uses the enum as the position. A new value has to go into both in the same place.
constexpr const char* kKinds[] = {"Float", "Bool", "Int", "Trigger"};
constexpr const char* kModes[] = {"Greater", "Less", "Equals", "NotEqual", "If", "IfNot"};

// Compares exact names, case included. When nothing matches, the output keeps its old value and
// the error lists the choices, as in: expected a parameter kind: "Float", "Bool", "Int",
// "Trigger".
template <class E, size_t N>
void ReadName(E& out, const Json& j, LoadContext& ctx, const char* const (&names)[N], const char* what) {
  if (j.is_string())
    for (size_t i = 0; i < N; ++i)
      if (j.get<std::string>() == names[i]) return void(out = static_cast<E>(i));
  std::string list;
  for (size_t i = 0; i < N; ++i) list += std::string(i ? ", " : "") + "\"" + names[i] + "\"";
  ctx.Error(std::string("expected ") + what + ": " + list);
}
}  // namespace

void Codec<AnimParamKind>::Read(AnimParamKind& k, const Json& j, LoadContext& ctx) {
  ReadName(k, j, ctx, kKinds, "a parameter kind");
}
Json Codec<AnimParamKind>::Write(const AnimParamKind& k) { return kKinds[size_t(k)]; }
void Codec<AnimConditionMode>::Read(AnimConditionMode& m, const Json& j, LoadContext& ctx) {
  ReadName(m, j, ctx, kModes, "a condition mode");
}
Json Codec<AnimConditionMode>::Write(const AnimConditionMode& m) { return kModes[size_t(m)]; }

// ---- Resolution ----

void AnimatorController::OnLoaded() {
  for (size_t i = 0; i < clipList.size(); ++i) {
    CheckClip(*this, clipList[i], At("clips", i));
    // Sorting here also serves overrides, which copy this list and sort only the clips they
    // replace.
    SortEvents(clipList[i]);
    // Clips are looked up by name, so a name must mean one clip. Comparing with earlier entries
    // only puts the error on the later of the two.
    for (size_t k = 0; k < i; ++k)
      if (clipList[k].name == clipList[i].name)
        FailAsset(*this, At("clips", i) + ".name", "two clips are named \"" + clipList[i].name + "\"");
  }
  for (size_t i = 0; i < parameters.size(); ++i) {
    AnimParameter& p = parameters[i];
    if (p.name.empty()) FailAsset(*this, At("parameters", i) + ".name", "a parameter needs a name");
    for (size_t k = 0; k < i; ++k)
      if (parameters[k].name == p.name)
        FailAsset(*this, At("parameters", i) + ".name", "two parameters are named \"" + p.name + "\"");
    p.id = Animator::StringToHash(p.name);
    // Any value other than 0 becomes 1, so an authored 5 reads back the same as a bool set to
    // true.
    if (p.kind == AnimParamKind::Bool || p.kind == AnimParamKind::Trigger) p.value = p.value != 0 ? 1.0f : 0.0f;
  }
  if (states.empty()) FailAsset(*this, "states", "a controller needs at least one state");
  for (size_t i = 0; i < states.size(); ++i) {
    AnimState& s = states[i];
    std::string where = At("states", i);
    // "Any" is reserved because transitions use it to mean every state.
    if (s.name.empty() || s.name == "Any") FailAsset(*this, where + ".name", "a state needs a name other than \"Any\"");
    for (size_t k = 0; k < i; ++k)
      if (states[k].name == s.name) FailAsset(*this, where + ".name", "two states are named \"" + s.name + "\"");
    // Event windows run from the old time up to the new one, so a state's time must not go
    // backwards.
    if (s.speed < 0) FailAsset(*this, where + ".speed", "a state's speed cannot be negative");
    // Stays -1 for a state that names no clip, which is allowed; such a state still runs and can
    // be left.
    s.clipIndex = -1;
    if (!s.clip.empty()) {
      for (size_t c = 0; c < clipList.size(); ++c)
        if (clipList[c].name == s.clip) s.clipIndex = int(c);
      if (s.clipIndex < 0) FailAsset(*this, where + ".clip", "no clip named \"" + s.clip + "\"");
    }
  }
  // Without a named default, play begins in the first state; the check above requires at least
  // one.
  defaultIndex_ = 0;
  if (!defaultState.empty()) {
    defaultIndex_ = StateIndex(defaultState);
    if (defaultIndex_ < 0) FailAsset(*this, "defaultState", "no state named \"" + defaultState + "\"");
  }
  for (size_t i = 0; i < transitions.size(); ++i) {
    AnimTransition& t = transitions[i];
    std::string where = At("transitions", i);
    t.fromState = t.from == "Any" ? -1 : StateIndex(t.from);
    // StateIndex also gives -1 for an unknown name, the same value that stands for "Any", so the
    // text has to be tested as well.
    if (t.from != "Any" && t.fromState < 0) FailAsset(*this, where + ".from", "no state named \"" + t.from + "\"");
    t.toState = StateIndex(t.to);
    if (t.toState < 0) FailAsset(*this, where + ".to", "no state named \"" + t.to + "\"");
    if (t.duration < 0) FailAsset(*this, where + ".duration", "a fade cannot be negative");
    if (t.conditions.empty() && t.exitTime < 0)
      FailAsset(*this, where, "a transition needs conditions or an exit time, or it would fire at once every time");
    for (size_t c = 0; c < t.conditions.size(); ++c) {
      AnimCondition& cond = t.conditions[c];
      std::string at = where + "." + At("conditions", c);
      cond.param = ParameterIndex(cond.parameter);
      if (cond.param < 0) FailAsset(*this, at + ".parameter", "no parameter named \"" + cond.parameter + "\"");
      // Indexes with the parameter just resolved, so the check above must come first.
      AnimParamKind kind = parameters[size_t(cond.param)].kind;
      bool numeric = kind == AnimParamKind::Float || kind == AnimParamKind::Int;
      bool equality = cond.mode == AnimConditionMode::Equals || cond.mode == AnimConditionMode::NotEqual;
      // Float takes Greater and Less, Int takes those plus Equals and NotEqual, and Bool and
      // Trigger take If and IfNot. Equals on a Float gets past the first test, as both are
      // numeric, and is refused by the second.
      if (numeric != NumericMode(cond.mode) || (equality && kind != AnimParamKind::Int))
        FailAsset(*this, at + ".mode",
                  "mode \"" + std::string(kModes[size_t(cond.mode)]) + "\" does not suit the " + kKinds[size_t(kind)] +
                      " parameter \"" + cond.parameter + "\"");
    }
  }
}

int AnimatorController::StateIndex(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return int(i);
  return -1;
}

int AnimatorController::ParameterIndex(std::string_view name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return int(i);
  return -1;
}

int AnimatorController::ParameterIndexById(int id) const {
  // Finds the id that OnLoaded stored, so it works only once the controller has been loaded.
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].id == id) return int(i);
  return -1;
}

void AnimatorOverride::OnLoaded() {
  if (!controller) FailAsset(*this, "controller", "an override needs the controller it changes");
  // Copying the whole list keeps each clip at its index, so clips that are not overridden play as
  // in the controller.
  effective_ = controller->clipList;
  for (size_t i = 0; i < overrides.size(); ++i) {
    const AnimClipOverride& o = overrides[i];
    std::string where = At("clips", i);
    CheckClip(*this, o.clip, where + ".clip");
    // Searches the controller's own list, because an earlier override may already have changed a
    // name in the copy. If two entries name the same original, the later one wins.
    auto it = std::find_if(controller->clipList.begin(), controller->clipList.end(),
                           [&](const AnimClip& c) { return c.name == o.original; });
    if (it == controller->clipList.end())
      FailAsset(*this, where + ".original", "the controller has no clip named \"" + o.original + "\"");
    AnimClip& slot = effective_[size_t(it - controller->clipList.begin())];
    // The whole clip is replaced, its name, length, looping and events included, so the events
    // need their own sorting.
    slot = o.clip;
    SortEvents(slot);
  }
}

const AnimClip* RuntimeController::FindClipContaining(std::string_view text) const {
  // The first match in list order wins. The pointer refers into the clip list itself and lasts
  // only as long as that list is unchanged.
  for (const AnimClip& c : clips())
    if (c.name.find(text) != std::string::npos) return &c;
  return nullptr;
}

const AnimClip* RuntimeController::FindClip(std::string_view name) const {
  for (const AnimClip& c : clips())
    if (c.name == name) return &c;
  return nullptr;
}

}  // namespace platform
