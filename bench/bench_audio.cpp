// The mixer: 32 voices of synthesized clips at assorted pitches, some looping, rendered 10 ms at
// a time (480 samples at 48 kHz), as the sound device's callback asks for them.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/audio/clip.h"
#include "platform/audio/mixer.h"

using namespace platform;

namespace {

std::shared_ptr<AudioClip> MakeClip(Waveform wave, float frequency, float seconds) {
  auto clip = std::make_shared<AudioClip>();
  Tone t;
  t.wave = wave;
  t.frequency = frequency;
  t.to = frequency * 0.5f;
  t.duration = seconds;
  clip->tones = {t};
  clip->Synthesize();
  return clip;
}

void BM_MixerRender(benchmark::State& state) {
  const int voices = 32;
  const int frames = kAudioSampleRate / 100;  // 10 ms
  std::vector<std::shared_ptr<AudioClip>> clips;
  const Waveform waves[] = {Waveform::Sine, Waveform::Square, Waveform::Triangle, Waveform::Saw, Waveform::Noise};
  for (int i = 0; i < 8; ++i) clips.push_back(MakeClip(waves[i % 5], 110.0f * static_cast<float>(i + 1), 2.0f));
  Mixer mixer(64);
  for (int v = 0; v < voices; ++v)
    mixer.Play(*clips[v % clips.size()], 0.2f, 0.5f + 0.05f * static_cast<float>(v), true);
  std::vector<float> out(frames);
  for (auto _ : state) {
    mixer.Render(out.data(), frames);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  if (mixer.activeVoices() != voices) state.SkipWithError("voices ended during the run");
  state.SetItemsProcessed(state.iterations() * voices * frames);
}
BENCHMARK(BM_MixerRender)->Unit(benchmark::kMicrosecond);

}  // namespace
