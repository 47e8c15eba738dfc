#pragma once
// Player control: the input hub, the on-screen stick and the player's mover with its dash.
//
//   auto hub = Pellacore::Tamblewick::Actors::InputChannel::Shared();  // the shared hub
//   hub->IsActive = false;                            // freeze the player while a panel is open
//   auto* mover = player->GetComponent<Pellacore::Tamblewick::Actors::TamblewickMover>();
//   mover->canMove = false;                           // stop walking (death, attack wind-up)
#include "control/event.h"
#include "control/humanoid_animation.h"
#include "control/input_channel.h"
#include "control/interactor.h"
#include "control/joystick.h"
#include "control/mover.h"
#include "control/movement_data.h"
#include "control/register.h"
