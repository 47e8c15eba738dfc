#pragma once
// Where the mixer's sound goes. The null output (the default, and the only one headless runs use)
// opens no device and moves the voices on by each frame's real time, so play positions, the end of
// one-shot sounds and loops behave as they would with sound. The SDL output pulls the mixer from
// the device's callback thread.
#include <memory>
#include <string>

namespace platform {

class Mixer;

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual const char* name() const = 0;
  // Called by the audio server at the end of every frame with the frame's real time.
  virtual void FrameEnd(Mixer& mixer, float unscaledSeconds) = 0;
  // The application went to the background or came back.
  virtual void SetPaused(bool /*paused*/) {}
};

class NullOutput : public AudioOutput {
 public:
  const char* name() const override { return "null"; }
  void FrameEnd(Mixer& mixer, float unscaledSeconds) override;

 private:
  double pending_ = 0;  // fractions of a sample carried to the next frame
};

class SdlOutput : public AudioOutput {
 public:
  // Opens the default playback device; none (with `error` set) when there is no sound device.
  static std::unique_ptr<SdlOutput> Open(Mixer& mixer, std::string* error = nullptr);
  ~SdlOutput() override;
  const char* name() const override { return "sdl"; }
  void FrameEnd(Mixer&, float) override {}
  void SetPaused(bool paused) override;

 private:
  SdlOutput(Mixer& mixer) : mixer_(mixer) {}
  static void Callback(void* self, unsigned char* stream, int bytes);
  Mixer& mixer_;
  unsigned device_ = 0;
};

}  // namespace platform
