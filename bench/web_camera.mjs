// A live camera's frames in the web module, in Node's WebAssembly engine
// (the browser's, without the page): frames of one noisy photo-like scene,
// each with its own noise and its colours through 4:2:0 chroma as a camera's
// video gives them (about 234,000 colours a 640 x 480 frame, a third of them
// the last frame's), are handed over as the page hands a camera frame over,
// each followed by the frame of the solid drawn after it (the kept solid
// laid, the new cloud drawn). Per size and case (no range, a range), the
// median wall time of a frame's read (its pixels into the colour set and the
// shown copy) and of the solid's frame, the frames' mean number of colours
// and the share of them the last frame has too. Reports; asserts nothing.
//
// Usage: node bench/web_camera.mjs MODULE.wasm [FRAMES]   (default 60)
import { readFileSync } from 'node:fs';
import { performance } from 'node:perf_hooks';

const [file, framesArg] = process.argv.slice(2);
if (!file || !file.endsWith('.wasm') || (framesArg && !/^[1-9][0-9]*$/.test(framesArg))) {
  console.error('usage: node bench/web_camera.mjs MODULE.wasm [FRAMES]');
  process.exit(2);
}
const frames = Number(framesArg ?? 60);

const { instance } = await WebAssembly.instantiate(readFileSync(file), {
  env: { wake() {} },
  // What the C library may ask of the system, answered as the page does; anything else, 0.
  wasi_snapshot_preview1: new Proxy({ fd_write: () => 8, fd_seek: () => 70, fd_close: () => 0 }, { get: (t, k) => t[k] ?? (() => 0) }),
});
const p = instance.exports;
p._initialize();
p.start();
p.cycle();

function text(s) {
  const bytes = new TextEncoder().encode(s);
  new Uint8Array(p.memory.buffer, p.text(), bytes.length).set(bytes);
  return bytes.length;
}

// Gaussian noise from a fixed seed (xorshift, Box-Muller).
let seed = 2463534242;
function uniform() {
  seed ^= seed << 13;
  seed ^= seed >>> 17;
  seed ^= seed << 5;
  seed >>>= 0;
  return (seed + 0.5) / 4294967296;
}
function gauss() {
  return Math.sqrt(-2 * Math.log(uniform())) * Math.cos(2 * Math.PI * uniform());
}
const clamp = (v) => (v < 0 ? 0 : v > 255 ? 255 : Math.round(v));

// Frame n of the scene, RGBA: gradients in red, green (radial) and blue, the
// same grey noise over all three, then each 2 x 2 block's chroma averaged as
// a 4:2:0 video keeps it (full-range BT.601).
function frame(w, h, n) {
  const sigma = 8 + (n % 10);
  const ycc = new Float64Array(w * h * 3);
  for (let y = 0, i = 0; y < h; y++) {
    for (let x = 0; x < w; x++, i += 3) {
      const d = (sigma * gauss());
      const dx = (x - w / 2) / (w / 2), dy = (y - h / 2) / (h / 2);
      const r = clamp((y * 255) / h + d), g = clamp(Math.min(255, Math.sqrt(dx * dx + dy * dy) * 181) + d);
      const b = clamp(255 - (x * 255) / w + d);
      ycc[i] = 0.299 * r + 0.587 * g + 0.114 * b;
      ycc[i + 1] = 128 - 0.168736 * r - 0.331264 * g + 0.5 * b;
      ycc[i + 2] = 128 + 0.5 * r - 0.418688 * g - 0.081312 * b;
    }
  }
  const rgba = new Uint8Array(w * h * 4);
  for (let y = 0; y < h; y += 2) {
    for (let x = 0; x < w; x += 2) {
      let cb = 0, cr = 0;
      for (const [u, v] of [[0, 0], [1, 0], [0, 1], [1, 1]]) {
        const i = ((y + v) * w + x + u) * 3;
        cb += ycc[i + 1] / 4;
        cr += ycc[i + 2] / 4;
      }
      cb = Math.round(cb) - 128;
      cr = Math.round(cr) - 128;
      for (const [u, v] of [[0, 0], [1, 0], [0, 1], [1, 1]]) {
        const j = (y + v) * w + x + u, yy = Math.round(ycc[3 * j]);
        rgba[4 * j] = clamp(yy + 1.402 * cr);
        rgba[4 * j + 1] = clamp(yy - 0.344136 * cb - 0.714136 * cr);
        rgba[4 * j + 2] = clamp(yy + 1.772 * cb);
        rgba[4 * j + 3] = 255;
      }
    }
  }
  return rgba;
}

// One camera frame handed over as camera.js and picture.js do: the frame's
// rows, the shown copy (at most the canvas, here the frame at its size or
// less) written and then taken back as the range dims it.
function read(rgba, w, h) {
  p.picture_live(1);
  p.picture_begin(text('camera: bench'), w, h);
  const sw = Math.min(w, 800), sh = Math.round((h * sw) / w);
  p.shown_begin(sw, sh);
  new Uint8Array(p.memory.buffer, p.shown_filling(), sw * sh * 4).fill(128);
  const band = Math.floor(p.picture_buffer_pixels() / w);
  for (let y = 0; y < h; y += band) {
    const rows = Math.min(band, h - y);
    new Uint8Array(p.memory.buffer, p.picture_buffer(), rows * w * 4).set(rgba.subarray(y * w * 4, (y + rows) * w * 4));
    p.picture_rows(rows * w);
  }
  p.picture_end(0);
  p.shown_pixels(); // the copy shown beside the solid, dimmed outside a range
}

function colours(rgba) {
  const s = new Set();
  for (let i = 0; i < rgba.length; i += 4) s.add(rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2]);
  return s;
}

const median = (v) => v.slice().sort((a, b) => a - b)[v.length >> 1];
console.log('camera        case        read ms   frame ms   both ms   colours   shared with the last frame');
for (const [w, h] of [[640, 480], [1280, 720]]) {
  const scene = Array.from({ length: 10 }, (_, n) => frame(w, h, n));
  const sets = scene.map(colours);
  let shared = 0;
  for (let n = 0; n < 10; n++) {
    const a = sets[n], b = sets[(n + 9) % 10];
    let k = 0;
    for (const c of a) k += b.has(c);
    shared += k / a.size / 10;
  }
  const size = sets.reduce((s, c) => s + c.size, 0) / 10;
  for (const range of ['', '20-200,10-90,20-100']) {
    p.range(text(range));
    p.key('e'.charCodeAt(0));
    p.cycle();
    for (let n = 0; n < 3; n++) {
      read(scene[n], w, h);
      p.cycle();
    }
    const readMs = [], frameMs = [];
    for (let n = 0; n < frames; n++) {
      const a = performance.now();
      read(scene[n % 10], w, h);
      const b = performance.now();
      p.cycle();
      const c = performance.now();
      readMs.push(b - a);
      frameMs.push(c - b);
    }
    const both = readMs.map((r, i) => r + frameMs[i]);
    console.log(`${(w + ' x ' + h).padEnd(13)} ${(range ? 'range' : 'no range').padEnd(10)} ${median(readMs).toFixed(2).padStart(8)}`
      + ` ${median(frameMs).toFixed(2).padStart(10)} ${median(both).toFixed(2).padStart(9)} ${String(Math.round(size)).padStart(9)}`
      + `   ${(100 * shared).toFixed(0)}%`);
  }
}
