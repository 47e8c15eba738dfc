#include "platform/render/view.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#if __has_include("platform/camera/camera.h")
#include "platform/camera/camera.h"
#define HOLDOUT_RENDER_HAS_CAMERA 1
#endif

namespace platform {

namespace {

Mat4 ViewOf(const Object& o) {
  Vec3 eye = o.position(), r = o.right(), u = o.up(), f = o.forward();
  Mat4 v(1.0f);
  for (int i = 0; i < 3; ++i) {  // rows: right, up, -forward
    v[i][0] = r[i];
    v[i][1] = u[i];
    v[i][2] = -f[i];
  }
  v[3][0] = -glm::dot(r, eye);
  v[3][1] = -glm::dot(u, eye);
  v[3][2] = glm::dot(f, eye);
  return v;
}

void Finish(View& v) {
  v.viewProjection = v.projection * v.view;
  v.mirrored = glm::determinant(glm::mat3(v.view)) < 0;
}

}  // namespace

View ViewFromObject(const Object& o, float fieldOfViewDegrees, float nearClip, float farClip, float aspect) {
  View v;
  v.nearClip = std::max(nearClip, 1e-4f);
  v.farClip = std::max(farClip, v.nearClip + 1e-3f);
  v.view = ViewOf(o);
  v.projection = glm::perspective(glm::radians(std::clamp(fieldOfViewDegrees, 1.0f, 179.0f)),
                                  std::max(aspect, 1e-3f), v.nearClip, v.farClip);
  v.eye = o.position();
  v.forward = o.forward();
  Finish(v);
  return v;
}

std::optional<View> FindView(Engine& engine, Vec2 size) {
  float aspect = std::max(size.x, 1.0f) / std::max(size.y, 1.0f);
#ifdef HOLDOUT_RENDER_HAS_CAMERA
  if (Camera* c = Camera::Main(engine)) {
    View v;
    v.view = c->ViewMatrix();
    // The camera's own projection uses the engine's screen; the view may be drawn at another size.
    float n = std::max(c->nearClip, 1e-4f), f = std::max(c->farClip, n + 1e-3f);
    if (c->orthographic)
      v.projection = glm::ortho(-c->orthographicSize * aspect, c->orthographicSize * aspect, -c->orthographicSize,
                                c->orthographicSize, n, f);
    else
      v.projection = glm::perspective(glm::radians(std::clamp(c->fieldOfView, 1.0f, 179.0f)), aspect, n, f);
    v.eye = c->object().position();
    v.forward = c->object().forward();
    v.background = c->backgroundColor;
    v.nearClip = n;
    v.farClip = f;
    Finish(v);
    return v;
  }
#endif
  if (Object* o = engine.FindWithTag("MainCamera")) return ViewFromObject(*o, 60, 0.3f, 1000, aspect);
  return std::nullopt;
}

}  // namespace platform
