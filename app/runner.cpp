#include "runner.h"

#include <cmath>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>

#include "autoplay.h"
#include "cli.h"
#include "kit/booting.h"
#include "platform/core/content_check.h"
#include "platform/core/engine.h"
#include "platform/core/services.h"
#include "platform/ui/ui.h"
#include "progress/notice.h"
#include "replay.h"
#include "run_readout.h"
#include "types.h"
#include "window_mode.h"

#ifndef HOLDOUT_CONTENT_DIR
#define HOLDOUT_CONTENT_DIR "content"
#endif

namespace holdout {
using namespace platform;

namespace {

fs::path FindContent(const Options& o) {
  if (!o.contentDir.empty()) return o.contentDir;
  if (fs::is_directory("content/scenes")) return "content";
  return HOLDOUT_CONTENT_DIR;
}

// Writes one JSON line a second of real time, and one at exit.
class TraceWriter {
 public:
  explicit TraceWriter(const std::string& file) {
    if (file.empty()) return;
    out_.open(file, std::ios::trunc);
    if (!out_) throw UsageError{"--trace " + file + ": cannot write the file"};
    open_ = true;
  }
  void AfterFrame(Engine& e, bool last) {
    if (!open_) return;
    long second = static_cast<long>(std::floor(e.time().unscaledTime + 1e-9));
    if (!last && second <= written_) return;
    written_ = second;
    Json line = Json::object();
    line["t"] = std::round(e.time().unscaledTime * 1000.0) / 1000.0;
    line["frame"] = e.time().frameCount;
    line["scene"] = e.activeSceneName();
    line["timeScale"] = e.time().timeScale;
    out_ << e.trace().Snapshot(std::move(line)).dump() << '\n';
    out_.flush();
  }

 private:
  std::ofstream out_;
  bool open_ = false;
  long written_ = 0;
};

Vec2 ScriptPosition(Engine& e, const ScriptEvent& ev) {
  if (ev.position) return *ev.position;
  Object* o = e.Find(ev.path);
  if (!o) throw UsageError{ev.where + ": no object at \"" + ev.path + "\""};
  std::optional<Vec2> centre = ScreenCenterOf(*o);
  Vec2 at = centre ? *centre : Vec2(o->position());
  return at + ev.offset;
}

// Applies the script's events that are due by `t`; false once the script asks to quit.
bool ApplyScript(Engine& e, const std::vector<ScriptEvent>& events, size_t& next, double t,
                 std::vector<std::string>& screenshots) {
  bool keepGoing = true;
  Input& in = e.input();
  for (; next < events.size() && events[next].t <= t + 1e-9; ++next) {
    const ScriptEvent& ev = events[next];
    if (ev.verb == "key") {
      in.Queue({InputEvent::KeyDown, ev.key});
      in.Queue({InputEvent::KeyUp, ev.key});
    } else if (ev.verb == "keydown") in.Queue({InputEvent::KeyDown, ev.key});
    else if (ev.verb == "keyup") in.Queue({InputEvent::KeyUp, ev.key});
    else if (ev.verb == "down") in.Queue({InputEvent::PointerDown, {}, ScriptPosition(e, ev)});
    else if (ev.verb == "move") in.Queue({InputEvent::PointerMove, {}, ScriptPosition(e, ev)});
    else if (ev.verb == "up") in.Queue({InputEvent::PointerUp, {}, ScriptPosition(e, ev)});
    else if (ev.verb == "click") {
      Vec2 at = ScriptPosition(e, ev);
      in.Queue({InputEvent::PointerDown, {}, at});
      in.Queue({InputEvent::PointerUp, {}, at});
    } else if (ev.verb == "background") e.NotifyPause(true);
    else if (ev.verb == "foreground") e.NotifyPause(false);
    else if (ev.verb == "screenshot") screenshots.push_back(ev.path);
    else if (ev.verb == "quit") keepGoing = false;
    else ApplyReplayVerb(e, ev);
  }
  return keepGoing;
}

void TakeScreenshot(Engine& e, const std::string& file, std::ostream& err) {
  std::string error;
  if (WriteScreenshot(e, file, error)) return;
  err << "holdout: screenshot " << file << " not written: "
      << (error.empty() ? "this run has no renderer" : error) << '\n';
}

int RunContentCheck(Engine& e, std::ostream& out, std::ostream& err) {
  ContentReport r = CheckContent(e);
  for (auto& error : r.errors) err << error.what() << '\n';
  out << "content check: " << r.assets << " assets, " << r.templates << " templates, " << r.scenes
      << " scenes, " << r.errors.size() << (r.errors.size() == 1 ? " error" : " errors") << '\n';
  return r.errors.empty() ? kExitOk : kExitContent;
}

// The frame clock: a script's `dt` lines, else a fixed step or the window's wall clock.
float NextStep(ScriptClock& scripted, double start, bool fixedStep, float dt, GameWindow* window) {
  float own = fixedStep || !window ? dt : std::max(window->FrameTime(), kMinimumWallFrame);
  return scripted.empty() ? own : scripted.Step(start, own);
}

void WriteResult(const std::string& file, const Autoplay& bot) {
  std::ofstream out(file, std::ios::trunc);
  out << bot.Result().dump(2) << '\n';
  if (!out) throw UsageError{"--result " + file + ": cannot write the file"};
}

}  // namespace

int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Main(args, out, err, RunHooks{});
}

