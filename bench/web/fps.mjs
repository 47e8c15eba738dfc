// Frames per second of the browser build in headless Chromium (software WebGL through ANGLE's
// SwiftShader), from the game's own trace: frames counted over real seconds.
//   node --experimental-websocket bench/web/fps.mjs [SCENE] [SECONDS]   (after scripts/web)
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { Browser, waitFor } from '../../tests/web/browser.mjs';
import { serve } from '../../tests/web/serve.mjs';

const [scene = 'Main', seconds = '10'] = process.argv.slice(2);
const site = join(dirname(fileURLToPath(import.meta.url)), '../../build-web/site');
const [w, h] = (process.env.HOLDOUT_WEB_SIZE || '1280x720').split('x').map(Number);
const view = { width: w, height: h, scale: 1, mobile: false };

const server = await serve(site, 0);
const browser = await Browser.launch(view);
try {
  await browser.openPage(view);
  await browser.navigate(`http://127.0.0.1:${server.address().port}/index.html?scene=${encodeURIComponent(scene)}`);
  const lines = async () => (await browser.eval('window.holdout ? holdout.trace() : ""'))
    .split('\n').filter(Boolean).map((l) => JSON.parse(l)).filter((l) => l.scene === scene);
  // The first seconds load the scene and compile shaders; measure after them.
  const first = await waitFor(`scene ${scene}`, async () => (await lines())[2], 120000);
  const last = await waitFor(`${seconds} s of ${scene}`, async () =>
    (await lines()).find((l) => l.t >= first.t + Number(seconds)), Number(seconds) * 1000 * 4 + 60000);
  const fps = (last.frame - first.frame) / (last.t - first.t);
  console.log(`BM_WebFrameRate/${scene} ${view.width}x${view.height}: ${fps.toFixed(1)} frames/s over ${(last.t - first.t).toFixed(1)} s`);
} finally {
  await browser.close();
  server.close();
}
