/*
 * Ties each getter to its asset path; RES::Shared does the loading and type check.
 */
#include "combat/res.h"

using namespace platform;

namespace Kavrel {

std::shared_ptr<PlayerSO> RES::PlayerData() { return Shared<PlayerSO>("Manager/PlayerData"); }
std::shared_ptr<ObjectList> RES::EnemyList() { return Shared<ObjectList>("Manager/Enemies"); }

}  // namespace Kavrel
