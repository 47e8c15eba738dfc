#pragma once
// Reading JSON the game did not write itself (the save file, preferences, content): in one pass,
// in time linear in the text, and never nested so deep that a later walk over it runs out of stack.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

// Content objects nest up to 256 levels, two JSON levels each (an object and its "children");
// this leaves room for their fields and refuses what no file of the game needs.
constexpr int kMaxJsonDepth = 640;

struct ParsedJson {
  // Discarded when the text is not JSON.
  nlohmann::ordered_json value;
  // Arrays and objects nested deeper than the limit were left out (null in their place).
  bool tooDeep = false;
  // Why the text is not JSON, or that it nests too deep.
  std::string error;
  // Well-formed and within the limit.
  bool ok() const { return !tooDeep && !value.is_discarded(); }
};

// Objects keep their key order; a key given twice keeps its first place and its last value.
ParsedJson ParseJson(std::string_view text, int maxDepth = kMaxJsonDepth);

}  // namespace platform
