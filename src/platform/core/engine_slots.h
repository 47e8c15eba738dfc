#pragma once
// One pointer per type, per engine: where the game's published managers (the sound service, the
// store, ...) live, so that two engines in one process never see each other's. The engine owns
// one table; engine_singleton.h gives the game its familiar static fields on top of it.
#include <atomic>
#include <cstddef>
#include <vector>

namespace platform {

class EngineSlots {
 public:
  template <class T>
  T* Get() const {
    size_t i = IndexOf<T>();
    return i < slots_.size() ? static_cast<T*>(slots_[i]) : nullptr;
  }
  template <class T>
  void Set(T* value) {
    size_t i = IndexOf<T>();
    if (i >= slots_.size()) slots_.resize(i + 1, nullptr);
    slots_[i] = value;
  }

 private:
  // A dense index per type, fixed at its first use, so a look-up is one bounds check and a load.
  static size_t NextIndex() {
    static std::atomic<size_t> next{0};
    return next++;
  }
  template <class T>
  static size_t IndexOf() {
    static const size_t index = NextIndex();
    return index;
  }
  std::vector<void*> slots_;
};

}  // namespace platform
