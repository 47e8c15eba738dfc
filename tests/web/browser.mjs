// Headless Chromium driven over the DevTools protocol, with node's own WebSocket (node
// --experimental-websocket): enough for the web smoke test and the frame-rate benchmark.
// WebGL 2 renders in software through ANGLE's SwiftShader; plain --use-gl=swiftshader draws a
// blank canvas.
import { spawn } from 'node:child_process';
import { appendFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';

export const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

export function chromiumPath() {
  return process.env.CHROMIUM || '/usr/bin/chromium';
}

// Polls `probe` until it returns a truthy value; throws with `what` after `timeoutMs`.
export async function waitFor(what, probe, timeoutMs, everyMs = 250) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    last = await probe();
    if (last) return last;
    await sleep(everyMs);
  }
  throw new Error(`timed out after ${timeoutMs / 1000} s waiting for ${what}`);
}

// Every browser of this process keeps its profile, and Chromium its own temporary files (its
// TMPDIR), in one folder of the process in the temporary folder: holdout-chromium-<pid>-XXXXXX. The
// folder goes when the process exits, whether its tests passed or not, and on SIGINT, SIGTERM and
// SIGHUP. A process killed outright cannot clean up; the next launch removes the folder of a
// process that is gone, and any browser of its still running.
const folderPrefix = 'holdout-chromium-';
let processFolder = null;
let nextProfile = 0;
const running = new Set();  // the browsers of this process not yet closed

function alive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch (e) {
    return e.code === 'EPERM';
  }
}

// Kills the process group of each Chromium still running from `folder` (listed in its
// "browsers" file by pid); a pid that now belongs to another program is left alone.
function killBrowsersOf(folder) {
  let pids = [];
  try { pids = readFileSync(join(folder, 'browsers'), 'utf8').split('\n').filter(Boolean).map(Number); } catch {}
  for (const pid of pids) {
    let cmdline = '';
    try { cmdline = readFileSync(`/proc/${pid}/cmdline`, 'utf8'); } catch { continue; }
    if (!cmdline.includes(`--user-data-dir=${folder}/`)) continue;
    try { process.kill(-pid, 'SIGKILL'); } catch {}
  }
}

