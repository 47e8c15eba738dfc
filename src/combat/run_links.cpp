/*
 * Forwards sounds to the service and rounds halves to even.
 */
#include "combat/run_links.h"

#include <cmath>
#include <string>

#include "progress/sound.h"

namespace Kavrel {

void PlaySound(std::string_view key) {
  if (SFXManager::s) SFXManager::s->Play(std::string(key));
}

void PlaySoundPath(std::string_view path) {
  if (SFXManager::s) SFXManager::s->LoadSFX(std::string(path));
}

int RoundHalfEven(double v) {
  // Floor suits negatives too: -2.5 gives -3 and rest 0.5, and as -3 is odd the result is -2.
  double whole = std::floor(v);
  double rest = v - whole;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
  return static_cast<int>(whole);
}

}  // namespace Kavrel
