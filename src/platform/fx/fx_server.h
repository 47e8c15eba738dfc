#pragma once
// The effects server: keeps the enabled trails, lines, 3D texts, outlines and health bars in lists
// (what the renderer draws), records trail points once a frame, and runs the shakes that feedback
// players start on objects. It draws its random numbers from its own generator, so effects never
// change the game's random sequence.
#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

#include "platform/core/engine.h"

namespace platform {

class TrailRenderer;
class LineRenderer;
class Text3D;
class Outline;
class HealthBar;

// A decaying shake of an object's local position: `strength` per axis at the start, falling
// linearly to nothing over `duration` seconds, about `frequency` swings a second.
struct ShakeSettings {
  static constexpr const char* kTypeName = "Shake";
  bool enabled = false;
  Handle<Object> target;  // none: the feedback player's own object
  Vec3 strength{0.3f, 0.3f, 0};
  float frequency = 25;
  float duration = 0.3f;
  static void Describe(TypeBuilder<ShakeSettings>& t);
};

class FxServer : public Server {
 public:
  static constexpr Stage kStage = Stage::Effects;
  FxServer();
  ~FxServer() override;
  static FxServer& Of(Engine& engine);

  // What is enabled now, in the order it was enabled.
  template <class T>
  const std::vector<T*>& All() const { return std::get<std::vector<T*>>(lists_); }
  template <class T>
  void Add(T* c) {
    auto& list = std::get<std::vector<T*>>(lists_);
    if (std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
  }
  template <class T>
  void Remove(T* c) { std::erase(std::get<std::vector<T*>>(lists_), c); }

  // Shakes: several on one object add up; the object's own moves during a shake are kept, and it
  // ends where it would be without the shake.
  void StartShake(Object& target, const ShakeSettings& settings, const void* owner, bool unscaledTime = false);
  void StopShakes(const void* owner);
  bool IsShaking(const void* owner) const;
  bool IsShaken(const Object& target) const;

  // Uniform in [0, 1].
  float Random01();

  void FrameEnd(const Clock& clock) override;

 private:
  struct Shake {
    const void* owner;
    float elapsed, duration, frequency;
    Vec3 strength, phase;
    bool unscaled;
  };
  struct Shaken {
    Handle<Object> target;
    Vec3 base{0};     // where the object is without the shake
    Vec3 written{0};  // the local position written last frame
    std::vector<Shake> shakes;
  };
  void StepTrails(double now);
  void StepShakes(float dt, float unscaledDt);
  static Vec3 BaseOf(const Shaken& s, const Object& o);

  Engine* engine_ = nullptr;
  uint32_t random_ = 0x9e3779b9u;
  std::tuple<std::vector<TrailRenderer*>, std::vector<LineRenderer*>, std::vector<Text3D*>,
             std::vector<Outline*>, std::vector<HealthBar*>>
      lists_;
  std::vector<Shaken> shaken_;
};

// A component that is on its server's list while it is enabled.
template <class Self>
class ListedComponent : public Component {
 public:
  ~ListedComponent() override { Leave(); }
  void OnEnable() override {
    server_ = &FxServer::Of(engine());
    self_ = static_cast<Self*>(this);
    server_->Add(self_);
  }
  void OnDisable() override { Leave(); }

 protected:
  FxServer* server() const { return server_; }

 private:
  friend class FxServer;
  void Leave() {
    if (server_) server_->Remove(self_);  // by the pointer kept on enable: no cast while dying
    server_ = nullptr;
  }
  FxServer* server_ = nullptr;
  Self* self_ = nullptr;
};

}  // namespace platform
