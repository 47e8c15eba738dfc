#pragma once
// std::to_chars / std::from_chars for every number type. The browser build's standard library
// has them for integers only; for floats it falls back on the C library with the same results
// where they matter: the shortest text that reads back as the same float, and parsing that
// accepts what std::from_chars accepts in its general format (no leading blanks, '+' or "0x").
#include <charconv>
#include <system_error>
#include <type_traits>

namespace platform {

std::to_chars_result FloatToChars(char* first, char* last, float value);
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value);
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value);

template <class T>
std::to_chars_result ToChars(char* first, char* last, T value) {
  if constexpr (std::is_floating_point_v<T>) return FloatToChars(first, last, static_cast<float>(value));
  else return std::to_chars(first, last, value);
}

template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
  if constexpr (std::is_floating_point_v<T>) return FloatFromChars(first, last, value);
  else return std::from_chars(first, last, value);
}

// The C-library versions the browser build uses; compiled everywhere so that tests compare them
// with the standard library's.
namespace charconv_fallback {
std::to_chars_result FloatToChars(char* first, char* last, float value);
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value);
std::from_chars_result FloatFromChars(const char* first, const char* last, double& value);
}  // namespace charconv_fallback

}  // namespace platform
