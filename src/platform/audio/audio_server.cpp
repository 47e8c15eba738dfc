#include "platform/audio/audio_server.h"

#include <algorithm>

#include "platform/audio/source.h"

namespace platform {

AudioServer::AudioServer() : output_(std::make_unique<NullOutput>()) {}

AudioServer::~AudioServer() {
  output_.reset();
  // Sources outliving the server (an engine tears its servers down after its objects, so this is
  // only for servers made by hand) must not call back into it.
  for (AudioSource* s : sources_) s->server_ = nullptr;
}

AudioServer& AudioServer::Of(Engine& engine) {
  AudioServer& s = engine.ServerOf<AudioServer>();
  s.Bind(engine);
  return s;
}

void AudioServer::Bind(Engine& engine) {
  if (engine_) return;
  engine_ = &engine;
  if (engine.config().headless) return;
  std::string error;
  if (auto sdl = SdlOutput::Open(mixer_, &error)) {
    output_ = std::move(sdl);
    engine.OnPause([out = output_.get(), this](bool paused) {
      if (output_.get() == out) out->SetPaused(paused);
    });
  } else {
    Log::Warning("no sound device (" + error + "); playing silently");
  }
}

void AudioServer::UseOutput(std::unique_ptr<AudioOutput> output) {
  output_.reset();  // a device stops pulling before the next one starts
  output_ = output ? std::move(output) : std::make_unique<NullOutput>();
}

void AudioServer::Add(AudioSource* source) {
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void AudioServer::Remove(AudioSource* source) { std::erase(sources_, source); }

void AudioServer::FrameEnd(const Clock& clock) {
  for (AudioSource* s : sources_) s->Sync(mixer_);
  if (engine_) output_->FrameEnd(mixer_, clock.unscaledDeltaTime);
}

}  // namespace platform
