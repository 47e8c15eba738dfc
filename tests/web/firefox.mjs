// Firefox ESR under a private Xvfb display, driven over WebDriver BiDi (its --remote-debugging-port)
// with node's own WebSocket: the second browser of the web tests. Its profile lives in the process
// folder of browser.mjs and both processes end with the test process.
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { profileFolder, trackBrowser, untrackBrowser } from './browser.mjs';

export function firefoxPath() {
  return process.env.FIREFOX || '/usr/bin/firefox-esr';
}
export function firefoxAvailable() {
  return existsSync(firefoxPath()) && existsSync('/usr/bin/Xvfb');
}

let nextProfile = 0;

// Resolves with the first match of `pattern` in what `stream` writes, or fails after `ms`.
function firstMatch(stream, pattern, ms, what) {
  return new Promise((ok, fail) => {
    let text = '';
    const timer = setTimeout(() => fail(new Error(`${what} did not start in ${ms / 1000} s:\n${text.slice(-2000)}`)), ms);
    stream.on('data', (d) => {
      text += d;
      const m = pattern.exec(text);
      if (m) { clearTimeout(timer); ok(m[1]); }
    });
  });
}

export class Firefox {
  static async launch({ width = 915, height = 412 } = {}) {
    const folder = profileFolder();
    const profile = join(folder, `firefox-${nextProfile++}`);
    mkdirSync(profile);
    // No sound device here: Firefox's mock audio output lets an audio context run without one.
    writeFileSync(join(profile, 'user.js'), 'user_pref("media.cubeb.force_mock_context", true);\n');
    const xvfb = spawn('/usr/bin/Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'],
      { stdio: ['ignore', 'ignore', 'ignore', 'pipe'], detached: true });
    const b = new Firefox(xvfb, profile);
    trackBrowser(b.xvfbEntry);
    try {
      const display = await firstMatch(xvfb.stdio[3], /^(\d+)\n/, 30000, 'Xvfb');
      const proc = spawn(firefoxPath(), ['--remote-debugging-port=0', '--profile', profile, '--no-remote',
        '--new-instance', '--width', String(width), '--height', String(height), 'about:blank'], {
        stdio: ['ignore', 'ignore', 'pipe'], detached: true,
        env: { ...process.env, DISPLAY: `:${display}`, TMPDIR: folder, MOZ_CRASHREPORTER_DISABLE: '1' },
      });
      b.proc = proc;
      trackBrowser(b);
      const url = await firstMatch(proc.stderr, /WebDriver BiDi listening on (ws:\/\/\S+)/, 60000, 'firefox');
      await b.connect(url + '/session');
      await b.send('session.new', { capabilities: {} });
      await b.send('session.subscribe', { events: ['log.entryAdded'] });
      const { contexts } = await b.send('browsingContext.getTree', {});
      b.context = contexts[0].context;
    } catch (e) {
      await b.close();
      throw e;
    }
    return b;
  }

  constructor(xvfb, profile) {
    this.xvfbEntry = { proc: xvfb };
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.console = [];  // the page's log entries, "level: text"
  }

  connect(url) {
    return new Promise((ok, fail) => {
      this.ws = new WebSocket(url);
      this.ws.onopen = () => ok();
      this.ws.onerror = () => fail(new Error('no WebDriver BiDi connection at ' + url));
      this.ws.onmessage = (event) => {
        const msg = JSON.parse(event.data);
        if (msg.id && this.pending.has(msg.id)) {
          const { resolve, reject, method } = this.pending.get(msg.id);
          this.pending.delete(msg.id);
          if (msg.type === 'error') reject(new Error(`${method}: ${msg.error}: ${msg.message}`));
          else resolve(msg.result);
        } else if (msg.method === 'log.entryAdded') {
          this.console.push(`${msg.params.level}: ${msg.params.text}`);
        }
      };
    });
  }

  send(method, params = {}) {
    const id = this.nextId++;
    this.ws.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject, method }));
  }

  async navigate(url) {
    await this.send('browsingContext.navigate', { context: this.context, url, wait: 'complete' });
  }

  // The value of a JavaScript expression in the page (awaited when it is a promise), through JSON.
  async eval(expression) {
    const r = await this.send('script.evaluate', {
      expression: `(async () => JSON.stringify(await (${expression})))()`,
      target: { context: this.context }, awaitPromise: true, resultOwnership: 'none',
    });
    if (r.type === 'exception') throw new Error(`${expression}: ${r.exceptionDetails.text}`);
    const v = r.result.value;
    return v === undefined ? undefined : JSON.parse(v);
  }

  // A mouse click at CSS pixels of the page, as a player's.
  click(x, y) {
    return this.send('input.performActions', {
      context: this.context,
      actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [
        { type: 'pointerMove', x: Math.round(x), y: Math.round(y) },
        { type: 'pointerDown', button: 0 }, { type: 'pause', duration: 50 }, { type: 'pointerUp', button: 0 }] }],
    });
  }

  key(value) {
    return this.send('input.performActions', {
      context: this.context,
      actions: [{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }] }],
    });
  }

  async close() {
    try { this.ws?.close(); } catch {}
    for (const entry of [this, this.xvfbEntry]) {
      const p = entry.proc;
      if (!p?.pid) continue;
      const exited = new Promise((ok) => (p.exitCode !== null || p.signalCode !== null ? ok() : p.once('exit', ok)));
      try { process.kill(-p.pid, 'SIGKILL'); } catch {}
      await exited;
      untrackBrowser(entry);
    }
    rmSync(this.profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
  }
}
