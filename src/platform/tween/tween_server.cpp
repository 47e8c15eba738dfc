// The tween runner: storage, stepping, loops, sequences and the value channels.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "platform/tween/tween_impl.h"

namespace platform {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

void Copy(float dst[4], const float src[4]) {
  for (int k = 0; k < 4; ++k) dst[k] = src[k];
}

Vec3 V3(const float v[4]) { return Vec3(v[0], v[1], v[2]); }
// The fourth slot is cleared because the value loops always run over four floats, whatever the
// channel needs.
void Put(float out[4], Vec3 v) {
  out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = 0;
}
Quat Q(const float v[4]) { return Quat(v[0], v[1], v[2], v[3]); }
// Quaternions are packed w first, matching the constructor order used by Q, so the two must change
// together.
void Put(float out[4], Quat q) {
  out[0] = q.w, out[1] = q.x, out[2] = q.y, out[3] = q.z;
}

// A punch's offset as a share of its strength: `swings` half-waves that fade to nothing, the
// swings past the rest value cut by `elasticity`.
float PunchCurve(float t, float swings, float elasticity) {
  // Both ends give exactly 0, so a finished punch writes back the start value it read. With 10
  // swings and elasticity 0.5, t = 0.05 gives 1 * 0.95 = 0.95 and t = 0.15 gives -1 * 0.5 * 0.85 =
  // -0.425.
  if (t <= 0 || t >= 1) return 0;
  float wave = std::sin(t * swings * kPi);
  if (wave < 0) wave *= elasticity;
  return wave * (1 - t);
}

// Shake waypoints: the rest value, then jumps whose direction turns from the opposite of the last
// one by up to `randomness` degrees, fading out if asked, and the rest value again.
std::vector<Vec3> ShakePoints(Vec3 strength, float duration, const ShakeShape& shape, uint32_t seed) {
  // The count scales with the duration: vibrato 10 over 0.5 s gives 5 jumps, hence 6 points
  // including both rest values. The floor of 1 keeps at least two points, which Apply relies on
  // when it picks a pair to blend.
  int jumps = std::max(1, int(std::lround(std::max(1, shape.vibrato) * duration)));
  std::minstd_rand gen(seed ? seed : 1);
  std::uniform_real_distribution<float> unit(0, 1);
  std::vector<Vec3> points;
  points.reserve(size_t(jumps) + 1);
  points.push_back(Vec3(0));
  Vec3 last(unit(gen) - 0.5f, unit(gen) - 0.5f, unit(gen) - 0.5f);
  // A vector this short has no usable direction and normalizing it could divide by zero, so a
  // fixed one stands in. The turning axis below gets the same treatment.
  if (glm::length(last) < 1e-4f) last = Vec3(1, 0, 0);
  last = glm::normalize(last);
  float spread = std::clamp(shape.randomness, 0.0f, 180.0f) * kPi / 180;
  for (int i = 1; i < jumps; ++i) {
    Vec3 axis(unit(gen) - 0.5f, unit(gen) - 0.5f, unit(gen) - 0.5f);
    if (glm::length(axis) < 1e-4f) axis = Vec3(0, 1, 0);
    float angle = (unit(gen) * 2 - 1) * spread;
    Vec3 dir = glm::angleAxis(angle, glm::normalize(axis)) * -last;
    last = dir;
    // With 5 jumps the fade runs 0.8, 0.6, 0.4, 0.2 for i = 1 to 4, and the closing rest point
    // completes it to 0.
    float fade = shape.fadeOut ? 1 - float(i) / float(jumps) : 1;
    // The product is per component, so a strength of (1, 0, 0) shakes along x only.
    points.push_back(dir * strength * fade);
  }
  points.push_back(Vec3(0));
  return points;
}

}  // namespace

// ---- Storage ----

TweenNode* TweenServer::Impl::Find(uint64_t id) {
  if (id == 0) return nullptr;
  uint32_t i = IndexOf(id);
  if (i >= nodes.size()) return nullptr;
  TweenNode& n = nodes[i];
  if (!n.used || n.killed || n.gen != uint32_t(id >> 32)) return nullptr;
  return &n;
}

// Takes a freed slot if there is one, otherwise grows both deques together so that one index
// serves nodes and cold alike. The new node starts out as a root; joining a sequence marks it
// nested and Compact then drops it from the list.
uint32_t TweenServer::Impl::Allocate(Shape shape, const TweenTarget& target) {
  uint32_t i;
  if (!freeSlots.empty()) {
    i = freeSlots.back();
    freeSlots.pop_back();
  } else {
    i = uint32_t(nodes.size());
    nodes.emplace_back();
    cold.emplace_back();
  }
  TweenNode& n = nodes[i];
  // The generation must survive the reset below. Starting again at 1 would let handles to an
  // earlier tenant of this slot match the new node.
  uint32_t gen = n.gen;
  n = TweenNode();
  n.gen = gen;
  n.used = true;
  n.shape = shape;
  n.key = target.key;
  n.token = target.token;
  n.targetIsComponent = target.isComponent;
  // Step skips a node during the frame stamped here, so a tween first advances on the frame after
  // it was made.
  if (Engine* e = target.engine ? target.engine : Engine::CurrentOrNull()) n.bornFrame = e->time().frameCount;
  cold[i] = Cold();
  roots.push_back(i);
  ++live;
  return i;
}

