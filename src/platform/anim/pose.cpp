// Pose sets: their authored form, their load checks, and sampling an animator's pose.
#include "platform/anim/pose.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"

namespace platform {

namespace {

// Builds one step of the place shown in a load error: At("poses", 2) gives "poses[2]", and
// OnLoaded joins such steps with dots.
std::string At(const std::string& list, size_t i) { return list + "[" + std::to_string(i) + "]"; }

// The result indexes a vector's components in Add; -1 covers any other text, capitals included,
// and OnLoaded reports it.
int AxisOf(std::string_view name) { return name == "x" ? 0 : name == "y" ? 1 : name == "z" ? 2 : -1; }

// A looping state shows the same pose at each pass; any other holds its last frame.
float PassTime(float normalizedTime, bool loop) {
  if (!loop) return std::clamp(normalizedTime, 0.0f, 1.0f);
  // Keeps the fraction of the pass: 2.25 gives 0.25. Exactly 2.0 gives 0, which the return below
  // turns into 1, while a time of 0 stays 0.
  float t = normalizedTime - std::floor(normalizedTime);
  // The end of a pass is drawn as its end, not as the start of the next one.
  return t == 0 && normalizedTime > 0 ? 1.0f : t;
}

}  // namespace

void Codec<PoseKey>::Read(PoseKey& k, const Json& j, LoadContext& ctx) {
  if (!j.is_array() || j.size() != 2) return ctx.Error("expected a key [time, value]");
  ReadFloat(k.time, j[0], ctx);
  ReadFloat(k.value, j[1], ctx);
}

Json Codec<PoseKey>::Write(const PoseKey& k) { return Json::array({k.time, k.value}); }

void PoseChannel::Describe(TypeBuilder<PoseChannel>& t) {
  t.Field("part", &PoseChannel::part);
  t.Field("rotate", &PoseChannel::rotate);
  t.Field("move", &PoseChannel::move);
  t.Field("keys", &PoseChannel::keys);
  t.Field("scaleBy", &PoseChannel::scaleBy);
}

// Finds the first key at or after t and eases from the key before it. The search relies on the
// time order that OnLoaded checks.
float PoseChannel::At(float t) const {
  if (keys.empty()) return 0;
  if (t <= keys.front().time) return keys.front().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    const PoseKey& b = keys[i];
    // With two keys at one time, t equal to it ends on the first key's value and any later t
    // starts from the last one's, so such a pair makes a jump.
    if (t > b.time) continue;
    const PoseKey& a = keys[i - 1];
    float span = b.time - a.time;
    float u = span > 0 ? (t - a.time) / span : 1.0f;
    // For keys [0, 30] and [0.5, -30] at t = 0.125, u goes from 0.25 to 0.15625 and the value is
    // 20.625.
    u = u * u * (3 - 2 * u);
    return a.value + (b.value - a.value) * u;
  }
  return keys.back().value;
}

void StatePose::Describe(TypeBuilder<StatePose>& t) {
  t.Field("state", &StatePose::state);
  t.Field("clip", &StatePose::clip);
  t.Field("channels", &StatePose::channels);
}

void PoseSet::Describe(TypeBuilder<PoseSet>& t) { t.Field("poses", &PoseSet::poses); }

void PoseSet::OnLoaded() {
  for (size_t i = 0; i < poses.size(); ++i) {
    StatePose& p = poses[i];
    std::string where = At("poses", i);
    if (p.state.empty()) FailAsset(*this, where + ".state", "a pose needs the state it poses");
    // Only earlier poses are compared, so a clash is reported at the later one. One state may
    // still have a pose without a clip beside poses for different clips.
    for (size_t k = 0; k < i; ++k)
      if (poses[k].state == p.state && poses[k].clip == p.clip)
        FailAsset(*this, where + ".state",
                  "two poses are for \"" + p.state + "\"" + (p.clip.empty() ? "" : " and " + p.clip));
    for (size_t c = 0; c < p.channels.size(); ++c) {
      PoseChannel& ch = p.channels[c];
      std::string at = where + "." + At("channels", c);
      if (ch.part.empty()) FailAsset(*this, at + ".part", "a channel needs the part it moves");
      // Equal emptiness means that both fields are set or neither is; past this check exactly one
      // names the axis.
      if (ch.rotate.empty() == ch.move.empty())
        FailAsset(*this, at, "a channel either rotates or moves, along \"x\", \"y\" or \"z\"");
      ch.translate = !ch.move.empty();
      ch.axis = AxisOf(ch.translate ? ch.move : ch.rotate);
      if (ch.axis < 0) FailAsset(*this, at + (ch.translate ? ".move" : ".rotate"), "the axis is \"x\", \"y\" or \"z\"");
      if (ch.keys.empty()) FailAsset(*this, at + ".keys", "a channel needs at least one key");
      for (size_t k = 0; k < ch.keys.size(); ++k) {
        float t = ch.keys[k].time;
        if (t < 0 || t > 1) FailAsset(*this, at + "." + At("keys", k), "a key's time is from 0 to 1");
        // Equal times pass, since At handles a jump between two keys.
        if (k > 0 && t < ch.keys[k - 1].time) FailAsset(*this, at + "." + At("keys", k), "keys go in order of time");
      }
      // Zero marks an unscaled channel, which Add tests before it asks the animator for a
      // parameter.
      ch.scaleId = ch.scaleBy.empty() ? 0 : Animator::StringToHash(ch.scaleBy);
    }
  }
}

