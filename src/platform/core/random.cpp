/*
 * Serves draws from two sources: values queued by Feed go first, and the generator is used once
 * that queue is empty.
 */
#include "platform/core/random.h"

#include <algorithm>

namespace platform {

uint64_t Random::Bits() { return gen_(); }

int Random::Range(int lo, int hi) {
  if (hi < lo) std::swap(lo, hi);
  if (!fed_.empty()) {
    double v = fed_.front();
    fed_.pop_front();
    return std::clamp(static_cast<int>(v), lo, hi);
  }
  // Rejection sampling keeps the draw uniform for any span.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
  // The limit is a multiple of span, so each remainder is equally likely below it. With span 10,
  // UINT64_MAX % 10 is 5, so the top five values are drawn again.
  uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t r;
  do r = Bits();
  while (r >= limit);
  return static_cast<int>(lo + static_cast<int64_t>(r % span));
}

float Random::Value() {
  if (!fed_.empty()) {
    double v = fed_.front();
    fed_.pop_front();
    return static_cast<float>(std::clamp(v, 0.0, 1.0));
  }
  // 24 bits over 2^24 - 1 steps reach both 0 and 1 exactly.
  return static_cast<float>(Bits() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float lo, float hi) {
  if (!fed_.empty()) {
    double v = fed_.front();
    fed_.pop_front();
    return std::clamp(static_cast<float>(v), std::min(lo, hi), std::max(lo, hi));
  }
  // The queue is empty here, so Value() takes from the generator.
  return lo + Value() * (hi - lo);
}

}  // namespace platform
