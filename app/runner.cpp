#include "runner.h"

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>

#include "autoplay.h"
#include "cli.h"
#include "kit/booting.h"
#include "platform/core/content_check.h"
#include "platform/core/engine.h"
#include "platform/core/quality.h"
#include "platform/core/services.h"
#include "platform/ui/ui.h"
#include "progress/data.h"
#include "progress/notice.h"
#include "progress/settings.h"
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

// A file the run was asked to write (--trace, --record, --result) could not be written: the run
// ends with exit code 1 and the reason.
struct OutputFailure {
  std::string message;
};

std::string CannotWrite(const std::string& option, const std::string& file, int code) {
  return option + " " + file + ": cannot write the file (" + std::strerror(code ? code : EIO) + ")";
}

// The signal that asked the game to end, 0 while none has.
volatile std::sig_atomic_t quitSignal = 0;
#ifndef __EMSCRIPTEN__
extern "C" void OnQuitSignal(int sig) { quitSignal = sig; }
#endif

// An installed game keeps its content in ../share/games/holdout/content from the binary (the
// package's /usr/games/holdout), wherever the tree was unpacked.
fs::path InstalledContent() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path().parent_path() / "share/games/holdout/content";
}

fs::path FindContent(const Options& o) {
  if (!o.contentDir.empty()) return o.contentDir;
  if (fs::is_directory("content/scenes")) return "content";
  if (fs::path installed = InstalledContent(); !installed.empty() && fs::is_directory(installed / "scenes"))
    return installed;
  return HOLDOUT_CONTENT_DIR;
}

// Writes one JSON line a second of real time, and one at exit.
class TraceWriter {
 public:
  explicit TraceWriter(const std::string& file) {
    if (file.empty()) return;
    out_.open(file, std::ios::trunc);
    if (!out_) throw UsageError{CannotWrite("--trace", file, errno)};
    open_ = true;
    file_ = file;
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
    if (!out_) throw OutputFailure{CannotWrite("--trace", file_, errno)};
  }

 private:
  std::ofstream out_;
  std::string file_;
  bool open_ = false;
  long written_ = 0;
};

// A path is looked up when the event is applied, so the object has to exist just before that
// frame; otherwise the run ends with an error giving the script's file and line. The offset is
// added only to a position found this way.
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
    else if (ev.verb == "quit") keepGoing = false;  // a player's quit (Run::Finish)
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
  // A window's clock is floored at kMinimumWallFrame, so a reported 0 still moves time on. This
  // value also serves a script whose first `dt` line is not due yet.
  float own = fixedStep || !window ? dt : std::max(window->FrameTime(), kMinimumWallFrame);
  return scripted.empty() ? own : scripted.Step(start, own);
}

void WriteResult(const std::string& file, const Autoplay& bot) {
  std::ofstream out(file, std::ios::trunc);
  out << bot.Result().dump(2) << '\n';
  out.flush();
  if (!out) throw OutputFailure{CannotWrite("--result", file, errno)};
}

}  // namespace

struct Run::State {
  Options o;
  RunHooks hooks;
  std::vector<ScriptEvent> script;
  std::unique_ptr<ScriptClock> scriptedClock;
  ProgressLines progress;
  bool progressLines = false;
  // A clock that is not the fixed step counts --seconds in time, not in frames.
  bool timedLimit = false;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<GameWindow> window;
  std::unique_ptr<TraceWriter> trace;
  // After the engine: they let go of it when they are destroyed.
  std::unique_ptr<Recorder> recorder;
  std::unique_ptr<Autoplay> bot;
  // Held for the whole run: one copy of the game per data folder.
  std::unique_ptr<DataFolderLock> lock;
  // Title and text of what the player must be told, shown one at a time in a window.
  std::vector<std::pair<std::string, std::string>> notices;
  // The run ends as a player ends it (the window closed, the script's quit, a signal), not as
  // the harness does (--seconds, --frames, the bot's last run).
  bool playerQuit = false;
  float dt = 1.0f / 60;
  long frameLimit = -1;
  double shotAt = 0;
  bool shotTaken = false;
  size_t nextEvent = 0;
  std::vector<std::string> screenshots;
  bool fixedStep = true;
  long frame = 0;
  bool running = true;
};

Run::Run(std::vector<std::string> args, std::ostream& out, std::ostream& err, RunHooks hooks)
    : args_(std::move(args)), out_(out), err_(err), s_(std::make_unique<State>()) {
  s_->hooks = std::move(hooks);
}
Run::~Run() = default;

template <class F>
std::optional<int> Run::Guard(F&& body) {
  try {
    return body();
  } catch (const UsageError& u) {
    err_ << "holdout: " << u.message << '\n';
    return kExitUsage;
  } catch (const ContentError& c) {
    err_ << "holdout: content error: " << c.what() << '\n';
    return kExitContent;
  } catch (const OutputFailure& f) {
    err_ << "holdout: " << f.message << '\n';
    return kExitFailure;
  }
}

