// Frames per second of the browser build in headless Chromium (software WebGL through ANGLE's
// SwiftShader), from the game's own trace: frames counted over real seconds.
//   node --experimental-websocket bench/web/fps.mjs [SCENE] [SECONDS] [--quality Q] [--throttle N]
//        [--autoplay [--at S,S...]] [--site DIR] [--profile FILE]
// (after scripts/web). --quality low|medium|high|auto goes to the page's query. --autoplay lets the
// bot play from the hub and measures "Main" SECONDS long from each time S (seconds since the run
// began; default 60,300); without it the page opens SCENE and it is measured after its first
// seconds. HOLDOUT_WEB_SIZE=WxH sets the page's size (default 1280x720).
// --throttle N slows the page's own thread N times (the DevTools protocol's CPU throttling), where
// the game runs, as a phone's core would: 4 is a mid-tier phone, 6 a low-end one. The software
// renderer's threads keep their speed.
// --site DIR measures another build's site folder (default build-web/site), so that two builds
// can be measured side by side. --profile FILE samples the page's thread over the first measured
// span (the DevTools profiler), writes it as FILE (a .cpuprofile that Chromium's DevTools open) and
// prints where the time went.
import { writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { Browser, waitFor } from '../../tests/web/browser.mjs';
import { serve } from '../../tests/web/serve.mjs';
import { parseFpsArgs } from './fps_options.mjs';

const o = parseFpsArgs(process.argv.slice(2));
const span = o.seconds;
const site = o.site ?? join(dirname(fileURLToPath(import.meta.url)), '../../build-web/site');
const [w, h] = (process.env.HOLDOUT_WEB_SIZE || '1280x720').split('x').map(Number);
const view = { width: w, height: h, scale: 1, mobile: false };

const query = new URLSearchParams();
if (o.autoplay) query.set('autoplay', '');
else query.set('scene', o.scene);
if (o.quality) query.set('quality', o.quality);

// Self and total time by function over the profile's samples; the top `count` of each.
function summarise(profile, count = 25) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children ?? []) parent.set(c, n.id);
  const name = (n) => `${n.callFrame.functionName || '(anonymous)'} ${n.callFrame.url.split('/').pop()}`.trim();
  const self = new Map(), total = new Map();
  const add = (m, k, v) => m.set(k, (m.get(k) ?? 0) + v);
  let all = 0;
  profile.samples.forEach((id, i) => {
    const dt = profile.timeDeltas[i + 1] ?? 0;
    all += dt;
    add(self, name(byId.get(id)), dt);
    const seen = new Set();
    for (let at = id; at !== undefined; at = parent.get(at)) seen.add(name(byId.get(at)));
    for (const k of seen) add(total, k, dt);
  });
  const top = (m) => [...m].sort((a, b) => b[1] - a[1]).slice(0, count)
    .map(([k, v]) => `  ${(100 * v / all).toFixed(1).padStart(5)} %  ${k}`).join('\n');
  return `self time:\n${top(self)}\ntotal time:\n${top(total)}`;
}

const server = await serve(site, 0);
const browser = await Browser.launch(view);
try {
  await browser.openPage(view);
  // Kept by the page's renderer across the navigation below.
  if (o.throttle > 1) await browser.send('Emulation.setCPUThrottlingRate', { rate: o.throttle });
  await browser.navigate(`http://127.0.0.1:${server.address().port}/index.html?${query}`.replace(/=(&|$)/g, '$1'));
  const measured = o.autoplay ? 'Main' : o.scene;
  const lines = async () => (await browser.eval('window.holdout ? holdout.trace() : ""'))
    .split('\n').filter(Boolean).map((l) => JSON.parse(l)).filter((l) => l.scene === measured);
  const label = `${measured}${o.quality ? ' ' + o.quality : ''} ${view.width}x${view.height}` +
    (o.throttle > 1 ? ` at ${o.throttle}x CPU throttle` : '');
  let profiled = false;
  const measure = async (from, what) => {
    const first = await waitFor(what, async () => (await lines()).find((l) => l.t >= from), (from + 120) * 1000 * 2, 1000);
    const profiling = o.profile && !profiled;
    if (profiling) {
      await browser.send('Profiler.enable');
      await browser.send('Profiler.setSamplingInterval', { interval: 500 });
      await browser.send('Profiler.start');
    }
    // Polled rarely: each look at the trace runs on the page's thread that is being measured.
    const last = await waitFor(`${span} s more`, async () =>
      (await lines()).find((l) => l.t >= first.t + span), span * 1000 * 4 + 60000, 1000);
    if (profiling) {
      profiled = true;
      const { profile } = await browser.send('Profiler.stop');
      writeFileSync(o.profile, JSON.stringify(profile));
      console.log(`profile of ${what} (${o.profile}):\n${summarise(profile)}`);
    }
    return (last.frame - first.frame) / (last.t - first.t);
  };
  if (o.autoplay) {
    // The run begins at its first trace line in "Main".
    const start = (await waitFor('the bot to start a run', async () => (await lines())[0], 240000)).t;
    for (const at of o.at) {
      const fps = await measure(start + at, `${at} s of the run`);
      console.log(`BM_WebFrameRate/${label} at ${at} s of the run: ${fps.toFixed(1)} frames/s over ${span} s`);
    }
  } else {
    // The first seconds load the scene and compile shaders; measure after them.
    const first = await waitFor(`scene ${o.scene}`, async () => (await lines())[2], 120000);
    const fps = await measure(first.t, `scene ${o.scene}`);
    console.log(`BM_WebFrameRate/${label}: ${fps.toFixed(1)} frames/s over ${span} s`);
  }
} finally {
  await browser.close();
  server.close();
}
