// Clips made from their definitions: lengths, pitches, sweeps, envelopes, notes, and the errors
// that bad definitions in content give.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "temp_folder.h"
#include "platform/audio/clip.h"
#include "platform/audio/register.h"
#include "platform/core/engine.h"

using namespace platform;

namespace {

// Upward zero crossings per second between two times: the pitch of a simple wave.
float Pitch(const AudioClip& c, float from, float to) {
  // The clip must already hold samples, from Synthesize() or a load, because the result is
  // dereferenced unchecked.
  const auto& s = *c.samples();
  size_t a = static_cast<size_t>(from * kAudioSampleRate), b = static_cast<size_t>(to * kAudioSampleRate);
  int crossings = 0;
  // Starts one past the window's first sample, since each step looks back at the one before. The
  // strict "below zero" on the left keeps a stretch of silence from counting as crossings.
  for (size_t i = a + 1; i < b && i < s.size(); ++i)
    if (s[i - 1] < 0 && s[i] >= 0) ++crossings;
  // Divides by the window asked for, not by the samples read, so a window reaching past the clip's
  // end reads low. One crossing more or less is 1 / (to - from) Hz: 10 Hz over a tenth of a
  // second.
  return crossings / (to - from);
}

// The largest absolute sample between two times. An empty window, or one past the end, gives 0, so
// an upper bound alone does not prove that anything sounded.
float Peak(const AudioClip& c, float from, float to) {
  const auto& s = *c.samples();
  float p = 0;
  for (size_t i = static_cast<size_t>(from * kAudioSampleRate); i < static_cast<size_t>(to * kAudioSampleRate) && i < s.size(); ++i)
    p = std::max(p, std::fabs(s[i]));
  return p;
}

// Leaves volume, envelope and sweep target at their defaults; tests that need exact levels or a
// sweep set those themselves.
Tone MakeTone(Waveform w, float f, float start, float duration) {
  Tone t;
  t.wave = w;
  t.frequency = f;
  t.start = start;
  t.duration = duration;
  return t;
}

TEST(ClipTest, LengthIsTheLastToneOrStepUnlessGiven) {
  AudioClip c;
  c.tones = {MakeTone(Waveform::Sine, 440, 0, 0.1f), MakeTone(Waveform::Square, 220, 0.2f, 0.3f)};
  c.Synthesize();
  // The second tone ends last, at 0.2 + 0.3 = 0.5 s, which is 24000 frames at 48000 a second.
  EXPECT_EQ(c.frames(), 24000u);
  EXPECT_FLOAT_EQ(c.seconds(), 0.5f);

  Track t;
  t.notes = "C4 - E4:2 -:4";  // 8 steps, the last four a rest that still counts
  t.step = 0.125f;
  // The two tones stay in the clip and end at 0.5 s, so it is the track's 1 + 1 + 2 + 4 steps of
  // 0.125 s that set the new length.
  c.tracks = {t};
  c.Synthesize();
  EXPECT_FLOAT_EQ(c.seconds(), 1.0f);
  EXPECT_EQ(Peak(c, 0.5f, 1.0f), 0.0f) << "the rests are silent";

  // A given length wins even when it is shorter than the sounds, which here run for a whole
  // second.
  c.length = 0.25f;
  c.Synthesize();
  EXPECT_FLOAT_EQ(c.seconds(), 0.25f);
}

TEST(ClipTest, WaveformsPlayAtTheirFrequency) {
  for (Waveform w : {Waveform::Sine, Waveform::Square, Waveform::Triangle, Waveform::Saw}) {
    AudioClip c;
    c.tones = {MakeTone(w, 500, 0, 1)};
    c.tones[0].volume = 0.5f;
    // No attack, no fall, full sustain and no release: the level is flat, so the peak is the
    // tone's volume alone.
    c.tones[0].envelope = {0, 0, 1, 0};
    c.Synthesize();
    SCOPED_TRACE(static_cast<int>(w));
    // The 0.8 s window should hold 400 crossings. One miscounted at an edge shifts the result by
    // 1.25 Hz, within the tolerance of 3.
    EXPECT_NEAR(Pitch(c, 0.1f, 0.9f), 500, 3);
    EXPECT_NEAR(Peak(c, 0, 1), 0.5f, 0.01f);
  }
}

TEST(ClipTest, ASweepMovesThePitchFromFrequencyToTo) {
  AudioClip c;
  c.tones = {MakeTone(Waveform::Sine, 1000, 0, 1)};
  c.tones[0].to = 200;
  c.Synthesize();
  // The pitch falls evenly by 800 Hz in the second: 1000 to 920 in the first tenth, mean 960, and
  // 280 to 200 in the last, mean 240. The tolerance of 15 leaves room for one miscounted crossing
  // of 10 Hz.
  EXPECT_NEAR(Pitch(c, 0.0f, 0.1f), 960, 15);  // the mean over the first tenth
  EXPECT_NEAR(Pitch(c, 0.9f, 1.0f), 240, 15);
}

TEST(ClipTest, TheEnvelopeShapesTheVolume) {
  AudioClip c;
  // A square wave sits at full level on either side of zero, so its peak in a short window reads
  // the envelope directly.
  c.tones = {MakeTone(Waveform::Square, 100, 0, 1)};
  c.tones[0].envelope = {0.2f, 0.2f, 0.5f, 0.2f};
  c.Synthesize();
  // After 0.02 s of a 0.2 s attack the level is 0.1, just under the bound.
  EXPECT_LT(Peak(c, 0, 0.02f), 0.11f) << "it rises from silence";
  EXPECT_NEAR(Peak(c, 0.19f, 0.21f), 1.0f, 0.05f);
  // The window lies well inside the flat part, which runs from 0.4 s to the start of the release
  // at 0.8 s.
  EXPECT_NEAR(Peak(c, 0.45f, 0.75f), 0.5f, 1e-3) << "sustain";
  // At 0.98 s a tenth of the release is left: 0.5 * 0.02 / 0.2 = 0.05.
  EXPECT_LT(Peak(c, 0.98f, 1.0f), 0.06f) << "and falls back to silence at its end";
  EXPECT_FLOAT_EQ(c.tones[0].envelope.At(1.0f, 1.0f), 0.0f);
}

TEST(ClipTest, NotesHaveTheirEqualTemperedFrequencies) {
  EXPECT_FLOAT_EQ(NoteFrequency("A4"), 440);
  // C4 lies nine semitones below A4: 440 * 2^(-9/12) = 261.63.
  EXPECT_NEAR(NoteFrequency("C4"), 261.63f, 0.01f);
  EXPECT_NEAR(NoteFrequency("F#3"), 185.00f, 0.01f);
  EXPECT_NEAR(NoteFrequency("Bb2"), 116.54f, 0.01f);
  EXPECT_FLOAT_EQ(NoteFrequency("A5"), 880);
  // Zero is the answer for a name that is not a note, so callers must check for it before using
  // the frequency.
  for (const char* bad : {"", "H4", "A", "A10", "C#", "cx4"}) EXPECT_EQ(NoteFrequency(bad), 0) << bad;

  AudioClip c;
  Track t;
  t.wave = Waveform::Triangle;
  t.notes = "A4:2 A5:2";
  t.step = 0.25f;
  c.tracks = {t};
  c.Synthesize();
  // Each note lasts 2 * 0.25 = 0.5 s. Both windows keep 0.05 s away from the change at 0.5 s, so
  // neither counts the other note's crossings.
  EXPECT_NEAR(Pitch(c, 0.05f, 0.45f), 440, 5);
  EXPECT_NEAR(Pitch(c, 0.55f, 0.95f), 880, 5);
}

TEST(ClipTest, NoiseIsTheSameForTheSameSeed) {
  AudioClip a, b, other;
  for (AudioClip* c : {&a, &b, &other}) c->tones = {MakeTone(Waveform::Noise, 8000, 0, 0.1f)};
  other.seed = 7;
  a.Synthesize();
  b.Synthesize();
  other.Synthesize();
  // Compares the sample values, not the pointers: the same seed must give exactly equal floats.
  EXPECT_EQ(*a.samples(), *b.samples());
  EXPECT_NE(*a.samples(), *other.samples());
  EXPECT_GT(Peak(a, 0.02f, 0.08f), 0.3f);
}

TEST(ClipTest, OverlappingSoundsAreSummedAndClamped) {
  AudioClip c;
  c.tones = {MakeTone(Waveform::Square, 100, 0, 0.5f), MakeTone(Waveform::Square, 100, 0, 0.5f)};
  for (Tone& t : c.tones) t.envelope = {0, 0, 1, 0};
  c.volume = 0.75f;
  c.Synthesize();
  // Two full-scale squares in step add up to 2, and 2 * 0.75 = 1.5 is held to 1. Clamping before
  // the clip's volume would give 0.75 instead.
  EXPECT_FLOAT_EQ(Peak(c, 0, 0.5f), 1.0f);
}

// ---- From content ----

class ClipContentTest : public ::testing::Test {
 protected:
  static std::filesystem::path Root() {
    return testfs::Path("audio-clips");
  }
  // Puts the definition where the key "SFX/" + name finds it. Every test here writes its files
  // before calling Make().
  void Write(const std::string& name, const std::string& json) {
    auto file = Root() / "resources" / "SFX" / (name + ".json");
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary, so the file is flushed and closed by the end of this statement.
    std::ofstream(file) << json;
  }
  std::unique_ptr<Engine> Make() {
    RegisterAudioTypes();
    EngineConfig config;
    config.contentRoot = Root();
    config.dataFolder = Root() / "data";
    return std::make_unique<Engine>(config);
  }
  // The engine is a local of the test body, so it is already gone when its folder is removed.
  void TearDown() override { std::filesystem::remove_all(Root()); }
};

TEST_F(ClipContentTest, AClipIsMadeWhenItsDefinitionLoads) {
  Write("Coin", R"({"type": "AudioClip", "volume": 0.5,
    "tones": [{"wave": "square", "frequency": 988, "duration": 0.08, "envelope": {"release": 0.02}},
              {"wave": "square", "frequency": 1319, "start": 0.08, "duration": 0.2}],
    "tracks": [{"wave": "triangle", "notes": "C4 E4 G4", "step": 0.1, "start": 0.05}]})");
  auto engine = Make();
  auto clip = engine->assets().Load<AudioClip>("SFX/Coin");
  ASSERT_NE(clip, nullptr);
  // The track ends last: 0.05 + 3 * 0.1 = 0.35 s, against 0.28 s for the second tone.
  EXPECT_FLOAT_EQ(clip->seconds(), 0.35f);
  EXPECT_LE(Peak(*clip, 0, 0.35f), 1.0f);
  EXPECT_GT(Peak(*clip, 0, 0.35f), 0.2f);
  EXPECT_EQ(clip->tones[1].wave, Waveform::Square);
  EXPECT_FLOAT_EQ(clip->tones[0].envelope.release, 0.02f);
  EXPECT_FLOAT_EQ(clip->tones[0].envelope.attack, Envelope{}.attack) << "unnamed fields keep their defaults";
  EXPECT_EQ(engine->assets().Load<AudioClip>("SFX/coin"), clip) << "loaded once, shared";
}

