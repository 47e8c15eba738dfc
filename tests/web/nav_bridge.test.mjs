// The browser build's navigation bridge (src/platform/nav/web/nav_bridge.js) on the real
// navigation module from npm, under node: the bridge's functions get a memory of their own in
// place of the game's, and are called with pointers into it as the game calls them.
//   node --test tests/web/nav_bridge.test.mjs   (after scripts/web, which fetches the module)
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { before, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '../..');
const dist = join(root, 'build-web/deps/npm/node_modules/@recast-navigation/wasm/dist');

let nav;            // the bridge's functions
let f32, i32, u8;   // the stand-in for the game's memory
let top = 1024;     // its next free byte

function alloc(bytes) {
  const at = top;
  top += (bytes + 15) & ~15;
  return at;
}
function floats(values) {
  const at = alloc(values.length * 4);
  f32.set(values, at >> 2);
  return at;
}
function ints(values) {
  const at = alloc(values.length * 4);
  i32.set(values, at >> 2);
  return at;
}
const read3 = (at) => [f32[at >> 2], f32[(at >> 2) + 1], f32[(at >> 2) + 2]];

// Boxes as the colliders give them: 8 corners and 12 triangles each, counter-clockwise from outside.
function box(verts, tris, [cx, cy, cz], [sx, sy, sz]) {
  const base = verts.length / 3;
  for (const [x, y, z] of [[-1, -1, -1], [1, -1, -1], [1, -1, 1], [-1, -1, 1], [-1, 1, -1], [1, 1, -1], [1, 1, 1], [-1, 1, 1]])
    verts.push(cx + x * sx / 2, cy + y * sy / 2, cz + z * sz / 2);
  const faces = [[0, 1, 2, 3], [4, 7, 6, 5], [0, 4, 5, 1], [1, 5, 6, 2], [2, 6, 7, 3], [3, 7, 4, 0]];
  for (const [a, b, c, d] of faces) tris.push(base + a, base + b, base + c, base + a, base + c, base + d);
}

before(async () => {
  assert.ok(existsSync(join(dist, 'recast-navigation.wasm.js')), 'no navigation module: run scripts/web first');
  const { default: Recast } = await import(pathToFileURL(join(dist, 'recast-navigation.wasm.js')));
  const recast = await Recast({ wasmBinary: readFileSync(join(dist, 'recast-navigation.wasm.wasm')) });
  const memory = new ArrayBuffer(16 << 20);
  f32 = new Float32Array(memory); i32 = new Int32Array(memory); u8 = new Uint8Array(memory);
  const library = {};
  const source = readFileSync(join(root, 'src/platform/nav/web/nav_bridge.js'), 'utf8');
  new Function('mergeInto', 'LibraryManager', 'HEAPF32', 'HEAP32', 'HEAPU8', 'Module', source)(
    (lib, entries) => Object.assign(lib, entries), { library }, f32, i32, u8, { recast });
  globalThis.HoldoutNav = library.$HoldoutNav;
  nav = library;
  assert.equal(nav.holdout_nav_available(), 1);
});

// A 30 x 30 yard with a wall across the middle, as the desktop's navigation tests use.
function buildYard() {
  const verts = [], tris = [];
  box(verts, tris, [0, -0.5, 0], [30, 1, 30]);
  box(verts, tris, [0, 1, 0], [1, 2, 10]);
  const settings = floats([0.4, 2, 0.4, 45, 0.2, 0.2, 2, 12]);
  const out = ints([0, 0, 0]);
  const code = nav.holdout_nav_build(floats(verts), verts.length / 3, ints(tris), tris.length / 3, settings, out);
  return { code, polygons: i32[out >> 2], width: i32[(out >> 2) + 1], height: i32[(out >> 2) + 2] };
}

test('the mesh is built from the triangles with the desktop settings', () => {
  const built = buildYard();
  assert.equal(built.code, 0);
  assert.ok(built.polygons > 4, `${built.polygons} polygons`);
  assert.equal(built.width, 150);  // 30 m in 0.2 m cells
  // Nothing to walk on: the same error as an empty scene.
  assert.equal(nav.holdout_nav_build(floats([]), 0, ints([]), 0, floats([0.4, 2, 0.4, 45, 0.2, 0.2, 2, 12]), ints([0, 0, 0])), -1);
});

test('points are found on the mesh and paths go around the wall', () => {
  assert.equal(buildYard().code, 0);
  const ext = floats([4, 8, 4]);
  const from = floats([-6, 0, 0]), to = floats([6, 0, 0]);
  const pa = alloc(12), pb = alloc(12);
  const a = nav.holdout_nav_nearest(from, ext, pa);
  const b = nav.holdout_nav_nearest(to, ext, pb);
  assert.ok(a && b);
  assert.ok(Math.abs(read3(pa)[1]) < 0.3, `ground height ${read3(pa)[1]}`);
  // Off the mesh: nothing within reach.
  assert.equal(nav.holdout_nav_nearest(floats([100, 0, 100]), ext, alloc(12)), 0);
  const corners = alloc(64 * 12);
  const n = nav.holdout_nav_find_path(a, b, pa, pb, corners, 64);
  assert.ok(n >= 3, `${n} corners`);
  const last = read3(corners + (n - 1) * 12);
  assert.ok(Math.hypot(last[0] - 6, last[2]) < 0.3, `ends at ${last}`);
  // The wall spans z in [-5, 5] at x = 0: the path turns past one of its ends.
  let beyond = false;
  for (let i = 0; i < n; ++i) beyond ||= Math.abs(read3(corners + i * 12)[2]) > 5;
  assert.ok(beyond, 'the path goes around the wall');
});

test('a crowd agent walks to its target, read back in one batch', () => {
  assert.equal(buildYard().code, 0);
  nav.holdout_nav_crowd_init(64, 0.8, (() => { const at = alloc(12); u8.set([5, 2, 1, 5, 2, 2, 7, 2, 3, 7, 3, 3], at); return at; })());
  const ext = floats([10, 20, 10]);
  const start = alloc(12);
  assert.ok(nav.holdout_nav_nearest(floats([-6, 0, 0]), ext, start));
  // radius, height, acceleration, speed, query range, optimisation range, separation, flags
  // (anticipate turns 1 | avoidance 2 | separation 4 | optimise topology 16), avoidance 1, filter 0
  const params = floats([0.4, 2, 20, 4, 1.6, 12, 2, 1 | 2 | 4 | 16, 1, 0]);
  const idx = nav.holdout_nav_crowd_add(start, params);
  assert.ok(idx >= 0);
  const target = alloc(12);
  const ref = nav.holdout_nav_nearest(floats([6, 0, 0]), floats([4, 8, 4]), target);
  assert.equal(nav.holdout_nav_crowd_request_target(idx, ref, target), 1);
  const idxs = ints([idx]), out = alloc(21 * 4);
  let state = 0;
  for (let frame = 0; frame < 8 * 60; ++frame) {
    nav.holdout_nav_crowd_update(1 / 60, idxs, 1, out);
    state = f32[(out >> 2) + 6];
  }
  const pos = read3(out);
  assert.ok(Math.hypot(pos[0] - 6, pos[2]) < 0.8, `the agent stands at ${pos.map((v) => v.toFixed(2))}`);
  assert.equal(state, 2, 'its target is valid');  // DT_CROWDAGENT_TARGET_VALID
  nav.holdout_nav_crowd_remove(idx);
  nav.holdout_nav_free();
});
