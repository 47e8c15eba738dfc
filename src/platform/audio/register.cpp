/*
 * Registers the audio server first, then the clip and source types, in one call.
 */
#include "platform/audio/register.h"

#include "platform/audio/audio_server.h"
#include "platform/audio/clip.h"
#include "platform/audio/source.h"

namespace platform {

void RegisterAudioTypes() {
  RegisterServer<AudioServer>();
  Register<AudioClip>();
  Register<AudioSource>();
}

}  // namespace platform
