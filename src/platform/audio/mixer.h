#pragma once
// The mixer: a fixed set of voices in flat arrays, each playing one clip at a volume and a rate,
// summed in float and clamped. It knows nothing of scenes; the audio server and its sources drive
// it, and an output pulls it (a sound device) or pushes it along by the frame time (headless).
//
// A voice is named by a VoiceId that also carries the voice's generation, so an id kept after its
// sound ended (and the voice went to another sound) reads as not playing and changes nothing.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class AudioClip;

using VoiceId = uint64_t;
constexpr VoiceId kNoVoice = 0;

class Mixer {
 public:
  static constexpr float kMaxPitch = 3;

  explicit Mixer(int voices = 64);

  // Starts a clip on a free voice; with none free, the voice started longest ago is cut off.
  // Pitch scales the playback rate (so 2 plays an octave up in half the time), within [0, kMaxPitch].
  VoiceId Play(const AudioClip& clip, float volume = 1, float pitch = 1, bool loop = false, double startSeconds = 0);
  void Stop(VoiceId voice);
  void StopAll();
  bool IsPlaying(VoiceId voice) const;
  // Seconds into the clip; 0 for a voice that is not playing.
  double Time(VoiceId voice) const;
  void SetTime(VoiceId voice, double seconds);
  void Set(VoiceId voice, float volume, float pitch, bool loop);

  // Mixes the next `frames` mono samples into `out` (overwriting it), clamped to [-1, 1].
  void Render(float* out, int frames);
  // Moves every voice on by `frames` as Render would, without mixing (the headless output).
  void Advance(int64_t frames);

  void SetMasterVolume(float volume);
  float masterVolume() const;
  int capacity() const { return static_cast<int>(active_.size()); }
  int activeVoices() const;
  // The voice slot an id names, or -1 once it is stale (tests look at reuse through it).
  int SlotOf(VoiceId voice) const;

 private:
  int Find(VoiceId voice) const;  // the slot, or -1; the caller holds the lock

  mutable std::mutex mutex_;  // the device thread renders while the main thread plays and stops
  float master_ = 1;
  uint64_t started_ = 0;
  // One entry per voice.
  std::vector<const float*> data_;
  std::vector<uint32_t> length_;
  std::vector<double> position_;  // in clip frames
  std::vector<float> rate_;
  std::vector<float> gain_;
  std::vector<uint8_t> loop_;
  std::vector<uint8_t> active_;
  std::vector<uint32_t> generation_;
  std::vector<uint64_t> startOrder_;
  std::vector<std::shared_ptr<const std::vector<float>>> keep_;  // holds the samples while they play
};

}  // namespace platform
