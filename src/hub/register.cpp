#include "hub/register.h"

#include "hub/achivement_so.h"
#include "hub/character_manager.h"
#include "hub/new_home.h"
#include "hub/new_talent_manager.h"
#include "hub/relic_manager.h"
#include "hub/weapon_manager.h"
#include "platform/core/engine.h"
#include "progress/data.h"

namespace holdout {

void RegisterHubTypes() {
  platform::Register<Achivement>();
  platform::Register<AchivementSO>();
  platform::Register<Kavrel::NewHome>();
  platform::Register<CharacterManager>();
  platform::Register<NewTalentManager>();
  platform::Register<Kavrel::WeaponManager>();
  platform::Register<Kavrel::RelicManager>();
}

namespace {
// The balances a hub screen spends.
platform::Json Wallet(const PlayerData* record) {
  const Currency none;
  const Currency& c = record ? record->currency : none;
  return platform::Json{{"coin", c.coin}, {"keys", c.keys}, {"goldSoul", c.goldSoul}};
}
}  // namespace

void RegisterHubTraceFields(platform::Engine& engine) {
  platform::Engine* e = &engine;
  engine.trace().Add("hub", [e]() -> std::optional<platform::Json> {
    auto* hub = platform::EngineSingleton<Kavrel::NewHome>::In(*e);
    if (!hub) return std::nullopt;
    DATA* store = platform::EngineSingleton<DATA>::In(*e);
    const PlayerData* record = store ? &store->playerData : nullptr;
    return platform::Json{{"map", record ? record->playerMap : 0},
                          {"difficulty", record ? record->difficulty : 0},
                          {"panel", hub->panel()},
                          {"wallet", Wallet(record)}};
  });
}

}  // namespace holdout
