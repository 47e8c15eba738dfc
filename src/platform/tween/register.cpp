/*
 * Registers the tween server through one function, keeping tween.h out of register.h.
 */
#include "platform/tween/register.h"

#include "platform/tween/tween.h"

namespace platform {

void RegisterTweenTypes() { RegisterServer<TweenServer>(); }

}  // namespace platform
