// The page in a second real browser: Firefox ESR under Xvfb with its own software renderer. It
// reaches the hub, a click starts the sound, and a save survives a reload. Skipped when firefox-esr or Xvfb is missing (scripts/setup installs them).
//   node --experimental-websocket --test tests/web/firefox.test.mjs   (after scripts/web)
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { waitFor } from './browser.mjs';
import { Firefox, firefoxAvailable } from './firefox.mjs';
import { serve } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const site = process.env.HOLDOUT_SITE || join(here, '../../build-web/site');
const view = { width: 915, height: 412 };
const LOAD_MS = 120000, SCENE_MS = 60000;
const skip = firefoxAvailable() ? false : 'firefox-esr or Xvfb is not installed';

let server, browser, base;

async function hub() {
  return waitFor('the hub', async () => {
    const text = await browser.eval('window.holdout && holdout.trace ? holdout.trace() : ""');
    return text.split('\n').filter(Boolean).map((l) => JSON.parse(l)).find((l) => l.scene === 'NewHome');
  }, LOAD_MS).catch((e) => {
    e.message += '\npage console:\n' + browser.console.slice(-40).join('\n');
    throw e;
  });
}

before(async () => {
  if (skip) return;
  assert.ok(existsSync(join(site, 'index.html')), `no page at ${site}: run scripts/web first`);
  server = await serve(site, 0);
  base = `http://127.0.0.1:${server.address().port}/index.html`;
  browser = await Firefox.launch(view);
});

after(async () => {
  await browser?.close();
  server?.close();
});

test('Firefox reaches the hub, and a click starts the sound', { skip, timeout: LOAD_MS + SCENE_MS }, async () => {
  await browser.navigate(base);
  await hub();
  await waitFor('the audio context', () => browser.eval('!!(window.Module && Module.SDL2 && Module.SDL2.audioContext)'), SCENE_MS);
  assert.equal(await browser.eval('Module.SDL2.audioContext.state'), 'suspended', 'no sound before a gesture');
  await browser.click(view.width / 2, view.height / 3);
  await waitFor('the sound to start', () => browser.eval('Module.SDL2.audioContext.state === "running"'), SCENE_MS);
});

test('a save written in Firefox is there after a reload', { skip, timeout: 2 * LOAD_MS + SCENE_MS }, async () => {
  const read = `(() => { try { return Module.FS.readFile('/data/PlayerData.json', { encoding: 'utf8' }); } catch { return null; } })()`;
  await browser.navigate(base + '?dev');
  await hub();
  const flushes = await browser.eval('holdout.flushes');
  await browser.key(' ');  // with ?dev: save, and load the scene again
  await waitFor('the flush', async () =>
    (await browser.eval('holdout.flushes')) > flushes && !(await browser.eval('holdout.flushing()')), SCENE_MS);
  const saved = await browser.eval(read);
  assert.ok(saved && JSON.parse(saved));
  await browser.navigate(base);
  await hub();
  assert.equal(await browser.eval(read), saved);
});
