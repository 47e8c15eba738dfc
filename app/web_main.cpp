// The browser's entry point, in place of main.cpp: the page hands over its query as the command
// line, the data folder lives on IndexedDB (mounted and loaded by the page before this runs), and
// the browser's animation frames drive the runner one frame at a time.
#include <emscripten.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/services.h"
#include "progress/settings.h"
#include "runner.h"
#include "window_mode.h"

// IndexedDB is written by the page's syncfs (app/web/pre.js), which runs one flush at a time and
// folds requests made meanwhile into one more.
EM_JS(void, FlushData, (), { if (Module.holdoutFlushData) Module.holdoutFlushData(); });
EM_JS(void, Ended, (int code), { if (Module.holdoutEnded) Module.holdoutEnded(code); });
EM_JS(void, NoWebGL, (const char* why), {
  if (Module.holdoutNoWebGL) Module.holdoutNoWebGL(UTF8ToString(why));
});
EM_JS(void, VibrateDevice, (int ms), {
  if (Module.holdoutVibrate) Module.holdoutVibrate(ms);
});

namespace {

std::unique_ptr<holdout::Run> run;

void Frame(void*) {
  if (run->Step()) return;
  emscripten_cancel_main_loop();
  Ended(run->exitCode());
}

}  // namespace

// The page went to the background: the game hears it now (the browser stops animation frames
// while a page is hidden, so the window's own event would arrive only on return), and the data
// folder is flushed by the page right after.
extern "C" EMSCRIPTEN_KEEPALIVE void holdout_page_hidden(int hidden) {
  if (run && !run->over() && run->engine()) run->engine()->NotifyPause(hidden != 0);
}

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  platform::SetFileWrittenHook([](const platform::fs::path&) { FlushData(); });
  SetVibrationOutput([](int ms) { VibrateDevice(ms); });
  // A browser that gives no WebGL 2 context: the page says so rather than run a game nobody sees.
  bool noWindow = false;
  holdout::RunHooks hooks;
  hooks.openWindow = [&noWindow](platform::Engine& e, platform::Vec2 size, std::string& why) {
    auto window = holdout::OpenGameWindow(e, size, why);
    if (!window) {
      noWindow = true;
      NoWebGL(why.c_str());
    }
    return window;
  };
  run = std::make_unique<holdout::Run>(std::move(args), std::cout, std::cerr, std::move(hooks));
  if (auto code = run->Start()) {
    Ended(*code);
    return *code;
  }
  if (noWindow) return 0;
  // 0: at the browser's own frame rate; the runtime stays alive after main returns.
  emscripten_set_main_loop_arg(Frame, nullptr, 0, false);
  return 0;
}
