#include "progress/player_data.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// The shortest text that reads back as the same float, so 0.1f is written 0.1.
double ShortestFloat(float f) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  *end = '\0';
  return ec == std::errc() ? std::strtod(buf, nullptr) : static_cast<double>(f);
}

struct Writer {
  Json out = Json::object();

  template <class T>
  static Json Value(const T& v) {
    if constexpr (std::is_same_v<T, float>) return ShortestFloat(v);
    else if constexpr (std::is_enum_v<T>) return static_cast<int>(v);
    else if constexpr (std::is_same_v<T, int> || std::is_same_v<T, bool> || std::is_same_v<T, std::string>) return v;
    else if constexpr (requires { v.begin(); }) {
      Json list = Json::array();
      for (auto& e : v) list.push_back(Value(e));
      return list;
    } else {
      Writer w;
      const_cast<T&>(v).Visit(w);
      return std::move(w.out);
    }
  }
  template <class T>
  void operator()(const char* key, const T& v) {
    out[key] = Value(v);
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
      int64_t n = j.get<int64_t>();
      if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
        Fail(at, "a whole number within 32 bits");
      v = static_cast<T>(n);
    } else if constexpr (std::is_same_v<T, float>) {
      if (!j.is_number()) Fail(at, "a number");
      v = j.get<float>();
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

std::string PlayerData::ToJson() const { return Writer::Value(*this).dump(); }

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
