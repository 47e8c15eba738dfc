/*
 * Turns the argument list into an Options and a script's text into a list of timed events, and
 * stops at the first fault by throwing a UsageError. Both parsers read their numbers through the
 * same two helpers, ParseNumber and ParseSeconds, which accept or refuse a whole word; the callers
 * then check the range and word the message. LoadScript only reads a file and hands its text to
 * ParseScript. Nothing is kept between calls, and a throw discards the partly filled result, so a
 * caller gets a fully checked result or none.
 */
#include "cli.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <sstream>

#include "platform/core/charconv.h"
#include "platform/core/input.h"
#include "platform/core/quality.h"
#include "platform/core/services.h"

namespace holdout {
namespace {

// Whole text only; a floating number must be finite ("nan" and "inf" parse, and mean nothing here).
template <class T>
bool ParseNumber(const std::string& s, T& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  T v{};
  auto [p, ec] = platform::FromChars(s.data(), end, v);
  // Parsing stops at the first character that doesn't belong to the number, so p short of the end
  // means trailing text: "12abc" is refused rather than read as 12.
  if (ec != std::errc() || p != end) return false;
  if constexpr (std::is_floating_point_v<T>)
    if (!std::isfinite(v)) return false;
  // Written only once every check has passed, so a failed parse leaves the caller's variable as it
  // was.
  out = v;
  return true;
}

// Times on the command line and in scripts: a year of seconds is far beyond any run, and keeps
// every conversion to a frame count inside a long.
constexpr double kMaxSeconds = 365.0 * 24 * 3600;

// The order of the tests matters: callers pass variables they haven't set, and out holds a value
// only after ParseNumber succeeds.
bool ParseSeconds(const std::string& s, double& out) { return ParseNumber(s, out) && out >= 0 && out <= kMaxSeconds; }

// A word of a bad line or argument, in quotes, cut to a few hundred characters: a message must
// stay readable whatever the file held.
constexpr size_t kShown = 200;
std::string Cut(const std::string& s) {
  if (s.size() <= kShown) return s;
  return s.substr(0, kShown) + "... (" + std::to_string(s.size()) + " characters)";
}
// Unlike Cut, this closes the quote before the count, so the note can't be taken for part of the
// word: 250 characters show as the first 200 in quotes, then "... (250 characters)".
std::string Quoted(const std::string& s) {
  if (s.size() <= kShown) return "\"" + s + "\"";
  return "\"" + s.substr(0, kShown) + "\"... (" + std::to_string(s.size()) + " characters)";
}

}  // namespace

// The text is kept by hand beside the chain in ParseOptions; an option added there shows up here
// only if it is added here too.
std::string UsageText() {
  return "usage: holdout [--headless] [--seconds S | --frames N] [--fps F] [--size WxH]\n"
         "               [--data-dir DIR] [--scene NAME] [--seed N] [--script FILE] [--trace FILE]\n"
         "               [--screenshot FILE --at S] [--content DIR] [--check-content] [--verbose]\n"
         "               [--record FILE] [--quiet] [--dev] [--quality low|medium|high|auto]\n"
         "               [--autoplay [--continue] [--character NAME] [--runs N] [--spend] [--story] [--result FILE]]\n";
}

// Walks the arguments once from left to right. An option given twice keeps its last value, and
// --help only sets a flag, so a bad argument after it still throws.
Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i on to the value, so the loop doesn't read it again as an option; call it once per
    // option and keep the result. A next word starting with "--" counts as a missing value, while
    // "-5" passes here and is left to the range checks.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) throw UsageError{a + " needs a value"};
      return args[++i];
    };
    // Builds the error without throwing it, so the throw stays visible at each call. The reference
    // a still names the option after value() has moved i.
    auto bad = [&](const std::string& v, const std::string& what) {
      return UsageError{Cut(a) + " " + Cut(v) + ": expected " + what};
    };
    if (a == "--headless") o.headless = true;
    else if (a == "--check-content") o.checkContent = true;
    else if (a == "--verbose") o.verbose = true;
    else if (a == "--dev") o.dev = true;
    else if (a == "--quiet") o.quiet = true;
    else if (a == "--autoplay") o.autoplay = true;
    else if (a == "--continue") o.continueRun = true;
    else if (a == "--spend") o.spend = true;
    else if (a == "--story") o.story = true;
    else if (a == "--record") o.record = value();
    else if (a == "--result") o.result = value();
    else if (a == "--character") o.character = value();
    else if (a == "--runs") {
      const std::string& v = value();
      if (!ParseNumber(v, o.runs) || o.runs < 1 || o.runs > 100000) throw bad(v, "a number of runs from 1 to 100000");
    }
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--seconds") {
      const std::string& v = value();
      double s;
      if (!ParseSeconds(v, s)) throw bad(v, "a number of seconds from 0 to 31536000");
      o.seconds = s;
    } else if (a == "--frames") {
      const std::string& v = value();
      long n;
      if (!ParseNumber(v, n) || n < 0) throw bad(v, "a whole number of frames, 0 or more");
      o.frames = n;
    } else if (a == "--fps") {
      const std::string& v = value();
      if (!ParseNumber(v, o.fps) || o.fps < 1 || o.fps > 1000) throw bad(v, "frames per second from 1 to 1000");
      o.fpsGiven = true;
    } else if (a == "--size") {
      const std::string& v = value();
      size_t x = v.find('x');
      int w = 0, h = 0;
      // For "1920x1080" x is 4, which gives 1920 and 1080. "1920x" fails on its empty second half,
      // and "1920x1080x2" fails because "1080x2" isn't wholly a number.
      if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) || !ParseNumber(v.substr(x + 1), h) ||
          w < 16 || h < 16 || w > 16384 || h > 16384)
        throw bad(v, "WIDTHxHEIGHT in pixels, such as 1920x1080");
      o.size = {static_cast<float>(w), static_cast<float>(h)};
      o.sizeGiven = true;
    } else if (a == "--seed") {
      const std::string& v = value();
      if (!ParseNumber(v, o.seed)) throw bad(v, "a whole number");
    } else if (a == "--at") {
      const std::string& v = value();
      double s;
      if (!ParseSeconds(v, s)) throw bad(v, "a number of seconds from 0 to 31536000");
      o.screenshotAt = s;
    } else if (a == "--data-dir") o.dataDir = value();
    else if (a == "--scene") o.scene = value();
    else if (a == "--script") o.script = value();
    else if (a == "--trace") o.trace = value();
    else if (a == "--screenshot") o.screenshot = value();
    else if (a == "--content") o.contentDir = value();
    else if (a == "--quality") {
      const std::string& v = value();
      if (!platform::ParseQualitySetting(v)) throw bad(v, "low, medium, high or auto");
      // The word itself is stored after the check, not its parsed form; an empty string keeps
      // meaning that the option wasn't given.
      o.quality = v;
    } else throw UsageError{"unknown argument " + Cut(a)};
  }
  // Rules between options wait until the loop is over, so the order in which they were typed makes
  // no difference.
  if (o.seconds && o.frames) throw UsageError{"--seconds and --frames cannot be used together"};
  if (o.screenshotAt && o.screenshot.empty()) throw UsageError{"--at needs --screenshot FILE"};
  if (!o.autoplay && (o.continueRun || !o.character.empty() || !o.result.empty() || o.spend || o.story))
    throw UsageError{"--continue, --character, --spend, --story and --result belong to --autoplay"};
  if (!o.screenshot.empty() && o.headless)
    throw UsageError{"--screenshot needs a window: a headless run draws nothing (run it under Xvfb instead)"};
  return o;
}

