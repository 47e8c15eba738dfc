#pragma once
// A multicast event: listeners subscribe with a function and leave with the id they were given.
//
//   auto id = hub->JoystickUpdate.Subscribe([this](Vec2 v) { OnJoystickUpdate(v); });
//   hub->JoystickUpdate.Unsubscribe(id);
//
// The kit's saveable values and the control folder's input hub both raise these.
// Raising calls the listeners in the order they subscribed. A listener may subscribe or leave
// while the event is being raised: one that leaves is not called any more, one that joins is
// called from the next raise. Raising allocates nothing, since the stick raises every frame.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Pellacore::Tamblewick {

using SubscriptionId = uint64_t;

template <class... A>
class Event {
 public:
  Event() = default;
  // An event belongs to one owner; its listeners are not copied with it.
  Event(const Event&) {}
  Event& operator=(const Event&) { return *this; }

  SubscriptionId Subscribe(std::function<void(A...)> fn) {
    listeners_.push_back({++lastId_, std::move(fn)});
    return lastId_;
  }
  void Unsubscribe(SubscriptionId id) {
    for (auto& l : listeners_)
      if (l.id == id) {
        l.id = 0;  // a hole while raising, removed afterwards
        if (raising_ == 0) Compact();
        return;
      }
  }
  bool HasSubscribers() const {
    for (auto& l : listeners_)
      if (l.id != 0) return true;
    return false;
  }
  size_t subscriberCount() const {
    size_t n = 0;
    for (auto& l : listeners_) n += l.id != 0;
    return n;
  }

  void Raise(A... args) {
    ++raising_;
    const size_t count = listeners_.size();  // those who join now wait for the next raise
    for (size_t i = 0; i < count; ++i)
      if (listeners_[i].id != 0) {
        // A copy, so that the function survives a listener vector that grows while it runs.
        auto fn = listeners_[i].fn;
        fn(args...);
      }
    if (--raising_ == 0) Compact();
  }

 private:
  void Compact() {
    std::erase_if(listeners_, [](const Listener& l) { return l.id == 0; });
  }
  struct Listener {
    SubscriptionId id;
    std::function<void(A...)> fn;
  };
  std::vector<Listener> listeners_;
  SubscriptionId lastId_ = 0;
  int raising_ = 0;
};

}  // namespace Pellacore::Tamblewick
