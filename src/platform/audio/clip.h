#pragma once
// Audio clips: small synthesis definitions in content, turned into mono PCM when they load, so the
// repository carries no recorded audio.
//
//   { "type": "AudioClip", "volume": 0.8,
//     "tones":  [ { "wave": "square", "frequency": 880, "to": 220, "duration": 0.15, "release": 0.1 } ],
//     "tracks": [ { "wave": "triangle", "step": 0.25, "notes": "C4 E4 G4:2 - C5" } ] }
//
// A tone is one sound with its own envelope and an optional pitch sweep; a track is a line of notes
// on a fixed step (a tune for music, which a looping source repeats). The clip lasts until its last
// tone or step ends, or for `length` seconds when that is given.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/reflect.h"

namespace platform {

// The one sample rate of clips and of the mixer.
constexpr int kAudioSampleRate = 48000;
// No authored clip, tone or track may last longer than this (memory is made at load).
constexpr float kMaxClipSeconds = 120.0f;

enum class Waveform { Sine, Square, Triangle, Saw, Noise };

// Attack rises from silence, decay falls to the sustain level, release falls to silence at the end
// of the sound; all in seconds, all inside the sound's duration.
struct Envelope {
  static constexpr const char* kTypeName = "AudioClip.Envelope";
  float attack = 0.005f;
  float decay = 0;
  float sustain = 1;
  float release = 0.02f;
  static void Describe(TypeBuilder<Envelope>& t);
  // The gain at `t` seconds into a sound of `duration` seconds.
  float At(float t, float duration) const;
};

struct Tone {
  static constexpr const char* kTypeName = "AudioClip.Tone";
  Waveform wave = Waveform::Sine;
  float frequency = 440;  // Hz
  float to = 0;           // Hz at the end: a linear pitch sweep; 0 keeps the frequency
  float start = 0;        // seconds into the clip
  float duration = 0.1f;  // seconds
  float volume = 1;
  float duty = 0.5f;      // the high share of a square wave's period
  Envelope envelope;
  static void Describe(TypeBuilder<Tone>& t);
};

// A line of notes: tokens separated by spaces, each a note name with octave ("C4", "F#3", "Bb2")
// or a rest ("-"), optionally followed by ":" and the number of steps it lasts ("G4:2", "-:4").
struct Track {
  static constexpr const char* kTypeName = "AudioClip.Track";
  Waveform wave = Waveform::Square;
  std::string notes;
  float step = 0.25f;  // seconds per step
  float start = 0;     // seconds into the clip
  float volume = 1;
  float duty = 0.5f;
  Envelope envelope;
  static void Describe(TypeBuilder<Track>& t);
};

// One note of a parsed track.
struct NoteEvent {
  float frequency = 0;  // 0 for a rest
  int steps = 1;
};
// Parses a track's notes; false with `error` naming the bad token.
bool ParseNotes(const std::string& notes, std::vector<NoteEvent>& out, std::string& error);
// Frequency of a note name such as "A4" (440 Hz) or "C#5"; 0 when it is not a note.
float NoteFrequency(const std::string& name);

class AudioClip : public Asset {
 public:
  static constexpr const char* kTypeName = "AudioClip";
  static void Describe(TypeBuilder<AudioClip>& t);

  // The definition (authored fields).
  float volume = 1;
  float length = 0;  // seconds; 0: until the last tone or step ends
  int seed = 1;  // of the noise
  std::vector<Tone> tones;
  std::vector<Track> tracks;

  // Reports a clip whose tones and tracks sound for more than kMaxClipSeconds in all.
  void Check(LoadContext& ctx) override;
  void OnLoaded() override { Synthesize(); }
  // Seconds its tones and sounding notes take in all (rests are free); synthesis renders at most
  // kMaxClipSeconds of them.
  double SoundingSeconds() const;
  // Rebuilds the samples from the definition (code-made clips call it after filling the fields).
  void Synthesize();
  // A clip of given samples at kAudioSampleRate (tests, code-made sounds).
  static std::shared_ptr<AudioClip> FromSamples(std::vector<float> samples, std::string name = "");

  float seconds() const { return static_cast<float>(frames()) / kAudioSampleRate; }
  uint32_t frames() const { return samples_ ? static_cast<uint32_t>(samples_->size()) : 0; }
  const std::shared_ptr<const std::vector<float>>& samples() const { return samples_; }

 private:
  // Shared with the mixer's voices, so that a voice outlives a clip dropped while it plays.
  std::shared_ptr<const std::vector<float>> samples_;
};

// Waveforms are authored by name. Tones and tracks check what spans several fields once read.
template <>
struct Codec<Waveform> {
  static void Read(Waveform& w, const Json& j, LoadContext& ctx);
  static Json Write(const Waveform& w);
  static void Remap(Waveform&, const std::function<Object*(Object*)>&) {}
};
template <>
struct Codec<Tone> {
  static void Read(Tone& t, const Json& j, LoadContext& ctx);
  static Json Write(const Tone& t);
  static void Remap(Tone&, const std::function<Object*(Object*)>&) {}
};
template <>
struct Codec<Track> {
  static void Read(Track& t, const Json& j, LoadContext& ctx);
  static Json Write(const Track& t);
  static void Remap(Track&, const std::function<Object*(Object*)>&) {}
};

}  // namespace platform
