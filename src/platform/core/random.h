#pragma once
#include <cstdint>
#include <deque>
#include <random>

namespace platform {

// The one seeded generator behind every draw. Integer draws include both ends; float draws lie in
// [0, 1] with both ends included. Tests feed exact values to reach the case they need: a fed value
// is returned by the next draw as it is (clamped into the draw's bounds).
class Random {
 public:
  explicit Random(uint64_t seed = 1) : gen_(seed) {}
  void Seed(uint64_t seed) { gen_.seed(seed); fed_.clear(); }

  int Range(int minInclusive, int maxInclusive);
  float Range(float min, float max);  // min + Value() * (max - min)
  float Value();
  // Integer draw that excludes the upper end, for list indices: [0, count).
  int Index(int count) { return Range(0, count - 1); }

  void Feed(std::initializer_list<double> values) { fed_.insert(fed_.end(), values); }
  size_t fedLeft() const { return fed_.size(); }

 private:
  uint64_t Bits();
  std::mt19937_64 gen_;
  std::deque<double> fed_;
};

}  // namespace platform
