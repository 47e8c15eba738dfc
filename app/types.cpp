#include "types.h"

#include "platform/core/assets.h"
#include "platform/core/reflect.h"

namespace holdout {

void RegisterAllTypes() {
  platform::Register<platform::Template>();
  platform::Register<platform::ObjectList>();
}

}  // namespace holdout
