/*
 * Ties a source to one mixer voice through the audio server it joins while enabled. Play takes a
 * voice and notes which clip it belongs to, and Sync later passes gain, pitch and loop on to that
 * voice. A null server_ marks a disabled source, for which Play does nothing.
 */
#include "platform/audio/source.h"

#include "platform/audio/audio_server.h"

namespace platform {

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
  t.Field("clip", &AudioSource::clip);
  t.Field("volume", &AudioSource::volume);
  t.Field("pitch", &AudioSource::pitch);
  t.Field("loop", &AudioSource::loop);
  t.Field("mute", &AudioSource::mute);
  t.Field("playOnAwake", &AudioSource::playOnAwake);
  t.Operation("Play", &AudioSource::Play);
  t.Operation("Stop", &AudioSource::Stop);
}

// OnDisable clears server_, so this has work to do only if the source is destroyed while still
// enabled.
AudioSource::~AudioSource() {
  if (!server_) return;
  server_->mixer().Stop(voice_);
  server_->Remove(this);
}

void AudioSource::OnEnable() {
  server_ = &AudioServer::Of(engine());
  server_->Add(this);
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  Stop();
  if (server_) server_->Remove(this);
  server_ = nullptr;
}

void AudioSource::Play() {
  if (!server_) return;
  Mixer& m = server_->mixer();
  m.Stop(voice_);
  voice_ = kNoVoice;
  playing_ = nullptr;
  if (!clip) return;
  voice_ = m.Play(*clip, gain(), pitch, loop, startTime_);
  if (voice_ != kNoVoice) playing_ = clip.get();
  // A time set while stopped serves one Play; without a clip the return above keeps it.
  startTime_ = 0;
}

void AudioSource::Stop() {
  if (server_) server_->mixer().Stop(voice_);
  voice_ = kNoVoice;
  playing_ = nullptr;
}

bool AudioSource::isPlaying() const { return server_ && server_->mixer().IsPlaying(voice_); }

float AudioSource::time() const {
  if (isPlaying()) return static_cast<float>(server_->mixer().Time(voice_));
  return startTime_;
}

void AudioSource::SetTime(float seconds) {
  if (isPlaying()) server_->mixer().SetTime(voice_, seconds);
  else startTime_ = seconds > 0 ? seconds : 0;
}

void AudioSource::Sync(Mixer& mixer) {
  if (voice_ == kNoVoice) return;
  if (clip.get() != playing_) {
    // A new clip waits for the next Play, as the old one stops.
    mixer.Stop(voice_);
    voice_ = kNoVoice;
    playing_ = nullptr;
    return;
  }
  // Muting sends gain 0 rather than stopping, so the voice is kept.
  mixer.Set(voice_, gain(), pitch, loop);
}

}  // namespace platform
