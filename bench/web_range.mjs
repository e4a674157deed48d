// A range slider's step over a 12-megapixel picture in the web module, in
// Node's WebAssembly engine (the browser's, without the page): the picture
// (4000 x 3000, about 520,000 distinct colours: smooth gradients with a
// little noise) is read once as the page reads it, then the saturation's
// lower end steps 0..40 and back; per step the median wall time of the
// range applied (the pixels inside counted from the picture's per-colour
// counts), the shown copy dimmed (800 x 600) and the frame that follows, in
// wireframe (the cloud seen) and with the surfaces. Reports; asserts nothing.
//
// Usage: node bench/web_range.mjs MODULE.wasm [STEPS]   (default 40)
import { readFileSync } from 'node:fs';
import { performance } from 'node:perf_hooks';

const [file, stepsArg] = process.argv.slice(2);
if (!file || !file.endsWith('.wasm') || (stepsArg && !/^[1-9][0-9]*$/.test(stepsArg))) {
  console.error('usage: node bench/web_range.mjs MODULE.wasm [STEPS]');
  process.exit(2);
}
const steps = Number(stepsArg ?? 40);
const W = 4000, H = 3000, SHOWN_W = 800, SHOWN_H = 600;

let p;
const { instance } = await WebAssembly.instantiate(readFileSync(file), {
  env: { wake() {} },
  wasi_snapshot_preview1: { fd_write: () => 0, fd_seek: () => 70, fd_close: () => 0 },
});
p = instance.exports;
p._initialize();
p.start();
p.cycle();

function text(s) {
  const bytes = new TextEncoder().encode(s);
  new Uint8Array(p.memory.buffer, p.text(), bytes.length).set(bytes);
  return bytes.length;
}

// A deterministic small noise (xorshift), the same for every channel of a pixel.
let seed = 2463534242;
function noise() {
  seed ^= seed << 13;
  seed ^= seed >>> 17;
  seed ^= seed << 5;
  seed >>>= 0;
  return (seed % 5) - 2;
}
const clamp = (v) => (v < 0 ? 0 : v > 255 ? 255 : v);

// The picture read as the page reads it: bands of rows, the shown copy sampled.
const t0 = performance.now();
p.picture_begin(text('photo'), W, H);
p.shown_begin(SHOWN_W, SHOWN_H);
const band = Math.floor(p.picture_buffer_pixels() / W);
for (let y = 0; y < H; y += band) {
  const rows = Math.min(band, H - y);
  const at = p.picture_buffer();
  const px = new Uint8Array(p.memory.buffer, at, rows * W * 4);
  for (let r = 0, i = 0; r < rows; r++) {
    const yy = y + r;
    for (let x = 0; x < W; x++, i += 4) {
      const n = noise();
      const dx = x - W / 2, dy = yy - H / 2;
      px[i] = clamp(Math.floor((x * 255) / W) + n);
      px[i + 1] = clamp(Math.floor((Math.sqrt(dx * dx + dy * dy) * 255) / 2500) + n);
      px[i + 2] = clamp(Math.floor((yy * 255) / H) + n);
      px[i + 3] = 255;
    }
  }
  p.picture_rows(rows * W);
}
p.picture_end(1);
p.cycle();
const lineLength = p.picture_line(1);
const line = new TextDecoder().decode(new Uint8Array(p.memory.buffer, p.text(), lineLength));
console.log(`picture: ${line}, read in ${(performance.now() - t0).toFixed(0)} ms`);

const median = (v) => v.slice().sort((a, b) => a - b)[v.length >> 1];
console.log('mode        range applied   shown dimmed   frame   all');
for (const [name, key] of [['wireframe', 'w'], ['surface', 's']]) {
  p.key(key.charCodeAt(0));
  p.cycle();
  const applied = [], dimmed = [], frame = [], all = [];
  for (let i = 0; i < 2 * steps; i++) {
    const s1 = i < steps ? i : 2 * steps - i;
    const a = performance.now();
    p.range(text(`0-360,${s1}-100,0-100`));
    const b = performance.now();
    p.shown_pixels();
    const c = performance.now();
    p.cycle();
    const d = performance.now();
    applied.push(b - a);
    dimmed.push(c - b);
    frame.push(d - c);
    all.push(d - a);
  }
  const f = (v) => `${median(v).toFixed(2).padStart(8)} ms`;
  console.log(`${name.padEnd(10)} ${f(applied)}    ${f(dimmed)}  ${f(frame)} ${f(all)}`);
}
