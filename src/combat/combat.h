#pragma once
// Combat: the stat sheet, the authored combat assets and the loader of the shared assets; hit
// points, damage and shields.
#include "combat/character_so.h"
#include "combat/health_system.h"
#include "combat/hitbox.h"
#include "combat/item_so.h"
#include "combat/player_so.h"
#include "combat/projectile_mover.h"
#include "combat/relic_so.h"
#include "combat/res.h"
#include "combat/shield.h"
#include "combat/skill_so.h"
#include "combat/talent_so.h"
#include "combat/weapon_so.h"
