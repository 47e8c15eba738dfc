#include "progress/register.h"

#include "platform/core/reflect.h"
#include "progress/data.h"
#include "progress/sound.h"

namespace holdout {

void RegisterProgressTypes() {
  platform::Register<DATA>();
  platform::Register<SoundEffect>();
  platform::Register<SFXManager>();
}

}  // namespace holdout
