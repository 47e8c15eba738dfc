#include "progress/player_data.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <cstdlib>
#include <limits>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "platform/core/utf8.h"

namespace {

using Json = nlohmann::ordered_json;

// Writes the file's text straight into a string: the record is saved after nearly every change,
// so this avoids building a JSON tree first.
struct Writer {
  std::string out;
  bool first = true;

  // A text that is not well-formed UTF-8 (a name cut inside a sequence) is written with the bad
  // bytes replaced, since the reader refuses the whole file otherwise.
  void Text(const std::string& raw) {
    std::string fixed;
    const std::string& s = platform::IsValidUtf8(raw) ? raw : (fixed = platform::ValidUtf8(raw));
    out += '"';
    for (unsigned char c : s) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
          if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
          } else {
            out += static_cast<char>(c);
          }
      }
    }
    out += '"';
  }
  // The shortest text that reads back as the same float (0.1f is 0.1), always with a fraction
  // part; a value that JSON cannot hold is written as 0.0 rather than making the file unreadable.
  void Number(float f) {
    if (!std::isfinite(f)) f = 0;
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    std::string_view t(buf, static_cast<size_t>(end - buf));
    out += t;
    if (t.find_first_of(".e") == std::string_view::npos) out += ".0";
  }

  template <class T>
  void Value(const T& v) {
    if constexpr (std::is_same_v<T, float>) Number(v);
    else if constexpr (std::is_same_v<T, bool>) out += v ? "true" : "false";
    else if constexpr (std::is_enum_v<T>) out += std::to_string(static_cast<int>(v));
    else if constexpr (std::is_same_v<T, int>) out += std::to_string(v);
    else if constexpr (std::is_same_v<T, std::string>) Text(v);
    else if constexpr (requires { v.begin(); }) {
      out += '[';
      bool firstItem = true;
      for (auto& e : v) {
        if (!firstItem) out += ',';
        firstItem = false;
        Value(e);
      }
      out += ']';
    } else {
      out += '{';
      bool outer = first;
      first = true;
      const_cast<T&>(v).Visit(*this);
      first = outer;
      out += '}';
    }
  }
  template <class T>
  void operator()(const char* key, const T& v) {
    if (!first) out += ',';
    first = false;
    out += '"';
    out += key;
    out += "\":";
    Value(v);
  }
};

struct ReadFailure {
  std::string message;
};

struct Reader {
  const Json& in;
  std::string where;

  [[noreturn]] static void Fail(const std::string& at, const std::string& expected) {
    throw ReadFailure{at + ": expected " + expected};
  }

  template <class T>
  static void Value(const Json& j, T& v, const std::string& at) {
    if constexpr (std::is_same_v<T, bool>) {
      if (!j.is_boolean()) Fail(at, "true or false");
      v = j.get<bool>();
    } else if constexpr (std::is_same_v<T, int> || std::is_enum_v<T>) {
      if (!j.is_number_integer()) Fail(at, "a whole number");
      // Beyond the signed 64-bit range the reader keeps the number unsigned; read as signed it
      // would wrap to a small negative value.
      if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        Fail(at, "a whole number within 32 bits");
      int64_t n = j.get<int64_t>();
      if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
        Fail(at, "a whole number within 32 bits");
      v = static_cast<T>(n);
    } else if constexpr (std::is_same_v<T, float>) {
      if (!j.is_number()) Fail(at, "a number");
      v = j.get<float>();
      // Beyond a float's range the value would be kept as infinity and written back as 0.
      if (!std::isfinite(v)) Fail(at, "a number within the range of a float");
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (!j.is_string()) Fail(at, "a text");
      v = j.get<std::string>();
    } else if constexpr (requires { v.begin(); v.emplace_back(); }) {
      if (!j.is_array()) Fail(at, "a list");
      v.clear();
      for (size_t i = 0; i < j.size(); ++i) Value(j[i], v.emplace_back(), at + "[" + std::to_string(i) + "]");
    } else {
      if (!j.is_object()) Fail(at, "an object");
      Reader r{j, at};
      v.Visit(r);
    }
  }
  template <class T>
  void operator()(const char* key, T& v) {
    auto it = in.find(key);
    if (it == in.end()) return;  // keeps the constructor default
    Value(*it, v, where.empty() ? std::string(key) : where + "." + key);
  }
};

}  // namespace

PlayerData PlayerData::NewPlayer() {
  PlayerData p;
  p.ID = "";
  p.dataVersion = "";
  p.rewardChosen = RewardChosen::none;
  return p;
}

std::string PlayerData::ToJson() const {
  Writer w;
  w.out.reserve(8192);
  w.Value(*this);
  return std::move(w.out);
}

std::optional<PlayerData> PlayerData::FromJson(const std::string& text, std::string* error) {
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    if (error) *error = "not a JSON object";
    return std::nullopt;
  }
  PlayerData p;
  try {
    Reader r{j, ""};
    p.Visit(r);
  } catch (const ReadFailure& f) {
    if (error) *error = f.message;
    return std::nullopt;
  }
  return p;
}
