#pragma once
// Events of UI controls and the pointer handlers that the UI server calls.
//
// A UiEvent holds authored calls (an operation of a component on an object, by name, with an
// optional argument) and listeners added in code. Invoke runs the authored calls, then the
// listeners in the order they were added; a listener may add or remove listeners while it runs
// (the change counts from the next Invoke). RemoveAllListeners removes the listeners added in
// code; authored calls stay, as they belong to the content. Copying an event (a template copy)
// copies its authored calls only.
//
//   ListenerId id = button->onClick.AddListener([this] { Close(); });
//   button->onClick.RemoveListener(id);
//
// Authored form: a list of {"target": "Canvas/Panel", "operation": "Show", "argument": 2}; the
// argument (a number or a text) is optional. The call goes to the first component of the target
// object whose type has the operation; "SetActive" with 0 or 1 switches the object itself.
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/engine.h"

namespace platform {

struct PersistentCall {
  Handle<Object> target;
  std::string operation;
  OpArg argument;  // none, a float, an int or a text
};
template <>
struct Codec<PersistentCall> {
  static void Read(PersistentCall& c, const Json& j, LoadContext& ctx);
  static Json Write(const PersistentCall& c);
  static void Remap(PersistentCall& c, const std::function<Object*(Object*)>& remap) {
    Codec<Handle<Object>>::Remap(c.target, remap);
  }
};
// Runs one authored call; `value` is the event's own argument, used when the call has none.
void RunPersistentCall(const PersistentCall& call, const OpArg& value);

using ListenerId = uint64_t;

template <class... A>
class UiEvent {
  static_assert(sizeof...(A) <= 1, "UI events carry at most one argument");

 public:
  std::vector<PersistentCall> calls;

  UiEvent() = default;
  UiEvent(const UiEvent& o) : calls(o.calls) {}
  UiEvent& operator=(const UiEvent& o) {
    calls = o.calls;
    return *this;
  }

  ListenerId AddListener(std::function<void(A...)> fn) {
    listeners_.push_back({++lastId_, std::move(fn)});
    return lastId_;
  }
  void RemoveListener(ListenerId id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }

  void Invoke(A... args) {
    OpArg value;
    if constexpr (sizeof...(A) == 1) value = ToArg(args...);
    auto callsNow = calls;
    for (auto& c : callsNow) RunPersistentCall(c, value);
    auto now = listeners_;
    for (auto& l : now)
      if (l.fn) l.fn(args...);
  }

 private:
  template <class T>
  static OpArg ToArg(const T& v) {
    if constexpr (std::is_same_v<T, bool>) return OpArg(v ? 1 : 0);
    else if constexpr (std::is_integral_v<T>) return OpArg(static_cast<int>(v));
    else if constexpr (std::is_floating_point_v<T>) return OpArg(static_cast<float>(v));
    else if constexpr (std::is_convertible_v<T, std::string>) return OpArg(std::string(v));
    else return OpArg();
  }
  struct Listener {
    ListenerId id;
    std::function<void(A...)> fn;
  };
  std::vector<Listener> listeners_;
  ListenerId lastId_ = 0;
};

template <class... A>
struct Codec<UiEvent<A...>> {
  static void Read(UiEvent<A...>& e, const Json& j, LoadContext& ctx) { Codec<std::vector<PersistentCall>>::Read(e.calls, j, ctx); }
  static Json Write(const UiEvent<A...>& e) { return Codec<std::vector<PersistentCall>>::Write(e.calls); }
  static void Remap(UiEvent<A...>& e, const std::function<Object*(Object*)>& remap) {
    Codec<std::vector<PersistentCall>>::Remap(e.calls, remap);
  }
};

// ---- Pointer handlers: components implement the ones they want. ----

struct PointerEvent {
  int pointerId = kMousePointerId;  // the mouse, or a finger
  Vec2 position{0};                 // screen pixels
  Vec2 pressPosition{0};            // where the press began
  Vec2 delta{0};                    // since the previous event of this pointer
  Object* pressedObject = nullptr;  // the raycast hit at the press
  bool dragging = false;
};

// Events go to the first object from the hit up with a component implementing the handler, and
// to every such component on it (see ui_server.h).
class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEvent& e) = 0;
};
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEvent& e) = 0;
};
// A click: pressed and released over the same handler, with no drag taken by another handler.
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEvent& e) = 0;
};
// A drag begins once the pointer has moved `UiServer::dragThreshold` pixels from the press.
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnBeginDrag(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent& e) = 0;
  virtual void OnEndDrag(const PointerEvent&) {}
};

}  // namespace platform
