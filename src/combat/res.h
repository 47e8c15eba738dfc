#pragma once
// The shared "Manager" assets, as the running engine caches them: every caller gets the same
// instance. None when no engine runs or the content lacks the asset (the content check reports
// that).
#include <memory>

#include "combat/player_so.h"
#include "control/input_channel.h"
#include "platform/core/assets.h"

namespace Kavrel {

class RES {
 public:
  // "Manager/PlayerData": the stat sheet.
  static std::shared_ptr<PlayerSO> PlayerData();
  // "Manager/Enemies": the living enemies.
  static std::shared_ptr<platform::ObjectList> EnemyList();
  // "Manager/Input Channel": the input hub (control/input_channel.h, which needs no library).
  static std::shared_ptr<Pellacore::Tamblewick::Actors::InputChannel> InputChannel();
};

}  // namespace Kavrel
