/*
 * Turns requests for sounds into background loads and plays the results on a few reused audio
 * sources. The free functions at the end forward to the service held in `s`; a key or path then
 * goes through LoadThen, and the loaded SoundEffect reaches PlaySFX or the matching PlayMusic
 * overload. OnWake has to claim `s` before the free functions do anything, and OnStart has to
 * collect the sources before anything can be heard. Mute switches are read when a keyed effect or
 * a track is requested, not again when its load finishes.
 */
#include "progress/sound.h"

#include <algorithm>

#include "progress/settings.h"

using namespace platform;

platform::EngineSingleton<SFXManager> SFXManager::s;

void SoundEffect::Describe(TypeBuilder<SoundEffect>& t) {
  t.Field("clips", &SoundEffect::clips);
  t.Field("volume", &SoundEffect::volume);
  t.Field("randomPitch", &SoundEffect::randomPitch);
}

std::shared_ptr<AudioClip> SoundEffect::GetClip(Random& random) const {
  if (clips.empty()) return nullptr;
  return clips[static_cast<size_t>(random.Index(static_cast<int>(clips.size())))];
}

void SFXManager::Describe(TypeBuilder<SFXManager>& t) {
  t.Field("muteMusic", &SFXManager::muteMusic);
  t.Field("muteSound", &SFXManager::muteSound);
  t.Field("sfxPlayer", &SFXManager::sfxPlayer);
  t.Field("musicPlayer", &SFXManager::musicPlayer);
  t.Field("win", &SFXManager::win);
  t.Field("lose", &SFXManager::lose);
  t.Field("Cacher", &SFXManager::Cacher);
  // Buttons in content play effects by key.
  t.Operation("Play", static_cast<void (SFXManager::*)(std::string)>(&SFXManager::Play));
  t.Operation("StopMusic", &SFXManager::StopMusic);
}

void SFXManager::OnWake() {
  // The search counts this component too, so a result above one means another service exists. This
  // one then withdraws before it touches `s` or the settings.
  if (engine().FindObjectsOfType<SFXManager>().size() > 1) {
    removed_ = true;
    engine().Destroy(&object());
    return;
  }
  s = this;
  engine().DontDestroyOnLoad(&object());
  // The player's switches add to the authored ones.
  Settings settings = LoadSettings(engine().prefs());
  muteMusic = muteMusic || !settings.music;
  muteSound = muteSound || !settings.sound;
}

void SFXManager::OnDestroy() {
  // A duplicate that withdrew in OnWake is destroyed as well, and must not clear the pointer to
  // the service that stayed.
  if (s == this) s = nullptr;
}

void SFXManager::OnStart() {
  if (removed_) return;
  audioSources.clear();
  if (sfxPlayer)
    for (AudioSource* a : sfxPlayer->GetComponents<AudioSource>()) audioSources.emplace_back(a);
  // The order of use starts out as the component order; PlaySFX keeps it current from here on.
  lastAudioSources = audioSources;
  if (musicPlayer) musicSources = musicPlayer->GetComponent<AudioSource>();
}

AudioSource* SFXManager::ChooseSource() {
  AudioSource* idle = nullptr;
  // There is no break, so a later idle source replaces an earlier one: with sources 0 to 3 and
  // only 1 and 2 idle, 2 is taken.
  for (auto& h : audioSources)
    if (h && !h->isPlaying()) idle = h.get();
  if (idle) return idle;
  for (auto& h : lastAudioSources)
    if (h) return h.get();
  return nullptr;
}

void SFXManager::PlaySFX(const SoundEffect& sfx) {
  AudioSource* source = ChooseSource();
  if (!source) return;
  source->volume = sfx.volume;
  source->clip = sfx.GetClip(random);
  // Moving the source to the back keeps the list in order of use without duplicates: A, B, C
  // becomes B, C, A after playing on A.
  std::erase_if(lastAudioSources, [source](const Handle<AudioSource>& h) { return h.get() == source; });
  lastAudioSources.emplace_back(source);
  if (sfx.randomPitch) {
    Random& r = random;
    // The first draw sets the size of the shift, the second its sign: 0.8 gives 0.08, so the pitch
    // is 1.08, or 0.92 when the second draw is 0.5 or less.
    float d = r.Value() / 10.0f;
    if (r.Value() <= 0.5f) d = -d;
    source->pitch = 1 + d;
  } else {
    source->pitch = 1;
  }
  // An effect without clips still takes its source and silences it.
  if (source->clip) source->Play();
  else source->Stop();
}

namespace {
// Waits for a background load on later frames, then hands the sound to `then` if the service
// is still there.
Task LoadThen(Handle<SFXManager> self, std::string path, void (*then)(SFXManager&, const std::string&, const SoundEffect&)) {
  auto request = Engine::Current().assets().LoadAtNextFrameStart(path);
  // Named first: this compiler frees a capture of a lambda written inside the co_await too soon.
  auto loaded = [request] { return request->isDone; };
  co_await WaitUntil(loaded);
  // An asset of another type, or none, casts to null, and the request ends without a sound.
  auto sfx = std::dynamic_pointer_cast<SoundEffect>(request->asset);
  if (!self || !sfx) co_return;
  then(*self, path, *sfx);
}
}  // namespace

void SFXManager::Play(std::string key) {
  if (muteSound) return;
  LoadSFX("SFX/" + key);
}

void SFXManager::Play(std::string key, Vec3) { Play(std::move(key)); }

void SFXManager::LoadSFX(std::string path) {
  LoadThen(this, std::move(path), [](SFXManager& m, const std::string&, const SoundEffect& sfx) { m.PlaySFX(sfx); });
}

void SFXManager::PlayMusic(std::string key) {
  musicAsked = key;
  if (muteMusic || !musicSources) return;
  if (key == musicName && musicSources->isPlaying()) return;
  LoadMusic(std::move(key));
}

void SFXManager::LoadMusic(std::string path) {
  LoadThen(this, std::move(path), [](SFXManager& m, const std::string& p, const SoundEffect& sfx) {
    m.musicName = p;
    m.PlayMusic(sfx);
  });
}

void SFXManager::PlayMusic(const SoundEffect& sfx) {
  if (!musicSources) return;
  musicClip = sfx.GetClip(random);
  musicSources->clip = musicClip;
  musicSources->Play();
  musicSources->loop = true;
  musicSources->volume = sfx.volume;
}

void SFXManager::StopMusic() {
  if (musicSources) musicSources->Stop();
}

void PlaySound(std::string_view key) {
  if (SFXManager::s) SFXManager::s->Play(std::string(key));
}

void PlaySoundPath(std::string_view path) {
  if (SFXManager::s) SFXManager::s->LoadSFX(std::string(path));
}

void SwitchMusic(std::string_view path) {
  if (!SFXManager::s) return;
  // With music muted the old track still stops, while PlayMusic only remembers the new path.
  SFXManager::s->StopMusic();
  SFXManager::s->PlayMusic(std::string(path));
}
