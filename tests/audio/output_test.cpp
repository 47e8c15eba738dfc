// The outputs: a windowed engine pulls the mixer from the SDL device thread; headless never opens
// a device. SDL's dummy driver stands in for a sound card here.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "temp_folder.h"
#include "platform/audio/audio.h"

using namespace platform;

namespace {

std::unique_ptr<Engine> MakeEngine(bool headless) {
  RegisterAudioTypes();
  EngineConfig config;
  config.contentRoot = "/nonexistent";
  config.dataFolder = testfs::Path("audio-output");
  config.headless = headless;
  return std::make_unique<Engine>(config);
}

TEST(OutputTest, AWindowedEngineRendersFromTheDeviceThread) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto engine = MakeEngine(false);
  AudioServer& server = AudioServer::Of(*engine);
  if (std::string(server.output().name()) != "sdl") GTEST_SKIP() << "SDL's dummy audio driver is not available";
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), static_cast<Uint32>(SDL_INIT_AUDIO));

  auto* s = engine->CreateObject("Music")->AddComponent<AudioSource>();
  s->clip = AudioClip::FromSamples(std::vector<float>(kAudioSampleRate * 10, 0.1f));
  s->Play();
  // Frames tell the device nothing: its own thread moves the sound on, in real time.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (s->time() < 0.05f && std::chrono::steady_clock::now() < until) {
    engine->Frame(1.0f / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GE(s->time(), 0.05f);
  EXPECT_LT(s->time(), 6.0f);

  server.UseOutput(nullptr);  // the device closes; sound now follows the frames
  EXPECT_STREQ(server.output().name(), "null");
  float before = s->time();
  engine->RunFrames(6, 1.0f / 60);
  EXPECT_NEAR(s->time(), before + 0.1f, 1e-4);
}

TEST(OutputTest, HeadlessNeverOpensADevice) {
  auto engine = MakeEngine(true);
  AudioServer& server = AudioServer::Of(*engine);
  EXPECT_STREQ(server.output().name(), "null");
  auto* s = engine->CreateObject("Sfx")->AddComponent<AudioSource>();
  s->clip = AudioClip::FromSamples(std::vector<float>(100, 0.1f));
  s->Play();
  engine->Frame(1.0f / 60);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

}  // namespace
