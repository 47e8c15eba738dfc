#pragma once
// The audio module: clips synthesized from content, audio sources, the mixer and its outputs.
//
//   auto* music = object->AddComponent<platform::AudioSource>();
//   music->clip = engine.assets().Load<platform::AudioClip>("SFX/Gameplay/ThemeHome");
//   music->loop = true;
//   music->Play();
#include "platform/audio/audio_server.h"
#include "platform/audio/clip.h"
#include "platform/audio/mixer.h"
#include "platform/audio/output.h"
#include "platform/audio/register.h"
#include "platform/audio/source.h"