// Drops killed and nested nodes from roots, then returns the killed ones' slots to the free list.
// Nested nodes keep their slots, since their sequence still reaches them by index through its
// children.
void TweenServer::Impl::Compact() {
  if (graveyard.empty() && !rootsDirty) return;
  rootsDirty = false;
  roots.erase(std::remove_if(roots.begin(), roots.end(),
                             [&](uint32_t i) { return nodes[i].killed || nodes[i].nested; }),
              roots.end());
  for (uint32_t i : graveyard) {
    nodes[i].used = false;
    nodes[i].object.reset();
    nodes[i].token.reset();
    // Replacing the cold part destroys the stored callbacks and whatever they captured, which may
    // be the last owner of game data.
    cold[i] = Cold();
    freeSlots.push_back(i);
  }
  graveyard.clear();
}

// ---- Values ----

void TweenServer::Impl::Read(TweenNode& n, float out[4]) {
  Object* o = n.object.get();
  switch (n.channel) {
    case Channel::Custom:  // read through the getter by Startup
    case Channel::Fixed: break;
    case Channel::Position: if (o) Put(out, o->position()); break;
    case Channel::LocalPosition: if (o) Put(out, o->localPosition()); break;
    case Channel::PositionAxis: if (o) out[0] = o->position()[n.axis]; break;
    case Channel::LocalPositionAxis: if (o) out[0] = o->localPosition()[n.axis]; break;
    case Channel::Scale: if (o) Put(out, o->localScale()); break;
    case Channel::Rotation: if (o) Put(out, o->rotation()); break;
    case Channel::LocalRotation: if (o) Put(out, o->localRotation()); break;
    case Channel::Euler: if (o) Put(out, o->eulerAngles()); break;
    case Channel::LocalEuler: if (o) Put(out, o->localEulerAngles()); break;
  }
}

void TweenServer::Impl::Write(TweenNode& n, const float v[4]) {
  if (n.channel == Channel::Custom || n.channel == Channel::Fixed) return;  // done by Apply
  Object* o = n.object.get();
  if (!o) return;
  switch (n.channel) {
    case Channel::Position: o->SetPosition(V3(v)); break;
    case Channel::LocalPosition: o->SetLocalPosition(V3(v)); break;
    // The other two components are taken from the object at the time of writing, not from the
    // tween's start, so separate tweens on x and y can run side by side without undoing each
    // other.
    case Channel::PositionAxis: {
      Vec3 p = o->position();
      p[n.axis] = v[0];
      o->SetPosition(p);
      break;
    }
    case Channel::LocalPositionAxis: {
      Vec3 p = o->localPosition();
      p[n.axis] = v[0];
      o->SetLocalPosition(p);
      break;
    }
    case Channel::Scale: o->SetLocalScale(V3(v)); break;
    case Channel::Rotation: o->SetRotation(Q(v)); break;
    case Channel::LocalRotation: o->SetLocalRotation(Q(v)); break;
    case Channel::Euler: o->SetEulerAngles(V3(v)); break;
    case Channel::LocalEuler: o->SetLocalEulerAngles(V3(v)); break;
    default: break;
  }
}

// Captures the start value the first time the node is driven, not when it is made, so anything
// that moved the target during the delay is taken into account. Goal and start are turned into
// change here, so goal and relative have to be settled before this runs.
void TweenServer::Impl::Startup(uint32_t i) {
  TweenNode& n = nodes[i];
  n.started = true;
  if (n.shape == Shape::Sequence || n.shape == Shape::Callback) return;
  if (n.channel == Channel::Custom) {
    // Without a getter, or with a dead target, start keeps its zeros. The reference n stays valid
    // through the call even if game code makes tweens, because a deque that grows at its end does
    // not move its elements.
    if (cold[i].get && TargetAlive(n)) Deliver(i, "tween getter", [&] { Copy(n.start, cold[i].get().v); });
  } else if (n.channel != Channel::Fixed) {
    Read(n, n.start);
  }
  if (n.shape == Shape::Slerp) {
    Quat start = glm::normalize(Q(n.start));
    // A relative turn is applied on the right of the start rotation, so it acts in the start's own
    // axes.
    Quat end = n.relative ? start * Q(n.goal) : Q(n.goal);
    Put(n.start, start);
    Put(n.change, glm::normalize(end));
  } else if (n.shape == Shape::Lerp || n.shape == Shape::Jump) {
    // From start 2 with goal 5, change is 3 and the tween ends at 5; a relative one keeps change
    // at 5 and ends at 7. Punch and Shake use goal or points directly and need no change.
    for (int k = 0; k < 4; ++k) n.change[k] = n.relative ? n.goal[k] : n.goal[k] - n.start[k];
  }
}

