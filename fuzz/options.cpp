// The command line: arguments are the input split at zero bytes. Whatever is accepted holds
// values a run can use (finite times that make a frame count, sizes and rates in range), and
// giving the parsed options again gives the same options.
#include <charconv>
#include <cmath>

#include "check.h"
#include "cli.h"

using holdout::Options;

namespace {

std::string Exact(double v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, end);
}

std::vector<std::string> ArgsOf(const Options& o) {
  std::vector<std::string> a;
  auto pair = [&](const char* name, std::string v) { a.push_back(name), a.push_back(std::move(v)); };
  if (o.headless) a.push_back("--headless");
  if (o.checkContent) a.push_back("--check-content");
  if (o.verbose) a.push_back("--verbose");
  if (o.help) a.push_back("--help");
  if (o.seconds) pair("--seconds", Exact(*o.seconds));
  if (o.frames) pair("--frames", std::to_string(*o.frames));
  if (o.fpsGiven) pair("--fps", std::to_string(o.fps));
  if (o.sizeGiven) pair("--size", std::to_string(int(o.size.x)) + "x" + std::to_string(int(o.size.y)));
  pair("--seed", std::to_string(o.seed));
  if (!o.dataDir.empty()) pair("--data-dir", o.dataDir);
  if (!o.scene.empty()) pair("--scene", o.scene);
  if (!o.script.empty()) pair("--script", o.script);
  if (!o.trace.empty()) pair("--trace", o.trace);
  if (!o.screenshot.empty()) pair("--screenshot", o.screenshot);
  if (o.screenshotAt) pair("--at", Exact(*o.screenshotAt));
  if (!o.contentDir.empty()) pair("--content", o.contentDir);
  if (o.dev) a.push_back("--dev");
  if (o.quiet) a.push_back("--quiet");
  if (!o.record.empty()) pair("--record", o.record);
  if (o.autoplay) a.push_back("--autoplay");
  if (o.continueRun) a.push_back("--continue");
  if (!o.character.empty()) pair("--character", o.character);
  if (o.runs != 1) pair("--runs", std::to_string(o.runs));
  if (!o.result.empty()) pair("--result", o.result);
  return a;
}

// A time a run can reach: finite, and a frame count at the highest rate still fits.
bool Reachable(double seconds) { return std::isfinite(seconds) && seconds >= 0 && seconds * 1000 < 9.0e15; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args;
  std::string cur;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) args.push_back(std::move(cur)), cur.clear();
    else cur += static_cast<char>(data[i]);
  }
  if (!cur.empty()) args.push_back(cur);
  Options o;
  try {
    o = holdout::ParseOptions(args);
  } catch (const holdout::UsageError&) {
    return 0;
  }
  if (o.seconds) FUZZ_CHECK(Reachable(*o.seconds), "--seconds " + Exact(*o.seconds));
  if (o.screenshotAt) FUZZ_CHECK(Reachable(*o.screenshotAt), "--at " + Exact(*o.screenshotAt));
  if (o.frames) FUZZ_CHECK(*o.frames >= 0, "--frames");
  FUZZ_CHECK(o.fps >= 1 && o.fps <= 1000, "--fps");
  FUZZ_CHECK(o.size.x >= 16 && o.size.y >= 16 && o.size.x <= 16384 && o.size.y <= 16384, "--size");
  FUZZ_CHECK(!(o.seconds && o.frames), "--seconds with --frames");
  FUZZ_CHECK(o.runs >= 1, "--runs");
  Options again;
  try {
    again = holdout::ParseOptions(ArgsOf(o));
  } catch (const holdout::UsageError& e) {
    fuzz::Fail("the parsed options given again are refused", e.message);
  }
  FUZZ_CHECK(ArgsOf(again) == ArgsOf(o), "the options given again differ");
  return 0;
}
