#include "run/register.h"

#include "platform/core/reflect.h"
#include "run/interaction_zone.h"
#include "run/level.h"

namespace holdout {

void RegisterRunTypes() {
  platform::Register<Kavrel::LevelSO>();
  platform::Register<Kavrel::EnemyCollectionSO>();
  platform::Register<Kavrel::MapDetails>();
  platform::Register<Kavrel::RandomWeapon>();
  platform::Register<Kavrel::InteractionZone>();
}

}  // namespace holdout
