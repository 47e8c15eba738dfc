#pragma once
// Poses: how a body's limbs turn in each state of its animator. A pose set is content, shared by
// every body of a kind (the survivors, the horde); for each state it holds channels, each turning
// or moving one part along one axis by keys over one pass of the state's clip. A model names its
// pose set and has parts with joints (platform/render/model.h); the renderer samples the pose of
// each drawn body's animator when it draws, so nothing of this runs headless or touches play.
//
// Content (content/resources/Poses/<name>.json):
//   { "type": "PoseSet", "poses": [
//       {"state": "Walk", "channels": [
//          {"part": "legL", "rotate": "x", "keys": [[0, 30], [0.5, -30], [1, 30]]},
//          {"part": "armL", "rotate": "x", "keys": [[0, -20], [0.5, 20], [1, -20]], "scaleBy": "Move"},
//          {"part": "*", "move": "y", "keys": [[0, 0], [0.25, 0.05], [0.5, 0], [0.75, 0.05], [1, 0]]}]} ] }
//
// Rules:
//   - Key times are in the clip's normalized time, 0 to 1; values are degrees (rotate) or model
//     units (move). Between keys the value eases (smoothstep); before the first and after the last
//     key it holds. A looping state wraps each pass to 0..1; any other holds its end.
//   - `scaleBy` names a float parameter of the animator that scales the channel, clamped to 0..1
//     (the stick's push: still, a walk, a run in the one locomotion state).
//   - The part "*" is the whole body, turned about the model's origin (a fall on death).
//   - A pose may also name a `clip`: it then poses its state only while the state plays that clip
//     (an override's: a gun's shot in the state where a bat swings), before the state's own pose.
//   - A cross-fade blends the state fading out and the current one by the fade's weight; a state
//     the set has no pose for leaves the body at rest.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation.h"
#include "platform/core/math.h"

namespace platform {

struct PoseKey {
  float time = 0;
  float value = 0;
};

struct PoseChannel {
  std::string part;  // a part of the model, or "*" for the whole body
  std::string rotate;  // "x", "y" or "z": turns about the part's joint by `value` degrees
  std::string move;  // or "x", "y" or "z": moves the part by `value` model units
  std::vector<PoseKey> keys;
  std::string scaleBy;  // a float parameter, or empty

  int axis = 0;  // resolved at load
  bool translate = false;  // resolved at load
  int scaleId = 0;  // Animator::StringToHash(scaleBy)
  static void Describe(TypeBuilder<PoseChannel>& t);
  // The channel's value at normalized time t in 0..1.
  float At(float t) const;
};

struct StatePose {
  std::string state;
  std::string clip;  // or empty: any clip of the state
  std::vector<PoseChannel> channels;
  static void Describe(TypeBuilder<StatePose>& t);
};

// One part's offset from its rest: angles in degrees about x, y, z (applied in that order) and a move.
struct PartPose {
  Vec3 angles{0};
  Vec3 offset{0};
  bool operator==(const PartPose&) const = default;
};

// A body's pose: one entry a part, in the model's order, and the whole body's.
struct BodyPose {
  std::vector<PartPose> parts;
  PartPose whole;
};

class PoseSet;

// A pose set's channels matched to one model's parts, once, so that sampling compares no names.
struct PoseBinding {
  static constexpr int kWhole = -1;
  static constexpr int kMissing = -2;
  const PoseSet* set = nullptr;
  std::vector<std::vector<int>> parts;  // per pose, per channel: a part index, kWhole or kMissing
  size_t partCount = 0;
};

class PoseSet : public Asset {
 public:
  static constexpr const char* kTypeName = "PoseSet";
  std::vector<StatePose> poses;

  static void Describe(TypeBuilder<PoseSet>& t);
  // Checks axes and keys; a fault is a ContentError naming the file and place.
  void OnLoaded() override;

  // The pose for a state playing a clip: the one for both, else the state's own, else none.
  const StatePose* Find(std::string_view state, std::string_view clip = {}) const;
  int IndexOf(std::string_view state, std::string_view clip = {}) const;
  // Matches the channels to the parts named `partNames` (in the model's order).
  PoseBinding Bind(std::span<const std::string_view> partNames) const;
  // The pose of the animator now: its current state at its normalized time, blended with the
  // state fading out. Reads the animator without changing it; `out` keeps its storage.
  void Sample(const Animator& animator, const PoseBinding& binding, BodyPose& out) const;

 private:
  void Add(int pose, const Animator& animator, float normalizedTime, float weight, const PoseBinding& binding,
           BodyPose& out) const;
};

template <>
struct Codec<PoseKey> {
  static void Read(PoseKey& k, const Json& j, LoadContext& ctx);
  static Json Write(const PoseKey& k);
  static void Remap(PoseKey&, const std::function<Object*(Object*)>&) {}
};

}  // namespace platform
