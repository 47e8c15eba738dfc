/*
 * Registers the progress components with the platform's reflection in a single call,
 * RegisterProgressTypes(); a type added to its list needs its full definition, so its header has
 * to be included here as well.
 */
#include "progress/register.h"

#include "platform/core/reflect.h"
#include "progress/data.h"
#include "progress/currency_ui.h"
#include "progress/kits.h"
#include "progress/notice.h"
#include "progress/settings.h"
#include "progress/sound.h"

namespace holdout {

void RegisterProgressTypes() {
  platform::Register<DATA>();
  platform::Register<SoundEffect>();
  platform::Register<SFXManager>();
  platform::Register<Notice>();
  platform::Register<SettingsPanel>();
  platform::Register<CurrencyUI>();
  platform::Register<Kavrel::IconManager>();
  platform::Register<TovikKits>();
  platform::Register<TriggerSample>();
}

}  // namespace holdout