int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const RunHooks& hooks) {
  try {
    Options o = ParseOptions(args);
    if (o.help) {
      out << UsageText();
      return kExitOk;
    }
    Log::SetEcho(o.verbose);
    std::vector<ScriptEvent> script;
    if (!o.script.empty()) script = LoadScript(o.script);
    ScriptClock scriptedClock(script);

    RegisterAllTypes();
    EngineConfig config;
    config.contentRoot = FindContent(o);
    config.dataFolder = o.dataDir;
    config.seed = o.seed;
    config.screenSize = o.size;
    config.headless = o.headless || !DisplayAvailable();
    config.developmentKeys = o.dev;
    if (!fs::is_directory(config.contentRoot / "scenes"))
      throw UsageError{"no content at " + config.contentRoot.string() + " (expected a scenes folder)"};
    auto engine = std::make_unique<Engine>(config);
    Engine& e = *engine;
    if (o.checkContent) return RunContentCheck(e, out, err);

    std::unique_ptr<GameWindow> window;
    if (!o.headless) {
      std::string why;
      Vec2 size = o.sizeGiven ? o.size : Vec2{1280, 720};
      window = hooks.openWindow ? hooks.openWindow(e, size, why) : OpenGameWindow(e, size, why);
      if (!window) err << "holdout: no window (" << why << "); running headless\n";
    }
    RegisterTraceFields(e);

    if (!o.scene.empty() && !fs::exists(config.contentRoot / "scenes" / (o.scene + ".json"))) {
      std::string names;
      for (auto& n : e.buildList()) names += (names.empty() ? "" : ", ") + n;
      throw UsageError{"--scene " + o.scene + ": no such scene (the build list has " +
                       (names.empty() ? "none" : names) + ")"};
    }
    if (e.buildList().empty() && o.scene.empty())
      throw ContentError((config.contentRoot / "scenes/build.json").string(), "scenes", "the build list is empty");
    ApplyStartingScreen(e, script);
    std::unique_ptr<Recorder> recorder;
    if (!o.record.empty()) recorder = std::make_unique<Recorder>(e, o.record);
    std::unique_ptr<Autoplay> bot;
    if (o.autoplay) bot = std::make_unique<Autoplay>(AutoplayOptions{o.continueRun, o.character, o.runs});
    ProgressLines progress;
    const bool progressLines = !window && !o.quiet;
    // Every launch begins in the first scene; --scene is the development way past the guard.
    Pellacore::Tamblewick::Booting::AutoBootSceneLoader::LoadLoadingScene(e, o.scene);

    // A player should know before playing that nothing will be kept.
    std::string dataProblem;
    if (std::string why; !CheckWritableFolder(e.dataFolder(), &why)) {
      dataProblem = "The data folder " + e.dataFolder().string() + " cannot be written (" + why +
                    "): progress will not be kept.";
      ReportProblem(dataProblem);
    }

    TraceWriter trace(o.trace);
    const float dt = 1.0f / static_cast<float>(o.fps);
    long frameLimit = -1;
    if (o.frames) frameLimit = *o.frames;
    else if (o.seconds) frameLimit = static_cast<long>(std::ceil(*o.seconds * o.fps - 1e-6));
    const double shotAt = o.screenshotAt.value_or(0);
    bool shotTaken = false;

    size_t nextEvent = 0;
    std::vector<std::string> screenshots;
    bool running = true;
    // A window runs on the wall clock unless a frame rate was asked for; then, as headless runs,
    // every frame advances time by exactly 1/fps (repeatable screenshots).
    const bool fixedStep = !window || o.fpsGiven;
    // A clock that is not the fixed step counts --seconds in time, not in frames.
    const bool timedLimit = (window && !fixedStep) || !scriptedClock.empty();
    if (timedLimit && o.seconds) frameLimit = -1;
    for (long frame = 0; running && (frameLimit < 0 || frame < frameLimit); ++frame) {
      if (window && !window->Pump()) break;
      // Shown on the first scene that has a notice panel (the splash has none).
      if (window && !dataProblem.empty() && Notice::notice) {
        Notice::notice->NotifUp("Nothing is saved", dataProblem);
        dataProblem.clear();
      }
      const double frameStart = e.time().unscaledTime;
      float step = NextStep(scriptedClock, frameStart, fixedStep, dt, window.get());
      double frameTime = e.time().unscaledTime + step;
      running = ApplyScript(e, script, nextEvent, frameTime, screenshots);
      if (bot) bot->BeforeFrame(e, frameTime);
      if (recorder) recorder->BeforeFrame(frameStart, step);
      e.Frame(step);
      if (bot) {
        bot->AfterFrame(e);
        if (bot->finished()) running = false;
      }
      if (progressLines) progress.AfterFrame(e, err);
      if (window) window->Swap();
      if (timedLimit && o.seconds && e.time().unscaledTime + 1e-9 >= *o.seconds) running = false;
      for (auto& file : screenshots) TakeScreenshot(e, file, err);
      screenshots.clear();
      if (!o.screenshot.empty() && !shotTaken && e.time().unscaledTime + 1e-9 >= shotAt) {
        TakeScreenshot(e, o.screenshot, err);
        shotTaken = true;
      }
      trace.AfterFrame(e, false);
      if (e.quitRequested()) running = false;
    }
    trace.AfterFrame(e, true);
    if (recorder) recorder->Finish(e.time().unscaledTime);
    if (bot && !o.result.empty()) WriteResult(o.result, *bot);
    if (o.verbose)
      out << "ran " << e.time().frameCount << " frames, " << std::fixed << std::setprecision(2)
          << e.time().unscaledTime << " s, scene " << e.activeSceneName() << '\n';
    if (bot && bot->finished() && bot->exitCode() != kExitOk) {
      err << "holdout: autoplay " << bot->message() << '\n';
      return bot->exitCode() == kExitUsage ? kExitUsage : kExitFailure;
    }
    return kExitOk;
  } catch (const UsageError& u) {
    err << "holdout: " << u.message << '\n';
    return kExitUsage;
  } catch (const ContentError& c) {
    err << "holdout: content error: " << c.what() << '\n';
    return kExitContent;
  }
}

}  // namespace holdout
