#pragma once
// The sounds every hit plays, loaded once per engine, and the rounding health shares with the
// stat sheet. The run's components themselves are reached through combat/links.h.
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/engine.h"
#include "progress/sound.h"

namespace Kavrel {

// Per engine: the sounds every hit plays, loaded once.
class RunLinks : public platform::Server {
 public:
  static RunLinks& Of(platform::Engine& e) { return e.ServerOf<RunLinks>(); }

  // "SFX/" + key as an authored sound, cached; none when the content has no such sound.
  std::shared_ptr<SoundEffect> Sound(std::string_view key);

 private:
  std::vector<std::pair<std::string, std::shared_ptr<SoundEffect>>> sounds_;
};

// Plays an authored sound on the sound service, when both exist.
void PlaySound(const std::shared_ptr<SoundEffect>& sfx);
// The sound service's effect "SFX/" + key ("Gameplay/Hit"), unless the service is missing or its
// effects are muted. The effect comes from this engine's cache (RunLinks::Sound) rather than the
// service's background load, whose wait is not safe on this compiler (see the report on
// SFXManager::Play); the sound is the same, without the frame of delay.
void PlaySound(platform::Engine& engine, std::string_view key);

// Rounding to the nearest whole number, halves to the even neighbour (2.5 gives 2, 3.5 gives 4).
int RoundHalfEven(double v);

}  // namespace Kavrel