int PoseSet::IndexOf(std::string_view state, std::string_view clip) const {
  // Remembers the state's pose without a clip while the search goes on, so an exact clip match
  // wins wherever it stands in the list.
  int any = -1;
  for (size_t i = 0; i < poses.size(); ++i) {
    if (poses[i].state != state) continue;
    if (poses[i].clip.empty()) any = int(i);
    else if (poses[i].clip == clip) return int(i);
  }
  return any;
}

// The pointer leads into `poses`, so it holds only until that vector changes.
const StatePose* PoseSet::Find(std::string_view state, std::string_view clip) const {
  int i = IndexOf(state, clip);
  return i >= 0 ? &poses[size_t(i)] : nullptr;
}

PoseBinding PoseSet::Bind(std::span<const std::string_view> partNames) const {
  PoseBinding b;
  // Sample compares this pointer with itself to turn down a binding made from another set.
  b.set = this;
  b.partCount = partNames.size();
  b.parts.resize(poses.size());
  for (size_t p = 0; p < poses.size(); ++p) {
    for (const PoseChannel& ch : poses[p].channels) {
      // "*" skips the name search below. Otherwise the first part with the name wins, and an
      // unmatched channel stays kMissing, which Add passes over.
      int index = ch.part == "*" ? PoseBinding::kWhole : PoseBinding::kMissing;
      for (size_t i = 0; i < partNames.size() && index == PoseBinding::kMissing; ++i)
        if (partNames[i] == ch.part) index = int(i);
      b.parts[p].push_back(index);
    }
  }
  return b;
}

void PoseSet::Add(int pose, const Animator& animator, float normalizedTime, float weight, const PoseBinding& binding,
                  BodyPose& out) const {
  // A negative index is IndexOf's answer for a state without a pose; it adds nothing, leaving that
  // state's share at rest.
  if (pose < 0 || weight <= 0) return;
  const StatePose& p = poses[size_t(pose)];
  const std::vector<int>& parts = binding.parts[size_t(pose)];
  for (size_t c = 0; c < p.channels.size(); ++c) {
    int index = parts[c];
    if (index == PoseBinding::kMissing) continue;
    const PoseChannel& ch = p.channels[c];
    float scale = ch.scaleId ? std::clamp(animator.PeekFloat(ch.scaleId), 0.0f, 1.0f) : 1.0f;
    // Contributions add up over channels and over both fading states: 20 degrees at weight 0.25
    // and 40 at 0.75 make 35.
    float v = ch.At(normalizedTime) * scale * weight;
    PartPose& target = index == PoseBinding::kWhole ? out.whole : out.parts[size_t(index)];
    (ch.translate ? target.offset : target.angles)[ch.axis] += v;
  }
}

void PoseSet::Sample(const Animator& animator, const PoseBinding& binding, BodyPose& out) const {
  // Resetting comes before the early returns, so they leave a rest pose with one entry per bound
  // part, and Add can sum from zero.
  out.parts.assign(binding.partCount, PartPose{});
  out.whole = {};
  if (binding.set != this) return;
  AnimPlayback now = animator.playing();
  if (!now.state) return;
  AnimPlayback before = animator.fadingOut();
  // This is the current state's share; the state fading out gets 1 - w, and without a fade the
  // current one counts in full.
  float w = before.state ? std::clamp(animator.fadeWeight(), 0.0f, 1.0f) : 1.0f;
  auto clipName = [](const AnimPlayback& p) { return p.clip ? std::string_view(p.clip->name) : std::string_view(); };
  Add(IndexOf(now.state->name, clipName(now)), animator, PassTime(now.normalizedTime, now.loop), w, binding, out);
  if (before.state)
    Add(IndexOf(before.state->name, clipName(before)), animator, PassTime(before.normalizedTime, before.loop), 1 - w,
        binding, out);
}

}  // namespace platform
