/*
 * Plays clips on a fixed number of slots, with each voice's state spread over parallel arrays
 * under one index. Play fills a slot and returns an id that the other calls resolve through Find,
 * while Render or Advance moves the positions and frees voices that reach their end. Public
 * methods that touch voice state take the mutex, which isn't recursive, so code holding it must
 * call Find and not another public method.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/clip.h"

namespace platform {

namespace {
// The generation fills the high 32 bits and the slot the low ones: slot 3 in generation 2 gives
// 8589934595.
VoiceId MakeId(int slot, uint32_t generation) { return (static_cast<uint64_t>(generation) << 32) | static_cast<uint32_t>(slot); }
// NaN is handled apart because std::clamp would let it through, and a NaN rate would spoil the
// position. A pitch of 0 is allowed and holds the voice in place.
float ClampPitch(float p) { return std::isnan(p) ? 1.0f : std::clamp(p, 0.0f, Mixer::kMaxPitch); }
float ClampVolume(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
}  // namespace

Mixer::Mixer(int voices) {
  size_t n = static_cast<size_t>(std::max(1, voices));
  data_.assign(n, nullptr);
  length_.assign(n, 0);
  position_.assign(n, 0);
  rate_.assign(n, 1);
  gain_.assign(n, 0);
  loop_.assign(n, 0);
  active_.assign(n, 0);
  generation_.assign(n, 0);
  startOrder_.assign(n, 0);
  keep_.resize(n);
}

int Mixer::Find(VoiceId voice) const {
  if (voice == kNoVoice) return -1;
  size_t slot = static_cast<uint32_t>(voice);
  uint32_t generation = static_cast<uint32_t>(voice >> 32);
  if (slot >= active_.size() || generation_[slot] != generation || !active_[slot]) return -1;
  return static_cast<int>(slot);
}

VoiceId Mixer::Play(const AudioClip& clip, float volume, float pitch, bool loop, double startSeconds) {
  // This shared pointer keeps the buffer alive from here on; an empty one is refused, so the
  // length minus one below can't wrap around.
  auto samples = clip.samples();
  if (!samples || samples->empty()) return kNoVoice;
  std::lock_guard lock(mutex_);
  int slot = -1;
  for (size_t i = 0; i < active_.size() && slot < 0; ++i)
    if (!active_[i]) slot = static_cast<int>(i);
  // Reached only when every slot is active, so the smallest start order belongs to the oldest
  // sound still playing.
  if (slot < 0)
    slot = static_cast<int>(std::min_element(startOrder_.begin(), startOrder_.end()) - startOrder_.begin());
  uint32_t n = static_cast<uint32_t>(samples->size());
  data_[slot] = samples->data();
  length_[slot] = n;
  double start = std::isnan(startSeconds) ? 0 : startSeconds * kAudioSampleRate;
  // A start past the end begins on the last sample, even for a looping voice; it is not wrapped.
  position_[slot] = std::clamp(start, 0.0, static_cast<double>(n - 1));
  rate_[slot] = ClampPitch(pitch);
  gain_[slot] = ClampVolume(volume);
  loop_[slot] = loop;
  active_[slot] = 1;
  // Generation 0 is never handed out, so no id is kNoVoice.
  if (++generation_[slot] == 0) generation_[slot] = 1;
  startOrder_[slot] = ++started_;
  // Moving the pointer leaves the samples where they are, so the raw pointer stored above stays
  // valid. A voice cut off here loses its hold on its old buffer.
  keep_[slot] = std::move(samples);
  return MakeId(slot, generation_[slot]);
}

void Mixer::Stop(VoiceId voice) {
  std::lock_guard lock(mutex_);
  if (int s = Find(voice); s >= 0) {
    active_[s] = 0;
    keep_[s].reset();
  }
}

void Mixer::StopAll() {
  std::lock_guard lock(mutex_);
  std::fill(active_.begin(), active_.end(), 0);
  for (auto& k : keep_) k.reset();
}

bool Mixer::IsPlaying(VoiceId voice) const {
  std::lock_guard lock(mutex_);
  return Find(voice) >= 0;
}

double Mixer::Time(VoiceId voice) const {
  std::lock_guard lock(mutex_);
  int s = Find(voice);
  return s < 0 ? 0.0 : position_[s] / kAudioSampleRate;
}

// Seeking past the end lands on the last sample, so the voice still finishes or loops in the usual
// way. NaN is ignored.
void Mixer::SetTime(VoiceId voice, double seconds) {
  std::lock_guard lock(mutex_);
  if (int s = Find(voice); s >= 0 && !std::isnan(seconds))
    position_[s] = std::clamp(seconds * kAudioSampleRate, 0.0, static_cast<double>(length_[s] - 1));
}

// Render holds the lock for its whole block, so new settings are heard from the next block on.
void Mixer::Set(VoiceId voice, float volume, float pitch, bool loop) {
  std::lock_guard lock(mutex_);
  if (int s = Find(voice); s >= 0) {
    gain_[s] = ClampVolume(volume);
    rate_[s] = ClampPitch(pitch);
    loop_[s] = loop;
  }
}

void Mixer::Render(float* out, int frames) {
  std::fill(out, out + std::max(frames, 0), 0.0f);
  std::lock_guard lock(mutex_);
  for (size_t v = 0; v < active_.size(); ++v) {
    if (!active_[v]) continue;
    const float* d = data_[v];
    const uint32_t n = length_[v];
    const double end = n;
    const double rate = rate_[v];
    const float gain = gain_[v] * master_;
    const bool loop = loop_[v];
    double pos = position_[v];
    for (int i = 0; i < frames; ++i) {
      uint32_t k = static_cast<uint32_t>(pos);
      float f = static_cast<float>(pos - k);
      float a = d[k];
      // Past the last sample a loop blends into its first one, and a single play blends into
      // silence. Position 2.25 takes a quarter of the step from sample 2 to sample 3.
      float b = k + 1 < n ? d[k + 1] : (loop ? d[0] : 0.0f);
      out[i] += (a + (b - a) * f) * gain;
      pos += rate;
      if (pos >= end) {
        if (!loop) {
          active_[v] = 0;
          break;
        }
        // One subtraction might not be enough for a very short clip: with 2 samples and a rate of
        // 3, position 1 moves to 4 and wraps to 0.
        pos = std::fmod(pos, end);
      }
    }
    position_[v] = pos;
    // Released only after the loop, which reads through a raw pointer into this buffer.
    if (!active_[v]) keep_[v].reset();
  }
  for (int i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void Mixer::Advance(int64_t frames) {
  if (frames <= 0) return;
  std::lock_guard lock(mutex_);
  for (size_t v = 0; v < active_.size(); ++v) {
    if (!active_[v]) continue;
    double end = length_[v];
    // Covers the whole span in one step: 48000 frames at rate 1.5 move 72000 clip frames, which
    // wraps to 22000 in a looping clip of 50000.
    double pos = position_[v] + static_cast<double>(rate_[v]) * static_cast<double>(frames);
    if (pos >= end) {
      if (!loop_[v]) {
        active_[v] = 0;
        keep_[v].reset();
        continue;
      }
      pos = std::fmod(pos, end);
    }
    position_[v] = pos;
  }
}

void Mixer::SetMasterVolume(float volume) {
  std::lock_guard lock(mutex_);
  master_ = ClampVolume(volume);
}

float Mixer::masterVolume() const {
  std::lock_guard lock(mutex_);
  return master_;
}

int Mixer::activeVoices() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count(active_.begin(), active_.end(), 1));
}

int Mixer::SlotOf(VoiceId voice) const {
  std::lock_guard lock(mutex_);
  return Find(voice);
}

}  // namespace platform
