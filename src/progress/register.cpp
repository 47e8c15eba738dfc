#include "progress/register.h"

#include "platform/core/reflect.h"
#include "progress/data.h"

namespace holdout {

void RegisterProgressTypes() { platform::Register<DATA>(); }

}  // namespace holdout
