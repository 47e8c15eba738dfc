/*
 * Decodes, checks and repairs UTF-8 around SequenceAt, which measures one sequence at an index and
 * returns 0 when it is malformed. The public functions step forward by that length; on 0 they
 * either answer false or put in one replacement and step a single byte, so their loops always
 * advance.
 */
#include "platform/core/utf8.h"

namespace platform {
namespace {

constexpr uint32_t kReplacement = 0xfffd;

// The length of the well-formed sequence at `i` and its code point; 0 when it is malformed.
size_t SequenceAt(std::string_view s, size_t i, uint32_t& cp) {
  // Indexed by the number of continuation bytes: the smallest code point that needs that many. The
  // bytes C0 80 decode to 0, below 0x80, and are rejected as overlong.
  static constexpr uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
  auto b = static_cast<unsigned char>(s[i]);
  size_t extra;
  if (b < 0x80) extra = 0, cp = b;
  else if ((b >> 5) == 0x6) extra = 1, cp = b & 0x1fu;
  else if ((b >> 4) == 0xe) extra = 2, cp = b & 0x0fu;
  else if ((b >> 3) == 0x1e) extra = 3, cp = b & 0x07u;
  else return 0;  // a stray continuation byte or an invalid lead
  // Keeps the loop below inside the text: a two-byte lead at index 2 of 3 bytes gives 3 >= 3 and
  // fails.
  if (i + extra >= s.size() && extra > 0) return 0;
  for (size_t k = 1; k <= extra; ++k) {
    auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xc0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3fu);
  }
  if (cp < kMin[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
  return extra + 1;
}

}  // namespace

std::vector<uint32_t> DecodeUtf8(std::string_view s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    uint32_t cp;
    size_t n = SequenceAt(s, i, cp);
    out.push_back(n ? cp : kReplacement);
    i += n ? n : 1;
  }
  return out;
}

bool IsValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    uint32_t cp;
    size_t n = SequenceAt(s, i, cp);
    if (!n) return false;
    i += n;
  }
  return true;
}

std::string ValidUtf8(std::string_view s) {
  if (IsValidUtf8(s)) return std::string(s);
  std::string out;
  out.reserve(s.size() + 8);
  for (size_t i = 0; i < s.size();) {
    uint32_t cp;
    if (size_t n = SequenceAt(s, i, cp)) {
      out.append(s.substr(i, n));
      i += n;
    } else {
      out += "\xef\xbf\xbd";  // U+FFFD
      ++i;
    }
  }
  return out;
}

}  // namespace platform
