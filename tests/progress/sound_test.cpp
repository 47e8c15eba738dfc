// The sound service: which source an effect takes, pitch variation, music that does not restart.
#include <gtest/gtest.h>

#include <filesystem>

#include "temp_folder.h"
#include "progress/sound.h"

using namespace platform;

namespace {

class SoundTest : public ::testing::Test {
 protected:
  std::unique_ptr<Engine> engine;
  SFXManager* sfx = nullptr;
  std::vector<AudioSource*> sources;
  std::shared_ptr<SoundEffect> effect = std::make_shared<SoundEffect>();

  void SetUp() override {
    Register<SFXManager>();
    Register<SoundEffect>();
    Register<AudioClip>();
    EngineConfig c;
    c.contentRoot = std::filesystem::path(HOLDOUT_SOURCE_DIR) / "content";
    c.dataFolder = testfs::Path("sound");
    engine = std::make_unique<Engine>(c);
    Object* root = engine->CreateObject("SFXManager");
    Object* players = engine->CreateObject("SFX", root);
    Object* music = engine->CreateObject("Music", root);
    for (int i = 0; i < 3; ++i) sources.push_back(players->AddComponent<AudioSource>());
    music->AddComponent<AudioSource>();
    root->SetActive(false);
    sfx = root->AddComponent<SFXManager>();
    sfx->sfxPlayer = players;
    sfx->musicPlayer = music;
    root->SetActive(true);
    engine->Frame(1 / 60.f);
    // A one-second tone, long enough to be still playing across the test.
    auto clip = std::make_shared<AudioClip>();
    clip->tones.push_back({Waveform::Sine, 440, 0, 0, 1.0f});
    clip->Synthesize();
    effect->clips = {clip};
    effect->volume = 0.5f;
  }
  int IndexOf(AudioSource* s) const {
    for (size_t i = 0; i < sources.size(); ++i)
      if (sources[i] == s) return static_cast<int>(i);
    return -1;
  }
};

TEST_F(SoundTest, TheLastIdleSourceWinsThenTheLeastRecentlyUsed) {
  EXPECT_EQ(SFXManager::s, sfx);
  ASSERT_EQ(sfx->audioSources.size(), 3u);
  EXPECT_EQ(IndexOf(sfx->ChooseSource()), 2) << "the last idle source in order";
  sfx->PlaySFX(*effect);
  EXPECT_TRUE(sources[2]->isPlaying());
  EXPECT_FLOAT_EQ(sources[2]->volume, 0.5f);
  sfx->PlaySFX(*effect);
  EXPECT_TRUE(sources[1]->isPlaying());
  sfx->PlaySFX(*effect);
  EXPECT_TRUE(sources[0]->isPlaying());
  // All busy: the oldest start is cut off first, then the next oldest.
  EXPECT_EQ(IndexOf(sfx->ChooseSource()), 2);
  sfx->PlaySFX(*effect);
  EXPECT_EQ(IndexOf(sfx->ChooseSource()), 1);
  sfx->PlaySFX(*effect);
  EXPECT_EQ(IndexOf(sfx->ChooseSource()), 0);
}

TEST_F(SoundTest, RandomPitchStaysWithinTenPercentBothWays) {
  effect->randomPitch = true;
  struct Case {
    double u, sign;
    float pitch;
  } cases[] = {{1.0, 0.5, 0.9f}, {1.0, 0.51, 1.1f}, {0.3, 0.0, 0.97f}, {0.0, 1.0, 1.0f}};
  for (auto& c : cases) {
    sfx->random.Feed({0, c.u, c.sign});  // the clip index, then the two pitch draws
    sfx->PlaySFX(*effect);
    EXPECT_NEAR(sfx->lastAudioSources.back()->pitch, c.pitch, 1e-5) << c.u << " " << c.sign;
  }
  effect->randomPitch = false;
  sfx->PlaySFX(*effect);
  EXPECT_FLOAT_EQ(sfx->lastAudioSources.back()->pitch, 1.0f);
}

TEST_F(SoundTest, AnEffectWithoutClipsSilencesItsSource) {
  sfx->PlaySFX(*effect);
  AudioSource* used = sfx->lastAudioSources.back().get();
  for (int i = 0; i < 2; ++i) sfx->PlaySFX(*effect);
  SoundEffect empty;
  sfx->PlaySFX(empty);
  EXPECT_EQ(sfx->lastAudioSources.back().get(), used) << "takes the least recently used";
  EXPECT_FALSE(used->isPlaying());
  EXPECT_EQ(used->clip, nullptr);
}

TEST_F(SoundTest, EffectsByKeyLoadInTheBackgroundAndUnknownKeysPlayNothing) {
  sfx->Play("Click");
  sfx->Play("NoSuchSound");
  for (auto* s : sources) EXPECT_FALSE(s->isPlaying()) << "nothing plays before the load finishes";
  engine->RunFrames(2, 1 / 60.f);
  int playing = 0;
  for (auto* s : sources) playing += s->isPlaying();
  EXPECT_EQ(playing, 1);
  sfx->muteSound = true;
  sfx->Play("Click");
  engine->RunFrames(2, 1 / 60.f);
  playing = 0;
  for (auto* s : sources) playing += s->isPlaying();
  EXPECT_LE(playing, 1);
}

TEST_F(SoundTest, BackgroundLoadsOutliveTheirCallersAndTheService) {
  // The wait of every load holds its request in a lambda's capture; a compiler that freed the
  // capture while the load waited read freed memory at the next frame (seen under ASan). Many
  // loads in flight at once, by key and by full path, muted and not, then the service removed
  // while more wait.
  sfx->muteSound = true;
  sfx->Play("Click");                 // muted: nothing
  sfx->LoadSFX("SFX/ZombieSplat");    // a full path ignores the switch
  sfx->muteSound = false;
  sfx->Play("Gameplay/Hit");
  for (auto* s : sources) EXPECT_FALSE(s->isPlaying());
  engine->RunFrames(3, 1 / 60.f);
  int playing = 0;
  for (auto* s : sources) playing += s->isPlaying();
  EXPECT_EQ(playing, 2);
  for (int i = 0; i < 8; ++i) sfx->Play(i % 2 ? "Click" : "Heal");
  engine->Destroy(&sfx->object());
  engine->RunFrames(4, 1 / 60.f);
  EXPECT_EQ(SFXManager::s, nullptr);
}

TEST_F(SoundTest, MusicThatIsPlayingIsNotRestarted) {
  sfx->PlayMusic("SFX/Gameplay/ThemeHome");
  engine->RunFrames(3, 1 / 60.f);
  ASSERT_TRUE(sfx->musicSources->isPlaying());
  EXPECT_EQ(sfx->musicName, "SFX/Gameplay/ThemeHome");
  EXPECT_TRUE(sfx->musicSources->loop);
  engine->RunFrames(60, 1 / 60.f);
  float at = sfx->musicSources->time();
  EXPECT_GT(at, 0.9f);
  sfx->PlayMusic("SFX/Gameplay/ThemeHome");
  engine->RunFrames(3, 1 / 60.f);
  EXPECT_GT(sfx->musicSources->time(), at) << "kept playing from where it was";
  sfx->StopMusic();
  sfx->PlayMusic("SFX/Gameplay/ThemeHome");
  engine->RunFrames(3, 1 / 60.f);
  EXPECT_TRUE(sfx->musicSources->isPlaying());
  EXPECT_LT(sfx->musicSources->time(), 0.2f) << "started again from the beginning";
}

TEST_F(SoundTest, TheFreeHelpersGoThroughTheServiceAndAreSilentWithoutOne) {
  struct Case {
    const char* name;
    bool muted, byPath;
    int playing;
  } cases[] = {
      {"a key plays", false, false, 1},
      {"a key is silent while effects are muted", true, false, 0},
      {"a full path plays whatever the switch says", true, true, 1},
  };
  for (auto& c : cases) {
    for (auto* s : sources) s->Stop();
    sfx->muteSound = c.muted;
    if (c.byPath) PlaySoundPath("SFX/Click");
    else PlaySound("Click");
    engine->RunFrames(2, 1 / 60.f);
    int playing = 0;
    for (auto* s : sources) playing += s->isPlaying();
    EXPECT_EQ(playing, c.playing) << c.name;
  }

  // Switching to the track already playing starts it again, as a new scene's music does.
  SwitchMusic("SFX/Gameplay/ThemeHome");
  engine->RunFrames(30, 1 / 60.f);
  ASSERT_TRUE(sfx->musicSources->isPlaying());
  EXPECT_GT(sfx->musicSources->time(), 0.3f);
  SwitchMusic("SFX/Gameplay/ThemeHome");
  engine->RunFrames(3, 1 / 60.f);
  EXPECT_LT(sfx->musicSources->time(), 0.2f);

  engine->Destroy(&sfx->object());
  engine->RunFrames(1, 1 / 60.f);
  ASSERT_EQ(SFXManager::s, nullptr);
  PlaySound("Click");
  PlaySoundPath("SFX/Click");
  SwitchMusic("SFX/Gameplay/ThemeMain");
  engine->RunFrames(2, 1 / 60.f);
}

}  // namespace
