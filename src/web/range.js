// The range and picking: the Range field and the six sliders kept in step
// with it (and with the address, through hsv.js), colours picked on the
// picture with the range fitted to them and a tolerance, and the panel that
// gives the range as code to paste. A new range costs the picture's distinct
// colours: the program counts its pixels from the counts it kept when the
// picture was read, and dims the shown copy; the frame follows at the next
// animation frame.
import { hsv, keep, program, programText, toProgram, fitsProgram, drawn, beforeNextFrame } from './program.js';
import { picture, showDimmed, coloursIn, sourceAt, sourceSpan, onPictureChanged } from './picture.js';

const byId = (id) => document.getElementById(id);
const rangeField = byId('range');
const rangeError = byId('range-error');
const saveMask = byId('save-mask');

// The range as written ('' for none), and its ends h1, h2, s1, s2, v1, v2.
export let rangeSet = '';
const FULL = [0, 360, 0, 100, 0, 100];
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
    byId(`${slider.id}-out`).textContent = `${ends[i]}${unit[i]}`;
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

// --- picking: a click adds a pixel's colour, a drag a rectangle's ---

const shown = byId('picture');
const pickBox = byId('pick-box');
const pickInfo = byId('pick-info');
const pickUndo = byId('pick-undo');
const pickClear = byId('pick-clear');
const toleranceField = byId('tolerance');
const toleranceError = byId('tolerance-error');

const picks = []; // each pick's colours (a Set of 0xRRGGBB)
let start = null; // the shown pixel a press began on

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
  start = shownPixel(e);
  showBox(rectangle(start));
});

shown.addEventListener('pointermove', (e) => {
  if (start) showBox(rectangle(shownPixel(e)));
});

shown.addEventListener('pointerup', (e) => {
  if (!start) return;
  const rect = rectangle(shownPixel(e));
  start = null;
  pickBox.hidden = true;
  pick(rect);
});

shown.addEventListener('pointercancel', () => {
  start = null;
  pickBox.hidden = true;
});

// A click picks the pixel the shown one was sampled from; a rectangle, the
// picture's pixels under it.
function pick(rect) {
  const { width, height } = picture.source, sw = shown.width, sh = shown.height;
  let x0, x1, y0, y1;
  if (rect.x0 === rect.x1 && rect.y0 === rect.y1) {
    x0 = x1 = sourceAt(rect.x0, sw, width);
    y0 = y1 = sourceAt(rect.y0, sh, height);
  } else {
    [x0, x1] = sourceSpan(rect.x0, rect.x1, sw, width);
    [y0, y1] = sourceSpan(rect.y0, rect.y1, sh, height);
  }
  const colours = coloursIn(x0, y0, x1, y1);
  if (!colours.size) {
    pickInfo.textContent = 'Those pixels are fully transparent: they have no colour.';
    return;
  }
  picks.push(colours);
  fitPicks();
}

// The range fitted to every colour picked, widened by the tolerance.
function fitPicks() {
  pickUndo.disabled = pickClear.disabled = !picks.length;
  if (!picks.length) {
    pickInfo.textContent = '';
    return;
  }
  const all = new Set();
  for (const colours of picks) for (const c of colours) all.add(c);
  if (all.size > program.picture_buffer_pixels()) {
    picks.pop();
    pickInfo.textContent = `Too many colours picked (${all.size}): pick a smaller rectangle.`;
    return;
  }
  const at = program.picture_buffer();
  new Uint32Array(program.memory.buffer, at, all.size).set([...all]);
  const text = programText(program.fit(all.size));
  const n = picks.length;
  pickInfo.textContent = `${n} pick${n > 1 ? 's' : ''}, ${all.size} colour${all.size > 1 ? 's' : ''}: range ${text}`;
  useRange(text);
}

pickUndo.addEventListener('click', () => {
  picks.pop();
  fitPicks();
});

pickClear.addEventListener('click', () => {
  picks.length = 0;
  fitPicks();
});

function setTolerance() {
  if (!program) return;
  const text = toleranceField.value.trim();
  if (!fitsProgram(text) || !program.tolerance(toProgram(text))) {
    toleranceError.textContent = fitsProgram(text) ? programText() : 'too long for a tolerance';
    return;
  }
  toleranceError.textContent = '';
  if (picks.length) fitPicks();
}

byId('pick-form').addEventListener('submit', (e) => {
  e.preventDefault();
  setTolerance();
});
toleranceField.addEventListener('change', setTolerance);

onPictureChanged(() => {
  picks.length = 0;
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

function python(boxes) {
  const call = (b) => `cv2.inRange(hsv, np.array([${b.slice(0, 3).join(', ')}]), np.array([${b.slice(3).join(', ')}]))`;
  return [
    `# range ${rangeSet}: OpenCV's 8-bit HSV (H 0..179, S and V 0..255)`,
    'hsv = cv2.cvtColor(img, cv2.COLOR_BGR2HSV)',
    `mask = ${boxes.map(call).join(' | ')}`,
  ].join('\n');
}

function cpp(boxes) {
  const scalar = (v) => `cv::Scalar(${v.join(', ')})`;
  const call = (b, out) => `cv::inRange(hsv, ${scalar(b.slice(0, 3))}, ${scalar(b.slice(3))}, ${out});`;
  const lines = [`// range ${rangeSet}: OpenCV's 8-bit HSV (H 0..179, S and V 0..255)`, 'cv::Mat hsv, mask;',
    'cv::cvtColor(img, hsv, cv::COLOR_BGR2HSV);'];
  if (boxes.length === 1) lines.push(call(boxes[0], 'mask'));
  else lines.push('cv::Mat low, high;', call(boxes[0], 'low'), call(boxes[1], 'high'), 'mask = low | high;');
  return lines.join('\n');
}

function numpy() {
  const [h1, h2, s1, s2, v1, v2] = ends;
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
