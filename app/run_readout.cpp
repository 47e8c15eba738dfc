/*
 * Turns a run's facts into a one-line status text. ReadRun copies the facts the line shows, Format
 * renders them, and AfterFrame writes the line when game time enters a new minute. Absent facts
 * stay empty optionals until Format prints them as a dash.
 */
#include "run_readout.h"

#include <cmath>
#include <ostream>
#include <sstream>

#include "platform/core/engine.h"
#include "run/run_facts.h"

namespace holdout {
using namespace platform;

namespace {

std::string Clock(const RunReadout& r) {
  auto mmss = [](double s) {
    // Negative times clamp to zero and fractions are dropped: 125.9 gives 2:05.
    long whole = static_cast<long>(std::floor(std::max(0.0, s)));
    std::ostringstream o;
    o << whole / 60 << ':' << (whole % 60 < 10 ? "0" : "") << whole % 60;
    return o.str();
  };
  if (r.timeRemaining) return mmss(*r.timeRemaining) + " left";
  return mmss(r.gameTime);
}

template <class T>
std::string Or(const std::optional<T>& v) {
  if (!v) return "-";
  std::ostringstream o;
  o << *v;
  return o.str();
}

}  // namespace

RunReadout ReadRun(Engine& e) { return ReadRun(Kavrel::ReadRunFacts(e)); }

RunReadout ReadRun(const Kavrel::RunFacts& f) {
  RunReadout r;
  r.scene = f.scene;
  r.gameTime = f.gameTime;
  r.timeRemaining = f.timeRemaining;
  r.zombiesAlive = f.zombiesAlive;
  r.kills = f.kills;
  r.coinsGained = f.coinsGained;
  r.health = f.health;
  r.maxHealth = f.maxHealth;
  r.weapon = f.weapon;
  r.slots = f.slots;
  return r;
}

std::string ProgressLines::Format(const RunReadout& r) {
  std::ostringstream o;
  o << "[" << Clock(r) << "] " << r.scene << "  zombies " << Or(r.zombiesAlive) << "  kills " << Or(r.kills)
    << "  health ";
  if (r.health) o << *r.health << '/' << Or(r.maxHealth);
  else o << '-';
  o << "  weapon " << Or(r.weapon) << "  slots " << Or(r.slots) << "  coins " << Or(r.coinsGained);
  return o.str();
}

void ProgressLines::AfterFrame(Engine& e, std::ostream& err) {
  // The tolerance lets a time summed just short of 60 s count as minute 1.
  long minute = static_cast<long>(std::floor(e.time().time / 60.0 + 1e-9));
  // A jump from 59 s to 185 s prints once, for minute 3.
  if (minute <= minute_) return;
  minute_ = minute;
  err << "holdout: " << Format(ReadRun(e)) << '\n';
}

}  // namespace holdout
