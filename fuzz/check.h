#pragma once
// What every fuzz target shares: a check that stops the run with a message (libFuzzer then keeps
// the input under fuzz/findings/), and comparisons of what was read with what was given.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

namespace fuzz {

[[noreturn]] inline void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "\n== check failed: %s\n%s\n", what, detail.substr(0, 2000).c_str());
  std::abort();
}

#define FUZZ_CHECK(cond, detail)            \
  do {                                      \
    if (!(cond)) ::fuzz::Fail(#cond, (detail)); \
  } while (0)

// Two numbers are the same value: integers exactly (an unsigned one above the signed range is
// never the same as a signed one), anything else once made a float, as the game keeps it.
template <class J>
bool SameNumber(const J& a, const J& b, double tolerance = 0) {
  if (a.is_number_integer() && b.is_number_integer()) {
    auto above = [](const J& j) {
      return j.is_number_unsigned() && j.template get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max());
    };
    if (above(a) || above(b)) return above(a) && above(b) && a.template get<uint64_t>() == b.template get<uint64_t>();
    return a.template get<int64_t>() == b.template get<int64_t>();
  }
  float x = a.template get<float>(), y = b.template get<float>();
  if (x == y) return true;
  return tolerance > 0 && std::fabs(x - y) <= tolerance * std::max(1.0f, std::fabs(x));
}

// The same JSON, numbers compared as above (tolerance for values that pass through a conversion,
// such as rotations through Euler angles).
template <class J>
bool SameJson(const J& a, const J& b, double tolerance = 0) {
  if (a.is_number() && b.is_number()) return SameNumber(a, b, tolerance);
  if (a.type() != b.type()) return false;
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!SameJson(a[i], b[i], tolerance)) return false;
    return true;
  }
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    for (auto it = a.begin(); it != a.end(); ++it) {
      auto other = b.find(it.key());
      if (other == b.end() || !SameJson(*it, *other, tolerance)) return false;
    }
    return true;
  }
  return a == b;
}

// No number of a value that was accepted is infinite or not a number.
template <class J>
void CheckFinite(const J& j, const std::string& at) {
  if (j.is_number_float()) FUZZ_CHECK(std::isfinite(j.template get<double>()), at + " is " + j.dump());
  if (j.is_array())
    for (size_t i = 0; i < j.size(); ++i) CheckFinite(j[i], at + "[" + std::to_string(i) + "]");
  if (j.is_object())
    for (auto it = j.begin(); it != j.end(); ++it) CheckFinite(*it, at + "." + it.key());
}

}  // namespace fuzz
