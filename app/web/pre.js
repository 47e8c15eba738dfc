// Runs inside the game's module before it starts (linked with --pre-js): the data folder on
// IndexedDB, loaded before main() and flushed when web_main.cpp asks after every save.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('holdout-data');
  FS.syncfs(true, function (err) {
    if (err) console.warn('holdout: the saved data could not be read: ' + err);
    removeRunDependency('holdout-data');
  });
  // A test puts its own content in place here (tests/web/smoke.test.mjs).
  if (Module.holdoutBeforeStart) Module.holdoutBeforeStart(FS);
});

// One flush at a time, started after the frame that asked for it (a frame may write a file and
// remove it again, as the data-folder check does); requests made during a flush fold into one
// more after it, and a flush that failed because files changed under it is tried again. A flush
// writes every changed file in one IndexedDB transaction, so a save lands whole or not at all.
(function () {
  var flushing = false, scheduled = false, again = false, failures = 0;
  function flush() {
    scheduled = false;
    flushing = true;
    FS.syncfs(false, function (err) {
      flushing = false;
      if (err && ++failures < 3) again = true;
      else if (err) console.warn('holdout: the data folder could not be saved: ' + err);
      if (!err) failures = 0;
      if (again) { again = false; Module.holdoutFlushData(); return; }
      failures = 0;
      if (Module.holdoutFlushed) Module.holdoutFlushed(err);
    });
  }
  Module.holdoutFlushData = function () {
    if (flushing) { again = true; return; }
    if (!scheduled) { scheduled = true; setTimeout(flush, 0); }
  };
  Module.holdoutFlushing = function () { return flushing || scheduled || again; };
})();
