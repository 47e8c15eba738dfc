/*
 * Registers the hub's types with the platform and adds three trace fields that report the hub's
 * state. The fields are callbacks handed to the engine's trace, so they look up the hub, the store
 * and the other objects afresh on each call and keep no state of their own. Each one yields no
 * value while no NewHome is in the scene.
 */
#include "hub/register.h"

#include "hub/achivement_manager.h"
#include "hub/achivement_so.h"
#include "hub/anim_unlocked.h"
#include "hub/character_manager.h"
#include "hub/new_home.h"
#include "hub/new_talent_manager.h"
#include "hub/relic_manager.h"
#include "hub/trader_manager.h"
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
  platform::Register<Pellacore::DailyTraderSO>();
  platform::Register<Pellacore::TraderManager>();
  platform::Register<AchivementManager>();
  platform::Register<NotifAchivement>();
  platform::Register<Kavrel::AnimUnlocked>();
}

namespace {
// The balances a hub screen spends.
platform::Json Wallet(const PlayerData* record) {
  // Without a record the wallet reports the amounts of a default Currency, so the three keys are
  // present either way.
  const Currency none;
  const Currency& c = record ? record->currency : none;
  return platform::Json{{"coin", c.coin}, {"keys", c.keys}, {"goldSoul", c.goldSoul}};
}
}  // namespace

void RegisterHubTraceFields(platform::Engine& engine) {
  // The callbacks outlive this call, so they capture a copied pointer; the engine must live as
  // long as they can run.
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
  // The achievements by the screen's rule (claimable: complete, not claimed), while the hub is open.
  engine.trace().Add("achievements", [e]() -> std::optional<platform::Json> {
    DATA* store = platform::EngineSingleton<DATA>::In(*e);
    if (!platform::EngineSingleton<Kavrel::NewHome>::In(*e) || !store) return std::nullopt;
    // A list that fails to load gives no value, rather than zero counts that would look like a
    // real result.
    auto list = e->assets().TryLoad<AchivementSO>(AchivementSO::kPath);
    if (!list) return std::nullopt;
    const AchivementManager::Counts c = AchivementManager::Count(*list.asset, *store);
    return platform::Json{{"claimable", c.claimable}, {"claimed", c.claimed}, {"total", c.total}};
  });
  // The card the unlock presentation shows, or null.
  engine.trace().Add("unlock", [e]() -> std::optional<platform::Json> {
    if (!platform::EngineSingleton<Kavrel::NewHome>::In(*e)) return std::nullopt;
    auto* anim = platform::EngineSingleton<Kavrel::AnimUnlocked>::In(*e);
    // With the hub open but no card up the value is an explicit null, which is distinct from the
    // nullopt for no hub.
    if (!anim || anim->shown().empty()) return platform::Json(nullptr);
    return platform::Json(anim->shown());
  });
}

}  // namespace holdout
