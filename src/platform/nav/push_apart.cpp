/*
 * Separates overlapping agents by hashing them into a square grid, testing the moving ones against
 * the cells around them and summing a small shove for each overlapping pair. MovedSinceLooked
 * judges movement against a reference point that it updates itself. PushApart reads positions
 * without changing them, so a shove found early never alters a pair tested later in the same pass.
 * The grid buffers are refilled before use and carry nothing but their capacity between calls.
 */
#include "platform/nav/push_apart.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The mask stops a negative cz from spreading its sign bits over the half that holds cx: cell (1,
// -1) gives 0x00000001ffffffff.
uint64_t CellKey(int64_t cx, int64_t cz) {
  return (static_cast<uint64_t>(cx) << 32) ^ (static_cast<uint64_t>(cz) & 0xffffffffu);
}
// The mask must be a power of two less one. The shift brings high bits down, since the low bits of
// the product depend on cz alone.
size_t CellHash(uint64_t key, size_t mask) {
  uint64_t h = key * 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(h ^ (h >> 31)) & mask;
}

}  // namespace

bool MovedSinceLooked(Vec3 position, float radius, Vec3& lookedAt) {
  const float dx = position.x - lookedAt.x, dz = position.z - lookedAt.z, dy = position.y - lookedAt.y;
  const float least = radius * 0.02f;
  // Strictly less, so an agent of zero radius counts as moved even when it stands still.
  if (dx * dx + dy * dy + dz * dz < least * least) return false;
  lookedAt = position;
  return true;
}

void PushApart(std::span<const ApartAgent> agents, std::vector<Vec2>& push, ApartGrid& grid) {
  const size_t n = agents.size();
  push.assign(n, Vec2(0));
  float widest = 0;
  for (const ApartAgent& a : agents)
    if (a.present) widest = std::max(widest, a.radius * 2);
  // The pushes are already zeroed, so returning here leaves a valid result.
  if (n < 2 || widest <= 0) return;
  // Agents chained by cell; a bucket may hold more than one cell, told apart by the cell's key.
  size_t cap = 16;
  while (cap < n * 2) cap *= 2;
  std::vector<int>& cellHead = grid.cellHead;
  std::vector<int>& cellNext = grid.cellNext;
  std::vector<uint64_t>& cellOf = grid.cellOf;
  cellHead.assign(cap, -1);
  cellNext.assign(n, -1);
  cellOf.assign(n, 0);
  const float inv = 1 / widest;
  for (size_t i = 0; i < n; ++i) {
    if (!agents[i].present) continue;
    const Vec3 p = agents[i].position;
    const uint64_t key =
        CellKey(static_cast<int64_t>(std::floor(p.x * inv)), static_cast<int64_t>(std::floor(p.z * inv)));
    size_t h = CellHash(key, cap - 1);
    cellOf[i] = key;
    cellNext[i] = cellHead[h];
    cellHead[h] = static_cast<int>(i);
  }
  // Each pair once: from its moving agent, or from the lower of two moving ones.
  for (size_t i = 0; i < n; ++i) {
    const ApartAgent& self = agents[i];
    if (!self.present || !self.moved) continue;
    const Vec3 p = self.position;
    // The cells the agent's reach of any other covers: no wider than a cell, so two by two at most.
    const float reach = self.radius + widest * 0.5f;
    const auto cell = [inv](float v) { return static_cast<int64_t>(std::floor(v * inv)); };
    const int64_t x0 = cell(p.x - reach), x1 = cell(p.x + reach), z0 = cell(p.z - reach), z1 = cell(p.z + reach);
    for (int64_t cx = x0; cx <= x1; ++cx)
      for (int64_t cz = z0; cz <= z1; ++cz) {
        const uint64_t key = CellKey(cx, cz);
        for (int j = cellHead[CellHash(key, cap - 1)]; j >= 0; j = cellNext[static_cast<size_t>(j)]) {
          const size_t k = static_cast<size_t>(j);
          // The key test also stops a pair being counted twice when two of the searched cells
          // share a bucket.
          if (k == i || cellOf[k] != key || (agents[k].moved && k < i)) continue;
          // Ordering by index gives the pair the same direction whichever agent found it.
          const size_t lo = std::min(i, k), hi = std::max(i, k);
          const ApartAgent& a = agents[lo];
          const ApartAgent& b = agents[hi];
          const Vec3 q = b.position;
          const Vec3 o = a.position;
          if (std::fabs(o.y - q.y) >= (a.height + b.height) * 0.5f) continue;
          const float reach = a.radius + b.radius;
          Vec2 d(o.x - q.x, o.z - q.z);
          const float dist2 = glm::dot(d, d);
          if (dist2 >= reach * reach) continue;
          const float dist = std::sqrt(dist2);
          if (dist > 1e-4f) {
            d /= dist;
          } else {
            const float turn = 2.3999632f * static_cast<float>(lo * 31 + hi);
            d = Vec2(std::cos(turn), std::sin(turn));
          }
          // With radii of 0.5 and a distance of 0.6 the overlap is 0.4, so each moves 0.1 and the
          // distance becomes 0.8.
          const Vec2 shove = d * ((reach - dist) * 0.25f);
          push[lo] += shove;
          push[hi] -= shove;
        }
      }
  }
  // The cap comes after the sum, per agent, so two partners may end up moving by different
  // amounts.
  for (size_t i = 0; i < n; ++i) {
    Vec2& v = push[i];
    const float len2 = glm::dot(v, v);
    if (len2 == 0) continue;
    const float most = agents[i].radius * 0.5f;
    if (len2 > most * most) v *= most / std::sqrt(len2);
  }
}

}  // namespace platform
