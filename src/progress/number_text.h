#pragma once
// Numbers as the screens and log lines show them.
#include <charconv>
#include <string>

// The shortest text that reads back as the same float: 2 gives "2", 1.5 gives "1.5", 0.1f gives
// "0.1" (not "0.100000001").
inline std::string ShortestNumber(float v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
