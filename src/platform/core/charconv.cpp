#include "platform/core/charconv.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

namespace platform {

namespace charconv_fallback {

std::to_chars_result FloatToChars(char* first, char* last, float value) {
  char buf[48];
  int n = 0;
  // The fewest significant digits that read back exactly; 9 always do for a float.
  for (int digits = 1; digits <= 9; ++digits) {
    n = std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
    if (std::strtof(buf, nullptr) == value || std::isnan(value)) break;
  }
  if (n < 0 || n > last - first) return {last, std::errc::value_too_large};
  std::memcpy(first, buf, static_cast<size_t>(n));
  return {first + n, std::errc()};
}

namespace {

template <class T>
std::from_chars_result ParseFloating(const char* first, const char* last, T& value) {
  // from_chars takes an optional '-', then digits, a point and an exponent, or inf/nan; strtof
  // would also take blanks and '+', which are refused before it sees them, and hexadecimal,
  // where from_chars reads the leading "0" alone.
  const char* p = first;
  if (p != last && *p == '-') ++p;
  if (p == last || *p == '+' || std::isspace(static_cast<unsigned char>(*p)))
    return {first, std::errc::invalid_argument};
  const bool hex = last - p > 1 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
  std::string text(first, hex ? p + 1 : last);  // strtof needs a terminated string
  char* end = nullptr;
  errno = 0;
  T v = 0;
  if constexpr (std::is_same_v<T, float>) v = std::strtof(text.c_str(), &end);
  else v = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  if (errno == ERANGE && std::isinf(v)) return {stop, std::errc::result_out_of_range};
  value = v;
  return {stop, std::errc()};
}

}  // namespace

std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
  return ParseFloating(first, last, value);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value) {
  return ParseFloating(first, last, value);
}

}  // namespace charconv_fallback

#if defined(__cpp_lib_to_chars)

std::to_chars_result FloatToChars(char* first, char* last, float value) {
  return std::to_chars(first, last, value);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
  return std::from_chars(first, last, value);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value) {
  return std::from_chars(first, last, value);
}

#else

std::to_chars_result FloatToChars(char* first, char* last, float value) {
  return charconv_fallback::FloatToChars(first, last, value);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
  return charconv_fallback::FloatFromChars(first, last, value);
}
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value) {
  return charconv_fallback::FloatFromChars(first, last, value);
}

#endif

}  // namespace platform
