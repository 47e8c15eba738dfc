/*
 * Simulates particles for the emitters that enabled components register. A component holds only
 * settings and a slot number; its particles and play state sit in the server's emitter table,
 * reached through Self. Each frame FrameEnd runs Step, which ages, moves and then emits, while
 * Play and Emit spawn at once through the same Spawn. Adding or removing an emitter can move the
 * others in the table, so slots are corrected on removal and emitter pointers must not be kept
 * across either.
 */
#include "platform/fx/particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include "platform/core/quality.h"

namespace platform {

namespace {

constexpr float kGravity = 9.81f;
constexpr int kMaxCount = 100000;  // per system; keeps a bad value in content from eating memory

// A field read as usual, then held inside a range, with the place reported.
template <class T, class M>
void BoundedField(TypeBuilder<T>& t, const char* name, M T::*member, M lo, M hi) {
  t.Field(name, member);
  FieldInfo& f = t.info.fields.back();
  // Wraps the reader that Field just added, holding a copy of it, so the value is parsed as usual
  // before it is checked.
  f.read = [read = f.read, member, lo, hi](void* self, const Json& j, LoadContext& ctx) {
    read(self, j, ctx);
    M& v = static_cast<T*>(self)->*member;
    // NaN fails both comparisons and so is reported too; below, v != v sends it to the lower
    // bound. A spread of 200 becomes 180.
    if (v >= lo && v <= hi) return;
    std::ostringstream msg;
    msg << "must be from " << lo << " to " << hi << ", not " << v;
    ctx.Error(msg.str());
    v = v < lo || v != v ? lo : hi;
  };
}

Color Lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

// ---- Data ----

void ParticleData::Clear() {
  position.clear();
  velocity.clear();
  age.clear();
  lifetime.clear();
  startSize.clear();
  size.clear();
  color.clear();
}

// Constant time, but the order changes: a caller looping over the particles must look at index i
// again. i must be below count().
void ParticleData::Remove(size_t i) {
  auto drop = [i](auto& v) {
    v[i] = v.back();
    v.pop_back();
  };
  drop(position);
  drop(velocity);
  drop(age);
  drop(lifetime);
  drop(startSize);
  drop(size);
  drop(color);
}

// ---- Server ----

ParticleServer::~ParticleServer() {
  // Components may outlive the server; with server_ cleared, their OnDisable and destructor no
  // longer call into it.
  for (auto& e : emitters_) e.owner->server_ = nullptr;
}

ParticleServer& ParticleServer::Of(Engine& engine) {
  ParticleServer& s = engine.ServerOf<ParticleServer>();
  if (!s.engine_) s.engine_ = &engine;
  return s;
}

int ParticleServer::Add(ParticleSystem* owner) {
  emitters_.push_back({});
  emitters_.back().owner = owner;
  return static_cast<int>(emitters_.size()) - 1;
}

// The last emitter fills the gap and its owner is told the new slot. With three emitters, removing
// slot 0 moves slot 2 there. A slot outside the table, such as -1, is ignored.
void ParticleServer::Remove(int slot) {
  if (slot < 0 || slot >= static_cast<int>(emitters_.size())) return;
  if (slot != static_cast<int>(emitters_.size()) - 1) {
    emitters_[slot] = std::move(emitters_.back());
    emitters_[slot].owner->slot_ = slot;
  }
  emitters_.pop_back();
}

size_t ParticleServer::liveParticles() const {
  size_t n = 0;
  for (auto& e : emitters_) n += e.particles.count();
  return n;
}

float ParticleServer::Random01() {
  // A xorshift generator: the state must never be zero, or it would stay zero, hence the nonzero
  // seed.
  random_ ^= random_ << 13;
  random_ ^= random_ >> 17;
  random_ ^= random_ << 5;
  // The upper 24 bits fit a float exactly, so the result can be 0 but stays below 1.
  return static_cast<float>(random_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleServer::Spawn(Emitter& e, int count) {
  const ParticleSystem& s = *e.owner;
  ParticleData& p = e.particles;
  int cap = std::clamp(s.maxParticles, 0, kMaxCount);
  // Rounded up, so a small limit still shows something: 10 at a share of 0.25 allows 3. A limit of
  // zero stays zero.
  if (cap > 0) cap = std::max(1, static_cast<int>(std::ceil(static_cast<float>(cap) * Share())));
  // The room left is negative when the limit or the share dropped below the live count; nothing
  // spawns then, and the live particles stay.
  count = std::min(count, cap - static_cast<int>(p.count()));
  if (count <= 0) return;
  const Object& o = s.object();
  const Vec3 origin = o.position();
  const Quat rotation = o.rotation();
  // A spread of 0 gives 1, so each direction is straight forward; 180 gives -1, so cosT below
  // ranges over the whole sphere.
  const float cosSpread = std::cos(glm::radians(std::clamp(s.spread, 0.0f, 180.0f)));
  const float turn = 2 * std::numbers::pi_v<float>;
  for (int n = 0; n < count; ++n) {
    // A direction in the cone around forward, uniform over its cap of the sphere.
    float cosT = 1 - Random01() * (1 - cosSpread);
    float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
    float phi = Random01() * turn;
    Vec3 dir{sinT * std::cos(phi), sinT * std::sin(phi), cosT};
    Vec3 at = origin;
    if (s.radius > 0) {
      Vec3 r{Random01() * 2 - 1, Random01() * 2 - 1, Random01() * 2 - 1};
      // Corners of the cube outside the unit sphere are pulled onto its surface, which keeps the
      // start within radius.
      if (glm::length(r) > 1) r = glm::normalize(r);
      at += r * s.radius;
    }
    float size = s.size.x + (s.size.y - s.size.x) * Random01();
    p.position.push_back(at);
    p.velocity.push_back(rotation * dir * (s.speed.x + (s.speed.y - s.speed.x) * Random01()));
    p.age.push_back(0);
    // A lifetime of zero is allowed: the next step that runs removes the particle before anything
    // divides by it.
    p.lifetime.push_back(std::max(0.0f, s.lifetime.x + (s.lifetime.y - s.lifetime.x) * Random01()));
    p.startSize.push_back(size);
    p.size.push_back(size);
    p.color.push_back(s.startColor);
  }
}

void ParticleServer::Step(float dt, float unscaledDt) {
  for (auto& e : emitters_) {
    const ParticleSystem& s = *e.owner;
    float step = s.unscaledTime ? unscaledDt : dt;
    // Paused time changes nothing, emission included; written this way the test also stops NaN.
    if (!(step > 0)) continue;
    ParticleData& p = e.particles;
    // i stays put after a removal, because the last particle now sits there and has not been aged
    // yet.
    for (size_t i = 0; i < p.count();) {
      p.age[i] += step;
      if (p.age[i] >= p.lifetime[i]) p.Remove(i);
      else ++i;
    }
    const Vec3 fall{0, -kGravity * s.gravity * step, 0};
    for (size_t i = 0; i < p.count(); ++i) {
      p.velocity[i] += fall;
      p.position[i] += p.velocity[i] * step;
      // The loop above left only particles with age below lifetime, so the divisor is positive and
      // t stays below 1.
      float t = p.age[i] / p.lifetime[i];
      p.size[i] = p.startSize[i] * (1 + (s.endSize - 1) * t);
      p.color[i] = Lerp(s.startColor, s.endColor, t);
    }
    if (!e.emitting) continue;
    float emitFor = step;
    e.elapsed += step;
    if (!s.loop && e.elapsed >= s.duration) {
      // Only the part of the step before the end emits: with a duration of 1, going from 0.95 to
      // 1.05 seconds emits for 0.05. What is due is still spawned below, although emitting is
      // already off.
      emitFor = std::max(0.0f, step - (e.elapsed - s.duration));
      e.emitting = false;
    }
    // At 10 a second and steps of 0.016 each step adds 0.16; the seventh reaches 1.12, releases
    // one particle and carries 0.12. Particles that Spawn refuses at the limit are not carried
    // over.
    e.pending += std::clamp(s.emissionRate, 0.0f, static_cast<float>(kMaxCount)) * Share() * emitFor;
    int n = static_cast<int>(e.pending);
    e.pending -= static_cast<float>(n);
    Spawn(e, n);
  }
}

float ParticleServer::Share() const {
  const Quality* q = engine_ ? engine_->server<Quality>() : nullptr;
  return q ? q->params().particleShare : 1.0f;
}

int ParticleServer::Scaled(int count) const {
  // Three at a share of 0.5 become 2. Zero and negative counts pass through, and Spawn ignores
  // them.
  return count > 0 ? std::max(1, static_cast<int>(std::ceil(static_cast<float>(count) * Share()))) : count;
}

void ParticleServer::FrameEnd(const Clock& clock) {
  if (engine_) Step(clock.deltaTime, clock.unscaledDeltaTime);
}

// ---- The component ----

void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& t) {
  t.Field("playOnAwake", &ParticleSystem::playOnAwake);
  t.Field("loop", &ParticleSystem::loop);
  t.Field("duration", &ParticleSystem::duration);
  // These bounds hold for content only; code can set the fields freely, so Spawn and Step clamp
  // again.
  BoundedField(t, "emissionRate", &ParticleSystem::emissionRate, 0.0f, static_cast<float>(kMaxCount));
  BoundedField(t, "burst", &ParticleSystem::burst, 0, kMaxCount);
  BoundedField(t, "maxParticles", &ParticleSystem::maxParticles, 0, kMaxCount);
  t.Field("lifetime", &ParticleSystem::lifetime);
  t.Field("speed", &ParticleSystem::speed);
  t.Field("size", &ParticleSystem::size);
  t.Field("endSize", &ParticleSystem::endSize);
  t.Field("startColor", &ParticleSystem::startColor);
  t.Field("endColor", &ParticleSystem::endColor);
  t.Field("gravity", &ParticleSystem::gravity);
  BoundedField(t, "spread", &ParticleSystem::spread, 0.0f, 180.0f);
  t.Field("radius", &ParticleSystem::radius);
  t.Field("unscaledTime", &ParticleSystem::unscaledTime);
  t.Operation("Play", &ParticleSystem::PlayAll);
  t.Operation("Stop", &ParticleSystem::StopAll);
  t.Operation("Clear", &ParticleSystem::ClearAll);
  t.Operation("Emit", &ParticleSystem::Emit);
}

ParticleSystem::~ParticleSystem() {
  if (server_) server_->Remove(slot_);
}

// The server and slot must be set before PlayOne, which finds its emitter through them.
void ParticleSystem::OnEnable() {
  server_ = &ParticleServer::Of(engine());
  slot_ = server_->Add(this);
  if (playOnAwake) PlayOne();
}

void ParticleSystem::OnDisable() {
  // The live particles go with the emitter, so enabling again starts empty. Clearing server_ keeps
  // the destructor from removing a slot that may by then belong to another system.
  if (server_) server_->Remove(slot_);
  server_ = nullptr;
  slot_ = -1;
}

ParticleServer::Emitter* ParticleSystem::Self() const { return server_ ? &server_->emitter(slot_) : nullptr; }

template <class Fn>
void ParticleSystem::ForEach(bool withChildren, Fn&& fn) {
  if (!withChildren) return fn(*this);
  for (ParticleSystem* s : object().GetComponentsInChildren<ParticleSystem>()) fn(*s);
}

void ParticleSystem::PlayOne() {
  auto* e = Self();
  // Playing while emitting neither restarts the duration nor repeats the burst. After a stop it
  // starts anew, and particles still alive stay.
  if (!e || e->emitting) return;
  e->emitting = true;
  e->elapsed = 0;
  e->pending = 0;
  server_->Spawn(*e, server_->Scaled(burst));
}

void ParticleSystem::Play(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem& s) { s.PlayOne(); });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
  ForEach(withChildren, [clear](ParticleSystem& s) {
    if (auto* e = s.Self()) {
      e->emitting = false;
      if (clear) e->particles.Clear();
    }
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForEach(withChildren, [](ParticleSystem& s) {
    if (auto* e = s.Self()) e->particles.Clear();
  });
}

void ParticleSystem::Emit(int count) {
  // Leaves the play state alone, so elapsed time and the carried fraction do not change; a
  // disabled system ignores the call.
  if (auto* e = Self()) server_->Spawn(*e, server_->Scaled(count));
}

bool ParticleSystem::isPlaying() const {
  auto* e = Self();
  return e && (e->emitting || e->particles.count() > 0);
}

bool ParticleSystem::isEmitting() const {
  auto* e = Self();
  return e && e->emitting;
}

int ParticleSystem::particleCount() const {
  auto* e = Self();
  return e ? static_cast<int>(e->particles.count()) : 0;
}

const ParticleData* ParticleSystem::particles() const {
  auto* e = Self();
  return e ? &e->particles : nullptr;
}

}  // namespace platform
