/*
 * Keeps the object on the shared enemy list from enabling until it is disabled or its HealthSystem
 * reports isDie, which is polled once a frame.
 */
#include "run/practice_target.h"

#include "combat/health_system.h"
#include "combat/res.h"

namespace Kavrel {

void PracticeTarget::OnEnable() {
  auto list = RES::EnemyList();
  auto* health = object().GetComponent<HealthSystem>();
  if (list && !list->Contains(&object()) && !(health && health->isDie)) list->Add(&object());
}

void PracticeTarget::OnDisable() {
  if (auto list = RES::EnemyList()) list->Remove(&object());
}

void PracticeTarget::EveryFrame() {
  auto* health = object().GetComponent<HealthSystem>();
  if (!health || !health->isDie) return;
  if (auto list = RES::EnemyList()) list->Remove(&object());
  // Once dead, there is nothing left to poll.
  SetEnabled(false);
}

}  // namespace Kavrel
