#pragma once
// UTF-8 as the game reads and writes it: texts drawn on screen and texts written to files that a
// later launch must be able to read back. Malformed sequences (a cut sequence, a stray
// continuation byte, an overlong form, a surrogate, a value beyond Unicode) never get through:
// each of their bytes becomes U+FFFD.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Code points of UTF-8 text; a malformed sequence reads as U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view text);
// True when the text is well-formed UTF-8 (what a strict JSON reader accepts).
bool IsValidUtf8(std::string_view text);
// The text with every malformed sequence replaced by U+FFFD; well-formed text comes back as it is.
std::string ValidUtf8(std::string_view text);

}  // namespace platform
