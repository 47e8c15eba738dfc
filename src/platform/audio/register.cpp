#include "platform/audio/register.h"

#include "platform/audio/clip.h"
#include "platform/audio/source.h"

namespace platform {

void RegisterAudioTypes() {
  Register<AudioClip>();
  Register<AudioSource>();
}

}  // namespace platform