TEST_F(ClipContentTest, BadDefinitionsNameTheFileAndThePlace) {
  struct Case {
    const char* name;
    const char* json;
    const char* where;
    const char* message;
  };
  // Some values are fine alone and fail only together: "Long" ends at 100 + 30 = 130 s, and "Tune"
  // adds two notes of 99.99 s, both past the limit of 120. In "Huge", 1e39 is a valid double but
  // exceeds the largest float, about 3.4e38.
  const Case cases[] = {
      {"Wave", R"({"type": "AudioClip", "tones": [{"wave": "sawtooth"}]})", ".tones[0].wave", "expected a waveform"},
      {"Freq", R"({"type": "AudioClip", "tones": [{}, {"frequency": 0}]})", ".tones[1].frequency", "from 1 to 20000"},
      {"Sustain", R"({"type": "AudioClip", "tones": [{"envelope": {"sustain": 2}}]})", ".tones[0].envelope.sustain", "from 0 to 1"},
      {"Long", R"({"type": "AudioClip", "tones": [{"start": 100, "duration": 30}]})", ".tones[0].duration", "longest a clip may be"},
      {"Note", R"({"type": "AudioClip", "tracks": [{"notes": "C4 X9 E4"}]})", ".tracks[0].notes", "\"X9\" is not a note"},
      {"Steps", R"({"type": "AudioClip", "tracks": [{"notes": "C4:0"}]})", ".tracks[0].notes", "bad length"},
      {"Tune", R"({"type": "AudioClip", "tracks": [{"notes": "C4:9999 C4:9999", "step": 0.01}]})", ".tracks[0].notes", "longest a clip may be"},
      {"Length", R"({"type": "AudioClip", "length": -1})", ".length", "from 0 to 120"},
      {"Field", R"({"type": "AudioClip", "tones": [{"pitch": 2}]})", ".tones[0].pitch", "unknown field"},
      {"Type", R"({"type": "AudioClip", "tones": [{"duration": "long"}]})", ".tones[0].duration", "expected a number"},
      {"Huge", R"({"type": "AudioClip", "tones": [{"volume": 1e39}]})", ".tones[0].volume", "within the range of a float"},
  };
  for (const Case& c : cases) Write(c.name, c.json);
  auto engine = Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      engine->assets().Load(std::string("SFX/") + c.name);
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "loaded without an error";
    } catch (const ContentError& e) {
      EXPECT_NE(e.file.find(std::string(c.name) + ".json"), std::string::npos) << e.what();
      EXPECT_EQ(e.where, c.where) << e.what();
      EXPECT_NE(e.message.find(c.message), std::string::npos) << e.what();
    }
  }
}

