// The range and picking: the Range field and the six sliders kept in step
// with it (and with the address, through hsv.js), colours picked on the
// picture with the range fitted to them and a tolerance, and the panel that
// gives the range as code to paste. A new range costs the picture's distinct
// colours: the program counts its pixels from the counts it kept when the
// picture was read, and dims the shown copy; the frame follows at the next
// animation frame.
import { hsv, keep, program, programText, toProgram, fitsProgram, drawn, beforeNextFrame } from './program.js';
import { picture, showDimmed, eachBand, sourceAt, sourceSpan, onPictureChanged } from './picture.js';

const byId = (id) => document.getElementById(id);
const rangeField = byId('range');
const rangeError = byId('range-error');
const saveMask = byId('save-mask');

// The range as written ('' for none), and its ends h1, h2, s1, s2, v1, v2,
// in the units chosen.
export let rangeSet = '';
export let units = 'degrees';
const UNITS = ['degrees', 'opencv', 'opencv-full'];
const FULLS = { degrees: [0, 360, 0, 100, 0, 100], opencv: [0, 179, 0, 255, 0, 255], 'opencv-full': [0, 255, 0, 255, 0, 255] };
const HELP = {
  degrees: 'Hue in degrees 0–360 (340-20 wraps through red), saturation and value in percent.',
  opencv: "Whole numbers as OpenCV's cvtColor gives them for an 8-bit picture (COLOR_BGR2HSV): hue 0–179 " +
    'in half degrees (170-8 wraps through red), saturation and value 0–255. A colour is inside exactly ' +
    'when cv2.inRange keeps it.',
  'opencv-full': "Whole numbers as OpenCV's cvtColor gives them with COLOR_BGR2HSV_FULL: hue 0–255 " +
    '(240-12 wraps through red), saturation and value 0–255.',
};
const TOLERANCE_HELP = {
  degrees: 'H,S,V: degrees of hue, percent of saturation and of value.',
  opencv: 'H,S,V: whole steps of hue (half degrees), saturation and value.',
  'opencv-full': 'H,S,V: whole steps of hue (256 to the turn), saturation and value.',
};
let FULL = FULLS.degrees;
let ends = FULL.slice();

// Called after the range changed (the address names it).
let rangeChanged = () => {};

export function onRangeChanged(f) {
  rangeChanged = f;
}

// Sets the range written as H1-H2,S1-S2,V1-V2 ('' for none); returns the
// parser's reason when it is none, else '', and keeps the last good range
// either way.
export function setRange(text) {
  if (!fitsProgram(text)) return 'too long for a range';
  if (!program.range(text ? toProgram(text) : 0)) return programText();
  rangeSet = text;
  ends = text ? FULL.map((_, i) => program.range_value(i)) : FULL.slice();
  showSliders();
  showDimmed();
  showCode();
  saveMask.disabled = !text;
  rangeChanged();
  followRange();
  return '';
}

// A range from elsewhere (a slider, a pick): the field shows it too.
function useRange(text) {
  const why = setRange(text);
  if (!why) rangeField.value = text;
  rangeError.textContent = why;
}

byId('range-form').addEventListener('submit', (e) => {
  e.preventDefault();
  if (program) rangeError.textContent = setRange(rangeField.value.trim());
});

// Switches the units: the range becomes the nearest one in them that holds
// every colour it held (the note says where it holds more), and the sliders,
// the tolerance, the figures and the code follow. Returns '' or the reason
// the units were refused.
const unitsSelect = byId('units');
const unitsNote = byId('units-note');

export function setUnits(name) {
  const k = UNITS.indexOf(name);
  if (k < 0) return `'${name}' is not a unit: give degrees, opencv or opencv-full`;
  if (name === units) return '';
  const before = rangeSet;
  const how = program.units(k);
  units = name;
  unitsSelect.value = name;
  FULL = FULLS[name];
  sliders.forEach((slider, i) => slider.max = String(FULL[i | 1]));
  byId('range-help').textContent = `${HELP[name]} The solid shows the range as a shape; colours outside it are dimmed, in the solid and in the picture.`;
  byId('tolerance-help').textContent = TOLERANCE_HELP[name];
  rangeField.placeholder = name === 'degrees' ? 'H1-H2,S1-S2,V1-V2, e.g. 340-20,40-100,30-100'
    : `H1-H2,S1-S2,V1-V2, e.g. ${name === 'opencv' ? '170-8' : '240-12'},100-255,80-255`;
  toleranceField.value = programText(program.default_tolerance());
  toleranceError.textContent = '';
  rangeError.textContent = '';
  const converted = before ? programText() : '';
  unitsNote.textContent = how === 2
    ? `In ${name} units the nearest range that holds ${before}, ${converted}, also holds colours it left out.` : '';
  rangeSet = '';
  if (converted) useRange(converted);
  else {
    ends = FULL.slice();
    showSliders();
    showCode();
    rangeChanged();
  }
  return '';
}

