#pragma once
// The sound service: plays every effect on a small set of reused sources and the one music track.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/engine_singleton.h"
#include "platform/core/random.h"

// Game code's way to make a sound: through the scene's sound service (its background load, then
// its sources); nothing plays when there is no service.
// A keyed effect, "SFX/" + key ("Gameplay/Hit"): silent while effects are muted.
void PlaySound(std::string_view key);
// An effect by its full path ("SFX/ZombieSplat"), which plays whatever the mute switch says.
void PlaySoundPath(std::string_view path);
// The music track at a full path ("SFX/Gameplay/ThemeMain"), in place of the one playing.
void SwitchMusic(std::string_view path);

// An authored sound: one of its clips is played, at its volume, optionally with a varied pitch.
class SoundEffect : public platform::Asset {
 public:
  static constexpr const char* kTypeName = "SoundEffect";
  static void Describe(platform::TypeBuilder<SoundEffect>& t);
  std::vector<std::shared_ptr<platform::AudioClip>> clips;
  float volume = 1;
  bool randomPitch = false;
  // A clip chosen uniformly with `random`, or none when there are none.
  std::shared_ptr<platform::AudioClip> GetClip(platform::Random& random) const;
};

class SFXManager : public platform::Component {
 public:
  static constexpr const char* kTypeName = "SFXManager";
  static void Describe(platform::TypeBuilder<SFXManager>& t);

  static platform::EngineSingleton<SFXManager> s;
  bool muteMusic = false;
  bool muteSound = false;
  platform::Handle<platform::Object> sfxPlayer;
  platform::Handle<platform::Object> musicPlayer;
  std::vector<platform::Handle<platform::AudioSource>> audioSources;
  std::vector<platform::Handle<platform::AudioSource>> lastAudioSources;  // least recently used first
  platform::Handle<platform::AudioSource> musicSources;
  std::string musicName;
  // The music the scene asked for last, muted or not: switching music back on starts it.
  std::string musicAsked;
  std::shared_ptr<platform::AudioClip> musicClip;
  std::shared_ptr<SoundEffect> win, lose;
  std::vector<std::shared_ptr<SoundEffect>> Cacher;
  // Clip choice and pitch draw from here, never from the game's seeded generator: whether sound is
  // muted must not change a seeded run.
  platform::Random random{0x50f7d5u};

  // Plays "SFX/" + key once it has loaded in the background.
  void Play(std::string key);
  void Play(std::string key, platform::Vec3 dummy);
  void PlaySFX(const SoundEffect& sfx);
  void LoadSFX(std::string path);
  void PlayMusic(std::string key);
  void LoadMusic(std::string path);
  void PlayMusic(const SoundEffect& sfx);
  void StopMusic();
  void CekSoundMusic() {}
  void ForceUpdate() {}
  void HardReset() {}

  // The effect source the next sound takes: the last idle one, else the least recently used.
  platform::AudioSource* ChooseSource();

  void OnWake() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  bool removed_ = false;
};
