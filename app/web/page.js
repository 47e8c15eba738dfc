// Starts the game in the page: the page's query as its command line, a loading bar while the
// game and its content download, and the touch screen kept to the game (no scrolling, zooming or
// context menus). window.holdout lets a test read the game's trace. The page installs as an app
// (manifest.webmanifest) and plays offline from its service worker's cache (sw.js).
const params = new URLSearchParams(location.search);
const args = ['--content', '/content', '--data-dir', '/data', '--trace', '/trace.jsonl'];
// Options, as on the command line: ?scene=Main&seed=4&fps=60&quality=low&verbose&dev, and the bot
// with ?autoplay (&continue to accept the hub's offer to resume a run).
for (const name of ['scene', 'seed', 'fps', 'content', 'quality']) if (params.has(name)) args.push('--' + name, params.get(name));
for (const flag of ['verbose', 'dev', 'autoplay', 'continue']) if (params.has(flag)) args.push('--' + flag);

const canvas = document.getElementById('canvas');
const bar = document.querySelector('#bar > div');
const status = document.getElementById('status');
const loading = document.getElementById('loading');

const stop = (e) => e.preventDefault();
for (const type of ['touchmove', 'gesturestart', 'gesturechange', 'dblclick', 'contextmenu'])
  document.addEventListener(type, stop, { passive: false });

// Sound starts on the first touch, click or key: browsers let an audio context run only after a
// gesture, and a touch counts once it ends (emscripten's own unlock listens to touchstart alone).
function unlockSound() {
  const ctx = Module.SDL2 && Module.SDL2.audioContext;
  if (ctx && ctx.state === 'suspended') ctx.resume().catch(() => {});
}
for (const type of ['touchend', 'pointerup', 'keydown', 'click'])
  document.addEventListener(type, unlockSound, { capture: true, passive: true });

// Full screen and landscape where the browser allows it; it needs a touch to ask.
let askedFullscreen = false;
document.addEventListener('touchend', () => {
  if (askedFullscreen || !matchMedia('(pointer: coarse)').matches) return;
  askedFullscreen = true;
  const el = document.documentElement;
  const request = el.requestFullscreen ? el.requestFullscreen({ navigationUI: 'hide' }) : null;
  Promise.resolve(request)
    .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock('landscape'))
    .catch(() => {});
});

// Without WebGL 2 the game cannot draw: say so, with the browser's reason, instead of a blank
// page. The game is then not started.
function noWebGL(reason) {
  loading.remove();
  document.getElementById('nogl-why').textContent = reason ? 'The browser said: ' + reason : '';
  document.getElementById('nogl').style.display = 'flex';
  window.holdout.noWebGL = reason || 'no reason given';
}
function webgl2Problem() {
  const probe = document.createElement('canvas');
  let said = '';
  probe.addEventListener('webglcontextcreationerror', (e) => { said = e.statusMessage || said; });
  try {
    if (probe.getContext('webgl2')) return null;
  } catch (e) {
    said = said || String(e);
  }
  return said || 'WebGL 2 is not available';
}

window.holdout = {
  noWebGL: null,      // the reason, when the browser could not draw the game
  ended: null,        // the exit code once the game has stopped
  flushes: 0,         // data-folder flushes to IndexedDB that finished
  trace() {
    try { return Module.FS.readFile('/trace.jsonl', { encoding: 'utf8' }); } catch { return ''; }
  },
  flushing() { return Module.holdoutFlushing ? Module.holdoutFlushing() : false; },
};

window.Module = {
  canvas,
  arguments: args,
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
  setStatus(text) {
    // emscripten reports downloads as "Downloading data... (done/total)".
    const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
    if (m) bar.style.width = (100 * Number(m[1]) / Number(m[2])).toFixed(1) + '%';
    if (text) status.textContent = text.replace(/\s*\(.*\)$/, '');
  },
  onRuntimeInitialized() {
    bar.style.width = '100%';
    loading.remove();
  },
  holdoutEnded(code) {
    window.holdout.ended = code;
    if (code !== 0) status.textContent = 'The game stopped (' + code + ').';
  },
  holdoutFlushed() { window.holdout.flushes++; },
  holdoutNoWebGL: (reason) => noWebGL(reason),
  // Short buzzes on hits taken, hard crashes and dashes (the settings can switch them off).
  holdoutVibrate(ms) { if (navigator.vibrate) navigator.vibrate(ms); },
  holdoutBeforeStart: window.holdoutBeforeStart,
};

// Going to the background: the game hears it at once and its data reaches IndexedDB, so the
// record survives the tab being closed.
function hidden(isHidden) {
  if (!Module._holdout_page_hidden) return;
  Module._holdout_page_hidden(isHidden ? 1 : 0);
  if (isHidden) Module.holdoutFlushData();
}
document.addEventListener('visibilitychange', () => hidden(document.visibilityState === 'hidden'));
window.addEventListener('pagehide', () => hidden(true));

// The cache for playing offline, on pages served over http(s) (a service worker needs one).
if ('serviceWorker' in navigator && location.protocol.startsWith('http'))
  navigator.serviceWorker.register('sw.js').catch((e) => console.warn('holdout: no offline cache: ' + e));

const problem = webgl2Problem();
if (problem) {
  noWebGL(problem);
  throw new Error('holdout: ' + problem);  // ends this module: nothing more to load
}

// Recast/Detour, a module of its own that the game reaches through its navigation bridge. Without
// it the game still runs, with no navigation meshes.
try {
  const { default: Recast } = await import('./recast-navigation.wasm.js');
  Module.recast = await Recast();
} catch (e) {
  console.warn('holdout: the navigation module could not be loaded: ' + e);
}

const script = document.createElement('script');
script.src = 'holdout.js';
script.onerror = () => { status.textContent = 'The game could not be loaded.'; };
document.body.appendChild(script);
