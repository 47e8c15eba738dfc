#pragma once
// Virtual cameras: authored camera placements that the real cameras follow. Every frame, after game
// code has moved things, the camera server picks the live virtual camera with the highest priority
// (ties: the one enabled last) and puts each following Camera where it says; when the choice
// changes, the camera blends from where it was to the new one over its blend time (ease in-out).
//
// A virtual camera sits at its follow target plus `followOffset` (world axes), pulled back by
// `followDistance` along its own forward axis, or where its object is when it follows nothing. It
// turns to its look-at target, or keeps its object's rotation. The isometric setup of the runs and
// the hub: rotation (pitch, 45, 0) and a follow distance, with the player as the follow target.
//
//   auto* vcam = obj->AddComponent<VirtualCamera>();
//   vcam->SetIsometric(20, 45);   // 20 units back, looking down 45 degrees, turned 45 degrees
//   vcam->follow = player;
//   vcam->priority = 11;          // takes over from a priority-10 camera with a blend
#include <vector>

#include "platform/camera/camera.h"

namespace platform {

class VirtualCamera : public Component {
 public:
  static constexpr const char* kTypeName = "VirtualCamera";

  int priority = 10;
  Handle<Object> follow;
  Vec3 followOffset{0};
  float followDistance = 0;
  Handle<Object> lookAt;
  Vec3 lookAtOffset{0};
  float fieldOfView = 60;
  // Seconds over which the position closes most (95 %) of the gap to its goal; 0 follows rigidly.
  float damping = 0;

  static void Describe(TypeBuilder<VirtualCamera>& t);
  void OnEnable() override;
  void OnDisable() override;

  // The rotation (pitch, yaw, 0) in degrees and the follow distance; the offset is cleared.
  void SetIsometric(float distance, float pitchDegrees = 45, float yawDegrees = 45);
  // Where it wants the camera now, damping aside.
  Vec3 GoalPosition() const;
  Quat GoalRotation() const;
  // Its state after the last camera update.
  Vec3 statePosition() const { return statePosition_; }
  Quat stateRotation() const { return stateRotation_; }
  // Jumps to the goal, without damping (after a teleport of the target).
  void Snap();
  bool isLive() const;  // the one the cameras follow

 private:
  friend class CameraServer;
  void UpdateState(float dt);
  Vec3 statePosition_{0};
  Quat stateRotation_{1, 0, 0, 0};
  bool hasState_ = false;
  uint64_t enableOrder_ = 0;
};

// Keeps the cameras and virtual cameras of an engine and moves the cameras in FrameEnd.
class CameraServer : public Server {
 public:
  static constexpr Stage kStage = Stage::Cameras;
  void FrameEnd(const Clock& clock) override;
  // One update with the given times (FrameEnd uses the engine's clock).
  void Update(float deltaTime, float unscaledDeltaTime);

  const std::vector<Camera*>& cameras() const { return cameras_; }
  const std::vector<VirtualCamera*>& virtualCameras() const { return virtualCameras_; }
  // The live virtual camera with the highest priority; none without one.
  VirtualCamera* Best() const;
  VirtualCamera* live() const { return live_.get(); }
  bool blending() const { return blend_.active; }

 private:
  friend class Camera;
  friend class VirtualCamera;
  void Add(Camera* c);
  void Remove(Camera* c);
  void Add(VirtualCamera* v);
  void Remove(VirtualCamera* v);

  struct State {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    float fieldOfView = 60;
  };
  struct Blend {
    bool active = false;
    State from;
    float elapsed = 0, duration = 0;
  };
  std::vector<Camera*> cameras_;
  std::vector<VirtualCamera*> virtualCameras_;
  Handle<VirtualCamera> live_;
  Blend blend_;
  State current_;
  bool hasCurrent_ = false;
  uint64_t enableCounter_ = 0;
};

}  // namespace platform
