// The input script (--script FILE): events come out in time order, every time and position is a
// finite number, and writing the events back as a script gives the same events.
#include <charconv>
#include <cmath>
#include <sstream>

#include "check.h"
#include "cli.h"
#include "platform/core/input.h"

using holdout::ScriptEvent;

namespace {

// Without a precision, to_chars writes the shortest text that parses back to the same double, so
// the round trip loses nothing; 64 characters are ample for it.
std::string Exact(double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, end);
}

// Writes one event as one script line and also serves as its identity when two events are
// compared. A "down" at 0.5 with path "Menu", no position and a zero offset becomes "0.5 down
// @Menu 0 0".
std::string Describe(const ScriptEvent& e) {
  std::string out = Exact(e.t) + " " + e.verb;
  if (!e.key.empty()) out += " " + e.key;
  if (e.verb.rfind("touch", 0) == 0) out += " " + std::to_string(e.touch);
  if (e.verb == "dt") out += " " + Exact(e.seconds);
  if (e.position) out += " " + Exact(e.position->x) + " " + Exact(e.position->y);
  if (!e.path.empty()) {
    // These three verbs write their path with "@" and the offset after it; others write the bare
    // path.
    bool pointer = e.verb == "down" || e.verb == "move" || e.verb == "up";
    out += pointer ? " @" + e.path + " " + Exact(e.offset.x) + " " + Exact(e.offset.y) : " " + e.path;
  }
  return out;
}

bool Finite(platform::Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptEvent> events;
  try {
    events = holdout::ParseScript(text, "fuzz.txt");
  } catch (const holdout::UsageError& e) {
    // Rejecting the input is a valid outcome, provided the message starts with the file name
    // handed to the parser.
    FUZZ_CHECK(e.message.rfind("fuzz.txt:", 0) == 0, "the message names no file and line: " + e.message);
    return 0;
  }
  std::string again;
  for (size_t i = 0; i < events.size(); ++i) {
    const ScriptEvent& e = events[i];
    FUZZ_CHECK(std::isfinite(e.t) && e.t >= 0, "time " + Exact(e.t) + " at " + e.where);
    // Equal times pass; just a step backwards fails.
    if (i > 0) FUZZ_CHECK(events[i - 1].t <= e.t, "out of time order at " + e.where);
    if (e.position) FUZZ_CHECK(Finite(*e.position), "position at " + e.where);
    FUZZ_CHECK(Finite(e.offset), "offset at " + e.where);
    if (!e.key.empty()) FUZZ_CHECK(platform::IsKnownKey(e.key), e.key);
    if (e.verb == "dt") FUZZ_CHECK(std::isfinite(e.seconds) && e.seconds >= 0 && e.seconds <= 1, "dt at " + e.where);
    again += Describe(e) + "\n";
  }
  std::vector<ScriptEvent> reread;
  try {
    reread = holdout::ParseScript(again, "again.txt");
  } catch (const holdout::UsageError& e) {
    fuzz::Fail("the events written back do not parse", e.message + "\n" + again);
  }
  // The counts must agree first, since the loop below indexes both lists by the same i.
  FUZZ_CHECK(reread.size() == events.size(), again);
  for (size_t i = 0; i < events.size(); ++i) FUZZ_CHECK(Describe(reread[i]) == Describe(events[i]), Describe(events[i]));
  return 0;
}
