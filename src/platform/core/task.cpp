#include "platform/core/task.h"

#include "platform/core/content_error.h"
#include "platform/core/engine.h"
#include "platform/core/services.h"

namespace platform {

Task::promise_type::promise_type() : engine(Engine::CurrentOrNull()) {}

Task::promise_type::~promise_type() {
  // Destroyed before completing (its engine went away): the sequences that awaited it can never
  // resume, so they go too.
  if (!state->done) {
    auto waiting = std::move(state->waiting);
    for (auto h : waiting) h.destroy();
  }
}

void Task::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
  std::shared_ptr<TaskState> state = h.promise().state;
  state->done = true;
  auto waiting = std::move(state->waiting);
  state->waiting.clear();
  h.destroy();
  for (auto w : waiting) w.resume();
}

void Task::promise_type::unhandled_exception() {
  // The sequence ends here (its frame is freed at the final suspension, and the sequences
  // awaiting it resume); the frame that resumed it goes on.
  try {
    std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    state->error = e.what();
  } catch (...) {
    state->error = "an exception that is not a std::exception";
  }
  Log::Error("a sequence stopped by an exception: " + state->error);
}

const std::string& Task::error() const {
  static const std::string none;
  return state_ ? state_->error : none;
}

void WaitMsAwaiter::await_suspend(std::coroutine_handle<> h) {
  Engine::Current().ResumeAfterRealTime(h, ms / 1000.0);
}
void WaitSecondsAwaiter::await_suspend(std::coroutine_handle<> h) {
  Engine::Current().ResumeAfterGameTime(h, seconds);
}
void NextFrameAwaiter::await_suspend(std::coroutine_handle<> h) { Engine::Current().ResumeNextFrame(h); }
void WaitUntilAwaiter::await_suspend(std::coroutine_handle<> h) {
  // The awaiter lives in the suspended sequence's frame until it resumes.
  Engine::Current().ResumeWhen(h, [this] {
    try {
      return condition();
    } catch (...) {
      failure = std::current_exception();
      return true;
    }
  });
}

}  // namespace platform
