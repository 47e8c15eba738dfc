// The browser build in headless Chromium: the page loads and reaches the hub, "Main" runs, a
// finger on the stick moves the player and starts the sound, the frame is drawn, a save survives
// a reload, and navigation meshes are built.
//   node --experimental-websocket --test tests/web/smoke.test.mjs   (after scripts/web)
// Every wait polls the page's own state with a generous, bounded timeout; nothing sleeps for a
// guessed time.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { Browser, decodePng, waitFor } from './browser.mjs';
import { serve } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const site = process.env.HOLDOUT_SITE || join(here, '../../build-web/site');
const phone = { width: 915, height: 412, scale: 2 };  // a phone held sideways
const LOAD_MS = 120000, SCENE_MS = 60000, MOVE_MS = 30000;

let server, browser, base;

// The trace's JSON lines (one a second of game time, as --trace writes them).
async function traceLines() {
  const text = await browser.eval('window.holdout ? holdout.trace() : ""');
  return text.split('\n').filter(Boolean).map((l) => JSON.parse(l));
}
async function lastTrace(where) {
  return waitFor(where.what, async () => (await traceLines()).filter(where.match).pop(), where.ms);
}
// The player's ground position in a trace line: [x, z], or {x, y, z, ...}.
function playerXZ(line) {
  const p = line.player;
  return Array.isArray(p) ? p : [p.x, p.z];
}
function failWithConsole(e) {
  e.message += '\npage console:\n' + browser.console.slice(-40).join('\n');
  throw e;
}

before(async () => {
  assert.ok(existsSync(join(site, 'index.html')), `no page at ${site}: run scripts/web first`);
  server = await serve(site, 0);
  base = `http://127.0.0.1:${server.address().port}/index.html`;
  browser = await Browser.launch(phone);
  await browser.openPage(phone);
});

after(async () => {
  await browser?.close();
  server?.close();
});

test('the page loads the game into the hub, full screen at the device pixel ratio', { timeout: LOAD_MS + 30000 }, async () => {
  await browser.navigate(base);
  await lastTrace({ what: 'the hub', match: (l) => l.scene === 'NewHome', ms: LOAD_MS }).catch(failWithConsole);
  const size = await browser.eval('[canvas.width, canvas.height, innerWidth, innerHeight, devicePixelRatio]');
  const [w, h, cssW, cssH, dpr] = size;
  assert.equal(dpr, phone.scale);
  assert.deepEqual([w, h], [cssW * dpr, cssH * dpr], `canvas ${w}x${h} for ${cssW}x${cssH} CSS pixels`);
  assert.equal(await browser.eval('document.getElementById("loading") === null'), true, 'the loading cover is gone');
  assert.equal(await browser.eval('document.scrollingElement.scrollHeight <= innerHeight'), true, 'nothing to scroll');
  const rotateShown = 'getComputedStyle(document.getElementById("rotate")).display !== "none"';
  assert.equal(await browser.eval(rotateShown), false, 'no rotate prompt in landscape');
  // Held upright, the page asks for the phone to be turned.
  await browser.viewport({ ...phone, width: phone.height, height: phone.width });
  try {
    assert.equal(await browser.eval(rotateShown), true, 'the rotate prompt in portrait');
  } finally {
    await browser.viewport(phone);
  }
});

