#pragma once
// The physics module: rigid bodies, colliders, triggers, contact events, layers, queries and the
// raycast vehicle, on Bullet. Game code includes this header.
//
//   auto* rb = player->GetComponent<platform::Rigidbody>();
//   rb->SetVelocity({v.x, rb->velocity().y, v.z});
//   platform::RaycastHit hit;
//   if (platform::Physics::Raycast(origin, forward, &hit, range) && hit.object()->CompareTag("Obstacle")) ...
//   platform::Physics::IgnoreLayerCollision(11, 10, true);  // from the next step
#include "platform/physics/collider.h"
#include "platform/physics/physics_server.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/vehicle.h"
#include "platform/physics/register.h"
