/*
 * Turns authored tones and note tracks into one buffer of mono samples. Reading comes first: field
 * readers bound single values, the codecs check sums across fields, and Check limits the total
 * sounding time. Synthesize then parses the notes again, sizes the buffer, adds each sound into it
 * through Render, and scales and clamps the sum. ParseNotes serves the checks and the synthesis
 * alike, so both agree on what a track contains. A single noise generator runs through all sounds
 * of a clip, which makes their order part of the result.
 */
#include "platform/audio/clip.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

namespace platform {

namespace {

constexpr float kMaxFrequency = 20000;

// A field read as usual, then checked against a range; an out-of-range value is reported at the
// field and replaced by the nearest allowed one, so synthesis never sees it.
template <class T>
void BoundedField(TypeBuilder<T>& t, const char* name, float T::*member, float lo, float hi) {
  t.Field(name, member);
  FieldInfo& f = t.info.fields.back();
  // The earlier reader is copied into the lambda before the assignment replaces it, so the new
  // reader can still call it first.
  f.read = [read = f.read, member, lo, hi](void* self, const Json& j, LoadContext& ctx) {
    read(self, j, ctx);
    float& v = static_cast<T*>(self)->*member;
    // NaN fails both comparisons and so falls through to the error; it needs its own case below
    // because std::clamp would hand it back unchanged.
    if (v >= lo && v <= hi) return;
    std::ostringstream msg;
    msg << "must be from " << lo << " to " << hi << ", not " << v;
    ctx.Error(msg.str());
    v = std::isnan(v) ? lo : std::clamp(v, lo, hi);
  };
}

// Anything but an object is reported and leaves the struct's present values, such as its defaults,
// in place.
void ReadStruct(const TypeInfo& type, void* self, const Json& j, LoadContext& ctx) {
  if (!j.is_object()) return ctx.Error("expected an object of fields");
  ReadFields(type, self, j, ctx);
}

template <class T>
Json WriteStruct(const T& v) {
  Json out = Json::object();
  for (auto& f : TypeOf<T>().fields) out[f.name] = f.write(&v);
  return out;
}

// Places an error on one field when the check runs after the whole struct was read, where it would
// otherwise point at the struct.
void ErrorAt(LoadContext& ctx, const std::string& field, const std::string& message) {
  ScopedWhere w(ctx, "." + field);
  ctx.Error(message);
}

// A small fast generator for noise; the clip's seed makes every load sound the same.
struct Noise {
  // Must not be 0: shifts and xors of 0 give 0 again, and every value would then be -1. Synthesize
  // replaces a zero seed with 1 for this reason.
  uint32_t state;
  float Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
};

struct Sound {
  Waveform wave;
  float from, to;  // Hz
  double start, duration;
  float volume, duty;
  const Envelope* envelope;
};

// Adds one sound into the buffer on top of what is there. Samples past the buffer's end are
// dropped, so a clip's fixed length cuts off its sounds.
void Render(std::vector<float>& out, const Sound& s, Noise& noise) {
  const double rate = kAudioSampleRate;
  const int64_t first = std::llround(s.start * rate);
  const int64_t count = std::llround(s.duration * rate);
  const float dur = static_cast<float>(s.duration);
  const int64_t size = static_cast<int64_t>(out.size());
  // Counted in periods, from 0 up to 1. Summing the frequency sample by sample keeps the wave
  // continuous while the pitch sweeps.
  double phase = 0;
  // Drawn for every sound, whatever its waveform, so adding a tone changes the noise values that
  // later sounds get.
  float held = noise.Next();
  for (int64_t k = 0; k < count && first + k < size; ++k) {
    float t = static_cast<float>(k / rate);
    // A sweep from 880 to 220 Hz over 0.15 seconds is at 550 Hz after 0.075 seconds.
    float f = s.to > 0 ? s.from + (s.to - s.from) * (t / dur) : s.from;
    float p = static_cast<float>(phase);
    float v = 0;
    switch (s.wave) {
      case Waveform::Sine: v = std::sin(2 * std::numbers::pi_v<float> * p); break;
      case Waveform::Square: v = p < s.duty ? 1.0f : -1.0f; break;
      case Waveform::Triangle: v = 1.0f - 4.0f * std::fabs(p - 0.5f); break;
      case Waveform::Saw: v = 2.0f * p - 1.0f; break;
      case Waveform::Noise: v = held; break;  // a new value each period: the frequency colours it
    }
    out[first + k] += v * s.volume * s.envelope->At(t, dur);
    phase += f / rate;
    if (phase >= 1) {
      phase -= std::floor(phase);
      if (s.wave == Waveform::Noise) held = noise.Next();
    }
  }
}

// In the order of the Waveform enum: the codec uses the index as the enum value in both
// directions, and its loop counts to the same five.
constexpr const char* kWaveNames[] = {"sine", "square", "triangle", "saw", "noise"};

// Seconds a parsed track lasts, rests included, and the seconds of it that sound. Summed in 64
// bits: a line of a few hundred thousand long rests passes the 32-bit range of a step count.
struct TrackSpan {
  double seconds = 0, sounding = 0;
};
TrackSpan SpanOf(const std::vector<NoteEvent>& events, float step) {
  int64_t steps = 0, sounding = 0;
  for (auto& e : events) {
    steps += e.steps;
    if (e.frequency > 0) sounding += e.steps;
  }
  return {static_cast<double>(steps) * step, static_cast<double>(sounding) * step};
}

}  // namespace

// ---- Descriptions ----

void Envelope::Describe(TypeBuilder<Envelope>& t) {
  BoundedField(t, "attack", &Envelope::attack, 0, kMaxClipSeconds);
  BoundedField(t, "decay", &Envelope::decay, 0, kMaxClipSeconds);
  BoundedField(t, "sustain", &Envelope::sustain, 0, 1);
  BoundedField(t, "release", &Envelope::release, 0, kMaxClipSeconds);
}

// Multiplies two parts: the attack, decay and sustain level at this time, and a release fade
// counted back from the end. With no decay, full sustain and a release of 0.02 seconds, a sound of
// 0.1 seconds has gain 0.5 at 0.09 seconds. The checks for values above 0 also keep the divisions
// from dividing by zero.
float Envelope::At(float t, float duration) const {
  if (t < 0 || t >= duration) return 0;
  float g;
  if (attack > 0 && t < attack) g = t / attack;
  else if (decay > 0 && t < attack + decay) g = 1 - (1 - sustain) * (t - attack) / decay;
  else g = sustain;
  // A release longer than the sound is shortened to it, so the fade then covers the whole sound
  // instead of starting partway down.
  float r = std::min(release, duration);
  if (r > 0 && t > duration - r) g *= (duration - t) / r;
  return g;
}

void Tone::Describe(TypeBuilder<Tone>& t) {
  t.Field("wave", &Tone::wave);
  BoundedField(t, "frequency", &Tone::frequency, 1, kMaxFrequency);
  BoundedField(t, "to", &Tone::to, 0, kMaxFrequency);
  BoundedField(t, "start", &Tone::start, 0, kMaxClipSeconds);
  // The lower bound gives an authored tone at least 48 samples at the clip rate.
  BoundedField(t, "duration", &Tone::duration, 0.001f, kMaxClipSeconds);
  BoundedField(t, "volume", &Tone::volume, 0, 4);
  // At 0 or 1 a square wave would never change sign, so the range stops short of both.
  BoundedField(t, "duty", &Tone::duty, 0.01f, 0.99f);
  t.Field("envelope", &Tone::envelope);
}

void Track::Describe(TypeBuilder<Track>& t) {
  t.Field("wave", &Track::wave);
  t.Field("notes", &Track::notes);
  BoundedField(t, "step", &Track::step, 0.01f, 10);
  BoundedField(t, "start", &Track::start, 0, kMaxClipSeconds);
  BoundedField(t, "volume", &Track::volume, 0, 4);
  BoundedField(t, "duty", &Track::duty, 0.01f, 0.99f);
  t.Field("envelope", &Track::envelope);
}

void AudioClip::Describe(TypeBuilder<AudioClip>& t) {
  BoundedField(t, "volume", &AudioClip::volume, 0, 4);
  BoundedField(t, "length", &AudioClip::length, 0, kMaxClipSeconds);
  t.Field("seed", &AudioClip::seed);
  t.Field("tones", &AudioClip::tones);
  t.Field("tracks", &AudioClip::tracks);
}

void Codec<Waveform>::Read(Waveform& w, const Json& j, LoadContext& ctx) {
  if (j.is_string())
    for (int i = 0; i < 5; ++i)
      if (j.get<std::string>() == kWaveNames[i]) return void(w = static_cast<Waveform>(i));
  ctx.Error("expected a waveform: \"sine\", \"square\", \"triangle\", \"saw\" or \"noise\"");
}
Json Codec<Waveform>::Write(const Waveform& w) { return kWaveNames[static_cast<int>(w)]; }

void Codec<Tone>::Read(Tone& t, const Json& j, LoadContext& ctx) {
  ReadStruct(TypeOf<Tone>(), &t, j, ctx);
  // Each field may be in range while the sum is not: a start of 100 and a duration of 30 end at
  // 130 seconds. The values are reported but left as read.
  if (t.start + t.duration > kMaxClipSeconds)
    ErrorAt(ctx, "duration", "the tone ends after " + std::to_string(static_cast<int>(kMaxClipSeconds)) +
                                 " seconds, the longest a clip may be");
}
Json Codec<Tone>::Write(const Tone& t) { return WriteStruct(t); }

void Codec<Track>::Read(Track& t, const Json& j, LoadContext& ctx) {
  ReadStruct(TypeOf<Track>(), &t, j, ctx);
  // Parsed only to check the notes and their total length; the events are thrown away and
  // Synthesize parses the text again.
  std::vector<NoteEvent> events;
  std::string error;
  if (!ParseNotes(t.notes, events, error)) return ErrorAt(ctx, "notes", error);
  if (t.start + SpanOf(events, t.step).seconds > kMaxClipSeconds)
    ErrorAt(ctx, "notes", "the track lasts longer than " + std::to_string(static_cast<int>(kMaxClipSeconds)) +
                              " seconds, the longest a clip may be");
}
Json Codec<Track>::Write(const Track& t) { return WriteStruct(t); }

// Overlapping sounds are counted separately, since each has to be rendered: two tones of 70
// seconds starting together count as 140. A track whose notes don't parse adds nothing, as
// synthesis skips it too.
double AudioClip::SoundingSeconds() const {
  double total = 0;
  for (auto& t : tones) total += t.duration;
  std::vector<NoteEvent> events;
  std::string error;
  for (auto& t : tracks)
    if (ParseNotes(t.notes, events, error)) total += SpanOf(events, t.step).sounding;
  return total;
}

void AudioClip::Check(LoadContext& ctx) {
  double total = SoundingSeconds();
  if (total <= kMaxClipSeconds) return;
  std::ostringstream msg;
  msg << "the tones and tracks sound for " << total << " seconds in all; a clip may sound for at most "
      << kMaxClipSeconds;
  ctx.Error(msg.str());
}

// ---- Notes ----

float NoteFrequency(const std::string& name) {
  // Indexed by letter from A, while octaves start at C, so A and B hold the highest values.
  static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (name.size() < 2) return 0;
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  if (letter < 'A' || letter > 'G') return 0;
  int semitone = kSemitone[letter - 'A'];
  size_t i = 1;
  if (name[i] == '#') ++semitone, ++i;
  else if (name[i] == 'b') --semitone, ++i;
  // Exactly one digit must remain, which limits octaves to 0 through 9 and rejects names such as
  // "C#" or "C10". The length is tested first, so the digit is read only when it exists.
  if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') return 0;
  int octave = name[i] - '0';
  // A4 is nine semitones above C4, hence the 9. C#5 gives 12 + 1 - 9 = 4 semitones above A4, about
  // 554.4 Hz.
  int fromA4 = (octave - 4) * 12 + semitone - 9;
  return 440.0f * std::pow(2.0f, fromA4 / 12.0f);
}

// Empty text is valid and gives no events. On failure the output still holds the events before the
// bad token, so callers must go by the return value.
bool ParseNotes(const std::string& notes, std::vector<NoteEvent>& out, std::string& error) {
  out.clear();
  std::istringstream in(notes);
  std::string token;
  while (in >> token) {
    NoteEvent e;
    std::string pitch = token;
    if (size_t colon = token.find(':'); colon != std::string::npos) {
      pitch = token.substr(0, colon);
      std::string count = token.substr(colon + 1);
      // Four digits at most keep std::stoi within range; the longest note is 9999 steps. Empty or
      // non-digit counts become 0 and fail the test below.
      bool digits = !count.empty() && count.size() <= 4 &&
                    std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; });
      e.steps = digits ? std::stoi(count) : 0;
      if (e.steps < 1) {
        error = "bad length in note \"" + token + "\" (expected \":\" and a whole number of steps)";
        return false;
      }
    }
    if (pitch != "-") {
      e.frequency = NoteFrequency(pitch);
      if (e.frequency <= 0) {
        error = "\"" + token + "\" is not a note (expected a name such as C4, F#3 or Bb2, or - for a rest)";
        return false;
      }
    }
    out.push_back(e);
  }
  return true;
}

