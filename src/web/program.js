// The program (hsv.wasm) and its frames. The program asks for a frame only
// when what it shows changed; the page then draws one at its next animation
// frame, so an idle page draws nothing and a burst of keys is covered by a
// single frame. Also the text the page and the program pass each other, and
// window.hsv, where the tests and benchmarks look.

// frames drawn, the latest frame and read-out times in ms, whether a frame is
// pending, the program's exports; pictures opened or refused, how the latest
// was read back ('webgl' or '2d') and its times in ms; a slider's range
// changes in ms, from its event to the frame drawn, and of that the range
// applied in the event's handler
export const hsv = (window.hsv = {
  frames: 0, frameMs: [], readoutMs: [], pending: false, program: null,
  pictureOpens: 0, pictureReader: '', pictureMs: null, rangeMs: [], rangeWorkMs: [],
});

// The program's exports once it has started (null before).
export let program = null;

// The boundary with the program, named: where each part of the view is in
// its state(i) (the flags are 0 or 1; the tilt and turn in degrees), and the
// codes of the special keys special() takes (the toolkit's arrows).
export const STATE = {
  tilt: 0, turn: 1, st: 2, ct: 3, sp: 4, cp: 5,
  surface: 6, prism: 7, tree: 8, axes: 9, gamma: 10, outline: 11,
};
export const SPECIAL = { left: 100, up: 101, right: 102, down: 103 };

export const canvas = document.querySelector('canvas');
// The picture arrives whole and opaque with every frame, and nothing is drawn
// on it with the canvas's own operations: a plain bitmap (willReadFrequently),
// not one kept on the graphics card, is the cheaper place to put it, and the
// frame then does not wait on the browser's graphics process (in headless
// Chromium on 2 cores the median frame fell by a quarter to a third).
const ctx = canvas.getContext('2d', { alpha: false, willReadFrequently: true });
const status = document.getElementById('status');

// Called with nothing once the frame that is pending has been drawn.
let afterFrame = [];
// Called at the next animation frame, before the program's cycle.
let beforeFrame = [];
// Called after every frame drawn.
const onFrames = [];

export function onFrame(f) {
  onFrames.push(f);
}

// Frames are held until the page has applied its address (and what the
// store keeps), so that the first frame drawn shows them.
let held = true, wokenWhileHeld = false;

export function startFrames() {
  held = false;
  if (wokenWhileHeld) wake();
}

function wake() {
  if (held) {
    wokenWhileHeld = true;
    return;
  }
  if (hsv.pending) return;
  hsv.pending = true;
  requestAnimationFrame(cycle);
}

export function keep(times, ms) {
  times.push(ms);
  if (times.length > 100) times.shift();
}

// Runs f at the next animation frame, just before the program draws: what f
// changes is drawn in that very frame, and changes that come faster than
// frames cost one each frame.
export function beforeNextFrame(f) {
  beforeFrame.push(f);
  wake();
}

function cycle() {
  // Still pending while these run: what they ask for is this frame's.
  const tasks = beforeFrame;
  beforeFrame = [];
  for (const f of tasks) f();
  hsv.pending = false;
  const t0 = performance.now();
  if (program.cycle()) {
    const size = canvas.width * canvas.height * 4;
    const pixels = new Uint8ClampedArray(program.memory.buffer, program.pixels(), size);
    ctx.putImageData(new ImageData(pixels, canvas.width, canvas.height), 0, 0);
    const ms = performance.now() - t0;
    hsv.frames++;
    keep(hsv.frameMs, ms);
    status.textContent = `Last frame: ${ms.toFixed(1)} ms`;
    for (const f of onFrames) f();
  }
  if (!hsv.pending) {
    const waiting = afterFrame;
    afterFrame = [];
    for (const f of waiting) f();
  }
}

// Resolves once no frame is pending: the canvas then shows what is set.
export function drawn() {
  return new Promise((resolve) => (hsv.pending ? afterFrame.push(resolve) : resolve()));
}

// --- text to and from the program: bytes in its text() buffer ---

const latin1 = new TextDecoder('latin1');
const utf8 = new TextEncoder();

// The program's text: its first n bytes, or up to the zero byte.
export function programText(n) {
  const bytes = new Uint8Array(program.memory.buffer, program.text(), program.text_size());
  return latin1.decode(bytes.subarray(0, n === undefined ? bytes.indexOf(0) : n));
}

// Writes text for the program (cut to what its buffer holds); returns the
// number of bytes.
export function toProgram(text) {
  const bytes = utf8.encode(text).subarray(0, program.text_size());
  new Uint8Array(program.memory.buffer, program.text(), bytes.length).set(bytes);
  return bytes.length;
}

// Whether text fits the program's text buffer whole.
export function fitsProgram(text) {
  return utf8.encode(text).length < program.text_size();
}

// The C library's output calls, which only its printf's error path (a format
// the program never uses) reaches: its text goes to the console.
const wasi = {
  fd_write(fd, iovs, count, written) {
    const memory = new DataView(program.memory.buffer);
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

// Loads and starts the program; its first frame is then pending. On failure
// the page says why and the promise is rejected.
export async function startProgram() {
  try {
    const response = await fetch('hsv.wasm');
    if (!response.ok) throw new Error(`hsv.wasm: ${response.status} ${response.statusText}`);
    const { instance } = await WebAssembly.instantiate(await response.arrayBuffer(), {
      env: { wake },
      wasi_snapshot_preview1: wasi,
    });
    // A plain object of the exports (the instance's own is frozen), so
    // that a test can count the calls made into the program.
    program = hsv.program = { ...instance.exports };
    program._initialize();
    program.start();
    status.textContent = '';
  } catch (err) {
    const hint = location.protocol === 'file:' ? ' (browsers load it only from a web server, such as ./web)' : '';
    status.textContent = `The viewer could not start: ${err.message}${hint}`;
    throw err;
  }
}