unitsSelect.addEventListener('change', () => {
  if (program) setUnits(unitsSelect.value);
});

byId('range-clear').addEventListener('click', () => {
  if (!program) return;
  rangeField.value = '';
  rangeError.textContent = setRange('');
});

// --- the sliders: hue from and to, saturation from and to, value from and to ---

const sliders = ['h1', 'h2', 's1', 's2', 'v1', 'v2'].map((id) => byId(id));
const unit = ['°', '°', ' %', ' %', ' %', ' %'];

function showSliders() {
  sliders.forEach((slider, i) => {
    slider.value = String(ends[i]);
    byId(`${slider.id}-out`).textContent = `${ends[i]}${units === 'degrees' ? unit[i] : ''}`;
  });
}

// The ends with end i moved to value. Saturation and value bands never run
// backwards: the other end of the band is pushed along. A hue band may wrap
// through red.
function moved(i, value) {
  const e = ends.slice();
  e[i] = value;
  if (i >= 2) {
    const other = i ^ 1;
    if (i % 2 === 0 ? e[other] < value : e[other] > value) e[other] = value;
  }
  return e;
}

// A slider's range waiting for the next animation frame: { text, at } (the
// time of the latest event), or null. Only the latest of the events that
// come within one frame is applied.
let due = null;

function applyDue() {
  const { text, at } = due;
  due = null;
  const t0 = performance.now();
  useRange(text);
  keep(hsv.rangeWorkMs, performance.now() - t0);
  drawn().then(() => keep(hsv.rangeMs, performance.now() - at));
}

sliders.forEach((slider, i) => {
  slider.addEventListener('input', (e) => {
    if (!program) return;
    ends = moved(i, Number(slider.value));
    showSliders();
    const text = `${ends[0]}-${ends[1]},${ends[2]}-${ends[3]},${ends[4]}-${ends[5]}`;
    rangeField.value = text;
    if (!due) beforeNextFrame(applyDue);
    due = { text, at: e.timeStamp };
  });
});

// --- picking: a click picks a pixel, a drag a rectangle's pixels, of the
// object or of its background ---
//
// Picks are sets of the picture's pixels, one set for each kind: a pixel
// picked twice by one kind counts once, and one picked as both counts as
// neither (as hsv-range --fit ... --not counts them). A byte per pixel of the
// picture keeps its kinds, and a table the picked colours with how many
// pixels of each kind have them, so that a new pick costs its own pixels,
// not the earlier picks'. Undo, and a pick refused, count the picks that
// remain again.

const shown = byId('picture');
const marks = byId('pick-marks');
const outlines = byId('pick-outlines');
const pickBox = byId('pick-box');
const pickError = byId('pick-error');
const pickInfo = byId('pick-info');
const pickFigures = byId('pick-figures');
const pickLegend = byId('pick-legend');
const pickUndo = byId('pick-undo');
const pickClear = byId('pick-clear');
const pickBackground = byId('pick-background');
const toleranceField = byId('tolerance');
const toleranceError = byId('tolerance-error');

const OBJECT = 1, BACKGROUND = 2; // a pixel picked as both is 3

// Each pick: { kind, x0, y0, x1, y1 } in the picture's pixels, and box,
// the shown pixels that stand for them ({ x0, y0, x1, y1 }; written as it is
// counted).
const picks = [];
let start = null; // the shown pixel a press began on, and the kind it picks

// Per pixel of the picture: OBJECT, BACKGROUND, BOTH or 0 (made at the
// first pick on a picture). The picture's column and row each shown one
// stands for, and the colour of that pixel where it was picked (written as
// it was picked: a camera's frame changes under it).
let kinds = null, columns = null, rows = null, shownColours = null;