// ---- Synthesis ----

void AudioClip::Synthesize() {
  struct Line {
    // Points into the clip's own tracks, which must not change while the lines are in use.
    const Track* track;
    std::vector<NoteEvent> events;
  };
  std::vector<Line> lines;
  double end = 0;
  for (auto& t : tones) end = std::max(end, static_cast<double>(t.start) + t.duration);
  for (auto& t : tracks) {
    Line line{&t, {}};
    std::string error;
    if (!ParseNotes(t.notes, line.events, error)) continue;  // reported when the content was read
    end = std::max(end, t.start + SpanOf(line.events, t.step).seconds);
    lines.push_back(std::move(line));
  }
  // A given length replaces the computed one either way: a shorter one cuts sounds off, a longer
  // one leaves silence at the end.
  if (length > 0) end = length;
  end = std::clamp(end, 0.0, static_cast<double>(kMaxClipSeconds));

  auto out = std::make_shared<std::vector<float>>(static_cast<size_t>(std::llround(end * kAudioSampleRate)), 0.0f);
  Noise noise{seed ? static_cast<uint32_t>(seed) : 1u};
  // The work is bounded by the sounding time in all, not per sound, so that no definition makes
  // loading slow (the content check refuses a clip over budget; a code-made one is cut short).
  double budget = kMaxClipSeconds;
  auto render = [&](Sound s) {
    if (budget <= 0) return;
    budget -= s.duration;
    // The budget is negative here, so adding it shortens the sound: with 1 second left, a tone of
    // 3 seconds leaves -2 and lasts 1 second. The envelope works from the shortened duration, so
    // the release still closes the sound.
    if (budget < 0) s.duration += budget;
    Render(*out, s, noise);
  };
  for (auto& t : tones) render({t.wave, t.frequency, t.to, t.start, t.duration, t.volume, t.duty, &t.envelope});
  for (auto& line : lines) {
    const Track& t = *line.track;
    double at = t.start;
    for (auto& e : line.events) {
      double dur = e.steps * static_cast<double>(t.step);
      if (e.frequency > 0) render({t.wave, e.frequency, 0, at, dur, t.volume, t.duty, &t.envelope});
      // Rests move the time on too, though they render nothing and cost no budget.
      at += dur;
      if (at >= end) break;
    }
  }
  // Clamped only after all sounds are summed and scaled, so a low clip volume can bring a loud sum
  // back into range.
  for (float& s : *out) s = std::clamp(s * volume, -1.0f, 1.0f);
  // A new buffer replaces the old one rather than overwriting it, so voices still playing the old
  // samples are undisturbed.
  samples_ = std::move(out);
}

// Takes the samples as they are, without clamping or resampling. Calling Synthesize on such a clip
// would replace them with an empty buffer, since it has no tones or tracks.
std::shared_ptr<AudioClip> AudioClip::FromSamples(std::vector<float> samples, std::string name) {
  auto clip = std::make_shared<AudioClip>();
  clip->path = std::move(name);
  clip->type = &TypeOf<AudioClip>();
  clip->samples_ = std::make_shared<const std::vector<float>>(std::move(samples));
  return clip;
}

}  // namespace platform
