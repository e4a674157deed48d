// The web module's own frame in Node's WebAssembly engine (the browser's,
// without the page): per mode, the median time of the exported cycle() that
// draws a frame into the software canvas, alternating the turn between 0 and
// 1 degree as tests/web/bench.py does in Chromium. Given several modules, it
// takes them in turn, round by round, so that they share the machine's ups
// and downs. --mode=NAME runs one mode only (for a profiler: node --cpu-prof);
// --cpu takes the process's CPU time over the frames, divided by their number,
// instead of each frame's wall time (steadier on a machine shared with others).
// Reports; asserts nothing.
//
// Usage: node bench/web_frame.mjs MODULE.wasm... [FRAMES [ROUNDS]] [--mode=NAME] [--cpu]
//   FRAMES per mode and round (default 41), ROUNDS (default 5); printed per
//   module is the median over the rounds' medians, and the fastest round's.
import { readFileSync } from 'node:fs';
import { performance } from 'node:perf_hooks';

const MODES = [ // name as scripts/bench.sh prints it, keys from the start view
  ['pyramid_surface', ''],
  ['prism_surface_base', 'p'],
  ['tree_surface', 't'],
  ['wireframe', 'w'],
  ['pyramid_surface_gamma', '1'],
  ['prism_surface_base_gamma', 'p1'],
  ['tree_surface_gamma', 't1'],
  ['wireframe_gamma', 'w1'],
];
const LEFT = 100, RIGHT = 102;

const argv = process.argv.slice(2);
const cpuTime = argv.includes('--cpu');
const only = argv.filter((a) => a.startsWith('--mode=')).map((a) => a.slice(7));
const files = argv.filter((a) => a.endsWith('.wasm'));
const counts = argv.filter((a) => !a.startsWith('--') && !a.endsWith('.wasm'));
const modes = MODES.filter(([name]) => only.length === 0 || only.includes(name));
const unknown = argv.filter((a) => a.startsWith('--') && a !== '--cpu' && !a.startsWith('--mode='));
if (files.length < 1 || unknown.length > 0 || counts.length > 2 || !counts.every((a) => /^[1-9][0-9]*$/.test(a)) ||
    modes.length < Math.max(only.length, 1)) {
  console.error('usage: node bench/web_frame.mjs MODULE.wasm... [FRAMES [ROUNDS]] [--mode=NAME] [--cpu]');
  process.exit(2);
}
const frames = Number(counts[0] ?? 41), rounds = Number(counts[1] ?? 5);
const modules = files.map((f) => new WebAssembly.Module(readFileSync(f)));

function median(v) {
  const s = [...v].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
}

// A fresh instance per mode, as a freshly loaded page.
function load(module) {
  const wasi = { fd_write: () => 8, fd_seek: () => 70, fd_close: () => 0 };
  const p = new WebAssembly.Instance(module, { env: { wake() {} }, wasi_snapshot_preview1: wasi }).exports;
  p._initialize();
  p.start();
  p.cycle();
  return p;
}

function run(module, keys) {
  const p = load(module);
  for (const k of keys) p.key(k.charCodeAt(0));
  p.cycle();
  for (let i = 0; i < 10; i++) { // warm-up
    p.special(i % 2 ? LEFT : RIGHT);
    p.cycle();
  }
  const ms = [];
  const cpu0 = process.cpuUsage();
  for (let i = 0; i < frames; i++) {
    p.special(i % 2 ? LEFT : RIGHT);
    const t0 = cpuTime ? 0 : performance.now();
    if (!p.cycle()) throw new Error('no frame drawn');
    if (!cpuTime) ms.push(performance.now() - t0);
  }
  const cpu = process.cpuUsage(cpu0);
  return cpuTime ? (cpu.user + cpu.system) / 1000 / frames : median(ms);
}

// The engine first runs a module as compiled in haste and compiles its busy
// functions again, better, in the background as they warm up: an untimed pass
// over every mode first, so that no round pays for that (nor, with --cpu, for
// the compiler's threads) and a process of one round measures what a
// process's later rounds do.
for (const [, keys] of modes) modules.forEach((m) => run(m, keys));
const results = files.map(() => new Map(modes.map(([name]) => [name, []])));
for (let r = 0; r < rounds; r++)
  for (const [name, keys] of modes)
    modules.forEach((m, i) => results[i].get(name).push(run(m, keys)));
const head = files.map(() => `${'median'.padStart(8)} ${'best'.padStart(6)}`).join('  ');
console.log(`${'mode (ms)'.padEnd(26)} ${head}`);
for (const [name] of modes)
  console.log(`${name.padEnd(26)} ${results.map((r) => `${median(r.get(name)).toFixed(2).padStart(8)} ${Math.min(...r.get(name)).toFixed(2).padStart(6)}`).join('  ')}`);
if (files.length > 1) files.forEach((f, i) => console.log(`column ${i + 1}: ${f}`));
