/*
 * Drives hired workers between two points with a navigation agent and a timer. WorkerAssigner
 * passes its route to WorkerManager, which makes a worker from the template, places it and calls
 * Initialize. From then on the mover runs itself: Resume sets out, EveryFrame notices the arrival,
 * and a tween calls Resume again after the wait. The enabled flag carries the state between them:
 * enabled means walking, disabled means standing.
 */
#include "kit/workers.h"

#include <algorithm>
#include <cmath>

#include "platform/core/services.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_server.h"

namespace Pellacore::Tamblewick::Workers {

using platform::Vec3;

namespace {
// The length of (1, 1): the animator's full walk.
const float kWalk = std::sqrt(2.0f);
// The order matters: the handle must be set before the component is asked, and the component
// before its object. Either one being destroyed makes the worker count as gone.
bool Gone(const platform::Handle<WorkerMover>& h) { return !h || h->destroyed() || h->object().destroyed(); }
}  // namespace

void WorkerMover::Describe(platform::TypeBuilder<WorkerMover>& t) {
  t.Field("_navMeshAgent", &WorkerMover::_navMeshAgent);
  t.Field("_humanoidAnimationManager", &WorkerMover::_humanoidAnimationManager);
  t.Field("_loadPoint", &WorkerMover::_loadPoint);
  t.Field("_unloadPoint", &WorkerMover::_unloadPoint);
  t.Field("_loadTime", &WorkerMover::_loadTime, 0.0f, 3600.0f);
  t.Field("_unloadTime", &WorkerMover::_unloadTime, 0.0f, 3600.0f);
  t.Field("_isCurrentDestinationLoad", &WorkerMover::_isCurrentDestinationLoad);
  t.Operation("Pause", &WorkerMover::Pause);
  t.Operation("Resume", &WorkerMover::Resume);
}

// Looks for the walk animator on the assigned object, or on the worker's own when none is
// assigned; the first component that answers the interface wins. Finding none is allowed, as Move
// checks for it. An agent set in content is kept.
void WorkerMover::OnWake() {
  platform::Object* o = _humanoidAnimationManager ? _humanoidAnimationManager.get() : &object();
  for (auto* c : o->GetComponents<platform::Component>())
    if (auto* a = c->As<IMoveAnimator>()) {
      animator_ = a;
      break;
    }
  if (!_navMeshAgent) _navMeshAgent = object().GetComponent<platform::NavAgent>();
}

void WorkerMover::Move(float magnitude) {
  if (animator_) animator_->PlayMove(magnitude);
}

// With a snap distance of 2, a point 1.5 from the mesh moves onto it, while one 3 away is logged
// and returned unchanged. `which` only words the message.
Vec3 WorkerMover::Snap(Vec3 p, const char* which) {
  Vec3 nearest;
  if (engine().ServerOf<platform::NavServer>().SamplePosition(p, kSnapDistance, &nearest)) return nearest;
  platform::Log::Error(object().name + ": the " + which + " point is off the navigation mesh");
  return p;
}

void WorkerMover::Initialize(Vec3 loadPoint, Vec3 unloadPoint, float loadTime, float unloadTime) {
  // A point beside the mesh would leave the agent short of it for ever.
  _loadPoint = Snap(loadPoint, "load");
  _unloadPoint = Snap(unloadPoint, "unload");
  _loadTime = loadTime;
  _unloadTime = unloadTime;
  // Must be set before Resume, which picks the destination from it.
  _isCurrentDestinationLoad = true;
  Resume();
}

void WorkerMover::Resume() {
  SetEnabled(true);
  // Standing time gathered before a pause must not count towards the new walk, or Arrived could
  // report a stop too early.
  _still = 0;
  if (_navMeshAgent) _navMeshAgent->SetDestination(_isCurrentDestinationLoad ? _loadPoint : _unloadPoint);
  Move(kWalk);
}

// Leaves the destination flag alone, so a worker paused on its way heads for the same point when
// resumed.
void WorkerMover::Pause() {
  if (_navMeshAgent) _navMeshAgent->ResetPath();
  Move(0);
  SetEnabled(false);
}

// Without an agent every check succeeds, so the worker changes ends by its timers alone. The
// distance limit is the larger of the two distances plus a small margin: a stopping distance of
// 0.05 gives 0.101, one of 0.5 gives 0.501.
bool WorkerMover::Arrived() const {
  if (!_navMeshAgent) return true;
  const platform::NavAgent& a = *_navMeshAgent;
  // A path still being worked out must not pass for a missing one, which counts as arrival below.
  if (a.pathPending()) return false;
  // An agent stops at its own stopping distance; one whose goal cannot be reached (or was refused)
  // has no path left to walk and stands as near as it got.
  return a.remainingDistance() <= std::max(kArriveDistance, a.stoppingDistance) + 1e-3f || !a.hasPath() ||
         _still >= kStillFor;
}

void WorkerMover::EveryFrame() {
  // Only unbroken slowness adds up: two frames of 0.25 seconds reach the 0.5 limit, and one faster
  // frame or a pending path starts the count again.
  if (_navMeshAgent && !_navMeshAgent->pathPending() && glm::length(_navMeshAgent->velocity()) < kStillSpeed)
    _still += engine().time().deltaTime;
  else _still = 0;
  if (!Arrived()) return;
  _still = 0;
  // Read before the flag flips below, so the wait belongs to the point just reached. Arriving at
  // the load point waits _loadTime, and Resume then heads for the unload point.
  const float wait = _isCurrentDestinationLoad ? _loadTime : _unloadTime;
  // The callback runs later, when the worker may have been destroyed, so it holds a handle to test
  // instead of a bare pointer.
  platform::Handle<WorkerMover> self(this);
  // Drops the timer of an earlier stop before the new one takes its place.
  resume_.Kill();
  platform::Sequence s = platform::tween::NewSequence();
  s.AppendInterval(wait).AppendCallback([self] {
    if (self && !self->object().destroyed()) self->Resume();
  });
  resume_ = s;
  _isCurrentDestinationLoad = !_isCurrentDestinationLoad;
  ++_stops;
  Move(0);
  // Being disabled keeps this method from counting the same stop again, and it makes
  // IsInteractable true for the zones.
  SetEnabled(false);
}

void WorkerManager::Describe(platform::TypeBuilder<WorkerManager>& t) {
  t.Field("workerMoverTemplate", &WorkerManager::workerMoverTemplate);
}

// The returned reference is the manager's own list, so hiring while looping over it would
// invalidate the loop.
const std::vector<platform::Handle<WorkerMover>>& WorkerManager::Employees() {
  std::erase_if(_activeEmployees, Gone);
  return _activeEmployees;
}

// Returns null on failure, with nobody added to the list; a worker joins it only once fully set
// up.
WorkerMover* WorkerManager::AssignEmployee(platform::Engine& engine, Vec3 loadPoint, Vec3 unloadPoint, float loadTime,
                                           float unloadTime, Vec3 instantiatingPoint) {
  std::erase_if(_activeEmployees, Gone);
  platform::Object* o = engine.Instantiate(workerMoverTemplate);
  if (!o) {
    platform::Log::Error("the worker template \"" + workerMoverTemplate + "\" could not be made");
    return nullptr;
  }
  o->SetPosition(instantiatingPoint);
  o->SetRotation(platform::Quat(1, 0, 0, 0));
  auto* mover = o->GetComponent<WorkerMover>();
  if (!mover) {
    platform::Log::Error("the worker template \"" + workerMoverTemplate + "\" has no WorkerMover");
    // The object already exists by now, so it is removed to leave no stray behind.
    engine.Destroy(o);
    return nullptr;
  }
  // Warped before Initialize, which sets the first destination, so that the walk starts from the
  // hiring point.
  if (auto* agent = mover->_navMeshAgent ? mover->_navMeshAgent.get() : o->GetComponent<platform::NavAgent>())
    agent->Warp(instantiatingPoint);
  mover->Initialize(loadPoint, unloadPoint, loadTime, unloadTime);
  _activeEmployees.push_back(mover);
  return mover;
}

void WorkerManager::PauseAll() {
  for (auto& w : Employees()) w->Pause();
}

void WorkerManager::ResumeAll() {
  for (auto& w : Employees()) w->Resume();
}

void WorkerAssigner::Describe(platform::TypeBuilder<WorkerAssigner>& t) {
  t.Field("_workerManager", &WorkerAssigner::_workerManager);
  t.Field("_instantiatingPoint", &WorkerAssigner::_instantiatingPoint);
  t.Field("_loadPoint", &WorkerAssigner::_loadPoint);
  t.Field("_unloadTarget", &WorkerAssigner::_unloadTarget);
  t.Field("_loadTime", &WorkerAssigner::_loadTime, 0.0f, 3600.0f);
  t.Field("_unloadTime", &WorkerAssigner::_unloadTime, 0.0f, 3600.0f);
  t.Operation("Assign", &WorkerAssigner::Assign);
}

// Uses the mover's own snap distance, so this check agrees with what Snap will accept at hiring.
bool WorkerAssigner::OnMesh(Vec3 p) {
  Vec3 nearest;
  return engine().ServerOf<platform::NavServer>().SamplePosition(p, WorkerMover::kSnapDistance, &nearest);
}

void WorkerAssigner::OnStart() {
  if (!OnMesh(_loadPoint)) platform::Log::Error(object().name + ": the load point is off the navigation mesh");
  if (!OnMesh(_unloadTarget)) platform::Log::Error(object().name + ": the unload point is off the navigation mesh");
}

// Each call hires one more worker; there is no limit here. Without an instantiating point the
// worker appears at the assigner's own position.
void WorkerAssigner::Assign() {
  if (!_workerManager) {
    platform::Log::Error(object().name + ": no worker manager to hire with");
    return;
  }
  const Vec3 at = _instantiatingPoint ? _instantiatingPoint->position() : object().position();
  _workerManager->AssignEmployee(engine(), _loadPoint, _unloadTarget, _loadTime, _unloadTime, at);
}

}  // namespace Pellacore::Tamblewick::Workers
