#pragma once
// Particle systems: an authored emitter on an object; its particles live in flat arrays on the
// particle server, which moves them once a frame in world space.
//
// Play starts emitting (and releases the burst); a system that does not loop stops emitting after
// `duration`. Stop ends the emission and lets the particles live out their lifetime (or clears
// them); a system is playing while it emits or has live particles. Play, Stop and Clear also act on
// the systems of the children, as effects are often built from several.
#include <cstdint>
#include <vector>

#include "platform/core/engine.h"

namespace platform {

class ParticleSystem;

// The particles of one system, one entry per live particle in each array.
struct ParticleData {
  std::vector<Vec3> position;
  std::vector<Vec3> velocity;
  std::vector<float> age;
  std::vector<float> lifetime;
  std::vector<float> startSize;
  std::vector<float> size;
  std::vector<Color> color;
  size_t count() const { return position.size(); }
  void Clear();
  void Remove(size_t i);  // the last particle takes its place
};

class ParticleServer : public Server {
 public:
  static constexpr Stage kStage = Stage::Effects;
  ~ParticleServer() override;
  static ParticleServer& Of(Engine& engine);

  struct Emitter {
    ParticleSystem* owner = nullptr;
    ParticleData particles;
    bool emitting = false;
    float elapsed = 0;  // seconds since Play
    float pending = 0;  // fractions of a particle carried to the next frame
  };

  int Add(ParticleSystem* owner);  // the new emitter's slot
  void Remove(int slot);
  Emitter& emitter(int slot) { return emitters_[slot]; }
  const std::vector<Emitter>& emitters() const { return emitters_; }
  size_t liveParticles() const;

  void Spawn(Emitter& e, int count);
  // The share of authored particles the engine's graphics quality allows (1 without one), and a
  // burst of `count` at that share (at least one of a burst that had any).
  float Share() const;
  int Scaled(int count) const;
  // Ages, moves and emits; FrameEnd calls it with the frame's times.
  void Step(float dt, float unscaledDt);
  void FrameEnd(const Clock& clock) override;

 private:
  float Random01();
  Engine* engine_ = nullptr;
  uint32_t random_ = 0x2545f491u;
  std::vector<Emitter> emitters_;
};

class ParticleSystem : public Component {
 public:
  static constexpr const char* kTypeName = "ParticleSystem";
  static void Describe(TypeBuilder<ParticleSystem>& t);

  bool playOnAwake = true;  // plays each time it is enabled
  bool loop = true;
  float duration = 1;       // seconds of emission per play when not looping
  float emissionRate = 10;  // particles a second while emitting
  int burst = 0;            // particles released at once by each Play
  int maxParticles = 1000;
  Vec2 lifetime{1, 1};      // seconds, drawn between the two
  Vec2 speed{1, 1};         // units a second along the emission direction
  Vec2 size{0.2f, 0.2f};
  float endSize = 1;        // size at the end of life, as a share of the start size
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 1};
  float gravity = 0;        // share of the world's gravity
  float spread = 25;        // degrees around the object's forward axis (180: every direction)
  float radius = 0;         // emission from inside a sphere of this size
  bool unscaledTime = false;

  ~ParticleSystem() override;

  void Play(bool withChildren = true);
  void Stop(bool withChildren = true, bool clear = false);
  void Clear(bool withChildren = true);
  // Releases particles at once, playing or not.
  void Emit(int count);
  bool isPlaying() const;
  bool isEmitting() const;
  int particleCount() const;
  // None while the system is disabled.
  const ParticleData* particles() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class ParticleServer;
  ParticleServer::Emitter* Self() const;
  template <class Fn>
  void ForEach(bool withChildren, Fn&& fn);
  void PlayOne();
  void PlayAll() { Play(); }
  void StopAll() { Stop(); }
  void ClearAll() { Clear(); }

  ParticleServer* server_ = nullptr;
  int slot_ = -1;
};

}  // namespace platform
