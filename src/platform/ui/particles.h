#pragma once
// The UI particle emitter: sprites that burst out of the emitter and fly to an attractor target
// (the coins that fly to the currency bar). Positions are screen pixels, kept in flat arrays that
// the renderer reads.
//
// Play() emits `emissionRate` particles a second for `duration` seconds (all at once when the rate
// is 0 or below: `burstCount` of them). Each particle leaves the emitter's centre in a random
// direction at `startSpeed`, slowing down, and after `attractDelay` seconds turns to the target
// and speeds up to `attractSpeed`; it dies when it reaches the target (onParticleArrived runs)
// or, with no target, when `lifetime` runs out. It runs on real time unless told otherwise, so a
// reward granted while time is stopped still flies.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/sprite.h"
#include "platform/ui/ui_event.h"

namespace platform {

class UiParticleEmitter : public Component {
 public:
  static constexpr const char* kTypeName = "UiParticleEmitter";

  std::shared_ptr<Sprite> sprite;
  Handle<Object> target;     // its rect's centre (or its world position on the screen)
  float emissionRate = 10;   // particles a second
  float duration = 1;        // seconds of emission after Play
  int burstCount = 10;       // particles at once when emissionRate <= 0
  int maxParticles = 200;
  float startSpeed = 400;    // screen pixels a second
  float attractDelay = 0.3f;
  float attractSpeed = 1800;
  float lifetime = 3;        // seconds, for particles with no target to reach
  float startSize = 48;      // pixels
  Color color;
  float arrivalRadius = 16;  // pixels
  bool useUnscaledTime = true;
  bool playOnEnable = false;
  UiEvent<> onParticleArrived;

  static void Describe(TypeBuilder<UiParticleEmitter>& t);
  // Listed in the engine's directory while it lives, so the UI pass finds the emitters without
  // walking the scene every drawn frame.
  void OnWake() override;
  void OnDestroy() override;
  void OnEnable() override;
  void AfterFrame() override;

  void Play();
  void Stop();   // stops emitting; the particles in flight go on
  void Clear();  // removes every particle
  bool isPlaying() const { return emitting_ || count() > 0; }
  bool isEmitting() const { return emitting_; }
  // One step of the simulation (AfterFrame uses the frame's time).
  void Step(float dt);

  int count() const { return static_cast<int>(x_.size()); }
  const std::vector<float>& positionsX() const { return x_; }
  const std::vector<float>& positionsY() const { return y_; }
  Vec2 position(int i) const { return {x_[static_cast<size_t>(i)], y_[static_cast<size_t>(i)]}; }
  float age(int i) const { return age_[static_cast<size_t>(i)]; }
  int arrivedCount() const { return arrived_; }  // since the last Play
  // Where particles start and go, in screen pixels; none when there is no target.
  Vec2 origin() const;
  std::optional<Vec2> targetPoint() const;

 private:
  void Emit(Vec2 at);
  void RemoveAt(size_t i);
  float Random01();
  bool emitting_ = false;
  float emitTime_ = 0, emitCarry_ = 0;
  int arrived_ = 0;
  uint32_t seed_ = 0x9e3779b9u;
  std::vector<float> x_, y_, vx_, vy_, age_;
};

}  // namespace platform
