#include "platform/anim/register.h"

#include "platform/anim/animation.h"

namespace platform {

void RegisterAnimTypes() {
  Register<AnimatorController>();
  Register<AnimatorOverride>();
  Register<Animator>();
}

}  // namespace platform
