#pragma once
// The push-apart pass of the crowd (NavMeshSurface::keepAgentsApart): after each step every two
// agents that overlap are pushed apart. Detour steers each agent by its six nearest neighbours
// only, so without it a packed horde heaps onto a few points. A pure function of where the agents
// stand and how large they are; what comes out depends on their order, never on their addresses.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/math.h"

namespace platform {

struct ApartAgent {
  Vec3 position{0};
  float radius = 0;
  float height = 0;
  bool present = false;  // false for a slot with no agent on the mesh: never pushed, never pushes
  // False for an agent that has stood still since the pass last looked at it: two such agents are
  // not compared again (a still heap costs nothing), though a moving one is compared with both.
  bool moved = true;
};

// Whether an agent at `position` has moved by a fiftieth of its radius or more since the pass
// last looked at it, at `lookedAt`, which then becomes `position`. Creeping by less each frame adds
// up until it counts. A walking agent moves more than that every frame: with a tenth, two walkers
// side by side went uncompared for frames at a time and a horde of 1000 had ten times as many
// walkers standing inside another.
bool MovedSinceLooked(Vec3 position, float radius, Vec3& lookedAt);

// The grid's buffers, kept from call to call so that a pass each frame allocates nothing.
struct ApartGrid {
  std::vector<int> cellHead, cellNext;
  std::vector<uint64_t> cellOf;
};

// How far each agent is moved on the ground (x, z), written to `push` (one entry per agent; zero
// for those left alone).
//  - Two present agents overlap when their ground distance is under the sum of their radii and
//    their heights overlap (the gap in y is under half the sum of the heights).
//  - Each overlapping pair is pushed apart along the line between them, a quarter of the overlap
//    each, however many overlap one agent; the pushes add up.
//  - Two agents on one point (closer than 1e-4) part in a direction of their own, fixed by their
//    two indices.
//  - Two agents that have not moved are left as they are: they were pushed apart when one of them
//    last moved.
//  - An agent's total push is at most half its radius: a heap is taken apart over a few frames
//    rather than thrown apart in one.
// Pairs are found on a grid of cells as wide as the widest agent, so the cost grows with the
// number of agents and their neighbours, not with its square.
void PushApart(std::span<const ApartAgent> agents, std::vector<Vec2>& push, ApartGrid& grid);

}  // namespace platform
