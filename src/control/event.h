#pragma once
// The input hub's events are the kit's (kit/event.h), under the names the control folder uses.
#include "kit/event.h"

namespace Pellacore::Tamblewick::Actors {
using Tamblewick::Event;
using Tamblewick::SubscriptionId;
}  // namespace Pellacore::Tamblewick::Actors
