// The hue ring beside the range's sliders: the circle of hues in their own
// colours, seen as the solid is from the top at turn 0 (red to the right,
// hue rising anticlockwise), with the range's hue band drawn over it as an
// arc from "hue from" to "hue to" (through red where the band wraps; the
// whole circle without a range). Each end is a handle: dragged with the
// pointer it follows the pointer's angle about the centre, and once it has
// the focus the arrow keys move it a step, Page Up and Page Down ten, Home
// and End to the first and last hue. A handle is a slider to a screen
// reader, in the units chosen. A move goes the sliders' own way (range.js
// moveEnd: the field and the sliders at once, the range at the next
// animation frame), and like a slider a handle tells 'input' as it moves
// and 'change' when the drag or the key ends (history.js makes a step of
// it). The ring follows the range however it is set, and the units.
import { program } from './program.js';
import { ends, units, full, hueSteps, moveEnd } from './range.js';
import { on } from './events.js';

const SVG = 'http://www.w3.org/2000/svg';
const box = document.getElementById('ring');

// The drawing's own coordinates: a 200 x 200 square, the ring's middle line
// at R about the centre, the band drawn outside it.
const C = 100, R = 76, BAND_R = 96, INNER = R - 14, HIT = 20;

function make(name, attributes = {}, parent = null) {
  const e = document.createElementNS(SVG, name);
  for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, String(v));
  if (parent) parent.append(e);
  return e;
}

const svg = make('svg', { viewBox: '0 0 200 200' }, box);
// The part of the ring outside the band, dimmed; the band; the centre's text.
const dim = make('path', { class: 'dim', fill: 'none' }, svg);
const band = make('path', { class: 'band', fill: 'none' }, svg);
const label = make('text', { class: 'label', x: C, y: C - 4, 'aria-hidden': 'true' }, svg);
const bandText = make('text', { class: 'band-text', x: C, y: C + 16, 'aria-hidden': 'true' }, svg);
label.textContent = 'hue';

// The two ends: 0 hue from, 1 hue to.
const NAMES = ['Hue from', 'Hue to'];
const handles = NAMES.map((name) => {
  const g = make('g', { class: 'handle', role: 'slider', tabindex: 0, 'aria-label': `${name}, on the hue ring`,
    'aria-valuemin': 0 }, svg);
  make('circle', { class: 'hit', r: HIT }, g);
  make('circle', { class: 'knob', r: 10 }, g);
  return g;
});

// The turn in the units chosen: its steps, and the largest value an end
// takes (the program's, through range.js).
const steps = () => hueSteps;
const top = () => full[1];

// The angle (radians, anticlockwise from the right) of hue value v, and the
// point of the drawing at radius r there.
const angle = (v) => (2 * Math.PI * v) / steps();
const point = (v, r) => [C + r * Math.cos(angle(v)), C - r * Math.sin(angle(v))];
const num = (x) => String(Math.round(x * 1000) / 1000);

// The arc at radius r from hue value a anticlockwise to b (the whole
// circle where whole), as an SVG path.
function arc(a, b, r, whole) {
  const [x0, y0] = point(a, r);
  if (whole) {
    const [x1, y1] = point(a + steps() / 2, r);
    return `M ${num(x0)} ${num(y0)} A ${r} ${r} 0 1 0 ${num(x1)} ${num(y1)} A ${r} ${r} 0 1 0 ${num(x0)} ${num(y0)}`;
  }
  const span = (((b - a) % steps()) + steps()) % steps();
  if (span === 0) return `M ${num(x0)} ${num(y0)} l 0 0`; // one hue: a dot
  const [x1, y1] = point(b, r);
  return `M ${num(x0)} ${num(y0)} A ${r} ${r} 0 ${span > steps() / 2 ? 1 : 0} 0 ${num(x1)} ${num(y1)}`;
}

// Whether the band holds every hue: from the first to the last value.
const whole = (h1, h2) => h1 === 0 && h2 === top();

function valueText(v) {
  return units === 'degrees' ? `${v} degrees` : `${v} of ${top()}`;
}

// The ring as the ends are now.
function draw() {
  const [h1, h2] = ends;
  const all = whole(h1, h2);
  band.setAttribute('d', arc(h1, h2, BAND_R, all));
  // The dimmed part runs from the band's end on to its start.
  dim.setAttribute('d', all ? '' : arc(h2, h1, R, false));
  bandText.textContent = all ? 'all' : `${h1}–${h2}${units === 'degrees' ? '°' : ''}`;
  handles.forEach((g, i) => {
    const v = ends[i];
    const [x, y] = point(v, R);
    g.setAttribute('transform', `translate(${num(x)} ${num(y)})`);
    g.querySelector('.knob').setAttribute('fill', `hsl(${num((360 * v) / steps())} 100% 50%)`);
    g.setAttribute('aria-valuemax', String(top()));
    g.setAttribute('aria-valuenow', String(v));
    g.setAttribute('aria-valuetext', valueText(v));
  });
}

// --- moving an end ---

