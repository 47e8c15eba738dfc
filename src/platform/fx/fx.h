#pragma once
// The effects module: data components that the renderer draws (particles, trails, lines, 3D
// texts, outlines, health bars), look-at constraints, and feedback players (floating texts and
// shakes). Particles are simulated on the particle server; the rest is listed on the effects
// server, which also records trails and runs shakes.
#include "platform/fx/feedback.h"
#include "platform/fx/fx_server.h"
#include "platform/fx/health_bar.h"
#include "platform/fx/line.h"
#include "platform/fx/look_at.h"
#include "platform/fx/outline.h"
#include "platform/fx/particles.h"
#include "platform/fx/register.h"
#include "platform/fx/text3d.h"
#include "platform/fx/trail.h"