// The picked colours: an open-addressed table of 0xRRGGBB (-1: empty) with
// the object's and the background's pixels of that colour, and whether the
// range holds it.
let keys, objectCounts, backgroundCounts, inside, shift, entries;
let objectPixels = 0, backgroundPixels = 0;

function forget(size = 1 << 12) {
  keys = new Int32Array(size).fill(-1);
  objectCounts = new Uint32Array(size);
  backgroundCounts = new Uint32Array(size);
  inside = new Uint8Array(size);
  shift = 32 - Math.log2(size);
  entries = objectPixels = backgroundPixels = 0;
}
forget();

function slotOf(c) {
  const mask = keys.length - 1;
  let i = Math.imul(c, 0x9e3779b1) >>> shift;
  while (keys[i] !== c && keys[i] !== -1) i = (i + 1) & mask;
  return i;
}

// Colour c's slot, taken for it where it is new; the table is kept at most
// half full.
function slotFor(c) {
  let i = slotOf(c);
  if (keys[i] !== -1) return i;
  if (2 * (entries + 1) > keys.length) {
    const [k, o, b] = [keys, objectCounts, backgroundCounts];
    forget(2 * keys.length);
    for (let j = 0; j < k.length; j++) {
      if (!o[j] && !b[j]) continue; // counted out by a pixel picked as both
      const s = slotOf(k[j]);
      keys[s] = k[j];
      objectCounts[s] = o[j];
      backgroundCounts[s] = b[j];
      objectPixels += o[j];
      backgroundPixels += b[j];
      entries++;
    }
    i = slotOf(c);
  }
  keys[i] = c;
  entries++;
  return i;
}

// A pixel as the program's buffer holds it (RGBA bytes read as a
// little-endian word) as 0xRRGGBB.
const rgbOf = (w) => ((w & 0xff) << 16) | (w & 0xff00) | ((w >>> 16) & 0xff);

// Where a pick's time goes, in ms: the pixels read, the pixels counted.
const took = { read: 0, count: 0 };

// The shown pixels (columns or rows) i0..i1 that stand for the picture's
// a..b, of those at[] stands for.
function standing(at, a, b) {
  let i0 = 0;
  while (i0 < at.length && at[i0] < a) i0++;
  let i1 = i0 - 1;
  while (i1 + 1 < at.length && at[i1 + 1] <= b) i1++;
  return [i0, i1];
}

// Adds a pick's pixels (fully transparent ones left out) to its kind;
// returns how many it has.
function add(pick) {
  const { width } = picture.source, { sw, sh } = picture, { kind, x0, y0, x1, y1 } = pick;
  const [sx0, sx1] = standing(columns, x0, x1), [sy0, sy1] = standing(rows, y0, y1);
  pick.box = { x0: sx0, y0: sy0, x1: sx1, y1: sy1 };
  let sy = sy0;
  let seen = 0, counting = 0;
  const t0 = performance.now();
  eachBand(y0, y1, (rgba, y, n) => {
    const t = performance.now();
    const px = new Uint32Array(rgba.buffer, rgba.byteOffset, n * width);
    for (let r = 0; r < n; r++) {
      for (let x = x0, i = r * width + x0, at = (y + r) * width + x0; x <= x1; x++, i++, at++) {
        const w = px[i];
        if (w >>> 24 === 0) continue;
        seen++;
        const was = kinds[at], now = was | kind;
        if (now === was) continue;
        kinds[at] = now;
        const s = slotFor(rgbOf(w));
        if (was === OBJECT) objectCounts[s]--, objectPixels--;
        else if (was === BACKGROUND) backgroundCounts[s]--, backgroundPixels--;
        if (now === OBJECT) objectCounts[s]++, objectPixels++;
        else if (now === BACKGROUND) backgroundCounts[s]++, backgroundPixels++;
      }
    }
    for (; sy <= sy1 && rows[sy] < y + n; sy++)
      for (let sx = sx0, row = (rows[sy] - y) * width, out = sy * sw; sx <= sx1; sx++)
        shownColours[out + sx] = rgbOf(px[row + columns[sx]]);
    counting += performance.now() - t;
  });
  took.count = counting;
  took.read = performance.now() - t0 - counting;
  return seen;
}

// Counts the picks there are anew.
function recount() {
  forget();
  kinds?.fill(0);
  for (const p of picks) add(p);
}

