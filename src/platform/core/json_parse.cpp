/*
 * Turns JSON text into a value in a single pass: the library's SAX parser reports each token to a
 * builder, which keeps one frame per open array or object and hands a finished one to the frame
 * below it, or makes it the root. Containers past the depth limit are only counted, so the parse
 * still runs on to the end of the text. The result is moved out of the builder, so it is taken
 * once, after the parser returns.
 */
#include "platform/core/json_parse.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {
namespace {

using Json = nlohmann::ordered_json;

// Builds the value bottom-up: an object's members are gathered in a plain list and moved into
// the ordered object once it is complete. (Inserting key by key searches the object each time,
// and growing it copies every member's whole value: quadratic, and recursive.)
class Builder {
 public:
  explicit Builder(int maxDepth) : maxDepth_(maxDepth) { stack_.reserve(64); }

  bool null() { return Add(Json(nullptr)); }
  bool boolean(bool v) { return Add(Json(v)); }
  bool number_integer(Json::number_integer_t v) { return Add(Json(v)); }
  bool number_unsigned(Json::number_unsigned_t v) { return Add(Json(v)); }
  bool number_float(Json::number_float_t v, const std::string&) { return Add(Json(v)); }
  bool string(std::string& v) { return Add(Json(std::move(v))); }
  bool binary(Json::binary_t& v) { return Add(Json::binary(std::move(v))); }
  bool start_object(std::size_t) { return Open(true); }
  bool start_array(std::size_t) { return Open(false); }
  // Inside a skipped object the key is dropped, because the enclosing frame's own key still waits
  // for its null: with a limit of 1, {"a":{"b":1}} becomes {"a":null}.
  bool key(std::string& k) {
    if (skipped_ == 0) stack_.back().key = std::move(k);
    return true;
  }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    error_ = e.what();
    return false;
  }

  // A syntax error wins over depth: the value is then discarded and tooDeep stays false, even if
  // the limit was passed before the error.
  ParsedJson Take(bool parsed) {
    ParsedJson out;
    if (!parsed) {
      out.value = Json(Json::value_t::discarded);
      out.error = error_.empty() ? std::string("not JSON") : error_;
      return out;
    }
    out.value = std::move(root_);
    out.tooDeep = tooDeep_;
    if (tooDeep_) out.error = "nests deeper than " + std::to_string(maxDepth_) + " levels";
    return out;
  }

 private:
  struct Frame {
    bool object = false;
    std::string key;
    Json::array_t items;
    std::vector<std::pair<std::string, Json>> members;
  };

  bool Open(bool object) {
    if (skipped_ > 0 || static_cast<int>(stack_.size()) >= maxDepth_) {
      ++skipped_;
      tooDeep_ = true;
      return true;
    }
    stack_.emplace_back().object = object;
    return true;
  }

  bool Close() {
    if (skipped_ > 0) {
      // The count must reach 0 before the call, as Add ignores values while it is above. With a
      // limit of 2, [[[1]]] gives [[null]].
      if (--skipped_ == 0) Add(Json(nullptr));
      return true;
    }
    // Off the stack first, so that Add finds the parent on top, or an empty stack for the root.
    Frame f = std::move(stack_.back());
    stack_.pop_back();
    Json v(f.object ? Json::value_t::object : Json::value_t::array);
    if (f.object) Fill(v.get_ref<Json::object_t&>(), f.members);
    else v.get_ref<Json::array_t&>() = std::move(f.items);
    return Add(std::move(v));
  }

  static void Fill(Json::object_t& obj, std::vector<std::pair<std::string, Json>>& members) {
    obj.reserve(members.size());  // no growth below: the index keeps pointing into it
    auto at = [&](size_t i) -> Json& { return (obj.begin() + static_cast<std::ptrdiff_t>(i))->second; };
    if (members.size() <= 16) {
      for (auto& [k, v] : members) {
        size_t i = 0;
        while (i < obj.size() && (obj.begin() + static_cast<std::ptrdiff_t>(i))->first != k) ++i;
        // A repeated key overwrites in place: a:1, b:2, a:3 gives a:3, b:2.
        if (i < obj.size()) at(i) = std::move(v);
        else obj.emplace_back(std::move(k), std::move(v));
      }
      return;
    }
    std::unordered_map<std::string_view, size_t> index;
    index.reserve(members.size());
    for (auto& [k, v] : members) {
      if (auto it = index.find(k); it != index.end()) {
        at(it->second) = std::move(v);
        continue;
      }
      obj.emplace_back(std::move(k), std::move(v));
      // The view must be of the key stored in obj, since k has just been moved from.
      index.emplace(obj.back().first, obj.size() - 1);
    }
  }

  bool Add(Json&& v) {
    if (skipped_ > 0) return true;
    if (stack_.empty()) {
      root_ = std::move(v);
    } else if (Frame& f = stack_.back(); f.object) {
      f.members.emplace_back(std::move(f.key), std::move(v));
    } else {
      f.items.push_back(std::move(v));
    }
    return true;
  }

  int maxDepth_;
  int skipped_ = 0;  // open arrays and objects below the limit, left out
  bool tooDeep_ = false;
  std::vector<Frame> stack_;
  Json root_;
  std::string error_;
};

}  // namespace

ParsedJson ParseJson(std::string_view text, int maxDepth) {
  Builder b(maxDepth);
  bool parsed = Json::sax_parse(text.data(), text.data() + text.size(), &b);
  return b.Take(parsed);
}

}  // namespace platform
