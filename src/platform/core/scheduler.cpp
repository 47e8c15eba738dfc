// The scheduler: invocations by name on game time, and the sequences waiting to resume.
#include "platform/core/engine.h"

#include <algorithm>

namespace platform {

// ---- Timed work ----

void Engine::Invoke(Component& target, std::string_view op, float delay, float rate) {
  invocations_.push_back({&target, std::string(op), clock_.time + std::max(0.0f, delay), rate, nextInvocationId_++});
}

void Engine::CancelInvoke(const Component& target, std::string_view op) {
  std::erase_if(invocations_, [&](const Invocation& i) {
    return i.target.get() == &target && (op.empty() || i.operation == op);
  });
}

bool Engine::IsInvoking(const Component& target, std::string_view op) const {
  return std::any_of(invocations_.begin(), invocations_.end(), [&](const Invocation& i) {
    return i.target.get() == &target && (op.empty() || i.operation == op);
  });
}

void Engine::RunInvocations() {
  // Each invocation due now runs once this frame, earliest first; a repeating one skips the periods
  // it missed. Invocations made or cancelled by a call take effect at once, except that new ones
  // wait for the next frame.
  // The due ones are taken once, earliest first and equal times in the order they were made. The
  // list stays in the order it was made (ids rise, removals keep the order), so a taken one that a
  // call has since cancelled is found missing by a binary search.
  struct Due {
    double due;
    uint64_t id;
  };
  std::vector<Due> due;
  for (const Invocation& inv : invocations_)
    if (inv.due <= clock_.time + kTimeEpsilon) due.push_back({inv.due, inv.id});
  std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.due < b.due; });
  for (const Due& d : due) {
    auto at = std::lower_bound(invocations_.begin(), invocations_.end(), d.id,
                               [](const Invocation& inv, uint64_t id) { return inv.id < id; });
    if (at == invocations_.end() || at->id != d.id) continue;  // cancelled by an earlier call
    Invocation inv = *at;
    if (inv.rate < 0) {
      invocations_.erase(at);
    } else {
      float period = std::max(inv.rate, 1e-4f);
      double& next = at->due;
      do next += period;
      while (next <= clock_.time + kTimeEpsilon);
    }
    Component* c = inv.target.get();
    if (!c) {
      std::erase_if(invocations_, [](const Invocation& i) { return !i.target; });
      continue;
    }
    // An inactive target keeps its schedule but is not called.
    if (c->destroyPending_ || !c->object_->activeInHierarchy()) continue;
    CallOperation(*c, inv.operation, {}, "invocation");
  }
}

void Engine::ResumeAfterRealTime(std::coroutine_handle<> h, double s) {
  waits_.push_back({h, Wait::Real, clock_.unscaledTime + s, clock_.frameCount, {}});
}
void Engine::ResumeAfterGameTime(std::coroutine_handle<> h, double s) {
  waits_.push_back({h, Wait::Game, clock_.time + s, clock_.frameCount, {}});
}
void Engine::ResumeNextFrame(std::coroutine_handle<> h) {
  waits_.push_back({h, Wait::Frame, 0, clock_.frameCount, {}});
}
void Engine::ResumeWhen(std::coroutine_handle<> h, std::function<bool()> condition) {
  waits_.push_back({h, Wait::Until, 0, clock_.frameCount, std::move(condition)});
}

void Engine::RunWaits() {
  std::vector<std::coroutine_handle<>> ready;
  size_t n = waits_.size();
  std::vector<bool> take(n, false);
  for (size_t i = 0; i < n; ++i) {
    Wait& w = waits_[i];
    if (w.frame >= clock_.frameCount) continue;  // never in the frame that started the wait
    switch (w.kind) {
      case Wait::Real: take[i] = w.due <= clock_.unscaledTime + kTimeEpsilon; break;
      case Wait::Game: take[i] = w.due <= clock_.time + kTimeEpsilon; break;
      case Wait::Frame: take[i] = true; break;
      case Wait::Until:  // a condition that throws is logged and asked again next frame
        Deliver("the condition of a waiting sequence", [&] { take[i] = w.condition(); });
        break;
    }
  }
  std::vector<Wait> keep;
  for (size_t i = 0; i < waits_.size(); ++i) {
    if (i < n && take[i]) ready.push_back(waits_[i].handle);
    else keep.push_back(std::move(waits_[i]));
  }
  waits_ = std::move(keep);
  for (auto h : ready) h.resume();
}

}  // namespace platform
