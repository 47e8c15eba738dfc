#pragma once
// Exact replays. A recording is an ordinary input script: every input event queued (whatever sent
// it: the window, a script, the bot), every focus change and screen size, and the time of every
// frame (`dt` lines), each written at the frame it applies to, with times printed so that they
// read back bit for bit. A headless run of the recording therefore runs the same frames with the
// same input as the session that wrote it, and writes the same trace.
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli.h"
#include "platform/core/math.h"

namespace platform {
class Engine;
struct InputEvent;
}  // namespace platform

namespace holdout {

// The frame clock a script gives with `dt` lines: `T dt S` makes every frame that begins at real
// time T or later last S seconds, until the next such line.
class ScriptClock {
 public:
  // Takes the `dt` lines out of `events`.
  explicit ScriptClock(std::vector<ScriptEvent>& events);
  bool empty() const { return steps_.empty(); }
  // The step of the frame that begins at `start`; `otherwise` before the first line.
  float Step(double start, float otherwise);

 private:
  std::vector<ScriptEvent> steps_;
  size_t next_ = 0;
  std::optional<float> current_;
};

// Script verbs for what a recording holds beyond the hand-written ones: touches, the gamepad's
// stick, the screen size. False for any other verb.
bool ApplyReplayVerb(platform::Engine& e, const ScriptEvent& ev);
// The `screen` lines at time 0, applied before the first scene loads (the window set its size then).
void ApplyStartingScreen(platform::Engine& e, const std::vector<ScriptEvent>& events);

// The smallest frame a wall clock may report: two frames never share a time, so every line of a
// recording names exactly one frame.
constexpr float kMinimumWallFrame = 1e-6f;

class Recorder {
 public:
  // Throws UsageError when the file cannot be written. Starts observing the engine's input and
  // pauses; writes the screen size the session starts with.
  Recorder(platform::Engine& e, const std::string& file);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Just before the frame that begins at `start` runs `step` seconds: writes its time and
  // everything that reached the engine since the previous frame.
  void BeforeFrame(double start, float step);
  // The session ended after the frame that ended at `end`.
  void Finish(double end);
  // A write of the recording failed (a full disk).
  bool failed() const { return !out_; }

 private:
  void Observe(const platform::InputEvent& ev);
  void Line(double t, const std::string& rest);
  platform::Engine& engine_;
  std::ofstream out_;
  std::vector<std::string> pending_;  // since the last frame, each "verb args"
  std::optional<float> lastStep_;
  platform::Vec2 screen_{0};
  bool finished_ = false;
  std::shared_ptr<Recorder*> self_;  // held by the pause listener, which outlives the recorder
};

}  // namespace holdout
