/*
 * Registers the animation server and three further animation types in a single call.
 */
#include "platform/anim/register.h"

#include "platform/anim/animation.h"

namespace platform {

void RegisterAnimTypes() {
  RegisterServer<AnimationServer>();
  Register<AnimatorController>();
  Register<AnimatorOverride>();
  Register<Animator>();
}

}  // namespace platform