// Computes the value for fraction f of the given loop and hands it to the setter or the object. It
// keeps no time state, so GotoTime may call it for any moment, forwards or backwards.
void TweenServer::Impl::Apply(uint32_t i, int64_t loop, float f) {
  TweenNode& n = nodes[i];
  // Odd yoyo loops are mirrored before easing, so the way back retraces the same curve: f = 0.25
  // is eased as 0.75.
  if (n.loopType == LoopType::Yoyo && (loop & 1)) f = 1 - f;
  float e = EaseValue(n.ease, f, n.overshoot, n.period);
  float v[4];
  switch (n.shape) {
    case Shape::Lerp: {
      // Incremental loops continue from where the last one ended. With start 0 and change 3, loop
      // 2 at e = 0.5 gives 0 + 3 * 2.5 = 7.5.
      float base = n.loopType == LoopType::Incremental ? float(loop) : 0;
      for (int k = 0; k < 4; ++k) v[k] = n.start[k] + n.change[k] * (base + e);
      break;
    }
    case Shape::Slerp: Put(v, glm::slerp(Q(n.start), Q(n.change), e)); break;
    case Shape::Punch: {
      float c = PunchCurve(e, n.param1, n.param2);
      for (int k = 0; k < 4; ++k) v[k] = n.start[k] + n.goal[k] * c;
      break;
    }
    case Shape::Shake: {
      const auto& pts = cold[i].points;
      // Maps progress onto the waypoint list: with 6 points, e = 0.5 gives x = 2.5, halfway
      // between points 2 and 3. The clamp is needed because some eases leave the 0 to 1 range.
      float x = std::clamp(e, 0.0f, 1.0f) * float(pts.size() - 1);
      // At e = 1 the index would be the last point and a + 1 would run off the end. Capping it at
      // the second last makes the blend factor 1 there instead.
      size_t a = std::min(size_t(x), pts.size() - 2);
      Vec3 off = glm::mix(pts[a], pts[a + 1], x - float(a));
      Put(v, V3(n.start) + off);
      break;
    }
    case Shape::Jump: {
      for (int k = 0; k < 4; ++k) v[k] = n.start[k] + n.change[k] * e;
      float jumps = std::max(1.0f, n.param2);
      // Each hop is the parabola 4u(1 - u), which peaks at 1 when u = 0.5. With two jumps, e =
      // 0.25 is the top of the first hop and adds the full power to y.
      float u = e * jumps;
      u -= std::floor(u);
      // An ease that overshoots past 1 would otherwise begin another hop beyond the last landing.
      if (e >= 1) u = 0;
      v[1] += n.param1 * 4 * u * (1 - u);
      break;
    }
    default: return;
  }
  if (n.channel == Channel::Custom || n.channel == Channel::Fixed) {
    if (cold[i].set && TargetAlive(n)) {
      Value out;
      Copy(out.v, v);
      Deliver(i, "tween setter", [&] { cold[i].set(out); });
    }
  } else {
    Write(n, v);
  }
}

// ---- Time ----

bool TweenServer::Impl::Fire(uint32_t i, std::function<void()> Cold::*which) {
  auto& fn = cold[i].*which;
  if (!fn) return !nodes[i].killed;
  uint32_t gen = nodes[i].gen;
  auto copy = fn;  // the callback may kill the tween and free what it captured
  const char* hook = which == &Cold::onStart      ? "tween OnStart"
                     : which == &Cold::onUpdate   ? "tween OnUpdate"
                     : which == &Cold::onStep     ? "tween OnStepComplete"
                     : which == &Cold::onComplete ? "tween OnComplete"
                                                  : "tween OnKill";
  Deliver(i, hook, copy);
  return !nodes[i].killed && nodes[i].gen == gen;
}