test('a finger on the stick moves the player in "Main", and the frame is drawn', { timeout: SCENE_MS + MOVE_MS + 30000 }, async () => {
  await browser.navigate(base + '?scene=Main');
  const start = await lastTrace({ what: 'the player in Main', match: (l) => l.scene === 'Main' && l.player, ms: SCENE_MS }).catch(failWithConsole);

  // Down on the left half (the stick's area), then to the right over a few steps.
  const x = phone.width * 0.2, y = phone.height * 0.6;
  await browser.touch('touchStart', x, y);
  for (let i = 1; i <= 10; ++i) await browser.touch('touchMove', x + i * 8, y);
  const from = playerXZ(start);
  const away = (l) => Math.hypot(playerXZ(l)[0] - from[0], playerXZ(l)[1] - from[1]);
  const moved = await lastTrace({
    what: 'the player to move',
    match: (l) => l.scene === 'Main' && l.player && l.t > start.t && away(l) > 1,
    ms: MOVE_MS,
  }).catch(failWithConsole);
  const shot = await browser.screenshot();
  if (process.env.HOLDOUT_WEB_SHOT) writeFileSync(process.env.HOLDOUT_WEB_SHOT, shot);
  const png = decodePng(shot);
  await browser.touch('touchEnd', 0, 0);
  // The touch was the page's first gesture: the sound starts with it.
  await waitFor('the sound to start', () => browser.eval('Module.SDL2.audioContext.state === "running"'), MOVE_MS);
  const distance = away(moved);
  console.log(`# the player moved ${distance.toFixed(2)} m in ${(moved.t - start.t).toFixed(1)} s of game time`);

  // Not blank: a drawn scene has many colours across the frame, a blank canvas one.
  const colours = new Set();
  const { width, height, channels, pixels } = png;
  for (let sy = 0; sy < 24; ++sy)
    for (let sx = 0; sx < 24; ++sx) {
      const i = (Math.floor((sy + 0.5) * height / 24) * width + Math.floor((sx + 0.5) * width / 24)) * channels;
      colours.add((pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2]);
    }
  assert.ok(colours.size >= 16, `the screenshot has only ${colours.size} colours in 576 samples`);
});

test('a save written in the browser is there after a reload', { timeout: LOAD_MS + 60000 }, async () => {
  const file = '/data/PlayerData.json';
  const read = `(() => { try { return Module.FS.readFile('${file}', { encoding: 'utf8' }); } catch { return null; } })()`;
  await browser.navigate(base + '?dev');
  await lastTrace({ what: 'the hub', match: (l) => l.scene === 'NewHome', ms: LOAD_MS }).catch(failWithConsole);
  const flushesBefore = await browser.eval('holdout.flushes');
  // The development key (with ?dev, as --dev) saves the record and reloads the scene.
  await browser.key('Space', ' ', 32);
  const saved = await waitFor('the save file', () => browser.eval(read), SCENE_MS);
  await waitFor('the flush to IndexedDB', async () =>
    (await browser.eval('holdout.flushes')) > flushesBefore && !(await browser.eval('holdout.flushing()')), SCENE_MS);
  JSON.parse(saved);
  // A file of the test's own beside it, which the game never writes: what is there after the
  // reload came back from IndexedDB.
  await browser.eval(`Module.FS.writeFile('/data/web-test-marker', 'kept'); Module.holdoutFlushData()`);
  await waitFor('the marker\'s flush', async () => !(await browser.eval('holdout.flushing()')), SCENE_MS);

  await browser.navigate(base);
  await lastTrace({ what: 'the hub', match: (l) => l.scene === 'NewHome', ms: LOAD_MS }).catch(failWithConsole);
  assert.equal(await browser.eval(read), saved, 'the record read back after the reload');
  assert.equal(await browser.eval(`Module.FS.readFile('/data/web-test-marker', { encoding: 'utf8' })`), 'kept');
});

test('navigation meshes are built in the browser, and agents join them', { timeout: LOAD_MS + 30000 }, async () => {
  // The desktop's navigation fixture (a yard with a wall and a walker), put in place of the
  // game's content before the game starts.
  const scenes = join(here, '../physics/content/scenes');
  const files = Object.fromEntries(['build.json', 'NavYard.json'].map((f) => [f, readFileSync(join(scenes, f), 'utf8')]));
  const id = await browser.beforeEveryLoad(`window.holdoutBeforeStart = (FS) => {
    FS.mkdirTree('/fixture/scenes');
    for (const [name, text] of Object.entries(${JSON.stringify(files)})) FS.writeFile('/fixture/scenes/' + name, text);
  };`);
  try {
    await browser.navigate(base + '?content=/fixture&scene=NavYard');
    const line = await lastTrace({ what: 'the navigation mesh', match: (l) => l.scene === 'NavYard' && l.nav, ms: LOAD_MS }).catch(failWithConsole);
    assert.ok(line.nav.polygons > 4, `${line.nav.polygons} polygons`);
    assert.equal(line.nav.agents, 1, 'the walker is on the mesh');
  } finally {
    await browser.stopBeforeEveryLoad(id);
  }
});
