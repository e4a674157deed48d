// The page: loads the program (hsv.wasm) and hands it the page's keys, drags
// and buttons through the very key functions the desktop calls. The program
// asks for a frame only when the view changed; the page then draws one at its
// next animation frame, so an idle page draws nothing and a burst of keys is
// covered by a single frame.
//
// Around the picture: the read-out of the pixel under the pointer (the
// program finds the sample again without drawing), the marks, the address
// that names the view and the marks, and the picture saved as a PNG.
//
// A picture of the user's (chosen, dropped or pasted) shows its colours as a
// cloud in the solid: the browser decodes it, and its pixels go to the
// program in bands of rows; nothing leaves the page.
'use strict';

const LEFT = 100, UP = 101, RIGHT = 102, DOWN = 103;
const arrows = new Map([['ArrowLeft', LEFT], ['ArrowUp', UP], ['ArrowRight', RIGHT], ['ArrowDown', DOWN]]);

// frames drawn, the latest frame and read-out times in ms, whether a frame is
// pending, the program's exports;
// pictures opened or refused, how the latest was read back ('webgl' or
// '2d') and its times in ms
const hsv = (window.hsv = {
  frames: 0, frameMs: [], readoutMs: [], pending: false, program: null,
  pictureOpens: 0, pictureReader: '', pictureMs: null,
});

const canvas = document.querySelector('canvas');
// The picture arrives whole and opaque with every frame, and nothing is drawn
// on it with the canvas's own operations: a plain bitmap (willReadFrequently),
// not one kept on the graphics card, is the cheaper place to put it, and the
// frame then does not wait on the browser's graphics process (in headless
// Chromium on 2 cores the median frame fell by a quarter to a third).
const ctx = canvas.getContext('2d', { alpha: false, willReadFrequently: true });
const byId = (id) => document.getElementById(id);
const status = byId('status');
const readout = byId('readout');
const markHere = byId('mark-here');
const note = byId('note');
const colourField = byId('colour');
const markError = byId('mark-error');
const markList = byId('marks');

// Called with nothing once the frame that is pending has been drawn.
let afterFrame = [];

function wake() {
  if (hsv.pending) return;
  hsv.pending = true;
  requestAnimationFrame(cycle);
}

function keep(times, ms) {
  times.push(ms);
  if (times.length > 100) times.shift();
}

function cycle() {
  hsv.pending = false;
  const p = hsv.program;
  const t0 = performance.now();
  if (p.cycle()) {
    const size = canvas.width * canvas.height * 4;
    const pixels = new Uint8ClampedArray(p.memory.buffer, p.pixels(), size);
    ctx.putImageData(new ImageData(pixels, canvas.width, canvas.height), 0, 0);
    const ms = performance.now() - t0;
    hsv.frames++;
    keep(hsv.frameMs, ms);
    status.textContent = `Last frame: ${ms.toFixed(1)} ms`;
    // What is under a still pointer may have changed.
    if (pointer && !drag) showReadout(pointer);
    addressChanged();
  }
  if (!hsv.pending) {
    const waiting = afterFrame;
    afterFrame = [];
    for (const f of waiting) f();
  }
}

function drawn() {
  return new Promise((resolve) => (hsv.pending ? afterFrame.push(resolve) : resolve()));
}

// --- text to and from the program: bytes in its text() buffer ---

const latin1 = new TextDecoder('latin1');
const utf8 = new TextEncoder();

function programText(n) {
  const p = hsv.program;
  const bytes = new Uint8Array(p.memory.buffer, p.text(), p.text_size());
  return latin1.decode(bytes.subarray(0, n === undefined ? bytes.indexOf(0) : n));
}

function toProgram(text) {
  const p = hsv.program;
  const bytes = utf8.encode(text).subarray(0, p.text_size());
  new Uint8Array(p.memory.buffer, p.text(), bytes.length).set(bytes);
  return bytes.length;
}

// --- the read-out ---

