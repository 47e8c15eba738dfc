// Audio sources on a headless engine: the null output moves sounds on by the frame time, pitch
// shortens and lengthens them, a source reuses its voice, and disabling or destroying stops it.
#include <gtest/gtest.h>

#include "temp_folder.h"
#include "platform/audio/audio.h"

using namespace platform;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Gives each test its own engine and a half-second clip. Tests move time on by running frames, so
// their results do not depend on the real clock.
class SourceTest : public ::testing::Test {
 protected:
  SourceTest() {
    RegisterAudioTypes();
    EngineConfig config;
    // No content is needed, because the clips are made from samples in code.
    config.contentRoot = "/nonexistent";
    config.dataFolder = testfs::Path("audio-source");
    engine = std::make_unique<Engine>(config);
    // At kDt a frame this clip lasts 30 frames at pitch 1. Its constant level of 0.25 is what the
    // mute test reads back.
    half = AudioClip::FromSamples(std::vector<float>(kAudioSampleRate / 2, 0.25f));  // 0.5 s
  }
  // The engine owns the source; the pointer is good only until its object is destroyed or the
  // engine goes.
  AudioSource* MakeSource(std::shared_ptr<AudioClip> clip) {
    auto* s = engine->CreateObject("Speaker")->AddComponent<AudioSource>();
    s->clip = std::move(clip);
    return s;
  }
  Mixer& mixer() { return AudioServer::Of(*engine).mixer(); }
  std::unique_ptr<Engine> engine;
  std::shared_ptr<AudioClip> half;
};

TEST_F(SourceTest, HeadlessUsesTheNullOutputAndStillAdvancesByTheFrameTime) {
  AudioSource* s = MakeSource(half);
  EXPECT_STREQ(AudioServer::Of(*engine).output().name(), "null");
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->time(), 0);
  engine->RunFrames(6, kDt);
  EXPECT_NEAR(s->time(), 0.1f, 1e-6);
  // 29 frames in all, one short of the clip's end.
  engine->RunFrames(23, kDt);
  EXPECT_TRUE(s->isPlaying());
  engine->Frame(kDt);  // frame 30: exactly half a second
  EXPECT_FALSE(s->isPlaying());
  // A finished source reports 0, not the clip's length.
  EXPECT_EQ(s->time(), 0);
}

TEST_F(SourceTest, PitchChangesHowLongTheClipPlays) {
  struct Case {
    float pitch;
    int framesPlaying;  // at 60 frames a second, for a half-second clip
  };
  // The clip lasts 30 / pitch frames: 30, 15 and 60. Each count is one less, so the sound must
  // still play there and end on the very next frame.
  for (Case c : {Case{1, 29}, Case{2, 14}, Case{0.5f, 59}}) {
    SCOPED_TRACE(c.pitch);
    AudioSource* s = MakeSource(half);
    s->pitch = c.pitch;
    s->Play();
    engine->RunFrames(c.framesPlaying, kDt);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), c.framesPlaying * kDt * c.pitch, 1e-4) << "time is in clip seconds";
    engine->Frame(kDt);
    EXPECT_FALSE(s->isPlaying());
  }
}

TEST_F(SourceTest, PlayingAgainRestartsOnTheSameSource) {
  AudioSource* s = MakeSource(half);
  s->Play();
  engine->RunFrames(10, kDt);
  s->Play();
  EXPECT_EQ(mixer().activeVoices(), 1) << "the first sound was cut, not doubled";
  EXPECT_EQ(s->time(), 0);
  // 10 + 29 frames would be past the end of the first sound, so only a true restart is still
  // playing here.
  engine->RunFrames(29, kDt);
  EXPECT_TRUE(s->isPlaying()) << "the restart runs its whole length";
}