// Inputs found by fuzzing the clip loader. A line of 214,800 long rests passes the 32-bit range of
// a step count; two hundred tones of two minutes each made loading take seconds.
TEST_F(ClipContentTest, NoDefinitionOverflowsTheLengthOrMakesLoadingSlow) {
  std::string rests;
  // 214800 * 9999 is 2,147,785,200 steps, just over the signed 32-bit maximum of 2,147,483,647.
  for (int i = 0; i < 214800; ++i) rests += "-:9999 ";
  Write("Rests", R"({"type": "AudioClip", "tracks": [{"notes": ")" + rests + R"(C4"}]})");
  std::ifstream fixture(std::filesystem::path(HOLDOUT_SOURCE_DIR) / "tests/fixtures/fuzz/clip-long-tones.json");
  Write("LongTones", std::string(std::istreambuf_iterator<char>(fixture), {}));
  // Each track lasts only 50 s, and so would the clip, but the limit also applies to the sounding
  // time of all tracks added up: 150 s.
  Write("Tracks", R"({"type": "AudioClip", "tracks": [{"notes": "C4:500", "step": 0.1},
    {"notes": "E4:500", "step": 0.1}, {"notes": "G4:500", "step": 0.1}]})");
  // Lands exactly on the limit: 60 + 30 s of tones and 240 * 0.125 = 30 s of notes. The 720 rests
  // bring the track to 120 s without adding sounding time.
  Write("JustInBudget", R"({"type": "AudioClip", "tones": [{"duration": 60}, {"start": 30, "duration": 30}],
    "tracks": [{"notes": "C4:240 -:720", "step": 0.125}]})");
  auto engine = Make();
  struct Case {
    const char* name;
    const char* where;
    const char* message;
  };
  const Case cases[] = {
      {"Rests", ".tracks[0].notes", "longest a clip may be"},
      {"LongTones", "", "sound for 24000 seconds in all; a clip may sound for at most 120"},
      {"Tracks", "", "sound for 150 seconds in all"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      engine->assets().Load(std::string("SFX/") + c.name);
      ADD_FAILURE() << "loaded without an error";
    } catch (const ContentError& e) {
      // An empty place means the error belongs to the whole definition, not to one field.
      EXPECT_EQ(e.where, c.where) << e.what();
      EXPECT_NE(e.message.find(c.message), std::string::npos) << e.what();
    }
  }
  auto fits = engine->assets().Load<AudioClip>("SFX/JustInBudget");
  ASSERT_NE(fits, nullptr);
  EXPECT_DOUBLE_EQ(fits->SoundingSeconds(), 120.0) << "rests cost nothing";
  EXPECT_FLOAT_EQ(fits->seconds(), 120.0f);
}

// A clip filled in by code has not been through the loader's checks, so Synthesize() has to keep
// to the limits itself.
TEST(ClipTest, SynthesisOfACodeMadeClipStopsAtTheBudget) {
  AudioClip c;
  for (int i = 0; i < 200; ++i) {
    c.tones.push_back(MakeTone(Waveform::Square, 440, 0, kMaxClipSeconds));
    c.tones.back().volume = 0.5f;
  }
  c.Synthesize();
  EXPECT_FLOAT_EQ(c.seconds(), kMaxClipSeconds);
  // SoundingSeconds() still counts all the tones asked for, including those that were not
  // rendered.
  EXPECT_GT(c.SoundingSeconds(), kMaxClipSeconds);
  // Only the first tone fits the budget: the others would have summed into the clamp.
  EXPECT_NEAR(Peak(c, 60, 61), 0.5f, 1e-4f);
}

}  // namespace