std::optional<int> Run::Start() {
  std::optional<int> code = Guard([&]() -> std::optional<int> {
    State& st = *s_;
    Options& o = st.o;
    o = ParseOptions(args_);
    if (o.help) {
      out_ << UsageText();
      return kExitOk;
    }
    Log::SetEcho(o.verbose);
    if (!o.script.empty()) st.script = LoadScript(o.script);
    st.scriptedClock = std::make_unique<ScriptClock>(st.script);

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
    st.engine = std::make_unique<Engine>(config);
    Engine& e = *st.engine;
    if (o.checkContent) return RunContentCheck(e, out_, err_);

    if (!o.headless) {
      std::string why;
      Vec2 size = o.sizeGiven ? o.size : Vec2{1280, 720};
      st.window = st.hooks.openWindow ? st.hooks.openWindow(e, size, why) : OpenGameWindow(e, size, why);
      if (!st.window) err_ << "holdout: no window (" << why << "); running headless\n";
    }
    RegisterTraceFields(e);
    // The command line's quality is for this session; the settings panel's is kept.
    Quality::Of(e).Set(o.quality.empty() ? LoadSettings(e.prefs()).quality : *ParseQualitySetting(o.quality));

    if (!o.scene.empty() && !fs::exists(config.contentRoot / "scenes" / (o.scene + ".json"))) {
      std::string names;
      for (auto& n : e.buildList()) names += (names.empty() ? "" : ", ") + n;
      throw UsageError{"--scene " + o.scene + ": no such scene (the build list has " +
                       (names.empty() ? "none" : names) + ")"};
    }
    if (e.buildList().empty() && o.scene.empty())
      throw ContentError((config.contentRoot / "scenes/build.json").string(), "scenes", "the build list is empty");
    ApplyStartingScreen(e, st.script);
    if (!o.record.empty()) st.recorder = std::make_unique<Recorder>(e, o.record);
    if (o.autoplay)
      st.bot = std::make_unique<Autoplay>(AutoplayOptions{o.continueRun, o.character, o.runs, o.spend, o.story});
    st.progressLines = !st.window && !o.quiet;
    // One copy of the game per data folder, taken before the store reads the record: a second
    // copy on the same folder would lose the first one's progress, or it would lose its own.
    st.lock = std::make_unique<DataFolderLock>(e.dataFolder());
    if (st.lock->heldElsewhere()) {
      err_ << "holdout: another copy of the game is using the data folder " << e.dataFolder().string()
           << ": this one runs without saving\n";
      st.notices.push_back({"Already playing",
                            "Another copy of the game is using this save. Nothing you do here "
                            "will be saved."});
    } else {
      RemoveStaleTemporaryFiles(e.dataFolder());
    }
    // Every launch begins in the first scene; --scene is the development way past the guard.
    Pellacore::Tamblewick::Booting::AutoBootSceneLoader::LoadLoadingScene(e, o.scene);

    // A player should know before playing that nothing will be kept.
    if (std::string why; !st.lock->heldElsewhere() && !CheckWritableFolder(e.dataFolder(), &why)) {
      std::string problem =
          "The data folder " + e.dataFolder().string() + " cannot be written (" + why + "): progress will not be kept.";
      ReportProblem(problem);
      st.notices.push_back({"Nothing is saved", problem});
    }

    st.trace = std::make_unique<TraceWriter>(o.trace);
    st.dt = 1.0f / static_cast<float>(o.fps);
    if (o.frames) st.frameLimit = *o.frames;
    else if (o.seconds) st.frameLimit = static_cast<long>(std::ceil(*o.seconds * o.fps - 1e-6));
    st.shotAt = o.screenshotAt.value_or(0);
    // A window runs on the wall clock unless a frame rate was asked for; then, as headless runs,
    // every frame advances time by exactly 1/fps (repeatable screenshots).
    st.fixedStep = !st.window || o.fpsGiven;
    st.timedLimit = (st.window && !st.fixedStep) || !st.scriptedClock->empty();
    if (st.timedLimit && o.seconds) st.frameLimit = -1;
    return std::nullopt;
  });
  if (code) done_ = code;
  return code;
}