let pointer = null; // the canvas pixel under the mouse, or null
let colourShown = null; // the #rrggbb of the latest read-out, or null over the background

// The canvas pixel under a pointer event, however CSS scales the canvas;
// null outside it.
function pixelAt(e) {
  const r = canvas.getBoundingClientRect();
  const x = Math.floor(((e.clientX - r.left) * canvas.width) / r.width);
  const y = Math.floor(((e.clientY - r.top) * canvas.height) / r.height);
  return x >= 0 && x < canvas.width && y >= 0 && y < canvas.height ? { x, y } : null;
}

function showReadout(at) {
  const t0 = performance.now();
  const n = hsv.program.probe(at.x, at.y);
  const line = n ? programText(n) : 'No colour here: background';
  colourShown = n ? line.match(/#[0-9a-f]{6}/)[0] : null;
  if (readout.textContent !== line) readout.textContent = line;
  markHere.disabled = !colourShown;
  keep(hsv.readoutMs, performance.now() - t0);
}

// --- marks ---

// Marks a colour written as text; returns the program's reason when it is
// no colour (or the list is full), else ''.
function addMark(text) {
  if (hsv.program.mark(toProgram(text))) {
    listMarks();
    return '';
  }
  return programText();
}

function listMarks() {
  const p = hsv.program;
  const items = [];
  for (let i = 0; i < p.marks(); i++) {
    const label = programText(p.mark_label(i));
    const item = document.createElement('li');
    const name = document.createElement('span');
    name.textContent = label;
    const remove = document.createElement('button');
    remove.type = 'button';
    remove.textContent = 'Remove';
    remove.setAttribute('aria-label', `Remove ${label}`);
    remove.addEventListener('click', () => {
      p.unmark(i);
      listMarks();
    });
    item.append(name, remove);
    items.push(item);
  }
  markList.replaceChildren(...items);
}

byId('mark-form').addEventListener('submit', (e) => {
  e.preventDefault();
  if (!hsv.program) return;
  markError.textContent = addMark(colourField.value);
  if (!markError.textContent) colourField.value = '';
});

function markShown() {
  markError.textContent = colourShown ? addMark(colourShown) : 'No colour to mark here: the pointer is over the background';
}

markHere.addEventListener('click', () => hsv.program && markShown());

// --- the address: the view and the marks with hsv-snapshot's option names ---

const FLAGS = [
  // name in the address, state() index, value that the name stands for
  ['prism', 7, 1],
  ['tree', 8, 1],
  ['wireframe', 6, 0],
  ['axes', 9, 1],
  ['gamma', 10, 1],
];
const ANGLES = { tilt: [0, 180, 75], turn: [0, 359, 0] }; // lowest, highest, default

function address() {
  const p = hsv.program;
  const parts = [];
  if (p.state(0) !== ANGLES.tilt[2]) parts.push(`tilt=${p.state(0)}`);
  if (p.state(1) !== ANGLES.turn[2]) parts.push(`turn=${p.state(1)}`);
  for (const [name, i, on] of FLAGS) if (p.state(i) === on) parts.push(name);
  if (rangeSet) parts.push(`range=${encodeURIComponent(rangeSet)}`);
  for (let i = 0; i < p.marks(); i++) parts.push(`mark=${encodeURIComponent(programText(p.mark_label(i)))}`);
  return parts.length ? `#${parts.join('&')}` : '';
}

// The address follows the view, replacing the history entry, at most five
// times a second (browsers refuse a flood of history updates).
let addressTimer = 0;
let addressAt = -Infinity;

function writeAddress() {
  addressTimer = 0;
  addressAt = performance.now();
  const hash = address();
  if (hash === location.hash) return;
  history.replaceState(history.state, '', hash || location.pathname + location.search);
}

function addressChanged() {
  if (addressTimer) return;
  const wait = addressAt + 200 - performance.now();
  if (wait <= 0) writeAddress();
  else addressTimer = setTimeout(writeAddress, wait);
}

// Why a part of the address is ignored, or '' when it is taken into v.
function takePart(name, value, v, marks) {
  if (Object.hasOwn(ANGLES, name)) {
    if (value === null) return 'needs a value';
    const [lo, hi] = ANGLES[name];
    if (!/^-?[0-9]+$/.test(value)) return 'not a whole number of degrees';
    if (Number(value) < lo || Number(value) > hi) return `out of range (${lo}..${hi})`;
    if (Object.hasOwn(v.angles, name)) return `${name} given twice`;
    v.angles[name] = Number(value);
    return '';
  }
  const flag = FLAGS.find(([n]) => n === name);
  if (flag) {
    if (value !== null) return 'takes no value';
    v.flags[flag[1]] = flag[2];
    return '';
  }
  if (name === 'range') {
    if (value === null) return 'needs a value';
    if (v.range !== undefined) return 'range given twice';
    v.range = value;
    return '';
  }
  if (name === 'mark') {
    if (value === null) return 'needs a colour';
    marks.push(value);
    return '';
  }
  return 'unknown name';
}

// Shows the view and the marks the address names. A part that names nothing
// or holds a bad value is left out, and the note says which.
function applyAddress() {
  const p = hsv.program;
  const v = { angles: {}, flags: { 6: 1, 7: 0, 8: 0, 9: 0, 10: 0 } };
  const marks = [], ignored = [];
  for (const part of location.hash.replace(/^#/, '').split('&')) {
    if (!part) continue;
    const eq = part.indexOf('=');
    let name, value, shown;
    try {
      shown = decodeURIComponent(part);
      name = decodeURIComponent(eq < 0 ? part : part.slice(0, eq));
      value = eq < 0 ? null : decodeURIComponent(part.slice(eq + 1));
    } catch {
      ignored.push(`${part} (bad %-escape)`);
      continue;
    }
    const why = takePart(name, value, v, marks);
    if (why) ignored.push(`${shown} (${why})`);
  }
  const f = v.flags, a = v.angles;
  p.view(f[6], f[7], f[8], f[9], f[10], a.tilt ?? ANGLES.tilt[2], a.turn ?? ANGLES.turn[2]);
  while (p.marks() > 0) p.unmark(0);
  for (const text of marks) {
    const why = addMark(text);
    if (why) ignored.push(`mark=${text} (${why})`);
  }
  listMarks();
  const range = (v.range ?? '').trim();
  const why = range === rangeSet ? '' : setRange(range);
  if (why) ignored.push(`range=${v.range} (${why})`);
  rangeField.value = rangeSet;
  rangeError.textContent = '';
  note.textContent = ignored.length ? `Ignored in the address: ${ignored.join('; ')}` : '';
  note.hidden = !ignored.length;
}

// --- Save PNG: the canvas as it shows the current view ---

function fileName() {
  const p = hsv.program;
  const modes = FLAGS.filter(([, i, on]) => p.state(i) === on).map(([name]) => `-${name}`);
  return `hsv-tilt${p.state(0)}-turn${p.state(1)}${modes.join('')}.png`;
}

byId('save').addEventListener('click', async () => {
  if (!hsv.program) return;
  await drawn();
  const name = fileName();
  canvas.toBlob((blob) => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }, 'image/png');
});

// --- a picture's colours as a cloud ---

const pictureForm = byId('picture-form');
const pictureFile = byId('picture-file');
const pictureClose = byId('picture-close');
const pictureMessage = byId('picture-message');
const pictureInfo = byId('picture-info');
const rangeField = byId('range');
const rangeError = byId('range-error');

let picture = null; // the picture shown: { name, source }, or null
let rangeSet = ''; // the range as the user wrote it, '' for none
let openings = 0; // pictures asked for: a later one wins over one still decoding

// What a PNG's or JPEG's first bytes say: its size (0 x 0 where it lies
// beyond the bytes given) and whether it may have partly transparent
// pixels (a PNG with alpha or a transparent colour, or one whose chunks
// before the pixels do not all fit in the bytes given); null for neither.
function header(b) {
  const be16 = (i) => (b[i] << 8) | b[i + 1];
  const be32 = (i) => be16(i) * 65536 + be16(i + 2);
  const png = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  if (png.every((v, i) => b[i] === v)) {
    if (b.length < 26) return { w: 0, h: 0, alpha: true };
    let alpha = b[25] === 4 || b[25] === 6, i = 8;
    for (; i + 8 <= b.length; i += 12 + be32(i)) {
      const kind = String.fromCharCode(...b.subarray(i + 4, i + 8));
      if (kind === 'IDAT') break;
      if (kind === 'tRNS') alpha = true;
    }
    return { w: be32(16), h: be32(20), alpha: alpha || i + 8 > b.length };
  }
  if (b[0] !== 0xff || b[1] !== 0xd8 || b[2] !== 0xff) return null;
  for (let i = 2; i + 9 <= b.length && b[i] === 0xff; ) {
    const m = b[i + 1];
    if (m === 0xff) i++; // a fill byte
    else if (m === 0x01 || (m >= 0xd0 && m <= 0xd8)) i += 2; // markers without a length
    else if (m >= 0xc0 && m <= 0xcf && m !== 0xc4 && m !== 0xc8 && m !== 0xcc)
      return { w: be16(i + 7), h: be16(i + 5), alpha: false };
    else i += 2 + be16(i + 2);
  }
  return { w: 0, h: 0, alpha: false };
}

// The decoded picture, read back in bands of rows as often as a new range
// needs. A 2D canvas keeps the pixels multiplied by their alpha, which
// moves the colour of a partly transparent pixel; WebGL 2 gives them as
// decoded. So a picture that may have such pixels goes through WebGL 2
// (where there is one, and the picture is no larger than its largest
// texture), and others through a 2D canvas, which takes a 12-megapixel
// picture in a fraction of the time.
function pixelSource(bitmap, alpha) {
  const { width, height } = bitmap;
  const gl = alpha && new OffscreenCanvas(1, 1).getContext('webgl2', { antialias: false, depth: false });
  const max = gl ? gl.getParameter(gl.MAX_TEXTURE_SIZE) : 0;
  if (gl && width <= max && height <= max) {
    gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE, bitmap);
    gl.bindFramebuffer(gl.FRAMEBUFFER, gl.createFramebuffer());
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, gl.getParameter(gl.TEXTURE_BINDING_2D), 0);
    // A page may hold only a few WebGL contexts: each picture's is given up
    // when the picture is.
    const release = () => gl.getExtension('WEBGL_lose_context')?.loseContext();
    if (gl.getError() === gl.NO_ERROR && gl.checkFramebufferStatus(gl.FRAMEBUFFER) === gl.FRAMEBUFFER_COMPLETE) {
      return {
        kind: 'webgl', width, height, release,
        read(y, rows, into) {
          gl.readPixels(0, y, width, rows, gl.RGBA, gl.UNSIGNED_BYTE, into);
          if (gl.getError() !== gl.NO_ERROR || gl.isContextLost()) throw new Error('its pixels could not be read back');
        },
      };
    }
    release();
  }
  const ctx2d = new OffscreenCanvas(width, height).getContext('2d', { willReadFrequently: true, colorSpace: 'srgb' });
  ctx2d.drawImage(bitmap, 0, 0);
  return {
    kind: '2d', width, height,
    release() {
      ctx2d.canvas.width = 0;
    },
    read(y, rows, into) {
      into.set(ctx2d.getImageData(0, y, width, rows, { colorSpace: 'srgb' }).data);
    },
  };
}

