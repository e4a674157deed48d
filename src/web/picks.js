// Picking: a click picks a pixel of the picture, a drag a rectangle's
// pixels, of the object or of its background, and the range is fitted to
// them with the tolerance. The rules of picks (a pixel picked twice by one
// kind counts once, one picked as both counts as neither, what is refused)
// are the program's: the page hands it a pick's rows band by band, as it
// reads them from the picture, and shows what it answers. The picture then
// marks the picked pixels the range gets wrong. Picks belong to the picture
// of the set they were made on (a camera's frame outside the set has its own
// until the next picture), and the range is fitted to every picture's.
// Remove last pick takes back the last pick on the picture shown; Clear,
// every pick. (Undo and Redo of picks as steps are history.js's.)
import { hsv, keep, program, programText, toProgram, fitsProgram, drawn, record } from './program.js';
import { picture, eachBand, sourceAt, sourceSpan } from './picture.js';
import { spaceHeld } from './zoom.js';
import { rangeSet, useRange } from './range.js';
import { items } from './set.js';
import { selectedClassId, classes, selectedIndex, showClasses } from './classes.js';
import { on, emit } from './events.js';

const byId = (id) => document.getElementById(id);
const shown = byId('picture');
const shownBox = byId('picture-box');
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

const OBJECT = 1, BACKGROUND = 2;

// The picks on the picture shown, each { kind, x0, y0, x1, y1, cls } in the
// picture's pixels (its item's, or the loose ones of a picture outside the
// set), cls the program's id of the class an object pick is of (0 for the
// background's), and box, the shown pixels that stand for them
// ({ x0, y0, x1, y1 }).
const loose = [];
let picks = loose;

// Every picture's picks.
const allPicks = () => loose.concat(...items.map((item) => item.picks));
let start = null; // the shown pixel a press began on, and the kind it picks

// Where a pick's time goes, in ms: the pixels read, the pixels counted.
const took = { read: 0, count: 0 };

// The shown pixels (columns or rows) i0..i1 that stand for the picture's
// a..b, of n shown for size: the first whose sourceAt() is a or more, the
// last whose is b or less (i1 < i0 where none is).
function standing(a, b, n, size) {
  const first = (v) => Math.max(0, Math.min(n, Math.ceil((2 * n * v - size) / (2 * size))));
  return [first(a), first(b + 1) - 1];
}

// Hands a pick's pixels to the program; returns how many are not fully
// transparent.
function add(pick) {
  const { width, height } = picture.source, { sw, sh } = picture, { kind, x0, y0, x1, y1 } = pick;
  const [sx0, sx1] = standing(x0, x1, sw, width), [sy0, sy1] = standing(y0, y1, sh, height);
  pick.box = { x0: sx0, y0: sy0, x1: sx1, y1: sy1 };
  let seen = 0, counting = 0;
  const t0 = performance.now();
  eachBand(y0, y1, (rgba, y, n) => {
    const t = performance.now();
    seen += program.pick_rows(y, n, x0, x1, kind, pick.cls || 0);
    counting += performance.now() - t;
  });
  took.count = counting;
  took.read = performance.now() - t0 - counting;
  return seen;
}

// Counts the picks on the picture shown anew.
function recount() {
  program.picks_clear();
  for (const p of picks) add(p);
}

// The picks of the picture shown counted anew, once they were put back
// (history.js puts back a picture's picks as they were before or after a step).
export function recountShown() {
  if (picture && program.pick_start()) recount();
}

// The picks of a picture outside the set (a camera's frame), until the next picture.
export const loosePicks = loose;

// A picture of the set shown again: its picks counted on its pixels.
function selectPicks() {
  const item = picture?.item;
  loose.length = 0;
  picks = item ? item.picks : loose;
  program.picks_select(item ? item.key : 0);
  if (picks.length && program.pick_start()) recount();
}

// The pixel under a pointer event of the picture as the view shows it
// (vw x vh, of which the canvas shows the part from (ex, ey): at the whole
// picture, the shown copy's pixel), kept within the canvas.
function shownPixel(e) {
  const r = shown.getBoundingClientRect(), { ex, ey } = picture.view;
  const clamp = (v, n) => Math.min(n - 1, Math.max(0, v));
  return {
    x: ex + clamp(Math.floor(((e.clientX - r.left) * shown.width) / r.width), shown.width),
    y: ey + clamp(Math.floor(((e.clientY - r.top) * shown.height) / r.height), shown.height),
  };
}

// The rectangle from the press to a, in the shown picture's pixels.
function rectangle(a) {
  return { x0: Math.min(start.x, a.x), y0: Math.min(start.y, a.y), x1: Math.max(start.x, a.x), y1: Math.max(start.y, a.y) };
}

function showBox(rect) {
  const r = shown.getBoundingClientRect(), sx = r.width / shown.width, sy = r.height / shown.height;
  const { ex, ey } = picture.view;
  pickBox.style.left = `${shown.offsetLeft + (rect.x0 - ex) * sx}px`;
  pickBox.style.top = `${shown.offsetTop + (rect.y0 - ey) * sy}px`;
  pickBox.style.width = `${(rect.x1 + 1 - rect.x0) * sx}px`;
  pickBox.style.height = `${(rect.y1 + 1 - rect.y0) * sy}px`;
  pickBox.hidden = false;
}