// Every move in time goes through here: steps, completion, rewinding and a sequence driving its
// children. Callbacks can kill the node, so each Fire is checked and a false result ends the call
// before any more state is touched.
void TweenServer::Impl::GotoTime(uint32_t i, double t, bool callbacks) {
  TweenNode& n = nodes[i];
  double total = Total(n);
  // For an endless tween the total is infinity, so only the lower bound has an effect.
  t = std::clamp(t, 0.0, total);
  if (!n.started) {
    Startup(i);
    if (callbacks && !Fire(i, &Cold::onStart)) return;
  }
  double D = n.duration;
  int64_t loop;
  float f;
  bool atEnd = t >= total;
  // A zero length would divide by zero below, so the node goes straight to the end of its last
  // loop. An endless one is still not marked complete.
  if (D <= 0) {
    loop = n.loops < 0 ? 0 : std::max(0, n.loops - 1);
    f = 1;
    atEnd = true;
  } else if (atEnd) {
    loop = n.loops - 1;
    f = 1;
  } else {
    loop = int64_t(std::floor(t / D));
    f = float((t - double(loop) * D) / D);
  }
  int64_t previousLoops = n.completedLoops;
  // This counts finished loops, unlike loop, which is the index of the current one. In a tween of
  // 3 loops the end gives 3 finished with loop at 2.
  int64_t nowLoops = atEnd && n.loops >= 0 ? n.loops : loop;

  if (n.shape == Shape::Sequence) {
    // Play each loop that ended through to its end, then start the next one from its beginning.
    // Whole laps skipped by one long step are not replayed.
    int64_t first = std::max(previousLoops, nowLoops - 2);
    for (int64_t k = first; k < nowLoops; ++k) {
      bool backward = n.loopType == LoopType::Yoyo && (k & 1);
      DriveChildren(i, backward ? 0.0f : n.duration, callbacks);
      if (n.killed) return;
      n.completedLoops = k + 1;
      // The final loop leaves the children at their end. Its OnStepComplete is fired further down,
      // just before OnComplete.
      if (atEnd && k + 1 == nowLoops) break;
      if (callbacks && !Fire(i, &Cold::onStep)) return;
      // Children are put back silently, then the position becomes -1 so that a callback placed at
      // 0 counts as passed again in the next loop. A yoyo needs no reset, as its next loop starts
      // where this one stopped.
      if (n.loopType != LoopType::Yoyo) {
        DriveChildren(i, 0, false);
        n.lastLocal = -1;
      }
    }
    if (!atEnd) {
      float g = (n.loopType == LoopType::Yoyo && (loop & 1)) ? 1 - f : f;
      // The sequence's ease bends the timeline position itself, so the children speed up and slow
      // down together.
      DriveChildren(i, EaseValue(n.ease, g, n.overshoot, n.period) * n.duration, callbacks);
      if (n.killed) return;
    }
    n.elapsed = t;
    n.completedLoops = nowLoops;
  } else {
    Apply(i, loop, f);
    n.elapsed = t;
    n.completedLoops = nowLoops;
    // One OnStepComplete per finished loop, within a cap of 64 loops per call. Finishing 3 loops
    // at once fires it twice here; the last one is left to the completion branch so that OnUpdate
    // comes before it.
    if (callbacks)
      for (int64_t k = previousLoops; k < nowLoops && k < previousLoops + 64; ++k)
        if (k + 1 < nowLoops || !atEnd)
          if (!Fire(i, &Cold::onStep)) return;
  }
  if (callbacks && !Fire(i, &Cold::onUpdate)) return;
  bool wasComplete = n.complete;
  // Moving back before the end clears the flag, so the tween can complete, and report it, a second
  // time.
  n.complete = atEnd && n.loops >= 0;
  if (n.complete && !wasComplete) {
    if (callbacks && !Fire(i, &Cold::onStep)) return;
    if (callbacks && !Fire(i, &Cold::onComplete)) return;
    // A nested node is kept after completing because its sequence may play it again in another
    // loop or backwards. It dies with the sequence.
    if (n.autoKill && !n.nested) Kill(i, false);
  }
}