// The shown pixel under a pointer event, kept within the picture.
function shownPixel(e) {
  const r = shown.getBoundingClientRect();
  const clamp = (v, n) => Math.min(n - 1, Math.max(0, v));
  return {
    x: clamp(Math.floor(((e.clientX - r.left) * shown.width) / r.width), shown.width),
    y: clamp(Math.floor(((e.clientY - r.top) * shown.height) / r.height), shown.height),
  };
}

// The rectangle from the press to a, in the shown picture's pixels.
function rectangle(a) {
  return { x0: Math.min(start.x, a.x), y0: Math.min(start.y, a.y), x1: Math.max(start.x, a.x), y1: Math.max(start.y, a.y) };
}

function showBox(rect) {
  const r = shown.getBoundingClientRect(), sx = r.width / shown.width, sy = r.height / shown.height;
  pickBox.style.left = `${shown.offsetLeft + rect.x0 * sx}px`;
  pickBox.style.top = `${shown.offsetTop + rect.y0 * sy}px`;
  pickBox.style.width = `${(rect.x1 + 1 - rect.x0) * sx}px`;
  pickBox.style.height = `${(rect.y1 + 1 - rect.y0) * sy}px`;
  pickBox.hidden = false;
}

shown.addEventListener('pointerdown', (e) => {
  if (!e.isPrimary || e.button !== 0 || !picture || !program) return;
  e.preventDefault();
  shown.setPointerCapture(e.pointerId);
  const kind = e.shiftKey || e.altKey || pickBackground.checked ? BACKGROUND : OBJECT;
  start = { ...shownPixel(e), kind };
  pickBox.classList.toggle('background', kind === BACKGROUND);
  showBox(rectangle(start));
});

shown.addEventListener('pointermove', (e) => {
  if (start) showBox(rectangle(shownPixel(e)));
});

shown.addEventListener('pointerup', (e) => {
  if (!start) return;
  const rect = rectangle(shownPixel(e)), { kind } = start;
  start = null;
  pickBox.hidden = true;
  const at = e.timeStamp;
  if (pick(rect, kind)) {
    const times = { ...took, fit: fitMs, range: rangeMs, marks: marksMs };
    drawn().then(() => keep(hsv.pickMs, { ...times, frame: hsv.frameMs.at(-1), total: performance.now() - at }));
  }
});

shown.addEventListener('pointercancel', () => {
  start = null;
  pickBox.hidden = true;
});

// Each new pick's times in ms, for the benchmark: the pixels read and
// counted, the range fitted, applied and the marks drawn, the solid's frame
// after it, and from the pointer's release to that frame drawn.
hsv.pickMs = [];
let fitMs = 0, rangeMs = 0, marksMs = 0;

// A click picks the pixel the shown one was sampled from; a rectangle, the
// picture's pixels under it. Returns whether the pick was taken; where it
// is not, says why and keeps the range.
function pick(rect, kind) {
  const refuse = (why) => {
    pickError.textContent = why;
    return false;
  };
  if (kind === BACKGROUND && !objectPixels)
    return refuse('Pick the object first: the background is told apart from it.');
  const { width, height } = picture.source, { sw, sh } = picture;
  let x0, x1, y0, y1;
  if (rect.x0 === rect.x1 && rect.y0 === rect.y1) {
    x0 = x1 = sourceAt(rect.x0, sw, width);
    y0 = y1 = sourceAt(rect.y0, sh, height);
  } else {
    [x0, x1] = sourceSpan(rect.x0, rect.x1, sw, width);
    [y0, y1] = sourceSpan(rect.y0, rect.y1, sh, height);
  }
  if (!kinds) {
    try {
      kinds = new Uint8Array(width * height);
    } catch {
      return refuse('The picture is too large to pick on in this browser.');
    }
    columns = Int32Array.from({ length: sw }, (_, x) => sourceAt(x, sw, width));
    rows = Int32Array.from({ length: sh }, (_, y) => sourceAt(y, sh, height));
    shownColours = new Uint32Array(sw * sh);
  }
  const p = { kind, x0, y0, x1, y1 };
  if (!add(p)) return refuse('Those pixels are fully transparent: they have no colour.');
  picks.push(p);
  const why = objectPixels ? fitPicks() : 'Those pixels are all the object\'s picked ones, and a pixel picked as both counts as neither: no object pixel would be left.';
  if (why) {
    picks.pop();
    recount();
    followRange();
    return refuse(why);
  }
  pickError.textContent = '';
  return true;
}

