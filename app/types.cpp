#include "types.h"

#include "platform/core/assets.h"
#include "platform/core/reflect.h"
#include "progress/register.h"

namespace holdout {

void RegisterAllTypes() {
  platform::Register<platform::Template>();
  platform::Register<platform::ObjectList>();
  RegisterProgressTypes();
}

}  // namespace holdout
