/*
 * Keeps the nearest live enemy in range as the player's target and shows it with a marker and a
 * range ring. Each frame, unless the player's health has run out, the marker first follows the
 * current target, then the list is searched again; only a change of target goes through
 * SetTargetDisplay, which restarts the marker's animation. Both marker and ring lose their parent
 * at start, so this code moves them itself, changing x and z and keeping their height.
 */
#include "run/target_system.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <numbers>

#include "combat/health_system.h"
#include "combat/res.h"
#include "platform/tween/tween.h"

using namespace platform;

namespace Kavrel {

namespace {
constexpr float kPunch = 0.1f, kPunchSeconds = 0.5f, kShrinkScale = 0.1f, kShrinkSeconds = 0.2f;
constexpr int kPunchVibrato = 10;
constexpr float kPunchElasticity = 1;
constexpr float kRingHeight = 0.1f;
}  // namespace

void TargetSystem::Describe(TypeBuilder<TargetSystem>& t) {
  t.Field("systemTree", &TargetSystem::systemTree);
  t.Field("enemyList", &TargetSystem::enemyList);
  t.Field("lineRenderer", &TargetSystem::lineRenderer);
  t.Field("radius", &TargetSystem::radius);
  t.Field("subdivision", &TargetSystem::subdivision, 3, 360);
  t.Operation("EvaluateAllEnemies", &TargetSystem::EvaluateAllEnemies);
  t.Operation("DrawLine", &TargetSystem::DrawLine);
  t.Operation("UnsetTargetDisplay", &TargetSystem::UnsetTargetDisplay);
}

void TargetSystem::OnWake() {
  playerData = RES::PlayerData();
  if (!enemyList) enemyList = RES::EnemyList();
  if (systemTree) {
    rangeDisplay = systemTree->Find("RangeDisplay");
    targetDisplay = systemTree->Find("TargetDisplay");
  }
  if (!lineRenderer && rangeDisplay) lineRenderer = rangeDisplay->GetComponent<LineRenderer>();
}

void TargetSystem::OnStart() {
  if (targetDisplay) {
    targetDisplay->SetParent(nullptr);
    targetDisplay->SetActive(false);
  }
  if (lineRenderer) {
    // The ring is drawn in its own object's space, which follows the player on the ground.
    Object& ring = lineRenderer->object();
    ring.SetParent(nullptr);
    lineRenderer->worldSpace = false;
    // The loop joins the last point to the first, so DrawLine doesn't repeat the starting point.
    lineRenderer->loop = true;
  }
}

void TargetSystem::OnEnable() {
  if (lineRenderer) lineRenderer->SetEnabled(true);
}

void TargetSystem::OnDisable() {
  if (lineRenderer) lineRenderer->SetEnabled(false);
  if (Object* marker = targetDisplay.get()) {
    tween::Kill(*marker);
    marker->SetActive(false);
  }
  // With the target cleared, the search after re-enabling treats even the same enemy as new and
  // shows its marker again.
  currentTarget.reset();
  markerShown_ = false;
  currentTargetDistance = std::numeric_limits<float>::infinity();
}

void TargetSystem::EveryFrame() {
  if (playerData && playerData->currentHealth <= 0) {
    if (currentTarget || markerShown_) UnsetTargetDisplay();
    // DrawLine turns the line back on, so the return must come before it or the ring would stay
    // visible after death.
    if (lineRenderer) lineRenderer->SetEnabled(false);
    return;
  }
  if (Object* target = currentTarget.get(); target && targetDisplay) {
    Vec3 at = target->position();
    targetDisplay->SetPosition({at.x, targetDisplay->position().y, at.z});
  }
  EvaluateAllEnemies();
  DrawLine();
}

void TargetSystem::EvaluateAllEnemies() {
  Object* best = nullptr;
  // Starting at infinity lets the first enemy in range win. With radius 10 and distances 12, 7, 7
  // and 4, the 12 is out of range, the first 7 is taken, the second isn't nearer, and the 4
  // replaces it.
  float bestDistance = std::numeric_limits<float>::infinity();
  if (enemyList) {
    const Vec3 here = object().position();
    for (const Handle<Object>& h : enemyList->items) {
      Object* enemy = h.get();
      // A practice target that has just fallen is still listed until its next frame.
      if (!enemy || enemy->destroyed() || HealthSystem::IsDead(*enemy)) continue;
      float d = glm::distance(enemy->position(), here);
      // Strictly nearer: the earlier entry keeps a tie.
      if (d < radius && d < bestDistance) {
        best = enemy;
        bestDistance = d;
      }
    }
  }
  if (!best) {
    currentTargetDistance = std::numeric_limits<float>::infinity();
    // Once: the marker shrinks away when the last target is lost, not every frame after.
    if (currentTarget || markerShown_) UnsetTargetDisplay();
    return;
  }
  currentTargetDistance = bestDistance;
  if (best != currentTarget.get()) SetTargetDisplay(best);
}

Object* TargetSystem::FirstLiveEnemy(Handle<Object>& held, Engine& e) {
  if (Object* o = held.get();
      o && !o->destroyed() && o->CompareTag(kEnemyTag) && o->activeInHierarchy() && !HealthSystem::IsDead(*o))
    return o;
  held.reset();
  for (Object* o : e.FindAllWithTag(kEnemyTag))
    if (!HealthSystem::IsDead(*o)) {
      held = o;
      break;
    }
  return held.get();
}

void TargetSystem::SetTargetDisplay(Object* target) {
  currentTarget = target;
  Object* marker = targetDisplay.get();
  if (!marker || !target) return;
  tween::Kill(*marker);
  // A shrink may have left the scale as low as 0.1, so it goes back to 1 before the punch.
  marker->SetLocalScale(Vec3(1));
  marker->SetActive(true);
  Vec3 at = target->position();
  marker->SetPosition({at.x, marker->position().y, at.z});
  tween::PunchScale(*marker, Vec3(kPunch), kPunchSeconds, kPunchVibrato, kPunchElasticity);
  markerShown_ = true;
}

void TargetSystem::UnsetTargetDisplay() {
  currentTarget.reset();
  markerShown_ = false;
  Object* marker = targetDisplay.get();
  if (!marker) return;
  tween::Kill(*marker);
  // The shrink ends 0.2 seconds later, so the callback holds a handle and tests it in case the
  // marker has gone by then.
  Handle<Object> m = marker;
  tween::Scale(*marker, kShrinkScale, kShrinkSeconds).OnComplete([m] {
    if (m) m->SetActive(false);
  });
}

void TargetSystem::DrawLine() {
  if (!lineRenderer) return;
  if (!lineRenderer->enabled()) lineRenderer->SetEnabled(true);
  Object& ring = lineRenderer->object();
  Vec3 here = object().position();
  ring.SetPosition({here.x, ring.position().y, here.z});
  // A count of zero or less becomes 1, which keeps the step below from dividing by zero.
  const int n = subdivision > 0 ? subdivision : 1;
  if (lineRenderer->positionCount() != n) lineRenderer->SetPositionCount(n);
  // With 20 points the step is 18 degrees; at radius 10, point 0 lies at x 10 and point 5, a
  // quarter turn on, at z 10.
  const float step = 2 * std::numbers::pi_v<float> / static_cast<float>(n);
  for (int i = 0; i < n; ++i) {
    float a = step * static_cast<float>(i);
    lineRenderer->SetPosition(i, {std::cos(a) * radius, kRingHeight, std::sin(a) * radius});
  }
}

}  // namespace Kavrel
