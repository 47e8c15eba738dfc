#pragma once
// An audio source: plays its clip on one mixer voice at its volume and pitch, looping or once.
// Playing again restarts the sound on the same source; a disabled source is silent. Volume, pitch,
// loop and mute may be changed while it plays and take effect at the end of the frame.
#include <memory>

#include "platform/audio/clip.h"
#include "platform/audio/mixer.h"
#include "platform/core/engine.h"

namespace platform {

class AudioServer;

class AudioSource : public Component {
 public:
  static constexpr const char* kTypeName = "AudioSource";
  static void Describe(TypeBuilder<AudioSource>& t);

  std::shared_ptr<AudioClip> clip;
  float volume = 1;  // 0..1
  float pitch = 1;   // playback rate, 0..3
  bool loop = false;
  bool mute = false;
  bool playOnAwake = false;  // starts each time the source is enabled

  ~AudioSource() override;

  // Starts the clip from the beginning (or from a time set while stopped). Does nothing without a
  // clip, with an empty clip, or while the source is disabled.
  void Play();
  void Stop();
  bool isPlaying() const;
  // Seconds into the clip: the play position while playing, else where the next Play starts.
  float time() const;
  void SetTime(float seconds);

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AudioServer;
  void Sync(Mixer& mixer);
  float gain() const { return mute ? 0.0f : volume; }

  AudioServer* server_ = nullptr;
  VoiceId voice_ = kNoVoice;
  const AudioClip* playing_ = nullptr;  // the clip of the current voice
  float startTime_ = 0;
};

}  // namespace platform
