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

// The boundary with the program, named: the codes of the special keys
// special() takes (the toolkit's arrows).
export const SPECIAL = { left: 100, up: 101, right: 102, down: 103 };

export const canvas = document.querySelector('canvas');
// The picture arrives whole and opaque with every frame, and nothing is drawn
// on it with the canvas's own operations: a plain bitmap (willReadFrequently),
// not one kept on the graphics card, is the cheaper place to put it, and the
// frame then does not wait on the browser's graphics process.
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
    const pixels = new Uint8ClampedArray(program.memory.buffer, pixelsAt, size);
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
const utf8Decoder = new TextDecoder('utf-8');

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

// --- what the program keeps where the page reads it ---

// Where the frame's pixels, the record and the view's numbers lie in the
// program's memory: the same places for the program's life, asked once as
// it starts (the memory itself may grow, so each read takes its buffer anew).
let pixelsAt = 0, recordAt = 0;
let viewAt = [];

// The view's whole numbers as the key functions leave them, by name: the
// tilt and turn in degrees, the flags 0 or 1 (view_places() in view.cpp).
const VIEW = ['tilt', 'turn', 'surface', 'prism', 'tree', 'axes', 'gamma', 'outline'];

export function viewState(name) {
  return new DataView(program.memory.buffer).getInt32(viewAt[VIEW.indexOf(name)], true);
}

// The record of the range (web.h's PageRecord, at the offsets given there):
// what every change of the range or the units leaves for the page. Its
// ends, whole span, flag, units, code bounds, code and the texts of the
// range are always those of the range set (and the classes); its overlay lines, figures and share
// are as they were at the last change of the range.
const recordText = (offset, size) => {
  const bytes = new Uint8Array(program.memory.buffer, recordAt + offset, size);
  return latin1.decode(bytes.subarray(0, bytes.indexOf(0)));
};
const recordInt = (offset) => new DataView(program.memory.buffer).getInt32(recordAt + offset, true);
const recordNumbers = (offset) => Array.from(new Float64Array(program.memory.buffer, recordAt + offset, 6));

export const record = {
  ends: () => recordNumbers(0), // h1, h2, s1, s2, v1, v2 as the sliders show them
  full: () => recordNumbers(48), // 0, the hue's top, 0, the level's top, 0, the level's top
  set: () => recordInt(96) !== 0,
  hueSteps: () => recordInt(104),
  // cv2.inRange's boxes: each [lower H, S, V, upper H, S, V]
  boxes: () => Array.from({ length: recordInt(108) }, (_, b) =>
    Array.from(new Int32Array(program.memory.buffer, recordAt + 112 + 24 * b, 6))),
  shownKey: () => recordInt(160),
  text: () => recordText(168, 256), // the range as written
  wanted: () => recordText(424, 256), // the range the sliders' last move made, as text
  lines: () => [0, 1, 2, 3].map((i) => recordText(680 + 96 * i, 96)),
  figures: () => recordText(1064, 96),
  share: () => recordText(1160, 100),
  shownFigures: () => recordText(1260, 96),
  // the code of the kind asked (code_kind()), UTF-8 where it lies ('' without a range)
  code: () => {
    const at = new DataView(program.memory.buffer).getUint32(recordAt + 1356, true), n = recordInt(1360);
    return utf8Decoder.decode(new Uint8Array(program.memory.buffer, at, n));
  },
};

// The classes' record (classes.cpp's ClassesRecord, at the offsets given
// there): how many classes there are, the selected one, whether the picture
// shows the labels, and each class as the list shows it. Names are UTF-8.
let classesAt = 0;
const ENTRY = 464;
const utf8Text = (at, size) => {
  const bytes = new Uint8Array(program.memory.buffer, at, size);
  return utf8Decoder.decode(bytes.subarray(0, bytes.indexOf(0)));
};
const intAt = (at) => new DataView(program.memory.buffer).getInt32(at, true);

export const classesRecord = {
  count: () => intAt(classesAt),
  selected: () => intAt(classesAt + 4), // 0-based
  labels: () => intAt(classesAt + 8) !== 0,
  labelled: () => intAt(classesAt + 12), // the classes that have a range
  entry(i) {
    const at = classesAt + 16 + ENTRY * i;
    return {
      id: intAt(at), set: intAt(at + 4) !== 0, colour: intAt(at + 8), label: intAt(at + 12),
      name: utf8Text(at + 16, 72), text: utf8Text(at + 88, 256), share: utf8Text(at + 344, 24),
      figures: utf8Text(at + 368, 96),
    };
  },
};

// The program's long text (code, a classes file): its first n bytes, UTF-8.
export function longText(n) {
  return utf8Decoder.decode(new Uint8Array(program.memory.buffer, program.long_text(), n));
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
    pixelsAt = program.pixels();
    recordAt = program.record();
    classesAt = program.classes_record();
    viewAt = Array.from(new Uint32Array(program.memory.buffer, program.view_places(), VIEW.length));
    status.textContent = '';
  } catch (err) {
    const hint = location.protocol === 'file:' ? ' (browsers load it only from a web server, such as ./web)' : '';
    status.textContent = `The viewer could not start: ${err.message}${hint}`;
    throw err;
  }
}