const plural = (n, word) => `${n} ${word}${n === 1 ? '' : 's'}`;

// Fits the range to the picks: the smallest one holding every colour of
// the object, widened by the tolerance, or with background picks, the one
// that best tells the two apart. Returns the reason where there is none,
// the page then as it was.
function fitPicks() {
  if (!picks.length) {
    pickInfo.textContent = '';
    followRange();
    return '';
  }
  const separating = backgroundPixels > 0;
  let n = 0;
  for (let s = 0; s < keys.length; s++) if (objectCounts[s] || backgroundCounts[s]) n++;
  if (n > program.picture_buffer_pixels() / (separating ? 3 : 1))
    return `Too many colours picked (${n}): pick a smaller rectangle.`;
  const t0 = performance.now();
  const at = program.picture_buffer(); // before the memory is looked at: it may grow
  const words = new Uint32Array(program.memory.buffer, at, separating ? 3 * n : n);
  let k = 0;
  for (let s = 0; s < keys.length; s++) {
    if (!objectCounts[s] && !backgroundCounts[s]) continue;
    if (!separating) {
      words[k++] = keys[s];
      continue;
    }
    words[k++] = keys[s];
    words[k++] = objectCounts[s];
    words[k++] = backgroundCounts[s];
  }
  let range, note = '', how = 1;
  if (separating) {
    how = program.separate(n);
    if (!how) return programText();
    [range, , note = ''] = programText().split('\n');
  } else {
    range = programText(program.fit(n));
  }
  fitMs = performance.now() - t0;
  const objectPicks = picks.filter((p) => p.kind === OBJECT).length;
  const counted = separating ? ` (${objectPicks} object, ${picks.length - objectPicks} background)` : '';
  pickInfo.textContent = `${plural(picks.length, 'pick')}${counted}, ${plural(n, 'colour')}: range ${range}` +
    (how === 2 ? '. Nothing tells these picks apart better than the range that holds the object.' : '') +
    (note ? `. ${note[0].toUpperCase()}${note.slice(1)}.` : '');
  const t1 = performance.now();
  useRange(range);
  rangeMs = performance.now() - t1 - marksMs;
  return '';
}

// The figures of the range set on the picks, where there are background
// picks: counted here, written as the program writes them.
function showFigures() {
  let text = '';
  if (backgroundPixels && rangeSet) {
    let objectIn = 0, backgroundIn = 0;
    for (let s = 0; s < keys.length; s++)
      if (inside[s]) objectIn += objectCounts[s], backgroundIn += backgroundCounts[s];
    text = programText(program.figures(objectIn, objectPixels - objectIn, backgroundIn, backgroundPixels - backgroundIn));
  }
  pickFigures.textContent = text;
}

// The picks over the picture (rectangles: the object's solid, the
// background's dashed) and, under the range, the picked pixels it gets
// wrong: object left out in magenta stripes, background let in in yellow
// ones, each alternating with black so that they read on any picture.
let marksImage = null;
const LEFT_OUT = 0xffff00ff, LET_IN = 0xff00ffff, BLACK = 0xff000000; // RGBA as little-endian words

