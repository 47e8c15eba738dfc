#pragma once
// The effects as triangles in world space: particles as billboards, trails and lines as ribbons
// that face the camera, 3D texts (the feedback players' floating texts among them) and health
// bars facing the camera. Particles, trails and lines hide behind the world's surfaces; texts and
// bars stay readable over them. Outlines are drawn from the outlined renderers' own meshes.
#include <vector>

#include "platform/fx/fx.h"
#include "platform/render/color_mesh.h"
#include "platform/render/render_world.h"

namespace platform {

// Screen right and screen up of a view, in world space (unit length).
void ViewAxes(const View& view, Vec3& right, Vec3& up);

// Everything the engine's effects draw this frame from `view` onto a screen of `screen` pixels.
void BuildEffectsMesh(Engine& engine, const View& view, Vec2 screen, ColorMesh& out);

// The primitives an outline goes around: the enabled mesh and model renderers on its object and
// the active objects below it, batched by mesh.
void OutlineBatches(const Outline& outline, std::vector<DrawBatch>& out);

}  // namespace platform