// Moves the timeline to p and brings each child to its matching local time. The direction follows
// from the last position driven, which is stored before any callback runs.
void TweenServer::Impl::DriveChildren(uint32_t i, float p, bool callbacks) {
  float previous = nodes[i].lastLocal;
  nodes[i].lastLocal = p;
  // Index access: callbacks may add nodes, and the list itself is not changed after play starts.
  size_t count = cold[i].children.size();
  if (p >= previous) {
    for (size_t c = 0; c < count; ++c) {
      SequenceChild child = cold[i].children[c];
      TweenNode& n = nodes[child.node];
      if (n.shape == Shape::Callback) {
        // Going forward the window excludes the previous position and includes p, so a callback at
        // 1.0 fires on the step from 0.5 to 1.0 and not on the one from 1.0 to 1.5. The initial -1
        // lets one at 0 fire.
        if (callbacks && previous < child.at && child.at <= p && cold[child.node].callback) {
          auto fn = cold[child.node].callback;
          Deliver(i, "sequence callback", fn);
          if (nodes[i].killed) return;
        }
        continue;
      }
      // A child the timeline has not reached must not be started, since Startup would read its
      // start value before earlier children have finished changing it.
      if (child.at > p && !n.started) continue;
      double total = Total(n);
      double ct = std::clamp(double(p) - child.at, 0.0, total);
      // The timeline's end is a float sum of its items' starts and lengths: an item that ends
      // with it may fall short of its own end by a rounding, and would never complete.
      if (total - ct < 1e-5) ct = total;
      // Skips children that would not move. One that sits at its total without being marked
      // complete still goes through, so that its completion is reported.
      if (n.started && ct == n.elapsed && (n.complete || ct < total)) continue;
      GotoTime(child.node, ct, callbacks);
      if (nodes[i].killed) return;
    }
  } else {
    // Backwards the children run last to first. Where several drive the same property, the
    // earliest one then writes last and its value stands.
    for (size_t c = count; c-- > 0;) {
      SequenceChild child = cold[i].children[c];
      TweenNode& n = nodes[child.node];
      if (n.shape == Shape::Callback) {
        // The mirrored window includes p's side only beyond it: going back from 1.5 to 1.0 does
        // not fire a callback at 1.0, and going on to 0.5 does.
        if (callbacks && p < child.at && child.at <= previous && cold[child.node].callback) {
          auto fn = cold[child.node].callback;
          Deliver(i, "sequence callback", fn);
          if (nodes[i].killed) return;
        }
        continue;
      }
      if (!n.started) continue;
      double ct = std::clamp(double(p) - child.at, 0.0, Total(n));
      if (ct == n.elapsed) continue;
      GotoTime(child.node, ct, callbacks);
      if (nodes[i].killed) return;
    }
  }
}

// Slots are freed only here, between steps, so no callback ever sees its node's slot reused.
void TweenServer::Impl::Step(float dt, float udt, int64_t frame) {
  Compact();
  ++stepping;
  // The count is fixed up front, so tweens that callbacks add to the end of roots wait for the
  // next step.
  size_t count = roots.size();
  for (size_t r = 0; r < count; ++r) {
    uint32_t i = roots[r];
    TweenNode& n = nodes[i];
    if (n.killed || n.nested) continue;
    // A tween whose target has died is killed without completing, so no final value is written,
    // but its OnKill still runs.
    if (!TargetAlive(n)) {
      Kill(i, false);
      continue;
    }
    if (!n.playing || n.complete || n.bornFrame == frame) continue;
    float d = (n.unscaled ? udt : dt) * n.timeScale;
    // A tween with neither length nor delay finishes even when no time passes, for example with a
    // time scale of 0. Others wait for a positive delta.
    bool instant = n.duration <= 0 && n.delay <= 0;
    if (d <= 0 && !instant) continue;
    if (n.delayElapsed < n.delay) {
      n.delayElapsed += d;
      if (n.delayElapsed < n.delay) continue;
      // Time left over from the delay goes into the tween. With a delay of 1, 0.9 already waited
      // and a delta of 0.25, the tween itself advances by 0.15.
      d = n.delayElapsed - n.delay;
      n.delayElapsed = n.delay;
    }
    GotoTime(i, n.elapsed + d, true);
  }
  --stepping;
  if (stepping == 0) Compact();
}

// ---- Control ----

void TweenServer::Impl::CompleteNode(uint32_t i) {
  TweenNode& n = nodes[i];
  if (n.killed) return;
  n.delayElapsed = n.delay;
  if (n.loops >= 0) {
    GotoTime(i, Total(n), true);
    return;
  }
  // An endless tween ends where one forward loop ends.
  if (!n.started) {
    Startup(i);
    if (!Fire(i, &Cold::onStart)) return;
  }
  if (n.shape == Shape::Sequence) DriveChildren(i, n.duration, true);
  else Apply(i, 0, 1);
  if (n.killed) return;
  n.complete = true;
  if (!Fire(i, &Cold::onComplete)) return;
  if (n.autoKill && !n.nested) Kill(i, false);
}

// Marks the node dead and queues its slot; Compact does the freeing, as callers further up the
// stack may still hold references to it. Killing a sequence kills its children too, without
// completing them.
void TweenServer::Impl::Kill(uint32_t i, bool complete) {
  if (nodes[i].killed) return;
  if (complete && !nodes[i].complete) {
    bool autoKill = nodes[i].autoKill;
    nodes[i].autoKill = false;  // this call does the killing
    CompleteNode(i);
    // A callback run by the completion may have killed the node already. Going on would count it
    // twice in live and in the graveyard.
    if (nodes[i].killed) return;
    nodes[i].autoKill = autoKill;
  }
  TweenNode& n = nodes[i];
  // The dead state is set in full before OnKill runs, so a kill from inside that callback returns
  // at once and handles already read as inactive.
  n.killed = true;
  n.playing = false;
  ++n.gen;
  --live;
  graveyard.push_back(i);
  if (cold[i].onKill) {
    auto fn = std::move(cold[i].onKill);
    Deliver(i, "tween OnKill", fn);
  }
  std::vector<SequenceChild> children = cold[i].children;
  for (const SequenceChild& c : children) Kill(c.node, false);
}

