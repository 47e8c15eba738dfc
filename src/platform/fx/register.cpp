/*
 * Registers the two effect servers, then the component types; a new effect component needs its own
 * line here.
 */
#include "platform/fx/register.h"

#include "platform/fx/fx.h"

namespace platform {

void RegisterFxTypes() {
  RegisterServer<FxServer>();
  RegisterServer<ParticleServer>();
  Register<ParticleSystem>();
  Register<TrailRenderer>();
  Register<LineRenderer>();
  Register<Text3D>();
  Register<Outline>();
  Register<HealthBar>();
  Register<LookAtConstraint>();
  Register<FeedbackPlayer>();
  Register<FloatingText>();
}

}  // namespace platform
