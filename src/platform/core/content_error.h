#pragma once
#include <stdexcept>
#include <string>

namespace platform {

// A fault in authored content (or in a file the game reads), with the file and the place in it.
class ContentError : public std::runtime_error {
 public:
  ContentError(std::string file, std::string where, std::string message)
      : std::runtime_error(Format(file, where, message)),
        file(std::move(file)), where(std::move(where)), message(std::move(message)) {}
  std::string file, where, message;

  static std::string Format(const std::string& file, const std::string& where, const std::string& message) {
    std::string out = file;
    if (!where.empty()) out += ": " + where;
    return out + ": " + message;
  }
};

}  // namespace platform
