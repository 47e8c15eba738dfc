#pragma once
// Hired hands: a worker walks the navigation mesh to its load point, stands there while the zones
// trade with it, walks to its unload point, stands again, and so on for ever. The manager hires
// them from a template and can pause or resume them all.
#include <memory>
#include <string>
#include <vector>

#include "kit/interactor.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/tween/tween.h"

namespace platform {
class NavAgent;
}

namespace Pellacore::Tamblewick::Workers {

// The walk blend of a character's animator (the humanoid driver answers it).
class IMoveAnimator {
 public:
  virtual ~IMoveAnimator() = default;
  virtual void PlayMove(float moveMagnitude) = 0;
};

class WorkerMover : public platform::Component, public Actors::IInteractor {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Workers.WorkerMover";
  static void Describe(platform::TypeBuilder<WorkerMover>& t);
  // Route points further than this from the mesh are reported and kept as they are.
  static constexpr float kSnapDistance = 2;
  // The least distance left that counts as there: the agent itself stops at its stopping distance.
  static constexpr float kArriveDistance = 0.1f;
  // An agent at the end of a path that cannot reach its goal stands still short of it: standing
  // this long below kStillSpeed counts as there.
  static constexpr float kStillFor = 0.5f, kStillSpeed = 0.05f;

  platform::Handle<platform::NavAgent> _navMeshAgent;
  platform::Handle<platform::Object> _humanoidAnimationManager;  // the object whose animator walks
  platform::Vec3 _loadPoint{0}, _unloadPoint{0};
  float _loadTime = 2, _unloadTime = 2;
  bool _isCurrentDestinationLoad = true;
  int _stops = 0;  // stops reached since hired

  void Initialize(platform::Vec3 loadPoint, platform::Vec3 unloadPoint, float loadTime, float unloadTime);
  void Pause();
  void Resume();
  // Zones trade with a worker only while it stands.
  bool IsInteractable() const override { return !enabled(); }
  bool Arrived() const;
  float _still = 0;  // seconds the walking agent has stood still

  void OnWake() override;
  void EveryFrame() override;
  void OnDestroy() override { resume_.Kill(); }

 private:
  void Move(float magnitude);
  platform::Vec3 Snap(platform::Vec3 p, const char* which);
  IMoveAnimator* animator_ = nullptr;
  platform::Tween resume_;
};

class WorkerManager : public platform::Asset {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Workers.WorkerManager";
  static void Describe(platform::TypeBuilder<WorkerManager>& t);
  std::string workerMoverTemplate;
  // In hiring order; workers freed with their scene (or by hand) leave at the next look.
  std::vector<platform::Handle<WorkerMover>> _activeEmployees;

  WorkerMover* AssignEmployee(platform::Engine& engine, platform::Vec3 loadPoint, platform::Vec3 unloadPoint,
                              float loadTime, float unloadTime, platform::Vec3 instantiatingPoint);
  void PauseAll();
  void ResumeAll();
  const std::vector<platform::Handle<WorkerMover>>& Employees();
};

class WorkerAssigner : public platform::Component {
 public:
  static constexpr const char* kTypeName = "Pellacore.Tamblewick.Workers.WorkerAssigner";
  static void Describe(platform::TypeBuilder<WorkerAssigner>& t);
  std::shared_ptr<WorkerManager> _workerManager;
  platform::Handle<platform::Object> _instantiatingPoint;
  platform::Vec3 _loadPoint{0}, _unloadTarget{0};
  float _loadTime = 2, _unloadTime = 2;

  void Assign();
  // A route point off the navigation mesh is reported as the scene starts, before anyone is hired.
  void OnStart() override;
  bool OnMesh(platform::Vec3 p);
};

}  // namespace Pellacore::Tamblewick::Workers
