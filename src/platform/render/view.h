#pragma once
// Where the renderer looks from: the main camera of the camera module, or, in a scene with no
// Camera component, an object tagged "MainCamera" looking along its forward axis with a 60 degree
// vertical field of view.
#include <optional>

#include "platform/core/engine.h"

namespace platform {

struct View {
  Mat4 view{1}, projection{1}, viewProjection{1};
  Vec3 eye{0}, forward{0, 0, 1};
  Color background{0.04f, 0.05f, 0.09f, 1};
  float nearClip = 0.3f, farClip = 1000;
  // The view maps the world's left-handed axes (x right, y up, z forward) to OpenGL's right-handed
  // ones, which mirrors triangles: outward faces then wind clockwise on screen.
  bool mirrored = true;
};

// The view of the engine's main camera for a screen of `size` pixels; none without a camera.
std::optional<View> FindView(Engine& engine, Vec2 size);
// A view from an object's transform.
View ViewFromObject(const Object& o, float fieldOfViewDegrees, float nearClip, float farClip, float aspect);

}  // namespace platform
