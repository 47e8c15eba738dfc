#pragma once
// The navigation module: a navigation mesh built from the scene's marked geometry and agents that
// walk it as a crowd, on Recast/Detour. Game code includes this header.
//
//   auto* agent = zombie->GetComponent<platform::NavAgent>();
//   agent->SetEnabled(true);
//   agent->SetDestination(player->position());
//   if (!agent->pathPending() && agent->remainingDistance() <= agent->stoppingDistance) ...
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_build.h"
#include "platform/nav/nav_server.h"
#include "platform/nav/nav_surface.h"
#include "platform/nav/register.h"
