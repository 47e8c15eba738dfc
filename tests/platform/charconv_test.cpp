// The browser build's float conversions (the C-library fallback) against the standard library's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/core/charconv.h"

namespace {

namespace fb = platform::charconv_fallback;

// Builds the string from the returned end pointer, so the result does not depend on a terminating
// zero in the buffer.
std::string FallbackText(float f) {
  char buf[32];
  auto [end, ec] = fb::FloatToChars(buf, buf + sizeof buf, f);
  EXPECT_EQ(ec, std::errc());
  return std::string(buf, end);
}

TEST(CharconvFallbackTest, FloatTextReadsBackAsTheSameFloatAndIsShort) {
  EXPECT_EQ(FallbackText(0.1f), "0.1");
  EXPECT_EQ(FallbackText(2.5f), "2.5");
  EXPECT_EQ(FallbackText(-3.0f), "-3");
  EXPECT_EQ(FallbackText(0.0f), "0");
  // Every kind of float: a fixed sequence of bit patterns over the whole finite range.
  uint32_t state = 12345;
  int checked = 0;
  for (int i = 0; i < 20000; ++i) {
    // Unsigned arithmetic wraps modulo 2^32, so the sequence is well defined and each run checks
    // the same patterns.
    state = state * 1664525u + 1013904223u;
    float f;
    std::memcpy(&f, &state, sizeof f);
    // Infinities and NaNs are skipped. They take one exponent value in 256, roughly 78 of 20000
    // patterns, which is why the count at the end can demand more than 19000.
    if (!std::isfinite(f)) continue;
    std::string text = FallbackText(f);
    float back = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_EQ(ec, std::errc()) << text;
    ASSERT_EQ(end, text.data() + text.size()) << text;
    ASSERT_EQ(back, f) << text;
    // No more significant digits than the standard library's shortest form.
    char shortest[32];
    auto r = std::to_chars(shortest, shortest + sizeof shortest, f);
    // Significant digits: the mantissa's digits without leading and trailing zeros.
    auto digits = [](std::string_view t) {
      std::string d;
      for (char c : t.substr(0, t.find_first_of("eE")))
        if (c >= '0' && c <= '9') d += c;
      size_t a = d.find_first_not_of('0'), z = d.find_last_not_of('0');
      return a == std::string::npos ? 0 : static_cast<int>(z - a + 1);
    };
    std::string_view s(shortest, static_cast<size_t>(r.ptr - shortest));
    EXPECT_LE(digits(text), digits(s)) << text << " vs " << s;
    ++checked;
  }
  EXPECT_GT(checked, 19000);
}

TEST(CharconvFallbackTest, TooSmallABufferIsRefused) {
  char buf[2];
  // The value needs three significant digits, so no exact text fits in two characters.
  EXPECT_EQ(fb::FloatToChars(buf, buf + sizeof buf, 0.125f).ec, std::errc::value_too_large);
}

TEST(CharconvFallbackTest, ParsingAcceptsAndStopsWhereTheStandardLibraryDoes) {
  for (std::string_view text : {"1.5", "-2", "1e3", "2.5e-3", ".5", "5.", "1.5x", "1e", "0x10", "-0x1",
                                "007", "inf", "-infinity", "nan", "+1", " 1", "", "-", "abc", "e5", "1e40"}) {
    SCOPED_TRACE(std::string(text));
    const char* b = text.data();
    const char* e = text.data() + text.size();
    // Both results start equal, but they are compared only after a successful parse. NaN is left
    // out because it never equals itself.
    float mine = -7, theirs = -7;
    auto m = fb::FloatFromChars(b, e, mine);
    auto t = std::from_chars(b, e, theirs);
    EXPECT_EQ(m.ec, t.ec);
    // Offsets show where parsing stopped: "1.5x" gives 3, "1e" gives 1 because an exponent without
    // digits is not consumed, and "+1" gives 0.
    EXPECT_EQ(m.ptr - b, t.ptr - b);
    if (t.ec == std::errc() && !std::isnan(theirs)) {
      EXPECT_EQ(mine, theirs);
    }
    // Double is checked separately because its range differs: "1e40" is out of range for float but
    // parses as a double.
    double md = -7, td = -7;
    auto m2 = fb::FloatFromChars(b, e, md);
    auto t2 = std::from_chars(b, e, td);
    EXPECT_EQ(m2.ec, t2.ec);
    EXPECT_EQ(m2.ptr - b, t2.ptr - b);
    if (t2.ec == std::errc() && !std::isnan(td)) {
      EXPECT_EQ(md, td);
    }
  }
}

}  // namespace
