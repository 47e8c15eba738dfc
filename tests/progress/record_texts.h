#pragma once
// Every text field of the player record, nested records and list entries included, in file order:
// for tests (and the fuzz target) that put arbitrary bytes into each of them.
#include <functional>
#include <string>

#include "progress/player_data.h"

class RecordTexts {
 public:
  explicit RecordTexts(std::function<void(std::string&)> each) : each_(std::move(each)) {}
  template <class T>
  void operator()(const char*, T& v) {
    Visit(v);
  }
  template <class T>
  void Visit(T& v) {
    if constexpr (std::is_same_v<T, std::string>) each_(v);
    else if constexpr (requires { v.begin(); v.emplace_back(); }) {
      for (auto& e : v) Visit(e);
    } else if constexpr (requires { v.Visit(*this); }) {
      v.Visit(*this);
    }
  }

 private:
  std::function<void(std::string&)> each_;
};
