/*
 * Converts between world points, viewport coordinates and screen pixels along the axes of the
 * camera's object, and picks the main camera from the camera server's list. World to screen goes
 * through the viewport, screen to world undoes the same half-extent arithmetic, and a ray is built
 * from such world points. The point conversions do not use the matrices, so the field-of-view
 * clamp has to stay the same in all three places.
 */
#include "platform/camera/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/camera/virtual_camera.h"

namespace platform {

void Camera::Describe(TypeBuilder<Camera>& t) {
  t.Field("fieldOfView", &Camera::fieldOfView);
  t.Field("nearClip", &Camera::nearClip);
  t.Field("farClip", &Camera::farClip);
  t.Field("orthographic", &Camera::orthographic);
  t.Field("orthographicSize", &Camera::orthographicSize);
  t.Field("backgroundColor", &Camera::backgroundColor);
  t.Field("depth", &Camera::depth);
  t.Field("followVirtualCameras", &Camera::followVirtualCameras);
  t.Field("blendTime", &Camera::blendTime);
  t.Field("blendIgnoresTimeScale", &Camera::blendIgnoresTimeScale);
}

void Camera::OnEnable() { engine().ServerOf<CameraServer>().Add(this); }
void Camera::OnDisable() {
  if (auto* s = engine().server<CameraServer>()) s->Remove(this);
}

Camera* Camera::Main(Engine& engine) {
  auto* s = engine.server<CameraServer>();
  if (!s || s->cameras().empty()) return nullptr;
  // The list is in order of enabling, so the earliest enabled tagged camera wins.
  for (Camera* c : s->cameras())
    if (c->object().CompareTag("MainCamera")) return c;
  return s->cameras().front();
}

Camera* Camera::Main() {
  Engine* e = Engine::CurrentOrNull();
  return e ? Main(*e) : nullptr;
}

Vec2 Camera::ScreenSize() const {
  Vec2 s = engine().screenSize();
  // At least one pixel each way keeps the divisions here and in aspect() off zero: a 0 by 0 screen
  // counts as 1 by 1.
  return {std::max(s.x, 1.0f), std::max(s.y, 1.0f)};
}

float Camera::aspect() const {
  Vec2 s = ScreenSize();
  return s.x / s.y;
}

Mat4 Camera::ViewMatrix() const { return ViewMatrixOf(object()); }

Mat4 Camera::ProjectionMatrix() const { return ProjectionMatrix(aspect()); }

Mat4 Camera::ProjectionMatrix(float a) const {
  // Near and far must be positive and apart for the projection: 0 and 0 become 0.0001 and 0.0011.
  float n = std::max(nearClip, 1e-4f), fa = std::max(farClip, n + 1e-3f);
  if (orthographic)
    return glm::ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize, n, fa);
  return glm::perspective(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)), a, n, fa);
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  const Object& o = object();
  Vec3 d = world - o.position();
  float x = glm::dot(d, o.right()), y = glm::dot(d, o.up()), z = glm::dot(d, o.forward());
  float halfH = orthographic ? orthographicSize
                             : std::tan(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)) * 0.5f) *
                                   (std::fabs(z) < 1e-6f ? 1e-6f : z);
  float halfW = halfH * aspect();
  return {0.5f + 0.5f * x / halfW, 0.5f + 0.5f * y / halfH, z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  Vec3 v = WorldToViewportPoint(world);
  Vec2 s = ScreenSize();
  return {v.x * s.x, v.y * s.y, v.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  const Object& o = object();
  Vec2 s = ScreenSize();
  // Pixels become -1..1 from the screen's centre: x = 600 on a width of 800 gives 0.5.
  float nx = screen.x / s.x * 2 - 1, ny = screen.y / s.y * 2 - 1;
  float halfH = orthographic ? orthographicSize
                             : std::tan(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)) * 0.5f) * screen.z;
  float halfW = halfH * aspect();
  return o.position() + o.right() * (nx * halfW) + o.up() * (ny * halfH) + o.forward() * screen.z;
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
  Ray r;
  r.origin = ScreenToWorldPoint({screen.x, screen.y, nearClip});
  if (orthographic) {
    r.direction = object().forward();
  } else {
    // A second point on the same pixel, one unit deeper, gives the direction even when nearClip is
    // 0 and the origin is the camera itself.
    Vec3 far = ScreenToWorldPoint({screen.x, screen.y, nearClip + 1});
    r.direction = glm::normalize(far - r.origin);
  }
  return r;
}

std::optional<Vec3> WorldToScreenPoint(Engine& engine, Vec3 world) {
  Camera* c = Camera::Main(engine);
  if (!c) return std::nullopt;
  return c->WorldToScreenPoint(world);
}

std::optional<Vec3> ScreenToWorldPoint(Engine& engine, Vec3 screen) {
  Camera* c = Camera::Main(engine);
  if (!c) return std::nullopt;
  return c->ScreenToWorldPoint(screen);
}

}  // namespace platform
