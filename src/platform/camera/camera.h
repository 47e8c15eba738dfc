#pragma once
// Cameras: the Camera component that the renderer draws through, and the conversions between world
// points and screen pixels (origin bottom-left, y up) that game code and the UI use.
//
// A camera looks along its object's forward axis (+z) with its right (+x) to the right of the
// screen and its up (+y) up. Its screen is the engine's screenSize().
//
//   Camera* cam = Camera::Main(engine);
//   Vec3 s = cam->WorldToScreenPoint(enemy.position());   // s.z: distance in front of the camera
//   Vec3 w = cam->ScreenToWorldPoint({s.x, s.y, 10});     // the point 10 units in front
#include <optional>
#include <vector>

#include "platform/core/engine.h"

namespace platform {

struct Ray {
  Vec3 origin{0};
  Vec3 direction{0, 0, 1};  // unit length
  Vec3 At(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
 public:
  static constexpr const char* kTypeName = "Camera";

  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000;
  bool orthographic = false;
  float orthographicSize = 5;  // half the view's height, in world units
  Color backgroundColor{0.04f, 0.05f, 0.09f, 1};
  int depth = 0;  // cameras draw in increasing depth
  // Driven by the highest-priority live virtual camera (see virtual_camera.h).
  bool followVirtualCameras = true;
  // Seconds a switch between virtual cameras blends over (0 cuts), and whether the blend runs on
  // real time, so that it also plays while the time scale is 0.
  float blendTime = 0.75f;
  bool blendIgnoresTimeScale = false;
  // Added to the position the virtual cameras give, each frame: camera shake writes here.
  Vec3 shakeOffset{0};

  static void Describe(TypeBuilder<Camera>& t);
  void OnEnable() override;
  void OnDisable() override;

  // The camera of the engine that game code means by "the main camera": the first live camera on
  // an object tagged "MainCamera", else the first live camera; none without one.
  static Camera* Main(Engine& engine);
  static Camera* Main();  // of the running engine

  float aspect() const;  // of the engine's screen
  // ViewMatrixOf the camera's object (see object.h).
  Mat4 ViewMatrix() const;
  // For the engine's screen, or for a view drawn at another aspect ratio.
  Mat4 ProjectionMatrix() const;
  Mat4 ProjectionMatrix(float aspect) const;

  // x and y in screen pixels; z the distance in front of the camera along its forward axis
  // (negative behind it).
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // The world point at screen x, y and distance z in front of the camera.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  // From the near plane through the screen point.
  Ray ScreenPointToRay(Vec2 screen) const;
  // 0..1 across the screen (viewport coordinates) with z the distance, as WorldToScreenPoint.
  Vec3 WorldToViewportPoint(Vec3 world) const;

 private:
  Vec2 ScreenSize() const;
};

// The world-to-screen conversion of the main camera, or none without a camera.
std::optional<Vec3> WorldToScreenPoint(Engine& engine, Vec3 world);
std::optional<Vec3> ScreenToWorldPoint(Engine& engine, Vec3 screen);

}  // namespace platform
