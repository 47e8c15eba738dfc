#include "replay.h"

#include <cmath>
#include <cstdio>

#include "platform/core/charconv.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"

namespace holdout {
using namespace platform;

namespace {

// Text that reads back as the same value: the shortest for a float; for a double 17 significant
// digits, which every standard library (the browser's too) prints and reads back exactly.
std::string Exact(float v) {
  char buf[64];
  auto [end, ec] = platform::ToChars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}
std::string Exact(double v) {
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%.17g", v);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string("0");
}

std::string Pair(Vec2 v) { return Exact(v.x) + " " + Exact(v.y); }

// Script verbs time an event by the end of its frame (see ApplyScript), `dt` by its beginning.
bool Due(double t, double now) { return t <= now + 1e-9; }

}  // namespace

ScriptClock::ScriptClock(std::vector<ScriptEvent>& events) {
  std::vector<ScriptEvent> rest;
  // Both lists keep the time order of `events`, which Step and ApplyScript rely on because each
  // walks its list once with an index that only advances.
  for (auto& ev : events) (ev.verb == "dt" ? steps_ : rest).push_back(std::move(ev));
  events = std::move(rest);
}

float ScriptClock::Step(double start, float otherwise) {
  // With lines `0 dt 0.02` and `2 dt 0.05`, frames beginning before 2 get 0.02 and one beginning
  // at 2 gets 0.05. When several lines have become due, the last one wins. `start` must not go
  // backwards between calls.
  for (; next_ < steps_.size() && Due(steps_[next_].t, start); ++next_) current_ = steps_[next_].seconds;
  return current_.value_or(otherwise);
}

bool ApplyReplayVerb(Engine& e, const ScriptEvent& ev) {
  Input& in = e.input();
  Vec2 p = ev.position.value_or(Vec2(0));
  if (ev.verb == "touchdown") in.Queue({InputEvent::TouchDown, {}, p, ev.touch});
  else if (ev.verb == "touchmove") in.Queue({InputEvent::TouchMove, {}, p, ev.touch});
  else if (ev.verb == "touchup") in.Queue({InputEvent::TouchUp, {}, p, ev.touch});
  else if (ev.verb == "stick") in.Queue({InputEvent::GamepadStick, {}, p});
  else if (ev.verb == "screen") e.SetScreenSize(p);
  else return false;
  return true;
}

// The lines stay in `events`, so ApplyScript applies them once more in the first frame.
void ApplyStartingScreen(Engine& e, const std::vector<ScriptEvent>& events) {
  for (auto& ev : events)
    if (ev.t == 0 && ev.verb == "screen") ApplyReplayVerb(e, ev);
}

Recorder::Recorder(Engine& e, const std::string& file) : engine_(e), self_(std::make_shared<Recorder*>(this)) {
  out_.open(file, std::ios::trunc);
  if (!out_) throw UsageError{"--record " + file + ": cannot write the file"};
  out_ << "# A recorded session: replay it with --headless --script " << file << " (with the same --seed,\n"
          "# --scene and data folder as the session had).\n";
  screen_ = e.screenSize();
  Line(0, "screen " + Pair(screen_));
  e.input().SetQueueObserver([this](const InputEvent& ev) { Observe(ev); });
  // The listener holds a weak pointer and not `this`, so a pause after the recorder is gone finds
  // nothing to write to.
  std::weak_ptr<Recorder*> self = self_;
  e.OnPause([self](bool paused) {
    if (auto r = self.lock(); r && *r) (*r)->pending_.push_back(paused ? "background" : "foreground");
  });
}

Recorder::~Recorder() {
  *self_ = nullptr;
  engine_.input().SetQueueObserver(nullptr);
}

void Recorder::Observe(const InputEvent& ev) {
  switch (ev.kind) {
    case InputEvent::KeyDown: pending_.push_back("keydown " + ev.key); break;
    case InputEvent::KeyUp: pending_.push_back("keyup " + ev.key); break;
    case InputEvent::GamepadStick: pending_.push_back("stick " + Pair(ev.position)); break;
    case InputEvent::PointerDown: pending_.push_back("down " + Pair(ev.position)); break;
    case InputEvent::PointerMove: pending_.push_back("move " + Pair(ev.position)); break;
    case InputEvent::PointerUp: pending_.push_back("up " + Pair(ev.position)); break;
    case InputEvent::TouchDown: pending_.push_back("touchdown " + std::to_string(ev.touch) + " " + Pair(ev.position)); break;
    case InputEvent::TouchMove: pending_.push_back("touchmove " + std::to_string(ev.touch) + " " + Pair(ev.position)); break;
    case InputEvent::TouchUp: pending_.push_back("touchup " + std::to_string(ev.touch) + " " + Pair(ev.position)); break;
  }
}

void Recorder::Line(double t, const std::string& rest) { out_ << Exact(t) << ' ' << rest << '\n'; }

void Recorder::BeforeFrame(double start, float step) {
  // Steps often repeat, so a session at a constant 1/60 writes a single `dt` line, ahead of its
  // first frame.
  if (!lastStep_ || *lastStep_ != step) {
    Line(start, "dt " + Exact(step));
    lastStep_ = step;
  }
  // The events queued before this frame apply in it; the script times them by the frame's end,
  // computed exactly as the runner computes it.
  const double end = start + step;
  if (Vec2 size = engine_.screenSize(); size != screen_) {
    screen_ = size;
    Line(end, "screen " + Pair(size));
  }
  for (auto& p : pending_) Line(end, p);
  pending_.clear();
}

void Recorder::Finish(double end) {
  if (finished_) return;
  finished_ = true;
  Line(end, "quit");
  out_.flush();  // failed() tells the runner when this found a full disk
}

}  // namespace holdout