shown.addEventListener('pointerdown', (e) => {
  if (!e.isPrimary || e.button !== 0 || spaceHeld() || !picture || !program) return;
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

function dropPress() {
  start = null;
  pickBox.hidden = true;
}
shown.addEventListener('pointercancel', dropPress);
// A second finger down: a pinch, not a pick.
on('pinch', dropPress);

// Each new pick's times in ms, for the benchmark: the pixels read and
// counted, the range fitted, applied and the marks drawn, the solid's frame
// after it, and from the pointer's release to that frame drawn.
hsv.pickMs = [];
let fitMs = 0, rangeMs = 0, marksMs = 0;

// A click picks the pixel the shown one was sampled from; a rectangle, the
// picture's pixels under it (both in the view's pixels, as shownPixel()
// gives them). Returns whether the pick was taken; where it is not, says
// why and keeps the range.
function pick(rect, kind) {
  const refuse = (why) => {
    pickError.textContent = why;
    return false;
  };
  if (!program.pick_allowed(kind)) return refuse(programText());
  const { width, height } = picture.source, { vw, vh } = picture.view;
  let x0, x1, y0, y1;
  if (rect.x0 === rect.x1 && rect.y0 === rect.y1) {
    x0 = x1 = sourceAt(rect.x0, vw, width);
    y0 = y1 = sourceAt(rect.y0, vh, height);
  } else {
    [x0, x1] = sourceSpan(rect.x0, rect.x1, vw, width);
    [y0, y1] = sourceSpan(rect.y0, rect.y1, vh, height);
  }
  const ready = program.pick_start();
  if (!ready) return refuse(programText());
  if (ready === 2) recount();
  const p = { kind, x0, y0, x1, y1, cls: kind === OBJECT ? selectedClassId() : 0 };
  if (!add(p)) return refuse('Those pixels are fully transparent: they have no colour.');
  picks.push(p);
  const why = fitPicks();
  if (why) {
    picks.pop();
    recount();
    followRange();
    return refuse(why);
  }
  pickError.textContent = '';
  emit('picks');
  return true;
}

const plural = (n, word) => `${n} ${word}${n === 1 ? '' : 's'}`;

// Fits the range to the picks: the smallest one holding every colour of
// the object, widened by the tolerance, or with background picks, the one
// that best tells the two apart. Returns the reason where there is none,
// the page then as it was.
function fitPicks() {
  const every = allPicks();
  if (!every.length) {
    pickInfo.textContent = '';
    followRange();
    return '';
  }
  const t0 = performance.now();
  const how = program.picks_fit();
  if (!how) return programText();
  const [range, note = ''] = programText().split('\n');
  fitMs = performance.now() - t0;
  const n = program.picks_colours();
  const objectPicks = every.filter((p) => p.kind === OBJECT).length;
  const counted = program.picks_background() ? ` (${objectPicks} object, ${every.length - objectPicks} background)` : '';
  const pictures = items.filter((item) => item.picks.length).length;
  const over = pictures > 1 ? ` on ${pictures} pictures` : '';
  if (how === 3) {
    // The other classes fitted; the selected one has no object picks, and keeps its range.
    pickInfo.textContent = `${plural(every.length, 'pick')}${over}: none of ${classes()[selectedIndex()].name} yet`;
    followRange();
    return '';
  }
  pickInfo.textContent = `${plural(every.length, 'pick')}${counted}${over}, ${plural(n, 'colour')}: range ${range}` +
    (how === 2 ? '. Nothing tells these picks apart better than the range that holds the object.' : '') +
    (note ? `. ${note[0].toUpperCase()}${note.slice(1)}.` : '');
  const t1 = performance.now();
  useRange(range);
  rangeMs = performance.now() - t1 - marksMs;
  return '';
}

// The picks restored, with the line that said what they gave (text), the
// range restored kept.
export function describePicks(info) {
  pickInfo.textContent = allPicks().length ? info : '';
  followRange();
}

// The picks over the picture (rectangles: the object's solid, the
// background's dashed) and, under the range, the picked pixels it gets
// wrong, as the program marks them.
function drawMarks() {
  pickLegend.hidden = true;
  if (!picture) return;
  const { sw, sh } = picture, { width, height } = picture.source, view = picture.view;
  if (marks.width !== sw || marks.height !== sh) {
    marks.width = sw;
    marks.height = sh;
  }
  // A pick's rectangle, in shares of the picture so that it follows the
  // picture's size on the page; zoomed in, the pixels that stand for it in
  // the view, less the window's start (the box clips what lies outside).
  const share = (v, n) => `${(100 * v) / n}%`;
  const boxOf = ({ x0, y0, x1, y1, box }) => {
    if (!view.level) return box;
    const [bx0, bx1] = standing(x0, x1, view.vw, width), [by0, by1] = standing(y0, y1, view.vh, height);
    return { x0: bx0 - view.ex, y0: by0 - view.ey, x1: bx1 - view.ex, y1: by1 - view.ey };
  };
  shownBox.classList.toggle('zoomed', view.level > 0);
  outlines.replaceChildren(...picks.map((p) => {
    const { kind } = p, box = boxOf(p);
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
  if (!picks.length || !rangeSet) return;
  if (view.level) {
    const wrong = program.pick_marks_view(view.vw, view.vh, view.ex, view.ey);
    if (wrong) {
      const at = program.pick_marks_pixels(); // before the memory is looked at: it may grow
      ctx.putImageData(new ImageData(new Uint8ClampedArray(program.memory.buffer, at, sw * sh * 4).slice(), sw, sh), 0, 0);
    }
    pickLegend.hidden = !wrong;
    return;
  }
  let bx0 = sw, by0 = sh, bx1 = -1, by1 = -1;
  for (const { box } of picks) {
    bx0 = Math.min(bx0, box.x0), by0 = Math.min(by0, box.y0);
    bx1 = Math.max(bx1, box.x1), by1 = Math.max(by1, box.y1);
  }
  const wrong = program.pick_marks(bx0, by0, bx1, by1);
  if (wrong) {
    const at = program.pick_marks_pixels(); // before the memory is looked at: it may grow
    const image = new ImageData(new Uint8ClampedArray(program.memory.buffer, at, sw * sh * 4).slice(), sw, sh);
    ctx.putImageData(image, 0, 0, bx0, by0, bx1 + 1 - bx0, by1 + 1 - by0);
  }
  pickLegend.hidden = !wrong;
}

// The picks follow the range set, however it was set: its figures and the
// pixels it gets wrong. Just after a change of the range (current), the
// figures are the ones the program's record of it holds; otherwise the
// picks changed, and the records are written anew first.
function followRange(current = false) {
  const t0 = performance.now();
  pickUndo.disabled = !picks.length;
  pickClear.disabled = !allPicks().length;
  if (program && !current) {
    // The picks changed, not the range: the records written anew, with every class's figures.
    program.classes_fill();
    showClasses();
  }
  pickFigures.textContent = program ? record.figures() : '';
  drawMarks();
  marksMs = performance.now() - t0;
}

// Undo and Clear fit the range to the picks left; where they leave none,
// the range stays.
function refit(count = true) {
  if (count) recount();
  const why = fitPicks();
  if (why) followRange();
  pickError.textContent = why;
  emit('picks');
}

pickUndo.addEventListener('click', () => {
  picks.pop();
  refit();
});

pickClear.addEventListener('click', () => {
  for (const item of items) item.picks.length = 0;
  loose.length = 0;
  program.picks_forget();
  refit(false);
});

// A class's picks gone with it (the program has let go of them): the
// classes left fitted to the picks that remain (refit), or not.
export function dropClassPicks(id, refitting = true) {
  const had = allPicks().length;
  for (const list of [loose, ...items.map((item) => item.picks)]) {
    const kept = list.filter((p) => p.kind !== OBJECT || p.cls !== id);
    list.splice(0, list.length, ...kept);
  }
  if (refitting && had) refit(false);
  else followRange();
}

// The picks of every picture, as the store keeps them: an object pick's
// class by its place in the list, counted from 1.
export const picksToStore = (item, classIndex) => item.picks.map(({ kind, x0, y0, x1, y1, cls }) =>
  (kind === OBJECT ? { kind, x0, y0, x1, y1, cls: Math.max(0, classIndex(cls)) + 1 } : { kind, x0, y0, x1, y1 }));

function setTolerance() {
  if (!program) return;
  const text = toleranceField.value.trim();
  if (!fitsProgram(text) || !program.tolerance(toProgram(text))) {
    toleranceError.textContent = fitsProgram(text) ? programText() : 'too long for a tolerance';
    return;
  }
  toleranceError.textContent = '';
  if (allPicks().length) pickError.textContent = fitPicks();
  emit('picks');
}

// The tolerance as text, and set from text (as restored); returns whether
// it was taken.
export const toleranceText = () => toleranceField.value.trim();

export function restoreTolerance(text) {
  toleranceField.value = text;
  if (!fitsProgram(text) || !program.tolerance(toProgram(text))) {
    toleranceField.value = programText(program.default_tolerance());
    return false;
  }
  return true;
}

byId('pick-form').addEventListener('submit', (e) => {
  e.preventDefault();
  setTolerance();
});
toleranceField.addEventListener('change', setTolerance);

on('picture', () => {
  const hadLoose = loose.length > 0;
  selectPicks();
  pickError.textContent = '';
  if (hadLoose) refit(false);
  else followRange();
});

// A picture and its picks gone: the range fits the picks left.
on('picks-dropped', () => {
  if (!picture?.item) {
    loose.length = 0;
  }
  refit(false);
});

on('range', () => followRange(true));
// Another class selected: its figures and marks (the range's 'range' came first).
on('classes', () => followRange(true));
// The picture zoomed or moved: the marks and outlines follow it.
on('view', drawMarks);

// New units: the tolerance becomes theirs.
on('units', () => {
  toleranceField.value = programText(program.default_tolerance());
  toleranceError.textContent = '';
});