function drawMarks() {
  pickLegend.hidden = true;
  if (!picture) return;
  const { sw, sh } = picture;
  if (marks.width !== sw || marks.height !== sh) {
    marks.width = sw;
    marks.height = sh;
    marksImage = null;
  }
  // A pick's rectangle, in shares of the picture so that it follows the
  // picture's size on the page.
  const share = (v, n) => `${(100 * v) / n}%`;
  outlines.replaceChildren(...picks.map(({ kind, box }) => {
    const e = document.createElement('div');
    if (kind === BACKGROUND) e.className = 'background';
    e.style.left = share(box.x0, sw);
    e.style.top = share(box.y0, sh);
    e.style.width = share(box.x1 + 1 - box.x0, sw);
    e.style.height = share(box.y1 + 1 - box.y0, sh);
    return e;
  }));
  const ctx = marks.getContext('2d');
  ctx.clearRect(0, 0, sw, sh);
  if (!picks.length) return;
  if (rangeSet) {
    marksImage ??= ctx.createImageData(sw, sh);
    const out = new Uint32Array(marksImage.data.buffer), { width } = picture.source;
    out.fill(0);
    let bx0 = sw, by0 = sh, bx1 = -1, by1 = -1;
    for (const { box } of picks) {
      bx0 = Math.min(bx0, box.x0), by0 = Math.min(by0, box.y0);
      bx1 = Math.max(bx1, box.x1), by1 = Math.max(by1, box.y1);
    }
    let wrong = 0;
    for (let sy = by0; sy <= by1; sy++) {
      const line = rows[sy] * width;
      for (let sx = bx0, o = sy * sw + bx0; sx <= bx1; sx++, o++) {
        const k = kinds[line + columns[sx]];
        if (k !== OBJECT && k !== BACKGROUND) continue;
        const holds = inside[slotOf(shownColours[o])];
        if (k === OBJECT && !holds) out[o] = ((sx + sy) >> 1) & 1 ? BLACK : LEFT_OUT;
        else if (k === BACKGROUND && holds) out[o] = ((sx - sy) >> 1) & 1 ? BLACK : LET_IN;
        else continue;
        wrong++;
      }
    }
    if (wrong) ctx.putImageData(marksImage, 0, 0, bx0, by0, bx1 + 1 - bx0, by1 + 1 - by0);
    pickLegend.hidden = !wrong;
  }
}

// The picks follow the range set, however it was set: which of their
// colours it holds, its figures and the pixels it gets wrong.
function followRange() {
  const t0 = performance.now();
  pickUndo.disabled = pickClear.disabled = !picks.length;
  if (rangeSet && program)
    for (let s = 0; s < keys.length; s++)
      if (objectCounts[s] || backgroundCounts[s]) inside[s] = program.colour_in_range(keys[s]);
  showFigures();
  drawMarks();
  marksMs = performance.now() - t0;
}

// Undo and Clear fit the range to the picks left; where they leave none,
// the range stays.
function refit() {
  recount();
  const why = fitPicks();
  if (why) followRange();
  pickError.textContent = why;
}

pickUndo.addEventListener('click', () => {
  picks.pop();
  refit();
});

pickClear.addEventListener('click', () => {
  picks.length = 0;
  refit();
});

function setTolerance() {
  if (!program) return;
  const text = toleranceField.value.trim();
  if (!fitsProgram(text) || !program.tolerance(toProgram(text))) {
    toleranceError.textContent = fitsProgram(text) ? programText() : 'too long for a tolerance';
    return;
  }
  toleranceError.textContent = '';
  if (picks.length) pickError.textContent = fitPicks();
}

byId('pick-form').addEventListener('submit', (e) => {
  e.preventDefault();
  setTolerance();
});
toleranceField.addEventListener('change', setTolerance);

onPictureChanged(() => {
  picks.length = 0;
  kinds = columns = rows = shownColours = null;
  forget();
  pickError.textContent = '';
  fitPicks();
});

// --- the range as code to paste ---

const codeKind = byId('code-kind');
const code = byId('code');
const codeCopy = byId('code-copy');
const codeNote = byId('code-note');

// A number as code writes it: no float noise (0.285, not 0.28500000000000003).
const num = (v) => String(Number(v.toPrecision(12)));

function opencvBoxes() {
  const boxes = [];
  for (let b = 0, n = program.opencv_boxes(); b < n; b++)
    boxes.push([0, 1, 2, 3, 4, 5].map((k) => program.opencv_bound(b, k)));
  return boxes;
}

// What the bounds are: the range itself in the opencv units; in degrees, the
// 8-bit bounds nearest it.
function boundsSaid() {
  if (units === 'opencv') return "OpenCV's 8-bit HSV (H 0..179, S and V 0..255): the bounds are the range as written, exact";
  if (units === 'opencv-full') return "OpenCV's 8-bit HSV_FULL (H 0..255, S and V 0..255): the bounds are the range as written, exact";
  return "OpenCV's 8-bit HSV (H 0..179, S and V 0..255)";
}

const conversion = () => (units === 'opencv-full' ? 'COLOR_BGR2HSV_FULL' : 'COLOR_BGR2HSV');

