/*
 * Hands the animation server and the module's four content and component types to the platform's
 * registration templates.
 */
#include "platform/anim/register.h"

#include "platform/anim/animation.h"
#include "platform/anim/pose.h"

namespace platform {

void RegisterAnimTypes() {
  RegisterServer<AnimationServer>();
  Register<AnimatorController>();
  Register<AnimatorOverride>();
  Register<Animator>();
  Register<PoseSet>();
}

}  // namespace platform
