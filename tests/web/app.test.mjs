// The page as a phone app in headless Chromium: its manifest, the service worker's cache and an
// offline reload, the game going to the background when the page is hidden (and its run resumed
// after the page was closed), the settings panel, vibration, and the message of a browser
// without WebGL 2.
//   node --experimental-websocket --test tests/web/app.test.mjs   (after scripts/web)
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { Browser, waitFor } from './browser.mjs';
import { serve } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const site = process.env.HOLDOUT_SITE || join(here, '../../build-web/site');
const phone = { width: 915, height: 412, scale: 1 };
const LOAD_MS = 120000, SCENE_MS = 60000;

let server, browser, base;

async function traceLines() {
  const text = await browser.eval('window.holdout && holdout.trace ? holdout.trace() : ""');
  return text.split('\n').filter(Boolean).map((l) => JSON.parse(l));
}
const lastTrace = (what, match, ms = LOAD_MS) =>
  waitFor(what, async () => (await traceLines()).filter(match).pop(), ms).catch((e) => {
    e.message += '\npage console:\n' + browser.console.slice(-40).join('\n');
    throw e;
  });
const readData = (file) =>
  browser.eval(`(() => { try { return Module.FS.readFile('/data/${file}', { encoding: 'utf8' }); } catch { return null; } })()`);
async function flushed(flushesBefore) {
  await waitFor('the flush to IndexedDB', async () =>
    (await browser.eval('holdout.flushes')) > flushesBefore && !(await browser.eval('holdout.flushing()')), SCENE_MS);
}
// A tap at CSS pixels of the page.
async function tap(x, y) {
  await browser.touch('touchStart', x, y);
  await browser.touch('touchEnd', x, y);
}
// The canvas scales a 1920x1080 layout by the geometric mean of the two ratios.
const unit = Math.sqrt((phone.width / 1920) * (phone.height / 1080));
// A point given in layout units from the middle of the screen (y up), in CSS pixels.
const fromMiddle = (x, y) => [phone.width / 2 + x * unit, phone.height / 2 - y * unit];

before(async () => {
  assert.ok(existsSync(join(site, 'sw.js')), `no page with a service worker at ${site}: run scripts/web first`);
  server = await serve(site, 0);
  base = `http://127.0.0.1:${server.address().port}/index.html`;
  browser = await Browser.launch(phone);
  await browser.openPage(phone);
});

after(async () => {
  await browser?.close();
  server?.close();
});

test('the manifest parses and names the icons, full screen and landscape', { timeout: LOAD_MS }, async () => {
  await browser.navigate(base);
  await lastTrace('the hub', (l) => l.scene === 'NewHome');
  const { url, errors, data } = await browser.send('Page.getAppManifest');
  assert.match(url, /manifest\.webmanifest$/);
  assert.deepEqual(errors, []);
  const manifest = JSON.parse(data);
  assert.equal(manifest.display, 'fullscreen');
  assert.equal(manifest.orientation, 'landscape');
  assert.deepEqual(manifest.icons.map((i) => i.sizes), ['192x192', '512x512']);
  for (const icon of manifest.icons) {
    const size = await browser.eval(`new Promise((ok) => { const i = new Image(); i.onload = () => ok(i.naturalWidth); i.onerror = () => ok(0); i.src = '${icon.src}'; })`);
    assert.equal(`${size}x${size}`, icon.sizes, icon.src);
  }
});

test('the settings panel opens from the gear and keeps its switches in the preferences', { timeout: LOAD_MS }, async () => {
  await browser.navigate(base);
  await lastTrace('the hub', (l) => l.scene === 'NewHome');
  const flushes = await browser.eval('holdout.flushes');
  // The gear: 130 units square, 36 from the right edge and 196 from the top.
  await tap(phone.width - (36 + 65) * unit, (196 + 65) * unit);
  // Each switch saves in the frame that takes its tap, and a flush may land between the two, so
  // the second tap waits for the first switch's save.
  const saved = (key) => waitFor(`${key} saved off`, async () => {
    const p = JSON.parse((await readData('prefs.json')) ?? '{}');
    return p[key] === 'off' ? p : null;
  }, SCENE_MS);
  await tap(...fromMiddle(0, 190));  // MUSIC
  await saved('settings.music');
  await tap(...fromMiddle(0, 60));   // SOUND
  await saved('settings.sound');
  await flushed(flushes);
  const prefs = JSON.parse(await readData('prefs.json'));
  assert.equal(prefs['settings.music'], 'off');
  assert.equal(prefs['settings.sound'], 'off');
  assert.equal(prefs['settings.quality'], 'auto');
});

