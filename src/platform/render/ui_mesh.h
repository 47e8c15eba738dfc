#pragma once
// The UI as triangles: the UI server's draw list (images with their sprites, slicing and fills,
// texts in the default font with their colour runs and alignment, clip rects of scroll views) and
// the UI particle emitters' sprites, in draw order, in screen pixels (y up).
#include "platform/render/color_mesh.h"
#include "platform/ui/particles.h"
#include "platform/ui/ui_server.h"

namespace platform {

// One graphic of the draw list.
void AddUiItem(const DrawItem& item, ColorMesh& out);
// The particles in flight of one emitter, `size` pixels across.
void AddUiParticles(const UiParticleEmitter& emitter, float size, ColorMesh& out);
// Everything the engine's UI draws this frame (nothing when it has no UI).
void BuildUiMesh(Engine& engine, ColorMesh& out);

}  // namespace platform
