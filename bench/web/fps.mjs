// Frames per second of the browser build in headless Chromium (software WebGL through ANGLE's
// SwiftShader), from the game's own trace: frames counted over real seconds.
//   node --experimental-websocket bench/web/fps.mjs [SCENE] [SECONDS] [--quality Q] [--throttle N] [--autoplay [--at S,S...]]
// (after scripts/web). --quality low|medium|high|auto goes to the page's query. --autoplay lets the
// bot play from the hub and measures "Main" SECONDS long from each time S (seconds since the run
// began; default 60,300); without it the page opens SCENE and it is measured after its first
// seconds. HOLDOUT_WEB_SIZE=WxH sets the page's size (default 1280x720).
// --throttle N slows the page's own thread N times (the DevTools protocol's CPU throttling), where
// the game runs, as a phone's core would: 4 is a mid-tier phone, 6 a low-end one. The software
// renderer's threads keep their speed.
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { Browser, waitFor } from '../../tests/web/browser.mjs';
import { serve } from '../../tests/web/serve.mjs';

const positional = [], options = {};
for (let i = 2; i < process.argv.length; ++i) {
  const a = process.argv[i];
  if (a === '--autoplay') options.autoplay = true;
  else if (a === '--quality' || a === '--at' || a === '--throttle') options[a.slice(2)] = process.argv[++i];
  else positional.push(a);
}
const [scene = 'Main', seconds = '10'] = positional;
const span = Number(seconds);
const throttle = options.throttle === undefined ? 1 : Number(options.throttle);
if (!(throttle >= 1)) throw new Error('--throttle takes a rate of 1 or more');
const site = join(dirname(fileURLToPath(import.meta.url)), '../../build-web/site');
const [w, h] = (process.env.HOLDOUT_WEB_SIZE || '1280x720').split('x').map(Number);
const view = { width: w, height: h, scale: 1, mobile: false };

const query = new URLSearchParams();
if (options.autoplay) query.set('autoplay', '');
else query.set('scene', scene);
if (options.quality) query.set('quality', options.quality);

const server = await serve(site, 0);
const browser = await Browser.launch(view);
try {
  await browser.openPage(view);
  if (throttle > 1) await browser.send('Emulation.setCPUThrottlingRate', { rate: throttle });
  await browser.navigate(`http://127.0.0.1:${server.address().port}/index.html?${query}`.replace(/=(&|$)/g, '$1'));
  const measured = options.autoplay ? 'Main' : scene;
  const lines = async () => (await browser.eval('window.holdout ? holdout.trace() : ""'))
    .split('\n').filter(Boolean).map((l) => JSON.parse(l)).filter((l) => l.scene === measured);
  const label = `${measured}${options.quality ? ' ' + options.quality : ''} ${view.width}x${view.height}` +
    (throttle > 1 ? ` at ${throttle}x CPU throttle` : '');
  const measure = async (from, what) => {
    const first = await waitFor(what, async () => (await lines()).find((l) => l.t >= from), (from + 120) * 1000 * 2);
    const last = await waitFor(`${span} s more`, async () =>
      (await lines()).find((l) => l.t >= first.t + span), span * 1000 * 4 + 60000);
    return (last.frame - first.frame) / (last.t - first.t);
  };
  if (options.autoplay) {
    // The run begins at its first trace line in "Main".
    const start = (await waitFor('the bot to start a run', async () => (await lines())[0], 240000)).t;
    for (const at of (options.at || '60,300').split(',').map(Number)) {
      const fps = await measure(start + at, `${at} s of the run`);
      console.log(`BM_WebFrameRate/${label} at ${at} s of the run: ${fps.toFixed(1)} frames/s over ${span} s`);
    }
  } else {
    // The first seconds load the scene and compile shaders; measure after them.
    const first = await waitFor(`scene ${scene}`, async () => (await lines())[2], 120000);
    const fps = await measure(first.t, `scene ${scene}`);
    console.log(`BM_WebFrameRate/${label}: ${fps.toFixed(1)} frames/s over ${span} s`);
  }
} finally {
  await browser.close();
  server.close();
}
