// Frames per second of the browser build in headless Chromium (software WebGL through ANGLE's
// SwiftShader), from the game's own trace: frames counted over real seconds.
//   node --experimental-websocket bench/web/fps.mjs [SCENE] [SECONDS] [--throttle N]   (after scripts/web)
// --throttle N slows the page's own thread N times (the DevTools protocol's CPU throttling), where
// the game runs, as a phone's core would: 4 is a mid-tier phone, 6 a low-end one. The software
// renderer's threads keep their speed.
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { Browser, waitFor } from '../../tests/web/browser.mjs';
import { serve } from '../../tests/web/serve.mjs';

const args = process.argv.slice(2);
const throttleAt = args.indexOf('--throttle');
const throttle = throttleAt >= 0 ? Number(args.splice(throttleAt, 2)[1]) : 1;
if (!(throttle >= 1)) throw new Error('--throttle takes a rate of 1 or more');
const [scene = 'Main', seconds = '10'] = args;
const site = join(dirname(fileURLToPath(import.meta.url)), '../../build-web/site');
const [w, h] = (process.env.HOLDOUT_WEB_SIZE || '1280x720').split('x').map(Number);
const view = { width: w, height: h, scale: 1, mobile: false };

const server = await serve(site, 0);
const browser = await Browser.launch(view);
try {
  await browser.openPage(view);
  if (throttle > 1) await browser.send('Emulation.setCPUThrottlingRate', { rate: throttle });
  await browser.navigate(`http://127.0.0.1:${server.address().port}/index.html?scene=${encodeURIComponent(scene)}`);
  const lines = async () => (await browser.eval('window.holdout ? holdout.trace() : ""'))
    .split('\n').filter(Boolean).map((l) => JSON.parse(l)).filter((l) => l.scene === scene);
  // The first seconds load the scene and compile shaders; measure after them.
  const first = await waitFor(`scene ${scene}`, async () => (await lines())[2], 120000);
  const last = await waitFor(`${seconds} s of ${scene}`, async () =>
    (await lines()).find((l) => l.t >= first.t + Number(seconds)), Number(seconds) * 1000 * 4 + 60000);
  const fps = (last.frame - first.frame) / (last.t - first.t);
  const slowed = throttle > 1 ? ` at ${throttle}x CPU throttle` : '';
  console.log(`BM_WebFrameRate/${scene} ${view.width}x${view.height}${slowed}: ${fps.toFixed(1)} frames/s over ${(last.t - first.t).toFixed(1)} s`);
} finally {
  await browser.close();
  server.close();
}
