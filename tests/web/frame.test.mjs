// The browser's frame asks the GPU process nothing that makes it wait: a scaled frame (the low
// and medium quality levels draw fewer pixels and stretch them) once asked every frame whether
// its framebuffer was complete, a round trip that cost more than the drawing.
//   node --experimental-websocket --test tests/web/frame.test.mjs   (after scripts/web)
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { Browser, waitFor } from './browser.mjs';
import { serve } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const site = process.env.HOLDOUT_SITE || join(here, '../../build-web/site');
const phone = { width: 915, height: 412, scale: 1, mobile: false };
const LOAD_MS = 120000;

// WebGL calls that wait for the GPU process's answer, counted on every context of the page.
const waiting = ['checkFramebufferStatus', 'getError', 'getParameter', 'readPixels', 'finish',
  'getProgramParameter', 'getShaderParameter', 'getBufferSubData', 'clientWaitSync'];
const counter = `(() => {
  const counts = window.holdoutWaits = {};
  const proto = WebGL2RenderingContext.prototype;
  for (const name of ${JSON.stringify(waiting)}) {
    const own = proto[name];
    proto[name] = function (...args) { counts[name] = (counts[name] || 0) + 1; return own.apply(this, args); };
  }
})();`;

let server, browser, base;
before(async () => {
  assert.ok(existsSync(join(site, 'index.html')), `no page at ${site}: run scripts/web first`);
  server = await serve(site, 0);
  base = `http://127.0.0.1:${server.address().port}/index.html`;
  browser = await Browser.launch(phone);
  await browser.openPage(phone);
  await browser.beforeEveryLoad(counter);
});
after(async () => {
  await browser?.close();
  server?.close();
});

const lastLine = async () => {
  const lines = (await browser.eval('window.holdout ? holdout.trace() : ""')).split('\n').filter(Boolean);
  return lines.length ? JSON.parse(lines.at(-1)) : null;
};

for (const quality of ['low', 'medium', 'high']) {
  test(`"Main" at the ${quality} quality level draws its frames without waiting on the GPU`, { timeout: LOAD_MS + 60000 }, async () => {
    await browser.navigate(`${base}?scene=Main&quality=${quality}`);
    // Past the first seconds, which load the scene, compile the shaders and size the targets.
    const from = await waitFor('"Main" running', async () => {
      const l = await lastLine();
      return l && l.scene === 'Main' && l.t >= 3 && l;
    }, LOAD_MS);
    const before = await browser.eval('({ ...window.holdoutWaits })');
    const to = await waitFor('more frames', async () => {
      const l = await lastLine();
      return l && l.frame >= from.frame + 60 && l;
    }, 60000);
    const after = await browser.eval('({ ...window.holdoutWaits })');
    const frames = to.frame - from.frame;
    const grown = Object.entries(after).map(([k, v]) => [k, v - (before[k] || 0)]).filter(([, v]) => v > 0);
    const calls = grown.reduce((sum, [, v]) => sum + v, 0);
    // A texture or program made late may ask once; a question every frame is the fault.
    assert.ok(calls <= 3, `${calls} waiting calls in ${frames} frames: ${JSON.stringify(Object.fromEntries(grown))}`);
  });
}
