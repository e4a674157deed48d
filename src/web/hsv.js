// The page: loads the program (hsv.wasm) and hands it the page's keys, drags
// and buttons through the very key functions the desktop calls. The program
// asks for a frame only when the view changed; the page then draws one at its
// next animation frame, so an idle page draws nothing and a burst of keys is
// covered by a single frame.
'use strict';

const LEFT = 100, UP = 101, RIGHT = 102, DOWN = 103;
const arrows = new Map([['ArrowLeft', LEFT], ['ArrowUp', UP], ['ArrowRight', RIGHT], ['ArrowDown', DOWN]]);

// frames drawn, the latest frame times in ms, whether a frame is pending, the program's exports
const hsv = (window.hsv = { frames: 0, frameMs: [], pending: false, program: null });

const canvas = document.querySelector('canvas');
const ctx = canvas.getContext('2d');
const status = document.getElementById('status');

function wake() {
  if (hsv.pending) return;
  hsv.pending = true;
  requestAnimationFrame(cycle);
}

function cycle() {
  hsv.pending = false;
  const p = hsv.program;
  const t0 = performance.now();
  if (!p.cycle()) return;
  const size = canvas.width * canvas.height * 4;
  const pixels = new Uint8ClampedArray(p.memory.buffer, p.pixels(), size);
  ctx.putImageData(new ImageData(pixels, canvas.width, canvas.height), 0, 0);
  const ms = performance.now() - t0;
  hsv.frames++;
  hsv.frameMs.push(ms);
  if (hsv.frameMs.length > 100) hsv.frameMs.shift();
  status.textContent = `Last frame: ${ms.toFixed(1)} ms`;
}

// Browser shortcuts (with Ctrl, Alt or Meta) stay the browser's.
document.addEventListener('keydown', (e) => {
  if (e.ctrlKey || e.altKey || e.metaKey) return;
  if (arrows.has(e.key)) {
    e.preventDefault();
    if (hsv.program) hsv.program.special(arrows.get(e.key));
  } else if (e.key.length === 1 && hsv.program) {
    hsv.program.key(e.key.charCodeAt(0));
  }
});

// Dragging presses the arrow keys: one degree for each pixel moved, so the
// turn wraps round and the tilt stops at 0 and 180 as with the keys.
let drag = null;

function press(pixels, more, less) {
  const n = Math.trunc(pixels);
  for (let i = 0; i < Math.abs(n); i++) hsv.program.special(n > 0 ? more : less);
  return n;
}

canvas.addEventListener('pointerdown', (e) => {
  if (!e.isPrimary || e.button !== 0) return;
  drag = { x: e.clientX, y: e.clientY };
  canvas.setPointerCapture(e.pointerId);
  e.preventDefault();
});
canvas.addEventListener('pointermove', (e) => {
  if (!drag || !hsv.program) return;
  drag.x += press(e.clientX - drag.x, RIGHT, LEFT);
  drag.y += press(e.clientY - drag.y, DOWN, UP);
});
canvas.addEventListener('pointerup', () => (drag = null));
canvas.addEventListener('pointercancel', () => (drag = null));

for (const button of document.querySelectorAll('button[data-key]')) {
  button.addEventListener('click', () => {
    if (hsv.program) hsv.program.key(button.dataset.key.charCodeAt(0));
  });
}

// The C library's output calls, which only its printf's error path (a format
// the program never uses) reaches: its text goes to the console.
const wasi = {
  fd_write(fd, iovs, count, written) {
    const memory = new DataView(hsv.program.memory.buffer);
    let text = '', n = 0;
    for (let i = 0; i < count; i++) {
      const at = memory.getUint32(iovs + 8 * i, true), len = memory.getUint32(iovs + 8 * i + 4, true);
      text += String.fromCharCode(...new Uint8Array(memory.buffer, at, len));
      n += len;
    }
    memory.setUint32(written, n, true);
    console.error(text);
    return 0;
  },
  fd_seek: () => 70, // ESPIPE: no file to seek in
  fd_close: () => 0,
};

async function start() {
  try {
    const response = await fetch('hsv.wasm');
    if (!response.ok) throw new Error(`hsv.wasm: ${response.status} ${response.statusText}`);
    const { instance } = await WebAssembly.instantiate(await response.arrayBuffer(), {
      env: { wake },
      wasi_snapshot_preview1: wasi,
    });
    hsv.program = instance.exports;
    hsv.program._initialize();
    hsv.program.start();
    status.textContent = '';
  } catch (err) {
    const hint = location.protocol === 'file:' ? ' (browsers load it only from a web server, such as ./web)' : '';
    status.textContent = `The viewer could not start: ${err.message}${hint}`;
    console.error(err);
  }
}

start();