// The range as a dashboard's sliders take it: hue 0..180 with an "invert
// hue" switch, so that a band through red is the hues it leaves out,
// inverted. '' in opencv-full units, whose hue has 256 steps.
function dashboard(boxes) {
  if (units === 'opencv-full') return '';
  const [lo, hi] = boxes.length === 2 ? [boxes[1][3] + 1, boxes[0][0] - 1] : [boxes[0][0], boxes[0][3]];
  const [, s1, v1, , s2, v2] = boxes[0];
  return `dashboards (hue 0-180, invert switch): hue ${lo}-${hi}${boxes.length === 2 ? ' inverted' : ''}, ` +
    `saturation ${s1}-${s2}, value ${v1}-${v2}`;
}

function python(boxes) {
  const call = (b) => `cv2.inRange(hsv, np.array([${b.slice(0, 3).join(', ')}]), np.array([${b.slice(3).join(', ')}]))`;
  const board = dashboard(boxes);
  return [
    `# range ${rangeSet}: ${boundsSaid()}`,
    ...(board ? [`# ${board}`] : []),
    `hsv = cv2.cvtColor(img, cv2.${conversion()})`,
    `mask = ${boxes.map(call).join(' | ')}`,
  ].join('\n');
}

function cpp(boxes) {
  const scalar = (v) => `cv::Scalar(${v.join(', ')})`;
  const call = (b, out) => `cv::inRange(hsv, ${scalar(b.slice(0, 3))}, ${scalar(b.slice(3))}, ${out});`;
  const board = dashboard(boxes);
  const lines = [`// range ${rangeSet}: ${boundsSaid()}`, ...(board ? [`// ${board}`] : []), 'cv::Mat hsv, mask;',
    `cv::cvtColor(img, hsv, cv::${conversion()});`];
  if (boxes.length === 1) lines.push(call(boxes[0], 'mask'));
  else lines.push('cv::Mat low, high;', call(boxes[0], 'low'), call(boxes[1], 'high'), 'mask = low | high;');
  return lines.join('\n');
}

function numpy() {
  const [h1, h2, s1, s2, v1, v2] = ends;
  if (units !== 'degrees') {
    const hue = h1 <= h2 ? `(h >= ${h1}) & (h <= ${h2})` : `((h >= ${h1}) | (h <= ${h2}))`;
    return [
      `# range ${rangeSet}: ${boundsSaid()}`,
      `hsv = cv2.cvtColor(img, cv2.${conversion()})`,
      'h, s, v = hsv[..., 0], hsv[..., 1], hsv[..., 2]',
      `mask = ${hue} & (s >= ${s1}) & (s <= ${s2}) & (v >= ${v1}) & (v <= ${v2})`,
    ].join('\n');
  }
  const hue = h1 <= h2 ? `(h >= ${num(h1)}) & (h <= ${num(h2)})` : `((h >= ${num(h1)}) | (h <= ${num(h2)}))`;
  return [
    `# range ${rangeSet}; hsv: floating-point H in degrees 0..360, S and V 0..1`,
    "# (scikit-image's rgb2hsv gives H in 0..1: multiply it by 360 first)",
    'h, s, v = hsv[..., 0], hsv[..., 1], hsv[..., 2]',
    `mask = ${hue} & (s >= ${num(s1 / 100)}) & (s <= ${num(s2 / 100)}) & (v >= ${num(v1 / 100)}) & (v <= ${num(v2 / 100)})`,
  ].join('\n');
}

function showCode() {
  codeNote.textContent = '';
  codeCopy.disabled = !rangeSet;
  if (!rangeSet) {
    code.textContent = 'No range yet: write one, move a slider or pick colours on your picture.';
    return;
  }
  const kind = codeKind.value;
  code.textContent = kind === 'numpy' ? numpy() : kind === 'cpp' ? cpp(opencvBoxes()) : python(opencvBoxes());
}

codeKind.addEventListener('change', () => program && showCode());

// Copies the code; where the clipboard is refused, selects it for the user to copy.
codeCopy.addEventListener('click', async () => {
  try {
    await navigator.clipboard.writeText(code.textContent);
    codeNote.textContent = 'Copied.';
  } catch {
    getSelection().selectAllChildren(code);
    codeNote.textContent = 'Selected: copy it with Ctrl+C.';
  }
});

// The controls as the program starts.
export function startRange() {
  showSliders();
  showCode();
  saveMask.disabled = true;
}