// Hands the picture's pixels to the program, band by band, and shows the
// picture beside the solid as the program leaves each band: dimmed outside
// the range. The cloud and the picture shown change only once all is read.
function feed(source, name, opened) {
  const p = hsv.program;
  const buffer = p.picture_buffer();
  if (!p.picture_begin(toProgram(name), source.width, source.height)) throw new Error(programText());
  const { width, height } = source;
  const shown = document.createElement('canvas');
  shown.width = width;
  shown.height = height;
  const ctx2d = shown.getContext('2d');
  const band = Math.floor(p.picture_buffer_pixels() / width);
  for (let y = 0; y < height; y += band) {
    const rows = Math.min(band, height - y), size = rows * width * 4;
    source.read(y, rows, new Uint8Array(p.memory.buffer, buffer, size));
    p.picture_rows(rows * width);
    ctx2d.putImageData(new ImageData(new Uint8ClampedArray(p.memory.buffer, buffer, size), width, rows), 0, y);
  }
  p.picture_end(opened ? 1 : 0);
  shown.id = 'picture';
  shown.setAttribute('aria-label', rangeSet ? `${name}, dimmed outside the range` : name);
  byId('picture').replaceWith(shown);
}

// A file name as a message shows it: on one line.
const oneLine = (name) => name.replace(/[\x00-\x1f\x7f]/g, '?');

