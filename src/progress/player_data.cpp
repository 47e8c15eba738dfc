#include "progress/player_data.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "platform/core/charconv.h"
#include "platform/core/json_parse.h"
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
    // Names and ids need no escape: the text goes in whole runs between the characters that do.
    size_t run = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(s[i]);
      if (c >= 0x20 && c != '"' && c != '\\') continue;
      out.append(s, run, i - run);
      run = i + 1;
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default: {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        }
      }
    }
    out.append(s, run, s.size() - run);
    out += '"';
  }
  void Integer(int v) {
    char buf[16];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, static_cast<size_t>(end - buf));
  }
  // The shortest text that reads back as the same float (0.1f is 0.1), always with a fraction
  // part; a value that JSON cannot hold is written as 0.0 rather than making the file unreadable.
  void Number(float f) {
    if (!std::isfinite(f)) f = 0;
    char buf[32];
    auto [end, ec] = platform::ToChars(buf, buf + sizeof buf, f);
    std::string_view t(buf, static_cast<size_t>(end - buf));
    out += t;
    if (t.find_first_of(".e") == std::string_view::npos) out += ".0";
  }

  template <class T>
  void Value(const T& v) {
    if constexpr (std::is_same_v<T, float>) Number(v);
    else if constexpr (std::is_same_v<T, bool>) v ? out.append("true", 4) : out.append("false", 5);
    else if constexpr (std::is_enum_v<T>) Integer(static_cast<int>(v));
    else if constexpr (std::is_same_v<T, int>) Integer(v);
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
      // What a newer version wrote, as it wrote it, after our own keys.
      for (auto& [key, raw] : v.unknown.items) {
        if (!first) out += ',';
        first = false;
        Text(key);
        out += ':';
        out += raw;
      }
      first = outer;
      out += '}';
    }
  }
  // Keys are the literals of Visit(), their length known here.
  template <size_t N, class T>
  void operator()(const char (&key)[N], const T& v) {
    if (!first) out += ',';
    first = false;
    out += '"';
    out.append(key, N - 1);
    out.append("\":", 2);
    Value(v);
  }
};

constexpr int EnumMax(PlayerData::RewardChosen) { return static_cast<int>(PlayerData::RewardChosen::none); }
constexpr int EnumMax(DailyBigDeal::TypePrice) { return static_cast<int>(DailyBigDeal::TypePrice::none); }

// The fields with a range narrower than int, by place: what they index, or a balance that a
// damaged file must not make unbounded or negative.
bool Range(const std::string& at, int64_t& lo, int64_t& hi) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
  if (at == "playerMap") return lo = 0, hi = PlayerData::kMaps - 1, true;
  if (at == "difficulty") return lo = 0, hi = PlayerData::kDifficulties - 1, true;
  if (at.rfind("currency.", 0) != 0) return false;
  if (at.size() > 5 && at.compare(at.size() - 5, 5, "Spent") == 0) return lo = kMin, hi = 0, true;
  return lo = 0, hi = kMax, true;
}

// Reads one JSON object into a record. A field that does not read is left at its default (or
// the nearest valid value) and listed in `resets`; the keys the record does not know are kept.
struct Reader {
  const Json& in;
  std::string where;
  std::vector<std::string>& resets;
  std::vector<const char*> known = {};

  void Reset(const std::string& at, const std::string& expected) { resets.push_back(at + ": expected " + expected); }

  template <class T>
  void Value(const Json& j, T& v, const std::string& at) {
    if constexpr (std::is_same_v<T, bool>) {
      if (!j.is_boolean()) return Reset(at, "true or false");
      v = j.get<bool>();
    } else if constexpr (std::is_same_v<T, int> || std::is_enum_v<T>) {
      if (!j.is_number()) return Reset(at, "a whole number");
      constexpr int64_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
      std::string why;
      int64_t n = 0;
      if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(kMax)) {
        // Beyond the signed 64-bit range the reader keeps the number unsigned; read as signed it
        // would wrap to a small negative value.
        n = kMax + int64_t{1};
      } else if (j.is_number_integer()) {
        n = j.get<int64_t>();
      } else {
        double d = j.get<double>();
        if (!std::isfinite(d)) return Reset(at, "a whole number");
        why = "a whole number";
        n = d >= 4e18 ? kMax + int64_t{1} : d <= -4e18 ? kMin - int64_t{1} : static_cast<int64_t>(std::trunc(d));
      }
      if (why.empty() && (n < kMin || n > kMax)) why = "a whole number within 32 bits";
      if constexpr (std::is_enum_v<T>) {
        if (n < 0 || n > EnumMax(T{})) {
          return Reset(at, why.empty() ? "0 to " + std::to_string(EnumMax(T{})) : why);
        }
      }
      int64_t lo = kMin, hi = kMax;
      if (Range(at, lo, hi) && why.empty() && (n < lo || n > hi))
        why = lo == 0 && hi < kMax ? std::to_string(lo) + " to " + std::to_string(hi)
                                   : "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
      if (!why.empty()) Reset(at, why);
      v = static_cast<T>(std::clamp(n, lo, hi));
    } else if constexpr (std::is_same_v<T, float>) {
      if (!j.is_number()) return Reset(at, "a number");
      float f = j.get<float>();
      // Beyond a float's range the value would be kept as infinity and written back as 0.
      if (!std::isfinite(f)) return Reset(at, "a number within the range of a float");
      v = f;
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (!j.is_string()) return Reset(at, "a text");
      v = j.get<std::string>();
    } else if constexpr (requires { v.begin(); v.emplace_back(); }) {
      if (!j.is_array()) return Reset(at, "a list");
      v.clear();
      v.reserve(j.size());
      for (size_t i = 0; i < j.size(); ++i) {
        std::string place = at + "[" + std::to_string(i) + "]";
        if (!j[i].is_object()) {
          Reset(place, "an object");
          continue;
        }
        Value(j[i], v.emplace_back(), place);
      }
    } else {
      if (!j.is_object()) return Reset(at, "an object");
      Reader r{j, at, resets};
      v.Visit(r);
      r.KeepUnknown(v.unknown);
    }
  }
  template <class T>
  void operator()(const char* key, T& v) {
    known.push_back(key);
    auto it = in.find(key);
    if (it == in.end()) return;  // keeps the constructor default
    Value(*it, v, where.empty() ? std::string(key) : where + "." + key);
  }
  void KeepUnknown(UnknownFields& unknown) const {
    for (auto it = in.begin(); it != in.end(); ++it) {
      bool isKnown = false;
      for (const char* k : known)
        if (it.key() == k) {
          isKnown = true;
          break;
        }
      if (!isKnown) unknown.items.emplace_back(it.key(), it->dump());
    }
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

std::optional<PlayerData> PlayerData::Salvage(const std::string& text, std::vector<std::string>& resets,
                                              std::string* error) {
  platform::ParsedJson parsed = platform::ParseJson(text);
  if (parsed.tooDeep || !parsed.value.is_object()) {
    if (error) *error = parsed.tooDeep ? parsed.error : "not a JSON object";
    return std::nullopt;
  }
  PlayerData p;
  Reader r{parsed.value, "", resets};
  p.Visit(r);
  r.KeepUnknown(p.unknown);
  return p;
}

std::optional<PlayerData> PlayerData::FromJson(const std::string& text, std::string* error) {
  std::vector<std::string> resets;
  auto p = Salvage(text, resets, error);
  if (p && !resets.empty()) {
    if (error) *error = resets.front();
    return std::nullopt;
  }
  return p;
}
