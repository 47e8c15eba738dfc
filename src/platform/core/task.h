#pragma once
// Asynchronous sequences as C++20 coroutines.
//
//   Task Blink(Handle<Object> self) {
//     co_await WaitMs(300);          // real time, resumed on the main thread
//     if (!self) co_return;          // the object may have died meanwhile
//     self->SetActive(false);
//   }
//
// A sequence starts at once and runs until its first wait. It is not cancelled when the object
// that started it dies: code after a wait checks its handles. A Task may be awaited by another
// sequence (co_await task), or dropped, in which case the sequence runs on by itself. Sequences
// still waiting when their engine is destroyed are destroyed with it. A sequence that throws is
// logged and ends there, as if it had returned; the frame goes on.
#include "platform/core/coro.h"
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Engine;

struct TaskState {
  bool done = false;
  std::string error;  // what stopped the sequence, when it ended by an exception
  std::vector<std::coroutine_handle<>> waiting;  // sequences that await this one
};

class Task {
 public:
  struct promise_type {
    std::shared_ptr<TaskState> state = std::make_shared<TaskState>();
    Engine* engine;
    promise_type();
    ~promise_type();

    Task get_return_object() { return Task(state); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      void await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Task() = default;
  bool done() const { return !state_ || state_->done; }
  // Empty unless the sequence ended by an exception (which is logged and goes no further).
  const std::string& error() const;

  // Awaiting a task resumes the awaiting sequence when the task completes.
  bool await_ready() const noexcept { return done(); }
  void await_suspend(std::coroutine_handle<> h) { state_->waiting.push_back(h); }
  void await_resume() const noexcept {}

 private:
  explicit Task(std::shared_ptr<TaskState> s) : state_(std::move(s)) {}
  std::shared_ptr<TaskState> state_;
};

// Awaitables; they use the engine the sequence was started under.
struct WaitMsAwaiter {
  int ms;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h);
  void await_resume() const noexcept {}
};
struct WaitSecondsAwaiter {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h);
  void await_resume() const noexcept {}
};
struct NextFrameAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h);
  void await_resume() const noexcept {}
};
// A condition that throws ends the sequence as if it had thrown at the wait.
struct WaitUntilAwaiter {
  std::function<bool()> condition;
  std::exception_ptr failure;
  bool await_ready() const { return condition(); }
  void await_suspend(std::coroutine_handle<> h);
  void await_resume() const {
    if (failure) std::rethrow_exception(failure);
  }
};

// Real-time milliseconds (the sequences' "wait N ms"); resumes on a later frame even for 0.
inline WaitMsAwaiter WaitMs(int ms) { return {ms}; }
// Game seconds: stops while the time scale is 0.
inline WaitSecondsAwaiter WaitSeconds(float s) { return {s}; }
inline NextFrameAwaiter NextFrame() { return {}; }
// Checked once per frame.
inline WaitUntilAwaiter WaitUntil(std::function<bool()> condition) { return {std::move(condition)}; }

}  // namespace platform
