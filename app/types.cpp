/*
 * Gathers the registration functions of the platform and game modules behind two calls. Type
 * registration takes no engine and so acts on state shared by the whole process, while trace
 * fields go to the one engine passed in. The benchmarks register the types before they build an
 * engine that loads the game's content.
 */
#include "types.h"

#include "platform/core/assets.h"
#include "platform/core/reflect.h"
#include "platform/anim/register.h"
#include "platform/audio/register.h"
#include "platform/camera/register.h"
#include "platform/fx/register.h"
#include "platform/nav/register.h"
#include "platform/physics/register.h"
#include "platform/render/register.h"
#include "platform/tween/register.h"
#include "platform/ui/register.h"
#include "progress/register.h"
#include "kit/register.h"
#include "combat/register.h"
#include "control/register.h"
#include "run/register.h"
#include "hub/register.h"
#include "story/register.h"

namespace holdout {

// Has to tolerate repeated calls: each benchmark setup that needs the game's types calls it again
// within the same process.
void RegisterAllTypes() {
  platform::Register<platform::Template>();
  platform::Register<platform::ObjectList>();
  platform::RegisterAudioTypes();
  platform::RegisterPhysicsTypes();
  platform::RegisterNavTypes();
  platform::RegisterTweenTypes();
  platform::RegisterAnimTypes();
  platform::RegisterFxTypes();
  platform::RegisterRenderTypes();
  platform::RegisterCameraTypes();
  platform::RegisterUiTypes();
  RegisterProgressTypes();
  RegisterKitTypes();
  RegisterCombatTypes();
  RegisterControlTypes();
  RegisterRunTypes();
  RegisterHubTypes();
  RegisterStoryTypes();
}

void RegisterTraceFields(platform::Engine& engine) {
  platform::RegisterNavTraceFields(engine);
  RegisterHealthTraceFields(engine);
  RegisterControlTraceFields(engine);
  RegisterRunTraceFields(engine);
  RegisterHubTraceFields(engine);
  RegisterStoryTraceFields(engine);
  RegisterKitTraceFields(engine);
}

}  // namespace holdout
