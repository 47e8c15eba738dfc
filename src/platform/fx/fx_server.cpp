/*
 * Moves shaken objects around the place they would otherwise hold, and has the trails record once
 * a frame. StartShake and StopShakes edit one entry per target, which holds its undisturbed local
 * position, the position last written and the shakes on it. FrameEnd sums the shakes' offsets and
 * writes the result; an entry goes when its target dies or its last shake ends.
 */
#include "platform/fx/fx_server.h"

#include <cmath>
#include <numbers>

#include "platform/fx/health_bar.h"
#include "platform/fx/line.h"
#include "platform/fx/outline.h"
#include "platform/fx/text3d.h"
#include "platform/fx/trail.h"

namespace platform {

void ShakeSettings::Describe(TypeBuilder<ShakeSettings>& t) {
  t.Field("enabled", &ShakeSettings::enabled);
  t.Field("target", &ShakeSettings::target);
  t.Field("strength", &ShakeSettings::strength);
  t.Field("frequency", &ShakeSettings::frequency);
  t.Field("duration", &ShakeSettings::duration);
}

FxServer::FxServer() = default;

// With server_ cleared, a component's later Leave skips Remove, which would reach into freed
// lists.
FxServer::~FxServer() {
  // Components that outlive the server (only for servers made by hand) must not call back.
  std::apply([](auto&... list) { ((void)(std::for_each(list.begin(), list.end(), [](auto* c) { c->server_ = nullptr; })), ...); },
             lists_);
}

FxServer& FxServer::Of(Engine& engine) {
  FxServer& s = engine.ServerOf<FxServer>();
  if (!s.engine_) s.engine_ = &engine;
  return s;
}

// An xorshift step: from a nonzero seed the state never becomes zero, where it would stick. The
// top 24 bits fit a float exactly, so the result stays below 1.
float FxServer::Random01() {
  random_ ^= random_ << 13;
  random_ ^= random_ >> 17;
  random_ ^= random_ << 5;
  return static_cast<float>(random_ >> 8) / static_cast<float>(1u << 24);
}

void FxServer::FrameEnd(const Clock& clock) {
  if (!engine_) return;
  StepTrails(clock.time);
  StepShakes(clock.deltaTime, clock.unscaledDeltaTime);
}

// ---- Trails ----

void FxServer::StepTrails(double now) {
  for (TrailRenderer* t : All<TrailRenderer>()) t->Record(now);
}

// ---- Shakes ----

Vec3 FxServer::BaseOf(const Shaken& s, const Object& o) {
  // Unchanged since we wrote it: its place is the one we kept. Moved by someone else: that is it.
  Vec3 now = o.localPosition();
  // With base x 0 and written x 0.2, an object still at 0.2 yields 0; one since set to 5 yields 5.
  return now == s.written ? s.base : now;
}

void FxServer::StartShake(Object& target, const ShakeSettings& settings, const void* owner, bool unscaledTime) {
  auto it = std::find_if(shaken_.begin(), shaken_.end(), [&](const Shaken& s) { return s.target.get() == &target; });
  if (it == shaken_.end()) {
    Shaken s;
    s.target = &target;
    // Equal values make BaseOf return this place until the first step writes an offset.
    s.base = s.written = target.localPosition();
    shaken_.push_back(std::move(s));
    it = shaken_.end() - 1;
  }
  const float turn = 2 * std::numbers::pi_v<float>;
  Shake k{owner, 0, settings.duration, settings.frequency, settings.strength,
          Vec3{Random01() * turn, Random01() * turn, Random01() * turn}, unscaledTime};
  it->shakes.push_back(k);
}

void FxServer::StopShakes(const void* owner) {
  for (auto it = shaken_.begin(); it != shaken_.end();) {
    std::erase_if(it->shakes, [owner](const Shake& k) { return k.owner == owner; });
    Object* o = it->target.get();
    // Without shakes left the object returns at once; with others' shakes it keeps its offset
    // until the next step.
    if (!o || it->shakes.empty()) {
      if (o) o->SetLocalPosition(BaseOf(*it, *o));
      it = shaken_.erase(it);
    } else {
      ++it;
    }
  }
}

bool FxServer::IsShaking(const void* owner) const {
  for (auto& s : shaken_)
    for (auto& k : s.shakes)
      if (k.owner == owner) return true;
  return false;
}

bool FxServer::IsShaken(const Object& target) const {
  return std::any_of(shaken_.begin(), shaken_.end(), [&](const Shaken& s) { return s.target.get() == &target; });
}

void FxServer::StepShakes(float dt, float unscaledDt) {
  const float turn = 2 * std::numbers::pi_v<float>;
  for (auto it = shaken_.begin(); it != shaken_.end();) {
    Object* o = it->target.get();
    if (!o) {
      it = shaken_.erase(it);
      continue;
    }
    Vec3 base = BaseOf(*it, *o);
    Vec3 offset{0};
    for (auto k = it->shakes.begin(); k != it->shakes.end();) {
      k->elapsed += k->unscaled ? unscaledDt : dt;
      // A duration of 0 ends here, before the division below; written this way round, a NaN
      // duration ends too.
      if (!(k->elapsed < k->duration)) {
        k = it->shakes.erase(k);
        continue;
      }
      // Halfway through, a strength of 0.3 swings at most 0.15 on its axis.
      float decay = 1 - k->elapsed / k->duration;
      float w = turn * k->frequency * k->elapsed;
      // Three unrelated rates, so the path does not repeat along a line.
      Vec3 wave{std::sin(w + k->phase.x), std::sin(1.31f * w + k->phase.y), std::sin(0.87f * w + k->phase.z)};
      offset += k->strength * decay * wave;
      ++k;
    }
    if (it->shakes.empty()) {
      o->SetLocalPosition(base);
      it = shaken_.erase(it);
      continue;
    }
    o->SetLocalPosition(base + offset);
    // Saved together for the next BaseOf: a base taken from an outside move would otherwise be
    // lost.
    it->base = base;
    it->written = base + offset;
    ++it;
  }
}

}  // namespace platform
