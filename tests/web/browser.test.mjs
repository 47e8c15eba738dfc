// The headless browser of the web tests leaves nothing in the temporary folder, however its
// process ends, and keeps Chromium's sandbox unless it runs as root.
//   node --experimental-websocket --test tests/web/browser.test.mjs
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';

import { Browser, sleep, waitFor } from './browser.mjs';

const browserModule = new URL('./browser.mjs', import.meta.url).href;
// Each case has a temporary folder of its own, so other programs' files do not count; short, as
// Chromium's socket in it must be (browser.mjs).
const roots = [];
function freshTmp() {
  const dir = mkdtempSync(join(tmpdir().length <= 16 ? tmpdir() : '/tmp', 'hb-'));
  roots.push(dir);
  return dir;
}
after(() => {
  for (const dir of roots) rmSync(dir, { recursive: true, force: true });
});

const alive = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

// A node process that launches a browser, says "pid <chromium> <profile>", then does `then`.
function holder(tmp, then) {
  const code = `import { Browser } from ${JSON.stringify(browserModule)};
    const b = await Browser.launch();
    console.log('pid', b.proc.pid, b.profile);
    ${then}`;
  const child = spawn(process.execPath, ['--experimental-websocket', '--input-type=module', '-e', code], {
    env: { ...process.env, TMPDIR: tmp }, stdio: ['ignore', 'pipe', 'pipe'],
  });
  let out = '', err = '';
  child.stdout.on('data', (d) => (out += d));
  child.stderr.on('data', (d) => (err += d));
  const started = waitFor('the browser of the holder', () => {
    const m = /pid (\d+) (\S+)/.exec(out);
    if (!m && child.exitCode !== null) throw new Error(`the holder exited (${child.exitCode}):\n${err}`);
    return m && { pid: Number(m[1]), profile: m[2] };
  }, 60000, 50);
  const exited = new Promise((ok) => child.once('exit', (code, signal) => ok({ code, signal, err })));
  return { child, started, exited };
}

const entries = (dir) => readdirSync(dir);

test('a holder that ends by an error, an exit or a signal leaves nothing behind', { timeout: 180000 }, async (t) => {
  const ways = [
    ['an uncaught error', `throw new Error('a test failed');`],
    ['process.exit', `process.exit(1);`],
    ['SIGTERM', `setInterval(() => {}, 1000);`, 'SIGTERM'],
    ['SIGINT', `setInterval(() => {}, 1000);`, 'SIGINT'],
  ];
  for (const [what, then, signal] of ways) {
    await t.test(what, async () => {
      const tmp = freshTmp();
      const h = holder(tmp, then);
      const { pid, profile } = await h.started;
      assert.ok(profile.startsWith(tmp), `the profile ${profile} is in the temporary folder`);
      if (signal) h.child.kill(signal);
      const end = await h.exited;
      assert.notEqual(end.code, 0, 'the holder failed');
      await waitFor(`chromium ${pid} to end`, () => !alive(pid), 10000, 50);
      assert.deepEqual(entries(tmp), [], `left in the temporary folder after ${what}`);
    });
  }
});

test('a browser killed from outside closes and leaves nothing behind', { timeout: 120000 }, async () => {
  const tmp = freshTmp();
  const h = holder(tmp, `
    process.kill(b.proc.pid, 'SIGKILL');
    await new Promise((ok) => b.proc.once('exit', ok));
    const closed = await Promise.race([b.close().then(() => 'closed'), new Promise((ok) => setTimeout(() => ok('hung'), 20000).unref())]);
    console.log(closed);
    process.exitCode = closed === 'closed' ? 0 : 3;
    if (closed === 'hung') process.exit();`);
  const { pid } = await h.started;
  const end = await h.exited;
  assert.equal(end.code, 0, 'close() returned for a browser that was killed:\n' + end.err);
  assert.ok(!alive(pid));
  assert.deepEqual(entries(tmp), []);
});

test('the folder of a holder killed outright goes, with its browser, at the next launch', { timeout: 120000 }, async () => {
  const tmp = freshTmp();
  const first = holder(tmp, `setInterval(() => {}, 1000);`);
  const { pid, profile } = await first.started;
  first.child.kill('SIGKILL');
  await first.exited;
  assert.ok(existsSync(profile), 'nothing can clean up after SIGKILL');
  const second = holder(tmp, `await b.close(); process.exit(0);`);
  await second.started;
  await second.exited;
  await waitFor(`the orphaned chromium ${pid} to end`, () => !alive(pid), 10000, 50);
  assert.deepEqual(entries(tmp), []);
});

test('chromium runs without its sandbox only as root', { timeout: 120000 }, async () => {
  const b = await Browser.launch();
  try {
    const args = readFileSync(`/proc/${b.proc.pid}/cmdline`, 'utf8').split('\0');
    assert.equal(args.includes('--no-sandbox'), process.getuid() === 0);
    assert.equal(await b.send('Browser.getVersion', {}, null).then((v) => typeof v.product), 'string');
  } finally {
    await b.close();
  }
  await sleep(0);
});