TEST_F(SourceTest, ManySourcesShareTheVoicesAndFinishedOnesFreeThem) {
  std::vector<AudioSource*> sources;
  for (int i = 0; i < 10; ++i) sources.push_back(MakeSource(half));
  for (int round = 0; round < 20; ++round) {
    for (AudioSource* s : sources) s->Play();
    // One frame more than the clip lasts, so every voice is free before the next round. The 200
    // plays therefore need no more than ten voices at a time.
    engine->RunFrames(31, kDt);
  }
  EXPECT_EQ(mixer().activeVoices(), 0);
  EXPECT_LE(mixer().capacity(), 64);
}

TEST_F(SourceTest, SettingsChangedWhilePlayingReachTheVoice) {
  AudioSource* s = MakeSource(half);
  s->Play();
  engine->RunFrames(6, kDt);
  s->pitch = 2;
  engine->RunFrames(6, kDt);
  // 0.1 s at pitch 1, then 0.1 s of frames at pitch 2: 0.1 + 0.2 = 0.3 s of the clip.
  EXPECT_NEAR(s->time(), 0.3f, 1e-4);
  s->loop = true;
  engine->RunFrames(20, kDt);
  EXPECT_TRUE(s->isPlaying()) << "looping now";
  // 0.3 + 20 / 60 * 2 = 0.967 s, which wraps in the half-second clip to 0.467.
  EXPECT_NEAR(s->time(), std::fmod(0.3f + 20 * kDt * 2, 0.5f), 1e-4);
  // A new clip stops the old sound at the end of the frame; the next Play starts it.
  auto other = AudioClip::FromSamples(std::vector<float>(100, 0.1f));
  s->clip = other;
  engine->Frame(kDt);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(SourceTest, MuteSilencesWithoutStopping) {
  AudioSource* s = MakeSource(half);
  s->Play();
  std::vector<float> out(4);
  mixer().Render(out.data(), 4);
  EXPECT_FLOAT_EQ(out[0], 0.25f);
  s->mute = true;
  // A frame runs between setting mute and rendering, so the source can hand the change to its
  // voice.
  engine->Frame(kDt);
  mixer().Render(out.data(), 4);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(SourceTest, TimeScaleDoesNotSlowSound) {
  AudioSource* s = MakeSource(half);
  s->Play();
  // Game time stands still, yet the 30 frames still play the clip to its end: sound follows the
  // unscaled frame time.
  engine->time().timeScale = 0;
  engine->RunFrames(30, kDt);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(SourceTest, DisablingOrDestroyingStopsAndNothingPlaysWhileDisabled) {
  AudioSource* s = MakeSource(half);
  // A looping sound never ends by itself, so the silence below can only come from disabling the
  // source.
  s->loop = true;
  s->Play();
  s->SetEnabled(false);
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  EXPECT_FALSE(s->isPlaying()) << "a disabled source stays silent";
  s->playOnAwake = true;
  s->SetEnabled(true);
  EXPECT_TRUE(s->isPlaying()) << "play on awake starts it when enabled";
  engine->Destroy(&s->object());
  // The checks wait for a frame after Destroy(); s must not be used from here on.
  engine->Frame(kDt);
  EXPECT_EQ(mixer().activeVoices(), 0);
  EXPECT_TRUE(AudioServer::Of(*engine).sources().empty());
}

TEST_F(SourceTest, AStartTimeSetWhileStoppedAppliesToTheNextPlay) {
  AudioSource* s = MakeSource(half);
  s->SetTime(0.4f);
  s->Play();
  EXPECT_NEAR(s->time(), 0.4f, 1e-6);
  // Starting at 0.4 s, six frames bring the sound to the clip's end at 0.5 s.
  engine->RunFrames(6, kDt);
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  EXPECT_EQ(s->time(), 0) << "once used, the start time is gone";
  // On a playing source the time moves at once, without waiting for another Play().
  s->SetTime(0.25f);
  EXPECT_NEAR(s->time(), 0.25f, 1e-6);
}

TEST_F(SourceTest, NoClipPlaysNothing) {
  AudioSource* s = MakeSource(nullptr);
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  s->Stop();
  // The call by name succeeds because the operation exists, even though there is nothing to play.
  EXPECT_TRUE(engine->CallOperation(*s, "Play"));
  EXPECT_FALSE(s->isPlaying());
}

}  // namespace
