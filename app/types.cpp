#include "types.h"

#include "platform/core/assets.h"
#include "platform/core/reflect.h"
#include "platform/audio/register.h"
#include "platform/camera/register.h"
#include "platform/fx/register.h"
#include "platform/ui/register.h"
#include "progress/register.h"

namespace holdout {

void RegisterAllTypes() {
  platform::Register<platform::Template>();
  platform::Register<platform::ObjectList>();
  platform::RegisterAudioTypes();
  platform::RegisterFxTypes();
  platform::RegisterCameraTypes();
  platform::RegisterUiTypes();
  RegisterProgressTypes();
}

}  // namespace holdout
