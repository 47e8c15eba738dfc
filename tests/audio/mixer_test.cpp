// The mixer alone: voice reuse and stealing, stale voice ids, pitch as playback rate, loops and
// clamping of the sum.
#include <gtest/gtest.h>

#include <numeric>

#include "platform/audio/clip.h"
#include "platform/audio/mixer.h"

using namespace platform;

namespace {

std::shared_ptr<AudioClip> Constant(float value, int frames) { return AudioClip::FromSamples(std::vector<float>(frames, value)); }

// Sample k holds k, so a rendered sample tells the play position it came from.
std::shared_ptr<AudioClip> Ramp(int frames) {
  std::vector<float> s(frames);
  std::iota(s.begin(), s.end(), 0.0f);
  return AudioClip::FromSamples(std::move(s));
}

std::vector<float> Render(Mixer& m, int frames) {
  std::vector<float> out(frames, 99.0f);
  m.Render(out.data(), frames);
  return out;
}

TEST(MixerTest, FinishedVoicesAreReusedAndTheirOldIdsGoStale) {
  Mixer m(2);
  auto shortClip = Constant(0.1f, 100);
  auto longClip = Constant(0.1f, 10000);
  VoiceId a = m.Play(*shortClip);
  VoiceId b = m.Play(*longClip);
  EXPECT_NE(a, b);
  EXPECT_EQ(m.activeVoices(), 2);
  int slotA = m.SlotOf(a);

  m.Advance(100);  // a ends exactly at its last frame
  EXPECT_FALSE(m.IsPlaying(a));
  EXPECT_TRUE(m.IsPlaying(b));
  EXPECT_EQ(m.activeVoices(), 1);

  VoiceId c = m.Play(*longClip);
  EXPECT_EQ(m.SlotOf(c), slotA) << "the free voice is taken again";
  EXPECT_NE(c, a);
  EXPECT_EQ(m.SlotOf(a), -1);
  m.Stop(a);  // a stale id must not cut off the sound now on its voice
  m.Set(a, 0, 3, true);
  EXPECT_TRUE(m.IsPlaying(c));
  m.Advance(10);
  EXPECT_DOUBLE_EQ(m.Time(c) * kAudioSampleRate, 10) << "the stale Set left the new sound's pitch alone";
  EXPECT_EQ(m.Time(a), 0);
}

TEST(MixerTest, WithEveryVoiceBusyTheOldestStartIsCutOff) {
  Mixer m(3);
  auto clip = Constant(0.1f, 48000);
  VoiceId v1 = m.Play(*clip), v2 = m.Play(*clip), v3 = m.Play(*clip);
  m.Stop(v2);
  VoiceId v4 = m.Play(*clip);  // takes the free one, steals nothing
  EXPECT_TRUE(m.IsPlaying(v1) && m.IsPlaying(v3) && m.IsPlaying(v4));
  VoiceId v5 = m.Play(*clip);
  EXPECT_FALSE(m.IsPlaying(v1)) << "v1 started first";
  EXPECT_TRUE(m.IsPlaying(v3));
  VoiceId v6 = m.Play(*clip);
  EXPECT_FALSE(m.IsPlaying(v3)) << "then v3";
  EXPECT_TRUE(m.IsPlaying(v4) && m.IsPlaying(v5) && m.IsPlaying(v6));
  EXPECT_EQ(m.activeVoices(), 3);
}

TEST(MixerTest, PitchScalesThePlaybackRateAndSoTheDuration) {
  struct Case {
    float pitch;
    std::vector<float> firstSamples;
    int framesUntilEnd;  // of a 1000-frame clip
  };
  const Case cases[] = {
      {1.0f, {0, 1, 2, 3}, 1000},
      {2.0f, {0, 2, 4, 6}, 500},
      {0.5f, {0, 0.5f, 1, 1.5f}, 2000},  // in between samples the mixer interpolates
      {9.0f, {0, 3, 6, 9}, 334},         // held to the highest pitch, 3
  };
  auto ramp = Ramp(1000);
  for (const Case& c : cases) {
    SCOPED_TRACE("pitch " + std::to_string(c.pitch));
    Mixer m(4);
    m.SetMasterVolume(1);
    // The ramp's values are far above full scale: look at them through a tiny volume.
    VoiceId v = m.Play(*ramp, 1.0f / 1024, c.pitch);
    auto out = Render(m, 4);
    for (size_t i = 0; i < c.firstSamples.size(); ++i) EXPECT_NEAR(out[i] * 1024, c.firstSamples[i], 1e-3) << i;
    Mixer n(1);
    VoiceId w = n.Play(*ramp, 1, c.pitch);
    n.Advance(c.framesUntilEnd - 1);
    EXPECT_TRUE(n.IsPlaying(w));
    n.Advance(1);
    EXPECT_FALSE(n.IsPlaying(w));
    (void)v;
  }
}

TEST(MixerTest, PitchCanChangeWhilePlaying) {
  Mixer m(1);
  auto clip = Constant(0.1f, 48000);
  VoiceId v = m.Play(*clip);
  m.Advance(4800);
  EXPECT_NEAR(m.Time(v), 0.1, 1e-9);
  m.Set(v, 1, 2, false);
  m.Advance(4800);
  EXPECT_NEAR(m.Time(v), 0.3, 1e-9);
}

TEST(MixerTest, LoopsWrapAndRenderAgreesWithAdvance) {
  auto ramp = Ramp(100);
  Mixer rendered(1), advanced(1);
  VoiceId r = rendered.Play(*ramp, 1.0f / 1024, 1.5f, true);
  VoiceId a = advanced.Play(*ramp, 1.0f / 1024, 1.5f, true);
  auto out = Render(rendered, 250);
  advanced.Advance(250);
  EXPECT_TRUE(rendered.IsPlaying(r));
  EXPECT_TRUE(advanced.IsPlaying(a));
  EXPECT_NEAR(rendered.Time(r) * kAudioSampleRate, 75, 1e-6);  // 375 frames into a 100-frame loop
  EXPECT_NEAR(advanced.Time(a), rendered.Time(r), 1e-9);
  // After the last sample the loop goes on from the start, half a sample in.
  EXPECT_NEAR(out[66] * 1024, 99, 1e-3);
  EXPECT_NEAR(out[67] * 1024, 0.5f, 1e-3);
}

TEST(MixerTest, TheSumIsClampedAndVolumesApply) {
  Mixer m(4);
  auto loud = Constant(0.8f, 100);
  m.Play(*loud);
  m.Play(*loud);
  auto out = Render(m, 10);
  EXPECT_FLOAT_EQ(out[0], 1.0f);
  Mixer q(4);
  auto negative = Constant(-0.8f, 100);
  q.Play(*negative, 0.5f);
  q.Play(*negative, 0.5f);
  q.Play(*negative, 2.0f);  // held to full volume
  EXPECT_FLOAT_EQ(Render(q, 1)[0], -1.0f);
  q.SetMasterVolume(0.25f);
  EXPECT_NEAR(Render(q, 1)[0], -0.4f, 1e-6);
  Mixer quiet(1);
  EXPECT_EQ(Render(quiet, 3), std::vector<float>(3, 0.0f)) << "an idle mixer renders silence";
}

TEST(MixerTest, AnEmptyClipTakesNoVoice) {
  Mixer m(1);
  auto empty = AudioClip::FromSamples({});
  EXPECT_EQ(m.Play(*empty), kNoVoice);
  EXPECT_EQ(m.activeVoices(), 0);
  EXPECT_FALSE(m.IsPlaying(kNoVoice));
}

TEST(MixerTest, AVoiceKeepsItsSamplesAfterTheClipIsDropped) {
  Mixer m(1);
  auto clip = Constant(0.5f, 1000);
  VoiceId v = m.Play(*clip);
  clip.reset();
  EXPECT_FLOAT_EQ(Render(m, 2)[1], 0.5f);
  EXPECT_TRUE(m.IsPlaying(v));
}

}  // namespace