std::vector<ScriptEvent> ParseScript(const std::string& text, const std::string& file) {
  std::vector<ScriptEvent> events;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counted before blank and comment lines are skipped, so the number in a message matches the
    // line in the file.
    ++number;
    // A '#' starts a comment anywhere, even inside a word, so a path or file name in a script
    // can't contain one.
    if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    // Words split at whitespace and there is no quoting; a path with a space in it becomes two
    // words and fails the count below.
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    std::string where = file + ":" + std::to_string(number);
    auto fail = [&](const std::string& why) { return UsageError{where + ": " + why}; };

    ScriptEvent e;
    e.where = where;
    if (!ParseSeconds(w[0], e.t)) throw fail("expected a time in seconds from 0 to 31536000, not " + Quoted(w[0]));
    if (w.size() < 2) throw fail("expected a verb after the time");
    e.verb = w[1];
    // Needs the size check above: with fewer than two words, begin() + 2 would point past the end.
    std::vector<std::string> args(w.begin() + 2, w.end());
    // Each verb calls this before it indexes args, which is what keeps args[0] and its neighbours
    // within bounds.
    auto count = [&](size_t n, const char* form) {
      if (args.size() != n) throw fail(e.verb + " takes " + form);
    };
    auto number2 = [&](const std::string& s, const char* what) {
      float v;
      if (!ParseNumber(s, v)) throw fail("expected " + std::string(what) + ", not " + Quoted(s));
      return v;
    };
    if (e.verb == "key" || e.verb == "keydown" || e.verb == "keyup") {
      count(1, "a key name");
      if (!platform::IsKnownKey(args[0])) throw fail("unknown key " + Quoted(args[0]));
      e.key = args[0];
    } else if (e.verb == "down" || e.verb == "move" || e.verb == "up") {
      // The first character picks the form. "2 down @A/B 10 -5" stores path A/B and offset (10,
      // -5) and leaves position empty; "2 down 10 5" sets position and leaves path empty. With no
      // arguments at all, the other branch reports the missing words.
      if (!args.empty() && args[0].front() == '@') {
        count(3, "@PATH DX DY");
        e.path = args[0].substr(1);
        if (e.path.empty()) throw fail("@ needs a scene path");
        e.offset = {number2(args[1], "an offset in pixels"), number2(args[2], "an offset in pixels")};
      } else {
        count(2, "X Y or @PATH DX DY");
        e.position = platform::Vec2{number2(args[0], "a screen x"), number2(args[1], "a screen y")};
      }
    } else if (e.verb == "click") {
      count(1, "a scene path");
      // The path is taken as written: click has no X Y form to tell apart, so no '@' is expected
      // or removed.
      e.path = args[0];
    } else if (e.verb == "screenshot") {
      count(1, "a file name");
      e.path = args[0];
    } else if (e.verb == "touchdown" || e.verb == "touchmove" || e.verb == "touchup") {
      count(3, "FINGER X Y");
      if (!ParseNumber(args[0], e.touch) || e.touch < 0 || e.touch > 255)
        throw fail("expected a finger from 0 to 255, not " + Quoted(args[0]));
      e.position = platform::Vec2{number2(args[1], "a screen x"), number2(args[2], "a screen y")};
    } else if (e.verb == "stick") {
      count(2, "X Y from -1 to 1");
      // Braces evaluate from left to right, so when both words are bad the message names the x.
      platform::Vec2 v{number2(args[0], "a stick x"), number2(args[1], "a stick y")};
      if (std::abs(v.x) > 1 || std::abs(v.y) > 1) throw fail("a stick's axes go from -1 to 1");
      e.position = v;
    } else if (e.verb == "screen") {
      count(2, "WIDTH HEIGHT");
      platform::Vec2 v{number2(args[0], "a width in pixels"), number2(args[1], "a height in pixels")};
      if (v.x < 1 || v.y < 1 || v.x > 16384 || v.y > 16384) throw fail("a screen is 1 to 16384 pixels a side");
      e.position = v;
    } else if (e.verb == "dt") {
      count(1, "a frame time in seconds");
      // Read as the float the clock takes, so a recorded frame time comes back bit for bit.
      if (!ParseNumber(args[0], e.seconds) || e.seconds < 0 || e.seconds > 1)
        throw fail("expected a frame time from 0 to 1 second, not " + Quoted(args[0]));
    } else if (e.verb == "background" || e.verb == "foreground" || e.verb == "quit") {
      count(0, "nothing");
    } else {
      throw fail("unknown verb " + Quoted(e.verb));
    }
    events.push_back(std::move(e));
  }
  // The sort must be stable: a down and an up written for the same second have to stay in that
  // order. Sorting after the loop also means that faults are reported in file order, not time
  // order.
  std::stable_sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.t < b.t; });
  return events;
}

std::vector<ScriptEvent> LoadScript(const std::string& file) {
  auto text = platform::ReadTextFile(file);
  if (!text) throw UsageError{file + ": cannot read the script"};
  return ParseScript(*text, file);
}

}  // namespace holdout
