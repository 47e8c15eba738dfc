#pragma once

namespace platform {

// Makes the audio types known by name to content.
void RegisterAudioTypes();

}  // namespace platform