test('a hidden page sends the run to the background, and after a close the hub resumes it', { timeout: 3 * LOAD_MS }, async () => {
  await browser.navigate(base + '?scene=Main');
  const first = await lastTrace('a run in Main', (l) => l.scene === 'Main' && l.run);
  // Some seconds into it, so that a new run would show more time left than this one.
  const hiddenAt = await lastTrace('5 s of the run', (l) => l.scene === 'Main' && l.run && l.run.timeRemaining <= first.run.timeRemaining - 5);
  const flushes = await browser.eval('holdout.flushes');
  await browser.eval(`Object.defineProperty(document, 'visibilityState', { get: () => 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'))`);
  await flushed(flushes);
  const record = JSON.parse(await readData('PlayerData.json'));
  assert.equal(record.inGameSave.isInGame, true, 'the snapshot was written before the flush');

  // The page is closed (its runtime goes with it) and opened again: the bot presses play and
  // takes the hub's offer to continue.
  await browser.navigate('about:blank');
  await waitFor('the page to go', async () => (await browser.eval('location.href')) === 'about:blank', SCENE_MS);
  await browser.navigate(base + '?autoplay&continue');
  await lastTrace('the hub', (l) => l.scene === 'NewHome');
  const resumed = await lastTrace('the resumed run', (l) => l.scene === 'Main' && l.run, 2 * LOAD_MS);
  assert.ok(resumed.run.timeRemaining <= hiddenAt.run.timeRemaining + 1,
    `the run goes on from ${resumed.run.timeRemaining} s (${hiddenAt.run.timeRemaining} s were left when the page was hidden)`);
});

test('hits and dashes vibrate the phone', { timeout: LOAD_MS }, async () => {
  const id = await browser.beforeEveryLoad(`navigator.vibrate = (ms) => { (window.buzzes ||= []).push(ms); return true; };`);
  try {
    await browser.navigate(base + '?scene=Main');
    await lastTrace('a run in Main', (l) => l.scene === 'Main' && l.run);
    // The dash button: hold and release.
    const [x, y] = [phone.width - 160 * unit, phone.height - 160 * unit];
    await waitFor('a buzz', async () => {
      await tap(x, y);
      return (await browser.eval('window.buzzes || []')).length > 0;
    }, SCENE_MS, 1000);
  } finally {
    await browser.stopBeforeEveryLoad(id);
  }
});

test('a browser without WebGL 2 is told so, with its reason', { timeout: LOAD_MS }, async () => {
  const id = await browser.beforeEveryLoad(`{
    const real = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
      if (type !== 'webgl2') return real.call(this, type, ...rest);
      const e = new Event('webglcontextcreationerror');
      e.statusMessage = 'WebGL is switched off in this test';
      this.dispatchEvent(e);
      return null;
    };
  }`);
  try {
    await browser.navigate(base);
    const reason = await waitFor('the message', () => browser.eval('window.holdout && holdout.noWebGL'), SCENE_MS);
    assert.equal(reason, 'WebGL is switched off in this test');
    const shown = await browser.eval(`(() => { const c = document.getElementById('nogl');
      return getComputedStyle(c).display !== 'none' && c.textContent; })()`);
    assert.match(shown, /cannot show the game/);
    assert.match(shown, /WebGL is switched off in this test/);
    assert.equal(await browser.eval('typeof Module.FS'), 'undefined', 'the game was not started');
  } finally {
    await browser.stopBeforeEveryLoad(id);
  }
});

test('the service worker controls the page after one reload, and offline the game still opens with the saved record', { timeout: 3 * LOAD_MS }, async () => {
  await browser.navigate(base);
  await lastTrace('the hub', (l) => l.scene === 'NewHome');
  await waitFor('the service worker', () => browser.eval('navigator.serviceWorker.ready.then(() => true)'), SCENE_MS);
  await browser.navigate(base);
  await lastTrace('the hub after the reload', (l) => l.scene === 'NewHome');
  assert.equal(await browser.eval('navigator.serviceWorker.controller !== null'), true, 'the worker controls the page');
  const saved = await waitFor('the record', () => readData('PlayerData.json'), SCENE_MS);
  await waitFor('the flushes', async () => !(await browser.eval('holdout.flushing()')), SCENE_MS);

  // Nothing can answer: the network is off and the server is gone.
  await browser.send('Network.enable');
  await browser.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  await new Promise((ok) => { server.close(ok); server.closeAllConnections(); });
  server = null;
  await browser.navigate(base);
  await lastTrace('the hub offline', (l) => l.scene === 'NewHome');
  assert.equal(await readData('PlayerData.json'), saved, 'the saved record');
});
