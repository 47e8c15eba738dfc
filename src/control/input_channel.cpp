/*
 * Fetches the hub by its content path and keeps no pointer of its own.
 */
#include "control/input_channel.h"

#include "combat/res.h"

namespace Pellacore::Tamblewick::Actors {

std::shared_ptr<InputChannel> InputChannel::Shared() {
  return Kavrel::RES::Shared<InputChannel>("Manager/Input Channel");
}

}  // namespace Pellacore::Tamblewick::Actors
