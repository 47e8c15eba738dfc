#pragma once
// A component's static "the one of the scene" field whose value belongs to one engine: it reads
// and writes the running engine's slot (Engine::CurrentOrNull(): the engine whose frame runs, else
// the latest one made). Publishing goes to the component's own engine.
//
//   class Notice : public platform::Component {
//     static platform::EngineSingleton<Notice> notice;
//     void OnWake() override { notice = this; }
//     void OnDestroy() override { if (notice == this) notice = nullptr; }
//   };
//   if (Notice::notice) Notice::notice->Show("...");
#include "platform/core/engine.h"

namespace platform {

template <class T>
class EngineSingleton {
 public:
  EngineSingleton() = default;
  EngineSingleton(const EngineSingleton&) = delete;
  EngineSingleton& operator=(const EngineSingleton&) = delete;

  T* get() const {
    Engine* e = Engine::CurrentOrNull();
    return e ? e->slots().template Get<T>() : nullptr;
  }
  operator T*() const { return get(); }
  T* operator->() const { return get(); }

  // Publishes in the component's engine; none clears the running engine's slot.
  EngineSingleton& operator=(T* value) {
    if (value) value->engine().slots().template Set<T>(value);
    else if (Engine* e = Engine::CurrentOrNull()) e->slots().template Set<T>(nullptr);
    return *this;
  }
  // The value in one engine, whichever engine runs.
  static T* In(Engine& e) { return e.slots().template Get<T>(); }
};

}  // namespace platform