// End i moved to value v: told as a slider tells it, then applied as a
// slider's move is.
function move(i, v, at) {
  if (!program || v === ends[i]) return;
  handles[i].dispatchEvent(new Event('input', { bubbles: true }));
  moveEnd(i, v, at);
  draw();
}

function changed(i) {
  handles[i].dispatchEvent(new Event('change', { bubbles: true }));
}

// The value of an end at the pointer's angle: the nearest step. In degrees
// the end of a band that starts at 0 stays at 360 there, so that the whole
// circle stays whole; anywhere else 0, which (unlike 360) holds red.
function valueAt(i, turns) {
  const n = steps();
  const v = Math.round(turns * n) % n;
  return i === 1 && v === 0 && units === 'degrees' && ends[0] === 0 ? 360 : v;
}

// The pointer's place about the centre: its angle in turns (0..1,
// anticlockwise from the right) and its distance, in the drawing's units.
function polar(e) {
  const r = svg.getBoundingClientRect();
  const x = ((e.clientX - r.left) * 200) / r.width - C, y = C - ((e.clientY - r.top) * 200) / r.height;
  return { turns: ((Math.atan2(y, x) / (2 * Math.PI)) % 1 + 1) % 1, distance: Math.hypot(x, y) };
}

// The distance in the drawing's units between the pointer and end i's handle.
function fromHandle(p, i) {
  const a = 2 * Math.PI * p.turns, b = angle(ends[i]);
  return Math.hypot(p.distance * Math.cos(a) - R * Math.cos(b), p.distance * Math.sin(a) - R * Math.sin(b));
}

// A drag: the end it moves (null while both ends lie under the pointer and
// the first move is to choose), and where it began.
let drag = null;

svg.addEventListener('pointerdown', (e) => {
  if (!e.isPrimary || e.button !== 0 || !program) return;
  const p = polar(e);
  if (p.distance < INNER - 8) return; // the centre is not the ring
  e.preventDefault();
  svg.setPointerCapture(e.pointerId);
  const near = [0, 1].map((i) => fromHandle(p, i));
  // A handle pressed is taken as it is, to follow the pointer as it moves;
  // both at once (the ends together), the end whose move keeps the band
  // most as it was, once the pointer moves. Elsewhere on the ring the
  // nearer end comes to the pointer.
  const gap = 2 * R * Math.abs(Math.sin((angle(ends[1]) - angle(ends[0])) / 2));
  const taken = near.map((n) => n <= HIT);
  const i = taken[0] && taken[1] && gap < 6 ? null : near[0] <= near[1] ? 0 : 1;
  drag = { i, start: p.turns };
  handles[i ?? 1].focus({ preventScroll: true });
  if (i !== null && !taken[i]) move(i, valueAt(i, p.turns), e.timeStamp);
});

svg.addEventListener('pointermove', (e) => {
  if (!drag) return;
  const p = polar(e);
  if (drag.i === null) {
    const n = steps();
    const turned = ((p.turns - drag.start + 1.5) % 1) - 0.5; // -0.5..0.5 turns
    if (Math.abs(turned) * n < 0.5) return;
    const span = (e2) => (((e2[1] - e2[0]) % n) + n) % n || (whole(e2[0], e2[1]) ? n : 0);
    const before = span(ends);
    const after = [0, 1].map((i) => {
      const e2 = ends.slice();
      e2[i] = valueAt(i, p.turns);
      return Math.abs(span(e2) - before);
    });
    drag.i = after[0] < after[1] ? 0 : 1;
    handles[drag.i].focus({ preventScroll: true });
  }
  move(drag.i, valueAt(drag.i, p.turns), e.timeStamp);
});

function endDrag() {
  if (!drag) return;
  const { i } = drag;
  drag = null;
  if (i !== null) changed(i);
}
svg.addEventListener('pointerup', endDrag);
svg.addEventListener('pointercancel', endDrag);

// The keys of a focused handle, as a slider's: a step up or down, ten, the
// first and the last hue. Up runs anticlockwise, through red from the last
// hue to the first.
const KEYS = { ArrowRight: 1, ArrowUp: 1, ArrowLeft: -1, ArrowDown: -1, PageUp: 10, PageDown: -10 };

function stepped(v, by) {
  const n = steps(), t = v + by;
  return t > top() ? t - n : t < 0 ? t + n : t;
}

handles.forEach((g, i) => {
  let keyed = false;
  g.addEventListener('keydown', (e) => {
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    let v;
    if (e.key in KEYS) v = stepped(ends[i], KEYS[e.key]);
    else if (e.key === 'Home') v = 0;
    else if (e.key === 'End') v = top();
    else return;
    // The keys are the handle's, not the solid's nor the page's.
    e.preventDefault();
    e.stopPropagation();
    keyed = true;
    move(i, v, e.timeStamp);
  });
  g.addEventListener('keyup', () => {
    if (!keyed) return;
    keyed = false;
    changed(i);
  });
  g.addEventListener('blur', () => {
    if (keyed) {
      keyed = false;
      changed(i);
    }
  });
});

on('range', draw);
on('units', draw);

// The ring as the program starts.
export function startRing() {
  draw();
}