// Returns the node to its beginning without callbacks and leaves it paused, delay included. It
// stays started, so a later play reuses the captured start value instead of reading a new one.
void TweenServer::Impl::Rewind(uint32_t i) {
  TweenNode& n = nodes[i];
  if (n.started) {
    GotoTime(i, 0, false);
    if (n.killed) return;
    if (n.shape == Shape::Sequence) {
      // Children that have not started yet keep their values; started ones go back in order.
      n.lastLocal = -1;
    }
  }
  n.delayElapsed = 0;
  n.complete = false;
  n.completedLoops = 0;
  n.playing = false;
}

template <class Fn>
int TweenServer::Impl::ForTarget(const TweenTarget& target, Fn&& fn) {
  // A null key means no target. Without this test it would match every tween made without one.
  if (!target.key) return 0;
  // Matches are collected first because fn may run game code that makes tweens and so grows roots.
  // The second killed test covers a match that was killed by the callbacks of an earlier one.
  std::vector<uint32_t> matches;
  for (uint32_t i : roots)
    if (!nodes[i].killed && !nodes[i].nested && nodes[i].key == target.key) matches.push_back(i);
  int touched = 0;
  for (uint32_t i : matches)
    if (!nodes[i].killed) {
      fn(i);
      ++touched;
    }
  return touched;
}

// ---- The server ----

TweenServer::TweenServer() : impl_(std::make_unique<Impl>()) { impl_->self = this; }
TweenServer::~TweenServer() = default;

void TweenServer::FrameEnd(const Clock& clock) {
  impl_->Step(clock.deltaTime, clock.unscaledDeltaTime, clock.frameCount);
}

// The frame number -1 differs from any real frame count, so tweens stamped with the current frame
// advance here as well.
void TweenServer::Step(float deltaTime, float unscaledDeltaTime) { impl_->Step(deltaTime, unscaledDeltaTime, -1); }

Tween TweenServer::MakeValueTween(TweenTarget target, int kind, int size, ValueGet get, ValueSet set, Value goal,
                                  float duration) {
  uint32_t i = impl_->Allocate(kind == 1 ? Shape::Slerp : Shape::Lerp, target);
  TweenNode& n = impl_->nodes[i];
  n.channel = Channel::Custom;
  n.size = uint8_t(size);
  // A negative duration becomes 0, which GotoTime treats as a jump to the end.
  n.duration = std::max(0.0f, duration);
  n.ease = kDefaultEase;
  Copy(n.goal, goal.v);
  impl_->cold[i].get = std::move(get);
  impl_->cold[i].set = std::move(set);
  return impl_->HandleOf(i);
}

TweenServer::Impl& ImplOf(TweenServer& server) { return *server.impl_; }

// Counts nested nodes and sequences as well as top-level tweens, and drops at the kill itself
// rather than at the next compaction.
int TweenServer::ActiveCount() const { return impl_->live; }

// ---- The tween functions ----

