// The browser's frame rate over a grid of CPU throttles and quality levels, each cell measured
// REPS times by bench/web/fps.mjs with the runs interleaved (every cell once, then every cell
// again), PARALLEL browsers at a time; prints each cell's median and its runs, and the machine's
// load average over the runs.
//   node --experimental-websocket bench/web/fps-grid.mjs [--at 240] [--seconds 10] [--reps 2]
//        [--throttles 1,4,6] [--qualities default,low] [--parallel 3] [--site NAME=DIR ...]
// Each --site adds a build to compare (default: build-web/site); the page's size is
// HOLDOUT_WEB_SIZE, as for fps.mjs (default here 915x412, a phone held sideways).
import { spawn } from 'node:child_process';
import { loadavg } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const fps = join(dirname(fileURLToPath(import.meta.url)), 'fps.mjs');
const o = { at: '240', seconds: '10', reps: 2, throttles: '1,4,6', qualities: 'default,low', parallel: 3, sites: [] };
for (let i = 2; i < process.argv.length; ++i) {
  const a = process.argv[i], v = process.argv[++i];
  if (v === undefined) throw new Error(`${a} needs a value`);
  if (a === '--site') {
    const eq = v.indexOf('=');
    o.sites.push(eq > 0 ? { name: v.slice(0, eq), dir: v.slice(eq + 1) } : { name: v, dir: v });
  } else if (['--at', '--seconds', '--throttles', '--qualities'].includes(a)) o[a.slice(2)] = v;
  else if (a === '--reps' || a === '--parallel') {
    o[a.slice(2)] = Number(v);
    if (!(Number.isInteger(o[a.slice(2)]) && o[a.slice(2)] >= 1)) throw new Error(`${a} takes a whole number of 1 or more`);
  } else throw new Error(`unknown option ${a}`);
}
if (!o.sites.length) o.sites.push({ name: 'build-web', dir: null });

const cells = [];
// The builds innermost, so that builds compared run side by side under the same load.
for (const throttle of o.throttles.split(','))
  for (const quality of o.qualities.split(','))
    for (const site of o.sites) cells.push({ site, throttle, quality, runs: [] });
const queue = [];
for (let r = 0; r < o.reps; ++r) queue.push(...cells);

const env = { ...process.env, HOLDOUT_WEB_SIZE: process.env.HOLDOUT_WEB_SIZE || '915x412' };
function measure(cell) {
  const args = ['--experimental-websocket', fps, 'Main', o.seconds, '--autoplay', '--at', o.at, '--throttle', cell.throttle];
  if (cell.quality !== 'default') args.push('--quality', cell.quality);
  if (cell.site.dir) args.push('--site', cell.site.dir);
  return new Promise((ok) => {
    const child = spawn(process.execPath, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    child.stdout.on('data', (d) => (out += d));
    child.stderr.on('data', (d) => (out += d));
    child.on('exit', () => {
      const m = /: ([\d.]+) frames\/s/.exec(out);
      if (m) cell.runs.push(Number(m[1]));
      else console.error(`no figure from ${args.slice(2).join(' ')}:\n${out}`);
      ok();
    });
  });
}

const loads = [];
const sampler = setInterval(() => loads.push(loadavg()[0]), 10000);
let next = 0;
await Promise.all(Array.from({ length: o.parallel }, async () => {
  while (next < queue.length) await measure(queue[next++]);
}));
clearInterval(sampler);

const median = (v) => {
  if (!v.length) return NaN;
  const s = [...v].sort((a, b) => a - b), m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
console.log(`"Main" at ${o.at} s of an autoplay run, ${env.HOLDOUT_WEB_SIZE}, frames/s over ${o.seconds} s: median (runs)`);
console.log('| build | throttle | quality | median | runs |\n|---|---|---|---|---|');
for (const c of cells)
  console.log(`| ${c.site.name} | ${c.throttle}x | ${c.quality} | ${median(c.runs).toFixed(1)} | ${c.runs.map((r) => r.toFixed(1)).join(', ')} |`);
if (loads.length)
  console.log(`load average (1 min) over the runs: ${Math.min(...loads).toFixed(1)} to ${Math.max(...loads).toFixed(1)}, median ${median(loads).toFixed(1)}`);
