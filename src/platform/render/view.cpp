/*
 * Turns a camera, or a plain object standing in for one, into the matrices and clip distances for
 * drawing. FindView and ViewFromObject each set view and projection first and then call Finish,
 * which derives the remaining fields from them.
 */
#include "platform/render/view.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/camera/camera.h"

namespace platform {

namespace {

void Finish(View& v) {
  v.viewProjection = v.projection * v.view;
  // A negative determinant of the rotation part means that the axes change handedness; translation
  // has no say in it.
  v.mirrored = glm::determinant(glm::mat3(v.view)) < 0;
}

}  // namespace

View ViewFromObject(const Object& o, float fieldOfViewDegrees, float nearClip, float farClip, float aspect) {
  View v;
  v.nearClip = std::max(nearClip, 1e-4f);
  // Far stays beyond near, because the projection divides by their difference.
  v.farClip = std::max(farClip, v.nearClip + 1e-3f);
  v.view = ViewMatrixOf(o);
  v.projection = glm::perspective(glm::radians(std::clamp(fieldOfViewDegrees, 1.0f, 179.0f)),
                                  std::max(aspect, 1e-3f), v.nearClip, v.farClip);
  v.eye = o.position();
  v.forward = o.forward();
  Finish(v);
  return v;
}

std::optional<View> FindView(Engine& engine, Vec2 size) {
  // At least one pixel each way, so a zero height cannot divide by zero.
  float aspect = std::max(size.x, 1.0f) / std::max(size.y, 1.0f);
  if (Camera* c = Camera::Main(engine)) {
    View v;
    v.view = c->ViewMatrix();
    // The camera's own projection uses the engine's screen; the view may be drawn at another size.
    v.projection = c->ProjectionMatrix(aspect);
    v.eye = c->object().position();
    v.forward = c->object().forward();
    v.background = c->backgroundColor;
    v.nearClip = std::max(c->nearClip, 1e-4f);
    v.farClip = std::max(c->farClip, v.nearClip + 1e-3f);
    Finish(v);
    return v;
  }
  if (Object* o = engine.FindWithTag("MainCamera")) return ViewFromObject(*o, 60, 0.3f, 1000, aspect);
  return std::nullopt;
}

}  // namespace platform