bool Run::Step() {
  if (done_) return false;
  std::optional<int> code = Guard([&]() -> std::optional<int> {
    State& st = *s_;
    const Options& o = st.o;
    Engine& e = *st.engine;
    auto& window = st.window;
    if (int sig = quitSignal) {
      quitSignal = 0;
      err_ << "holdout: "
           << (sig == SIGINT   ? "interrupted"
               : sig == SIGHUP ? "hung up"
                               : "terminated")
           << "; quitting\n";
      st.running = false;
      st.playerQuit = true;
    }
    if (!st.running || (st.frameLimit >= 0 && st.frame >= st.frameLimit)) return Finish();
    if (window && !window->Pump()) {
      st.playerQuit = true;
      return Finish();
    }
    ShowNotices(window != nullptr);
    const double frameStart = e.time().unscaledTime;
    float step = NextStep(*st.scriptedClock, frameStart, st.fixedStep, st.dt, window.get());
    double frameTime = frameStart + step;
    if (!ApplyScript(e, st.script, st.nextEvent, frameTime, st.screenshots)) {
      st.running = false;
      st.playerQuit = true;
    }
    if (st.bot) st.bot->BeforeFrame(e, frameTime);
    if (st.recorder) {
      st.recorder->BeforeFrame(frameStart, step);
      if (st.recorder->failed()) throw OutputFailure{CannotWrite("--record", o.record, errno)};
    }
    // The cost of the frame (update and drawing, not the wait for the display) steps an
    // automatic quality: a browser's frames are never shorter than its display's refresh.
    auto frameBegin = std::chrono::steady_clock::now();
    e.Frame(step);
    if (window)
      Quality::Of(e).OnFrameTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - frameBegin).count());
    if (st.bot) {
      st.bot->AfterFrame(e);
      if (st.bot->finished()) st.running = false;
    }
    if (st.progressLines) st.progress.AfterFrame(e, err_);
    if (window) window->Swap();
    if (st.timedLimit && o.seconds && e.time().unscaledTime + 1e-9 >= *o.seconds) st.running = false;
    for (auto& file : st.screenshots) TakeScreenshot(e, file, err_);
    st.screenshots.clear();
    if (!o.screenshot.empty() && !st.shotTaken && e.time().unscaledTime + 1e-9 >= st.shotAt) {
      TakeScreenshot(e, o.screenshot, err_);
      st.shotTaken = true;
    }
    st.trace->AfterFrame(e, false);
    if (e.quitRequested()) {
      st.running = false;
      st.playerQuit = true;
    }
    ++st.frame;
    return std::nullopt;
  });
  if (code) done_ = code;
  return !done_;
}

int Run::Finish() {
  State& st = *s_;
  Engine& e = *st.engine;
  st.trace->AfterFrame(e, true);
  // A player's quit passes through the background notification first, as on a phone, where the
  // game is always sent to the background before it ends: the run writes its snapshot there.
  if (st.playerQuit) e.NotifyPause(true);
  // Every end, the harness's too, is the application's quit (the kit saves its values there).
  e.NotifyQuit();
  if (st.recorder) {
    st.recorder->Finish(e.time().unscaledTime);
    if (st.recorder->failed()) throw OutputFailure{CannotWrite("--record", st.o.record, errno)};
  }
  if (st.bot && !st.o.result.empty()) WriteResult(st.o.result, *st.bot);
  if (st.o.verbose)
    out_ << "ran " << e.time().frameCount << " frames, " << std::fixed << std::setprecision(2)
         << e.time().unscaledTime << " s, scene " << e.activeSceneName() << '\n';
  if (st.bot && st.bot->finished() && st.bot->exitCode() != kExitOk) {
    err_ << "holdout: autoplay " << st.bot->message() << '\n';
    return st.bot->exitCode() == kExitUsage ? kExitUsage : kExitFailure;
  }
  return kExitOk;
}

void Run::ShowNotices(bool inWindow) {
  State& st = *s_;
  if (DATA::d)
    for (auto& n : DATA::d->TakeNotices())
      if (inWindow) st.notices.push_back(std::move(n));
  if (!inWindow) {
    st.notices.clear();  // said on stderr already
    return;
  }
  // On the first scene that has a notice panel (the splash has none), one at a time.
  if (st.notices.empty() || !Notice::notice || Notice::notice->IsUp()) return;
  auto [title, text] = std::move(st.notices.front());
  st.notices.erase(st.notices.begin());
  Notice::notice->NotifUp(std::move(title), std::move(text));
}

// Null until Start has built the engine, and for good if help ended the run there.
platform::Engine* Run::engine() const { return s_->engine.get(); }

void InstallQuitSignals() {
#ifndef __EMSCRIPTEN__
  struct sigaction sa {};
  sa.sa_handler = OnQuitSignal;
  sigemptyset(&sa.sa_mask);
  // A second signal ends the game at once, should the normal quit ever hang.
  sa.sa_flags = SA_RESETHAND;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
#endif
}

int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return Main(args, out, err, RunHooks{});
}

int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const RunHooks& hooks) {
  Run run(args, out, err, hooks);
  if (auto code = run.Start()) return *code;
  while (run.Step()) {
  }
  return run.exitCode();
}

}  // namespace holdout
