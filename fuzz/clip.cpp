// Clip definitions: synthesis stays within the clip length limit and the sounding budget, every
// sample is a finite value in [-1, 1], the clip lasts as its definition says, and a definition
// written back reads again to the same fields.
#include <algorithm>
#include <cmath>

#include "content_engine.h"
#include "platform/audio/clip.h"
#include "platform/core/json_parse.h"

using platform::AudioClip;
using platform::Json;

namespace {
bool Read(AudioClip& c, const Json& j, platform::LoadContext& ctx) {
  platform::ReadFields(platform::TypeOf<AudioClip>(), &c, j, ctx, {"type"});
  c.Check(ctx);
  c.OnLoaded();
  return ctx.ok();
}

// When a checked clip ends: its length, or when its last tone or step ends.
double EndOf(const AudioClip& c) {
  if (c.length > 0) return std::min(double(c.length), double(platform::kMaxClipSeconds));
  double end = 0;
  for (auto& t : c.tones) end = std::max(end, double(t.start) + t.duration);
  for (auto& t : c.tracks) {
    std::vector<platform::NoteEvent> events;
    std::string error;
    platform::ParseNotes(t.notes, events, error);
    double steps = 0;
    for (auto& e : events) steps += e.steps;
    end = std::max(end, t.start + steps * t.step);
  }
  return std::clamp(end, 0.0, double(platform::kMaxClipSeconds));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Json j = platform::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size)).value;
  if (!j.is_object()) return 0;
  platform::LoadContext ctx("fuzz.json");
  AudioClip c;
  bool ok = Read(c, j, ctx);
  const uint32_t most = uint32_t(std::lround(platform::kMaxClipSeconds * platform::kAudioSampleRate));
  FUZZ_CHECK(c.frames() <= most, std::to_string(c.frames()) + " frames");
  for (float s : *c.samples()) FUZZ_CHECK(std::isfinite(s) && s >= -1 && s <= 1, "sample " + std::to_string(s));
  if (!ok) return 0;
  FUZZ_CHECK(c.SoundingSeconds() <= platform::kMaxClipSeconds * (1 + 1e-6), "over the budget");
  FUZZ_CHECK(c.frames() == uint32_t(std::llround(EndOf(c) * platform::kAudioSampleRate)), "the clip's length");
  Json written = fuzz::WriteFields(platform::TypeOf<AudioClip>(), &c);
  platform::LoadContext again("again.json");
  AudioClip d;
  FUZZ_CHECK(Read(d, written, again), again.errors().front().what() + std::string("\n") + written.dump());
  FUZZ_CHECK(fuzz::SameJson(written, fuzz::WriteFields(platform::TypeOf<AudioClip>(), &d)), written.dump());
  FUZZ_CHECK(*c.samples() == *d.samples(), "the same definition made other samples");
  return 0;
}
