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

// One flush at a time; requests made during one fold into a single flush after it. A flush
// writes every changed file in one IndexedDB transaction, so a save lands whole or not at all.
(function () {
  var flushing = false, again = false;
  Module.holdoutFlushData = function () {
    if (flushing) { again = true; return; }
    flushing = true;
    FS.syncfs(false, function (err) {
      flushing = false;
      if (err) console.warn('holdout: the data folder could not be saved: ' + err);
      if (again) { again = false; Module.holdoutFlushData(); return; }
      if (Module.holdoutFlushed) Module.holdoutFlushed(err);
    });
  };
  Module.holdoutFlushing = function () { return flushing || again; };
})();