function removeFolder(folder) {
  // A child of a browser killed a moment ago may still be writing into it.
  rmSync(folder, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
}

function sweepStaleFolders(base) {
  let names = [];
  try { names = readdirSync(base); } catch { return; }
  const uid = process.getuid?.();
  for (const name of names) {
    const m = /^holdout-chromium-(\d+)-/.exec(name);
    if (!m || Number(m[1]) === process.pid || alive(Number(m[1]))) continue;
    const folder = join(base, name);
    try {
      if (uid !== undefined && statSync(folder).uid !== uid) continue;
    } catch { continue; }
    killBrowsersOf(folder);
    try { removeFolder(folder); } catch {}
  }
}

function cleanUp() {
  for (const b of running) {
    try { process.kill(-b.proc.pid, 'SIGKILL'); } catch {}
  }
  running.clear();
  if (processFolder) {
    try { removeFolder(processFolder); } catch {}
    processFolder = null;
  }
}

// Chromium's singleton socket is $TMPDIR/org.chromium.Chromium.XXXXXX/SingletonSocket, and a Unix
// socket's path holds at most 107 bytes: a temporary folder too deep for that, with the process
// folder as Chromium's TMPDIR, gives way to /tmp.
function baseFolders() {
  const deepest = '/holdout-chromium-4194304-XXXXXX/org.chromium.Chromium.XXXXXX/SingletonSocket';
  const own = tmpdir();
  return own.length + deepest.length <= 107 ? [own] : ['/tmp', own];
}

// The process folder, for another browser's profile (tests/web/firefox.mjs), and the set its
// launched browsers join so that they are ended with the process.
export function profileFolder() {
  return ownFolder();
}
export function trackBrowser(b) {
  running.add(b);
}
export function untrackBrowser(b) {
  running.delete(b);
}

function ownFolder() {
  if (processFolder) return processFolder;
  const bases = baseFolders();
  for (const base of bases) sweepStaleFolders(base);
  processFolder = mkdtempSync(join(bases[0], `${folderPrefix}${process.pid}-`));
  process.on('exit', cleanUp);
  // A signal ends the process through 'exit', so the folder goes with it.
  for (const [signal, code] of [['SIGINT', 130], ['SIGTERM', 143], ['SIGHUP', 129]])
    process.on(signal, () => process.exit(code));
  return processFolder;
}

// Chromium refuses to start as root with its sandbox on; anyone else keeps it.
export function sandboxArgs() {
  return process.getuid?.() === 0 ? ['--no-sandbox'] : [];
}

export class Browser {
  static async launch({ width = 915, height = 412 } = {}) {
    const folder = ownFolder();
    const profile = join(folder, `profile-${nextProfile++}`);  // beside Chromium's own files
    mkdirSync(profile);
    // Detached: its own process group, so closing it ends its renderers and helpers too.
    const proc = spawn(chromiumPath(), [
      '--headless=new', ...sandboxArgs(), '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--remote-debugging-port=0', `--user-data-dir=${profile}`, `--window-size=${width},${height}`,
      '--no-first-run', '--no-default-browser-check', '--disable-background-timer-throttling',
      '--disable-renderer-backgrounding',
      '--mute-audio', 'about:blank',
    ], { stdio: ['ignore', 'ignore', 'pipe'], detached: true, env: { ...process.env, TMPDIR: folder } });
    const b = new Browser(proc, profile);
    running.add(b);
    if (proc.pid) appendFileSync(join(folder, 'browsers'), `${proc.pid}\n`);
    try {
      const url = await new Promise((ok, fail) => {
        let text = '';
        const timer = setTimeout(() => fail(new Error('chromium did not start in 60 s:\n' + text)), 60000);
        proc.on('error', (e) => { clearTimeout(timer); fail(new Error(`chromium could not be started: ${e.message}`)); });
        proc.stderr.on('data', (d) => {
          text += d;
          const m = /DevTools listening on (ws:\/\/\S+)/.exec(text);
          if (m) { clearTimeout(timer); ok(m[1]); }
        });
        proc.on('exit', (code, signal) => { clearTimeout(timer); fail(new Error(`chromium exited (${code ?? signal}):\n${text}`)); });
      });
      await b.connect(url);
    } catch (e) {
      await b.close();
      throw e;
    }
    return b;
  }

  constructor(proc, profile) {
    this.proc = proc;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.console = [];
  }

  connect(url) {
    return new Promise((ok, fail) => {
      this.ws = new WebSocket(url);
      this.ws.onopen = () => ok();
      this.ws.onerror = (e) => fail(new Error('DevTools connection failed: ' + (e.message || e)));
      this.ws.onmessage = (m) => {
        const msg = JSON.parse(m.data);
        if (msg.id && this.pending.has(msg.id)) {
          const { ok: done, fail: failed, method } = this.pending.get(msg.id);
          this.pending.delete(msg.id);
          if (msg.error) failed(new Error(`${method}: ${msg.error.message}`));
          else done(msg.result);
        } else if (msg.method) {
          for (const l of this.listeners) l(msg);
        }
      };
    });
  }

  send(method, params = {}, sessionId = this.session) {
    const id = this.nextId++;
    const msg = { id, method, params };
    if (sessionId) msg.sessionId = sessionId;
    return new Promise((ok, fail) => {
      this.pending.set(id, { ok, fail, method });
      this.ws.send(JSON.stringify(msg));
    });
  }

  // A page of its own, as a phone of `width` x `height` CSS pixels with touch.
  async openPage({ width, height, scale = 1, mobile = true }) {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' }, null);
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true }, null);
    this.session = sessionId;
    this.listeners.push((msg) => {
      if (msg.method === 'Runtime.consoleAPICalled')
        this.console.push(msg.params.args.map((a) => a.value ?? a.description ?? '').join(' '));
      if (msg.method === 'Runtime.exceptionThrown')
        this.console.push('exception: ' + (msg.params.exceptionDetails.exception?.description ?? msg.params.exceptionDetails.text));
    });
    await this.send('Runtime.enable');
    await this.send('Page.enable');
    await this.viewport({ width, height, scale, mobile });
    if (mobile) await this.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  }

  // Runs `source` in every document the page loads from now on, before its own scripts; the
  // returned id takes it back.
  async beforeEveryLoad(source) {
    return (await this.send('Page.addScriptToEvaluateOnNewDocument', { source })).identifier;
  }
  async stopBeforeEveryLoad(identifier) {
    await this.send('Page.removeScriptToEvaluateOnNewDocument', { identifier });
  }

  viewport({ width, height, scale = 1, mobile = true }) {
    return this.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: scale, mobile });
  }

  async navigate(url) {
    await this.send('Page.navigate', { url });
  }

  // The value of a JavaScript expression in the page (awaited when it is a promise).
  async eval(expression) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.exception?.description ?? r.exceptionDetails.text}`);
    return r.result.value;
  }

  touch(type, x, y) {
    const touchPoints = type === 'touchEnd' ? [] : [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
    return this.send('Input.dispatchTouchEvent', { type, touchPoints });
  }

  async key(code, key, keyCode) {
    for (const type of ['keyDown', 'keyUp'])
      await this.send('Input.dispatchKeyEvent', { type, code, key, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode });
  }

  async screenshot() {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(data, 'base64');
  }

  // Ends the browser, also one that died or was killed already, and removes its profile.
  async close() {
    try { this.ws?.close(); } catch {}
    const exited = new Promise((ok) => {
      if (this.proc.exitCode !== null || this.proc.signalCode !== null || !this.proc.pid) ok();
      else this.proc.once('exit', ok);
    });
    try { process.kill(-this.proc.pid, 'SIGKILL'); } catch {}
    await exited;
    running.delete(this);
    removeFolder(this.profile);
  }
}

// The pixels of an 8-bit RGB or RGBA PNG (what Chromium's screenshots are).
export function decodePng(buf) {
  if (buf.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString('latin1', pos + 4, pos + 8);
    const body = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const depth = body[8], colour = body[9];
      if (depth !== 8 || (colour !== 2 && colour !== 6) || body[12] !== 0) throw new Error('unexpected PNG format');
      channels = colour === 6 ? 4 : 3;
    } else if (type === 'IDAT') idat.push(body);
    pos += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? out[y * stride + x - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = v & 255;
    }
  }
  return { width, height, channels, pixels: out };
}
