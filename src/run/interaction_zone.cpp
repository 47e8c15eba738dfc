#include "run/interaction_zone.h"

#include "platform/core/services.h"
#include "platform/physics/collider.h"
#include "progress/number_text.h"

namespace Kavrel {
using namespace platform;

void InteractionZone::Describe(TypeBuilder<InteractionZone>& t) { DescribeZone(t); }

void InteractionZone::OnEnable() {
  // A zone switched off and on forgets the stay: the enter event is not sent again, so the player
  // has to step out and back in.
  timeElapsed = 0;
  isPlayerInside = false;
  actionDone = false;
}

void InteractionZone::WaitAction() { timeElapsed += engine().time().deltaTime; }

void InteractionZone::EveryFrame() {
  if (isPlayerInside) {
    if (actionDone) return;
    if (timeElapsed >= timeToWait) DoAction();
    else timeElapsed += engine().time().deltaTime;
  } else {
    if (actionDone) DoReset();
    timeElapsed = 0;
  }
}

void InteractionZone::DoAction() {
  action.Invoke();
  Log::Info("Player waited for " + ShortestNumber(timeToWait) + " seconds");
  actionDone = true;
  timeElapsed = 0;
}

void InteractionZone::DoReset() {
  reset.Invoke();
  Log::Info("Player cancel the action");
  actionDone = false;
}

void InteractionZone::OnTriggerEnter(Collider& other) {
  if (!other.object().CompareTag("Player")) return;
  otherObject = &other.object();
  isPlayerInside = true;
  Log::Info("Player entered the sensor area");
}

void InteractionZone::OnTriggerExit(Collider& other) {
  if (!other.object().CompareTag("Player")) return;
  otherObject.reset();
  isPlayerInside = false;
  Log::Info("Player exited the sensor area");
}

}  // namespace Kavrel