namespace tween {

namespace {

using Impl = TweenServer::Impl;

Impl& Of(Object& o) { return ImplOf(o.engine().ServerOf<TweenServer>()); }

// Returns the slot index, not a handle, so that callers can still fill in the fields their shape
// needs.
uint32_t MakeShortcut(Impl& impl, Object& o, Shape shape, Channel channel, const float goal[4], float duration,
                      Ease ease) {
  uint32_t i = impl.Allocate(shape, TweenTarget(o));
  TweenNode& n = impl.nodes[i];
  n.channel = channel;
  n.object = &o;
  n.duration = std::max(0.0f, duration);
  n.ease = ease;
  Copy(n.goal, goal);
  return i;
}

Tween Shortcut(Object& o, Shape shape, Channel channel, Vec3 goal, float duration) {
  float g[4];
  Put(g, goal);
  Impl& impl = Of(o);
  return impl.HandleOf(MakeShortcut(impl, o, shape, channel, g, duration, kDefaultEase));
}

Tween MoveAxis(Object& o, int axis, float goal, float duration, bool local) {
  float g[4] = {goal, 0, 0, 0};
  Impl& impl = Of(o);
  uint32_t i = MakeShortcut(impl, o, Shape::Lerp, local ? Channel::LocalPositionAxis : Channel::PositionAxis, g,
                            duration, kDefaultEase);
  // The axis later indexes a Vec3 directly, so it is forced into 0 to 2 here.
  impl.nodes[i].axis = uint8_t(std::clamp(axis, 0, 2));
  return impl.HandleOf(i);
}

Tween Rotation(Object& o, Vec3 euler, float duration, RotateMode mode, bool local) {
  // Blending Euler angles keeps whole turns: 720 degrees spins twice, while as a quaternion it
  // equals no turn at all.
  if (mode == RotateMode::Beyond360)
    return Shortcut(o, Shape::Lerp, local ? Channel::LocalEuler : Channel::Euler, euler, duration);
  float g[4];
  Put(g, EulerDegrees(euler));
  Impl& impl = Of(o);
  uint32_t i = MakeShortcut(impl, o, Shape::Slerp, local ? Channel::LocalRotation : Channel::Rotation, g, duration,
                            kDefaultEase);
  impl.nodes[i].param1 = 1;  // a relative turn switches to Euler angles (see Tween::SetRelative)
  // The requested angles are parked in start for that switch. Otherwise Startup replaces them with
  // the object's current rotation.
  Put(impl.nodes[i].start, euler);
  return impl.HandleOf(i);
}

Tween Punch(Object& o, Channel channel, Vec3 punch, float duration, const PunchShape& shape) {
  float g[4];
  Put(g, punch);
  Impl& impl = Of(o);
  // The ease is linear because PunchCurve has its own fade; another one would distort the spacing
  // of the swings.
  uint32_t i = MakeShortcut(impl, o, Shape::Punch, channel, g, duration, Ease::Linear);
  impl.nodes[i].param1 = float(std::max(1, shape.vibrato));
  impl.nodes[i].param2 = std::clamp(shape.elasticity, 0.0f, 1.0f);
  return impl.HandleOf(i);
}

Tween Shake(Object& o, Channel channel, Vec3 strength, float duration, const ShakeShape& shape) {
  float g[4];
  Put(g, strength);
  Impl& impl = Of(o);
  uint32_t i = MakeShortcut(impl, o, Shape::Shake, channel, g, duration, Ease::Linear);
  // Unsigned arithmetic wraps, and advancing the seed on each call gives successive shakes
  // different paths.
  impl.shakeSeed = impl.shakeSeed * 1664525u + 1013904223u;
  // The waypoints are fixed now from the duration passed in, while the rest value they are added
  // to is read at startup.
  impl.cold[i].points = ShakePoints(strength, duration, shape, impl.shakeSeed);
  return impl.HandleOf(i);
}

Tween JumpTo(Object& o, Vec3 goal, float power, int jumps, float duration, bool local) {
  float g[4];
  Put(g, goal);
  Impl& impl = Of(o);
  uint32_t i =
      MakeShortcut(impl, o, Shape::Jump, local ? Channel::LocalPosition : Channel::Position, g, duration, kDefaultEase);
  impl.nodes[i].param1 = power;
  impl.nodes[i].param2 = float(std::max(1, jumps));
  return impl.HandleOf(i);
}

}  // namespace

Tween Float(float from, float to, float duration, std::function<void(float)> onValue, TweenTarget target) {
  Impl& impl = ImplOf(ServerFor(target));
  uint32_t i = impl.Allocate(Shape::Lerp, target);
  TweenNode& n = impl.nodes[i];
  n.channel = Channel::Fixed;
  n.duration = std::max(0.0f, duration);
  n.ease = kDefaultEase;
  n.start[0] = from;
  n.goal[0] = to;
  // Without onValue the setter stays empty. Apply then writes nothing, but time and the other
  // callbacks run as usual.
  if (onValue) impl.cold[i].set = [fn = std::move(onValue)](const auto& v) { fn(v.v[0]); };
  return impl.HandleOf(i);
}

Sequence NewSequence(TweenTarget target) {
  TweenServer& server = ServerFor(target);
  Impl& impl = ImplOf(server);
  uint32_t i = impl.Allocate(Shape::Sequence, target);
  // A linear ease makes the timeline run at the same pace as the items placed on it.
  impl.nodes[i].ease = Ease::Linear;
  return Sequence(&server, Impl::IdOf(impl.nodes[i], i));
}

Tween Move(Object& o, Vec3 goal, float duration) { return Shortcut(o, Shape::Lerp, Channel::Position, goal, duration); }
Tween LocalMove(Object& o, Vec3 goal, float duration) {
  return Shortcut(o, Shape::Lerp, Channel::LocalPosition, goal, duration);
}
Tween MoveX(Object& o, float goal, float duration) { return MoveAxis(o, 0, goal, duration, false); }
Tween MoveY(Object& o, float goal, float duration) { return MoveAxis(o, 1, goal, duration, false); }
Tween MoveZ(Object& o, float goal, float duration) { return MoveAxis(o, 2, goal, duration, false); }
Tween LocalMoveX(Object& o, float goal, float duration) { return MoveAxis(o, 0, goal, duration, true); }
Tween LocalMoveY(Object& o, float goal, float duration) { return MoveAxis(o, 1, goal, duration, true); }
Tween LocalMoveZ(Object& o, float goal, float duration) { return MoveAxis(o, 2, goal, duration, true); }
Tween Rotate(Object& o, Vec3 euler, float duration, RotateMode mode) {
  return Rotation(o, euler, duration, mode, false);
}
Tween LocalRotate(Object& o, Vec3 euler, float duration, RotateMode mode) {
  return Rotation(o, euler, duration, mode, true);
}
Tween Scale(Object& o, Vec3 goal, float duration) { return Shortcut(o, Shape::Lerp, Channel::Scale, goal, duration); }
Tween Scale(Object& o, float goal, float duration) { return Scale(o, Vec3(goal), duration); }
Tween PunchPosition(Object& o, Vec3 punch, float duration, int vibrato, float elasticity) {
  return Punch(o, Channel::LocalPosition, punch, duration, {vibrato, elasticity});
}
Tween PunchScale(Object& o, Vec3 punch, float duration, int vibrato, float elasticity) {
  return Punch(o, Channel::Scale, punch, duration, {vibrato, elasticity});
}
Tween PunchRotation(Object& o, Vec3 punch, float duration, int vibrato, float elasticity) {
  return Punch(o, Channel::LocalEuler, punch, duration, {vibrato, elasticity});
}
Tween ShakePosition(Object& o, Vec3 strength, float duration, int vibrato, float randomness, bool fadeOut) {
  return Shake(o, Channel::LocalPosition, strength, duration, {vibrato, randomness, fadeOut});
}
Tween ShakeRotation(Object& o, Vec3 strength, float duration, int vibrato, float randomness, bool fadeOut) {
  return Shake(o, Channel::LocalEuler, strength, duration, {vibrato, randomness, fadeOut});
}
Tween ShakeScale(Object& o, Vec3 strength, float duration, int vibrato, float randomness, bool fadeOut) {
  return Shake(o, Channel::Scale, strength, duration, {vibrato, randomness, fadeOut});
}
Tween Jump(Object& o, Vec3 goal, float power, int jumps, float duration) {
  return JumpTo(o, goal, power, jumps, duration, false);
}
Tween LocalJump(Object& o, Vec3 goal, float power, int jumps, float duration) {
  return JumpTo(o, goal, power, jumps, duration, true);
}

int Kill(const TweenTarget& target, bool complete) {
  if (!target.key) return 0;
  Impl& impl = ImplOf(ServerFor(target));
  return impl.ForTarget(target, [&](uint32_t i) { impl.Kill(i, complete); });
}

int Complete(const TweenTarget& target) {
  if (!target.key) return 0;
  Impl& impl = ImplOf(ServerFor(target));
  return impl.ForTarget(target, [&](uint32_t i) { impl.CompleteNode(i); });
}

int Rewind(const TweenTarget& target) {
  if (!target.key) return 0;
  Impl& impl = ImplOf(ServerFor(target));
  return impl.ForTarget(target, [&](uint32_t i) { impl.Rewind(i); });
}

int Pause(const TweenTarget& target) {
  if (!target.key) return 0;
  Impl& impl = ImplOf(ServerFor(target));
  return impl.ForTarget(target, [&](uint32_t i) { impl.nodes[i].playing = false; });
}

// Only lifts the pause. A completed tween that was kept alive stays where it is, since Step skips
// it until it is moved back.
int Play(const TweenTarget& target) {
  if (!target.key) return 0;
  Impl& impl = ImplOf(ServerFor(target));
  return impl.ForTarget(target, [&](uint32_t i) { impl.nodes[i].playing = true; });
}

// A tween still waiting out its delay counts as playing. Tweens inside a sequence are not looked
// at, only the sequence's own target.
bool IsTweening(const TweenTarget& target, bool playingOnly) {
  if (!target.key) return false;
  Impl& impl = ImplOf(ServerFor(target));
  for (uint32_t i : impl.roots) {
    const TweenNode& n = impl.nodes[i];
    if (!n.killed && !n.nested && n.key == target.key && (!playingOnly || (n.playing && !n.complete))) return true;
  }
  return false;
}

int KillAll(bool complete) {
  Impl& impl = ImplOf(Engine::Current().ServerOf<TweenServer>());
  // The list is copied first, so tweens made by OnKill or completion callbacks survive this call.
  // The result counts the tweens found at the start, including those that a callback killed before
  // their turn.
  std::vector<uint32_t> all;
  for (uint32_t i : impl.roots)
    if (!impl.nodes[i].killed && !impl.nodes[i].nested) all.push_back(i);
  for (uint32_t i : all) impl.Kill(i, complete);
  return int(all.size());
}

}  // namespace tween

}  // namespace platform
