#include "combat/run_links.h"

#include <cmath>

#include "platform/core/content_error.h"

using namespace platform;

namespace Kavrel {

std::shared_ptr<SoundEffect> RunLinks::Sound(std::string_view key) {
  for (auto& [k, sfx] : sounds_)
    if (k == key) return sfx;
  std::shared_ptr<SoundEffect> sfx;
  std::string path = "SFX/" + std::string(key);
  try {
    sfx = engine().assets().Load<SoundEffect>(path);
  } catch (const ContentError& e) {
    Log::Error(std::string("health: the sound \"") + path + "\" cannot be used: " + e.what());
  }
  sounds_.emplace_back(std::string(key), sfx);
  return sfx;
}

void PlaySound(const std::shared_ptr<SoundEffect>& sfx) {
  if (sfx && SFXManager::s) SFXManager::s->PlaySFX(*sfx);
}

void PlaySound(Engine& engine, std::string_view key) {
  if (!SFXManager::s || SFXManager::s->muteSound) return;
  PlaySound(RunLinks::Of(engine).Sound(key));
}

int RoundHalfEven(double v) {
  double whole = std::floor(v);
  double rest = v - whole;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
  return static_cast<int>(whole);
}

}  // namespace Kavrel
