#pragma once
// The tween server's storage, shared by the server and the handles. Not part of the public API.
//
// Nodes (tweens and sequences) live in a deque so that references stay valid while callbacks
// create new tweens. A node keeps its slot until the next compaction; killing bumps its
// generation at once, so every handle to it reads as inactive straight away.
#include <deque>
#include <limits>
#include <vector>

#include "platform/tween/tween.h"

namespace platform {

enum class Shape : uint8_t { Lerp, Slerp, Punch, Shake, Jump, Sequence, Callback };

// Where a tween's value comes from and goes to.
enum class Channel : uint8_t {
  Custom,  // getter and setter
  Fixed,   // a fixed start value and a setter (Float)
  Position,
  LocalPosition,
  PositionAxis,
  LocalPositionAxis,
  Scale,
  Rotation,       // world quaternion
  LocalRotation,  // local quaternion
  Euler,          // world Euler degrees
  LocalEuler,     // local Euler degrees
};

struct TweenNode {
  uint32_t gen = 1;
  bool used = false;
  bool killed = false;
  bool playing = true;
  bool started = false;
  bool complete = false;
  bool autoKill = true;
  bool unscaled = false;
  bool relative = false;
  bool nested = false;
  bool targetIsComponent = false;  // key is a Component, else an Object
  Shape shape = Shape::Lerp;
  Channel channel = Channel::Custom;
  uint8_t size = 1;
  uint8_t axis = 0;
  Ease ease = Ease::Unset;
  LoopType loopType = LoopType::Restart;
  int loops = 1;
  int64_t completedLoops = 0;
  int64_t bornFrame = -1;
  float duration = 0;
  float delay = 0;
  float delayElapsed = 0;
  float timeScale = 1;
  float overshoot = kDefaultOvershoot;
  float period = kDefaultPeriod;
  float param1 = 0, param2 = 0;  // punch: vibrato, elasticity; jump: power, jumps
  double elapsed = 0;
  float lastLocal = -1;  // sequences: the timeline position last driven; -1 before the start
  uint32_t parent = UINT32_MAX;
  Handle<Object> object;  // the transform of the shortcut channels
  const void* key = nullptr;
  LifeRef token;
  float start[4] = {0, 0, 0, 0};
  float goal[4] = {0, 0, 0, 0};
  float change[4] = {0, 0, 0, 0};  // Lerp: goal - start; Slerp: the end rotation (w, x, y, z)
};

struct SequenceChild {
  uint32_t node;
  float at;
};

struct TweenServer::Impl {
  struct Cold {
    ValueGet get;
    ValueSet set;
    std::function<void()> onStart, onUpdate, onStep, onComplete, onKill;
    std::function<void()> callback;  // Shape::Callback
    std::vector<SequenceChild> children;  // sorted by `at`
    std::vector<Vec3> points;             // shake waypoints
    float lastAt = 0;                     // sequences: where the last appended item starts
    float end = 0;                        // sequences: the end of the timeline
  };

  TweenServer* self = nullptr;
  std::deque<TweenNode> nodes;
  std::deque<Cold> cold;
  std::vector<uint32_t> freeSlots;
  std::vector<uint32_t> roots;      // top-level nodes, in creation order
  std::vector<uint32_t> graveyard;  // killed, waiting for their slots to be freed
  int stepping = 0;
  bool rootsDirty = false;  // a root joined a sequence
  int live = 0;  // nodes made and not killed
  uint32_t shakeSeed = 0x9e3779b9u;

  // The node of a handle id, or null when the handle is stale.
  TweenNode* Find(uint64_t id);
  static uint64_t IdOf(const TweenNode& n, uint32_t index) { return (uint64_t(n.gen) << 32) | (index + 1); }
  static uint32_t IndexOf(uint64_t id) { return uint32_t(id & 0xffffffffu) - 1; }

  uint32_t Allocate(Shape shape, const TweenTarget& target);
  Tween HandleOf(uint32_t index) { return Tween(self, IdOf(nodes[index], index)); }

  void Step(float dt, float udt, int64_t frame);
  void Startup(uint32_t i);
  // Moves a node to a time (seconds from its start, delay excluded, loops included).
  void GotoTime(uint32_t i, double t, bool callbacks);
  void DriveChildren(uint32_t i, float p, bool callbacks);
  void Apply(uint32_t i, int64_t loop, float fraction);
  void Read(TweenNode& n, float out[4]);
  void Write(TweenNode& n, const float v[4]);
  bool TargetAlive(const TweenNode& n) const { return !n.token || n.token.alive(); }
  double Total(const TweenNode& n) const {
    return n.loops < 0 ? std::numeric_limits<double>::infinity() : double(n.duration) * n.loops;
  }
  void CompleteNode(uint32_t i);
  void Kill(uint32_t i, bool complete);
  void Rewind(uint32_t i);
  void Compact();
  // Runs a callback of a node; false when the node was killed meanwhile.
  bool Fire(uint32_t i, std::function<void()> Cold::*which);
  // Calls game code given to node i (a callback, getter or setter), delivered under its target
  // while that lives.
  template <class Fn>
  void Deliver(uint32_t i, const char* hook, Fn&& call) {
    const TweenNode& n = nodes[i];
    if (n.key && n.token.alive()) {
      if (n.targetIsComponent) Engine::Deliver(*static_cast<const Component*>(n.key), hook, call);
      else Engine::Deliver(*static_cast<const Object*>(n.key), hook, call);
    } else {
      Engine::Deliver(hook, call);
    }
  }
  template <class Fn>
  int ForTarget(const TweenTarget& target, Fn&& fn);
};

}  // namespace platform
