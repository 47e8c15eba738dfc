#include "platform/audio/output.h"

#include <SDL.h>

#include <cmath>

#include "platform/audio/clip.h"
#include "platform/audio/mixer.h"

namespace platform {

void NullOutput::FrameEnd(Mixer& mixer, float unscaledSeconds) {
  if (!(unscaledSeconds > 0)) return;
  pending_ += static_cast<double>(unscaledSeconds) * kAudioSampleRate;
  // A hair of tolerance so that 1/60 s frames give exactly 800 samples each.
  double whole = std::floor(pending_ + 1e-6);
  pending_ -= whole;
  if (pending_ < 0) pending_ = 0;
  mixer.Advance(static_cast<int64_t>(whole));
}

std::unique_ptr<SdlOutput> SdlOutput::Open(Mixer& mixer, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<SdlOutput> out(new SdlOutput(mixer));
  SDL_AudioSpec want{}, have{};
  want.freq = kAudioSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 512;  // about 10 ms: short enough for effects to land on their frame
  want.callback = &SdlOutput::Callback;
  want.userdata = out.get();
  // SDL converts our mono float stream to whatever the device wants.
  out->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (out->device_ == 0) {
    if (error) *error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  SDL_PauseAudioDevice(out->device_, 0);
  return out;
}

SdlOutput::~SdlOutput() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);  // waits for a running callback
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlOutput::SetPaused(bool paused) {
  if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SdlOutput::Callback(void* self, unsigned char* stream, int bytes) {
  auto* out = static_cast<SdlOutput*>(self);
  out->mixer_.Render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)));
}

}  // namespace platform