function showPictureInfo() {
  const p = hsv.program;
  pictureInfo.textContent = picture ? [0, 1, 2, 3].map((i) => programText(p.picture_line(i))).filter((l) => l).join('\n') : '';
  pictureClose.hidden = !picture;
  byId('picture').hidden = !picture;
}

// Opens a picture the user gave. A file that is no picture, or one too
// large, is named in one line and the view stays as it was.
async function openPicture(file, name) {
  const ticket = ++openings;
  const t0 = performance.now();
  const shownName = oneLine(name);
  pictureMessage.textContent = `Reading ${shownName}…`;
  const fail = (why) => {
    if (ticket !== openings) return;
    pictureMessage.textContent = `${shownName}: ${why}`;
    pictureForm.reset(); // the same file, mended, can be chosen again
    hsv.pictureOpens++;
  };
  const p = hsv.program;
  const head = new Uint8Array(await file.slice(0, 1 << 18).arrayBuffer());
  const about = header(head);
  if (!head.length) return fail('empty file');
  if (!about) return fail('not a PNG or JPEG file');
  if (about.w && !p.picture_fits(about.w, about.h)) return fail(programText());
  let bitmap;
  try {
    bitmap = await createImageBitmap(file, { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
  } catch {
    return fail('the browser could not decode it (corrupt or truncated)');
  }
  if (ticket !== openings) return bitmap.close();
  const t1 = performance.now();
  let source = null;
  try {
    if (!p.picture_fits(bitmap.width, bitmap.height)) throw new Error(programText());
    source = pixelSource(bitmap, about.alpha);
    feed(source, name, true);
  } catch (err) {
    source?.release();
    return fail(err.message);
  } finally {
    bitmap.close();
  }
  picture?.source.release();
  picture = { name, source };
  hsv.pictureReader = source.kind;
  pictureMessage.textContent = '';
  showPictureInfo();
  const t2 = performance.now();
  await drawn();
  hsv.pictureMs = { decode: t1 - t0, read: t2 - t1, total: performance.now() - t0 };
  hsv.pictureOpens++;
}

// Sets the range written as H1-H2,S1-S2,V1-V2 ('' for none); returns the
// parser's reason when it is none, else ''. The shown picture's pixels are
// fed again for the share inside the new range and its dimmed copy.
function setRange(text) {
  const p = hsv.program;
  if (utf8.encode(text).length >= p.text_size()) return 'too long for a range';
  if (!p.range(text ? toProgram(text) : 0)) return programText();
  rangeSet = text;
  if (picture) {
    try {
      feed(picture.source, picture.name, false);
    } catch (err) {
      pictureMessage.textContent = `${oneLine(picture.name)}: ${err.message}`;
    }
    showPictureInfo();
  }
  addressChanged();
  return '';
}

pictureFile.addEventListener('change', () => {
  const file = pictureFile.files[0];
  if (file && hsv.program) openPicture(file, file.name);
});

pictureClose.addEventListener('click', () => {
  if (!hsv.program) return;
  openings++;
  hsv.program.picture_close();
  picture?.source.release();
  picture = null;
  pictureForm.reset();
  pictureMessage.textContent = '';
  showPictureInfo();
});

byId('range-form').addEventListener('submit', (e) => {
  e.preventDefault();
  if (hsv.program) rangeError.textContent = setRange(rangeField.value.trim());
});

byId('range-clear').addEventListener('click', () => {
  if (!hsv.program) return;
  rangeField.value = '';
  rangeError.textContent = setRange('');
});

// A file dropped anywhere on the page, or an image pasted (what is pasted
// into a text field stays the field's when it can be text).
document.addEventListener('dragover', (e) => {
  if (e.dataTransfer.types.includes('Files')) e.preventDefault();
});
document.addEventListener('drop', (e) => {
  const file = e.dataTransfer.files[0];
  if (!file) return;
  e.preventDefault();
  if (hsv.program) openPicture(file, file.name);
});
document.addEventListener('paste', (e) => {
  const item = [...e.clipboardData.items].find((i) => i.kind === 'file' && i.type.startsWith('image/'));
  const field = e.target instanceof HTMLInputElement && e.target.type === 'text';
  if (!item || (field && e.clipboardData.types.includes('text/plain'))) return;
  e.preventDefault();
  const file = item.getAsFile();
  if (file && hsv.program) openPicture(file, file.name || 'pasted image');
});

// --- keys, drags and buttons ---

// Browser shortcuts (with Ctrl, Alt or Meta) stay the browser's, and so do
// keys typed into a text field. M marks the colour under the pointer.
document.addEventListener('keydown', (e) => {
  if (e.ctrlKey || e.altKey || e.metaKey) return;
  if (e.target instanceof HTMLInputElement && e.target.type === 'text') return;
  if ((e.key === 'm' || e.key === 'M') && pointer && hsv.program) {
    showReadout(pointer);
    markShown();
  } else if (arrows.has(e.key)) {
    e.preventDefault();
    if (hsv.program) hsv.program.special(arrows.get(e.key));
  } else if (e.key.length === 1 && hsv.program) {
    hsv.program.key(e.key.charCodeAt(0));
  }
});

// Dragging presses the arrow keys: one degree for each pixel moved, so the
// turn wraps round and the tilt stops at 0 and 180 as with the keys. The
// mouse reads out the pixel it points at while no button is held; a finger
// held still for half a second reads out the pixel under it.
let drag = null;
let hold = 0; // the timer of a touch held still
const HOLD_MS = 500;

function endHold() {
  clearTimeout(hold);
  hold = 0;
}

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
  const at = pixelAt(e);
  endHold();
  if (e.pointerType === 'touch' && at && hsv.program) hold = setTimeout(() => showReadout(at), HOLD_MS);
});
canvas.addEventListener('pointermove', (e) => {
  if (!hsv.program) return;
  if (e.pointerType !== 'touch') pointer = pixelAt(e);
  if (!drag) {
    if (pointer) showReadout(pointer);
    return;
  }
  const dx = press(e.clientX - drag.x, RIGHT, LEFT);
  const dy = press(e.clientY - drag.y, DOWN, UP);
  drag.x += dx;
  drag.y += dy;
  if (dx || dy) endHold();
});
function endDrag(e) {
  drag = null;
  endHold();
  if (e.pointerType !== 'touch') pointer = pixelAt(e);
  if (pointer && hsv.program) showReadout(pointer);
}
canvas.addEventListener('pointerup', endDrag);
canvas.addEventListener('pointercancel', endDrag);
canvas.addEventListener('pointerleave', () => (pointer = null));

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
    applyAddress();
    window.addEventListener('hashchange', applyAddress);
    status.textContent = '';
  } catch (err) {
    const hint = location.protocol === 'file:' ? ' (browsers load it only from a web server, such as ./web)' : '';
    status.textContent = `The viewer could not start: ${err.message}${hint}`;
    console.error(err);
  }
}

start();
