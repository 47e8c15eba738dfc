/*
 * Emits, moves and retires UI particles, and reports each one that reaches the target. Play()
 * either sends a burst at once or starts timed emission, which Step() carries on each frame with
 * the chosen clock. Particles live in five parallel arrays, where one index is one particle, so
 * Emit(), RemoveAt() and Clear() must change all five together.
 */
#include "platform/ui/particles.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ui_server.h"

namespace platform {

void UiParticleEmitter::Describe(TypeBuilder<UiParticleEmitter>& t) {
  t.Field("sprite", &UiParticleEmitter::sprite);
  t.Field("target", &UiParticleEmitter::target);
  t.Field("emissionRate", &UiParticleEmitter::emissionRate);
  t.Field("duration", &UiParticleEmitter::duration);
  t.Field("burstCount", &UiParticleEmitter::burstCount);
  t.Field("maxParticles", &UiParticleEmitter::maxParticles);
  t.Field("startSpeed", &UiParticleEmitter::startSpeed);
  t.Field("attractDelay", &UiParticleEmitter::attractDelay);
  t.Field("attractSpeed", &UiParticleEmitter::attractSpeed);
  t.Field("lifetime", &UiParticleEmitter::lifetime);
  t.Field("startSize", &UiParticleEmitter::startSize);
  t.Field("color", &UiParticleEmitter::color);
  t.Field("arrivalRadius", &UiParticleEmitter::arrivalRadius);
  t.Field("useUnscaledTime", &UiParticleEmitter::useUnscaledTime);
  t.Field("playOnEnable", &UiParticleEmitter::playOnEnable);
  t.Field("onParticleArrived", &UiParticleEmitter::onParticleArrived);
  t.Operation("Play", &UiParticleEmitter::Play);
  t.Operation("Stop", &UiParticleEmitter::Stop);
  t.Operation("Clear", &UiParticleEmitter::Clear);
}

void UiParticleEmitter::OnWake() { engine().directory().Register<UiParticleEmitter>(*this); }

void UiParticleEmitter::OnDestroy() { engine().directory().Leave<UiParticleEmitter>(*this); }

void UiParticleEmitter::OnEnable() {
  if (playOnEnable) Play();
}

void UiParticleEmitter::Play() {
  // Restarts the emission and the arrival count but leaves particles already in flight alone.
  emitting_ = true;
  emitTime_ = 0;
  emitCarry_ = 0;
  arrived_ = 0;
  // With no rate the whole burst goes out inside this call, still capped by maxParticles.
  if (emissionRate <= 0) {
    Vec2 at = origin();
    for (int i = 0; i < burstCount; ++i) Emit(at);
    emitting_ = false;
  }
}

void UiParticleEmitter::Stop() { emitting_ = false; }

void UiParticleEmitter::Clear() {
  x_.clear();
  y_.clear();
  vx_.clear();
  vy_.clear();
  age_.clear();
}

Vec2 UiParticleEmitter::origin() const {
  if (auto c = ScreenCenterOf(object())) return *c;
  return Vec2(object().position());
}

std::optional<Vec2> UiParticleEmitter::targetPoint() const {
  Object* t = target.get();
  if (!t) return std::nullopt;
  if (auto c = ScreenCenterOf(*t)) return c;
  return Vec2(t->position());
}

float UiParticleEmitter::Random01() {
  // xorshift32: the effect has its own stream so that it never moves the game's draws.
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  // Keeps the top 24 bits, which a float holds exactly, so the result stays below 1.
  return static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 24);
}

void UiParticleEmitter::Emit(Vec2 at) {
  if (count() >= maxParticles) return;
  float a = Random01() * 6.2831853f;
  // A random direction over the full circle, at half to full startSpeed.
  float speed = startSpeed * (0.5f + 0.5f * Random01());
  x_.push_back(at.x);
  y_.push_back(at.y);
  vx_.push_back(std::cos(a) * speed);
  vy_.push_back(std::sin(a) * speed);
  age_.push_back(0);
}

void UiParticleEmitter::RemoveAt(size_t i) {
  // Swap with the last: order carries no meaning.
  size_t last = x_.size() - 1;
  x_[i] = x_[last];
  y_[i] = y_[last];
  vx_[i] = vx_[last];
  vy_[i] = vy_[last];
  age_[i] = age_[last];
  x_.pop_back();
  y_.pop_back();
  vx_.pop_back();
  vy_.pop_back();
  age_.pop_back();
}

void UiParticleEmitter::AfterFrame() {
  const Clock& c = engine().time();
  Step(useUnscaledTime ? c.unscaledDeltaTime : c.deltaTime);
}

void UiParticleEmitter::Step(float dt) {
  if (dt <= 0) return;
  if (emitting_) {
    // Only the part of the frame inside the duration emits: with 0.1 s left and a dt of 0.25, a
    // rate of 50 adds 5 particles, not 12.5.
    float span = std::min(dt, std::max(0.0f, duration - emitTime_));
    emitCarry_ += span * emissionRate;
    Vec2 at = origin();
    // The fraction left in the carry goes to later frames, so a rate of 10 at 0.05 s a frame emits
    // on every second frame.
    while (emitCarry_ >= 1) {
      emitCarry_ -= 1;
      Emit(at);
    }
    emitTime_ += dt;
    if (emitTime_ >= duration) emitting_ = false;
  }
  // The target's place is only looked up for particles that may be drawn to it.
  std::optional<Vec2> goal = x_.empty() ? std::nullopt : targetPoint();
  // The exponential makes drag independent of frame rate: two half steps multiply to the same
  // factor as one full step.
  float drag = std::exp(-4.0f * dt);
  int arrivedNow = 0;
  for (size_t i = 0; i < x_.size();) {
    age_[i] += dt;
    if (goal && age_[i] >= attractDelay) {
      Vec2 p(x_[i], y_[i]), d = *goal - p;
      float dist = glm::length(d);
      // Speeds up over a quarter second once attracted, and never overshoots.
      float t = std::min(1.0f, (age_[i] - attractDelay) * 4);
      // Starts at a quarter of attractSpeed; 0.125 s after the delay t is 0.5 and the speed is
      // 0.625 of it.
      float step = attractSpeed * (0.25f + 0.75f * t) * dt;
      if (dist <= arrivalRadius || step >= dist) {
        RemoveAt(i);
        ++arrivedNow;
        // Does not advance i, because RemoveAt() has moved the last particle into this slot and it
        // still needs its turn.
        continue;
      }
      // Dividing by dt makes the shared move below cover exactly step.
      Vec2 v = d / dist * (step / dt);
      vx_[i] = v.x;
      vy_[i] = v.y;
    } else {
      vx_[i] *= drag;
      vy_[i] *= drag;
      // Lifetime applies only without a goal; with one, a particle lasts until it arrives.
      if (!goal && age_[i] >= lifetime) {
        RemoveAt(i);
        continue;
      }
    }
    x_[i] += vx_[i] * dt;
    y_[i] += vy_[i] * dt;
    ++i;
  }
  // Listeners run after the loop, because one that calls Play or Clear would change the arrays
  // while they are being walked.
  for (int k = 0; k < arrivedNow; ++k) {
    ++arrived_;
    onParticleArrived.Invoke();
  }
}

}  // namespace platform
