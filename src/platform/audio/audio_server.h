#pragma once
// The audio server: owns the mixer and the output, keeps the enabled audio sources, and at the end
// of every frame hands their settings to their voices and lets the output move the sound on.
#include <memory>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/audio/output.h"
#include "platform/core/engine.h"

namespace platform {

class AudioSource;

class AudioServer : public Server {
 public:
  static constexpr Stage kStage = Stage::Audio;
  AudioServer();
  ~AudioServer() override;

  // The engine's audio server. A windowed engine gets the SDL output on first use (the null one if
  // there is no sound device); a headless engine always keeps the null output.
  static AudioServer& Of(Engine& engine);

  Mixer& mixer() { return mixer_; }
  AudioOutput& output() { return *output_; }
  // Replaces the output (none: the null output).
  void UseOutput(std::unique_ptr<AudioOutput> output);

  const std::vector<AudioSource*>& sources() const { return sources_; }
  void Add(AudioSource* source);
  void Remove(AudioSource* source);

  void FrameEnd(const Clock& clock) override;

 private:
  void Bind(Engine& engine);
  Engine* engine_ = nullptr;
  Mixer mixer_;
  std::unique_ptr<AudioOutput> output_;  // after the mixer: a device closes before the mixer goes
  std::vector<AudioSource*> sources_;
};

}  // namespace platform
