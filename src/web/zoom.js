// Zooming, panning and pointing at the picture under the solid, to pick
// exactly: the wheel (or two fingers pinching) zooms about the pointer, the
// middle button or Space with the left button drags the window, and on the
// picture with the keyboard's focus 0 fits the whole picture again and + and
// - zoom about its centre (elsewhere 0 stays the solid's key). The mouse
// over it reads out the picture's pixel under it, and M marks its colour.
// The view itself (its levels, the window read and drawn) is picture.js's.
import { program, programText } from './program.js';
import { picture, viewLevels, viewScales, zoomTo, pictureAt, panBy, fit, sourceAt, pixelOf } from './picture.js';
import { showReadoutLine, markShown } from './readout.js';
import { emit } from './events.js';

const shown = document.getElementById('picture');

// The canvas point (in its pixels, fractions kept) under client point (x, y).
function canvasAt(x, y) {
  const r = shown.getBoundingClientRect();
  return [((x - r.left) * shown.width) / r.width, ((y - r.top) * shown.height) / r.height];
}

// Canvas pixels a CSS pixel, each way.
function perCss() {
  const r = shown.getBoundingClientRect();
  return [shown.width / r.width, shown.height / r.height];
}

// Zooms by 'steps' levels about canvas point (cx, cy); returns whether the
// level changed.
function zoomBy(steps, cx, cy) {
  const level = Math.max(0, Math.min(viewLevels() - 1, picture.view.level + steps));
  if (level === picture.view.level) return false;
  zoomTo(level, ...pictureAt(cx, cy), cx, cy);
  return true;
}

// The wheel: a step a notch (a touchpad's small deltas add up to one). Out
// at the whole picture the page scrolls as usual.
let wheelSum = 0;
shown.addEventListener('wheel', (e) => {
  if (!picture) return;
  const dy = e.deltaY * (e.deltaMode === 1 ? 40 : e.deltaMode === 2 ? 800 : 1);
  if (dy > 0 && !picture.view.level && !e.ctrlKey) return;
  e.preventDefault();
  wheelSum += dy;
  const steps = Math.trunc(wheelSum / 50);
  if (!steps) return;
  wheelSum = 0;
  if (zoomBy(-Math.sign(steps), ...canvasAt(e.clientX, e.clientY))) readOut(e);
}, { passive: false });

// The read-out of the picture's pixel under the mouse, as the view shows it.
function readOut(e) {
  const [cx, cy] = canvasAt(e.clientX, e.clientY).map(Math.floor);
  if (cx < 0 || cy < 0 || cx >= shown.width || cy >= shown.height) return;
  const { vw, vh, ex, ey } = picture.view, { width, height } = picture.source;
  const x = sourceAt(ex + cx, vw, width), y = sourceAt(ey + cy, vh, height);
  const [r, g, b, a] = pixelOf(x, y);
  showReadoutLine(a ? programText(program.pixel_text(x, y, (r << 16) | (g << 8) | b))
    : `Picture pixel (${x}, ${y}): fully transparent`);
}

// Space held (with the pointer over the picture or the picture focused)
// makes the left button pan.
let space = false;
let over = false;
export const spaceHeld = () => space;

shown.addEventListener('pointerenter', () => (over = true));
shown.addEventListener('pointerleave', () => (over = false));

// Whether a key pressed on target is the picture's: on the picture itself,
// or on the page with the picture focused or the mouse over it.
const keysHere = (target) => target === shown || ((over || document.activeElement === shown) &&
  (target === document.body || target === document.documentElement || target === shown));

// Space there is held for the left button's pan (and scrolls nothing); M
// with the mouse over the picture marks the colour it reads out there.
document.addEventListener('keydown', (e) => {
  if (!picture || !keysHere(e.target) || e.ctrlKey || e.altKey || e.metaKey) return;
  if (e.key === ' ') {
    e.preventDefault(); // no scrolling
    space = true;
  } else if ((e.key === 'm' || e.key === 'M') && over) {
    markShown();
  } else {
    return;
  }
  e.stopPropagation(); // and nothing for the solid
}, true);
document.addEventListener('keyup', (e) => {
  if (e.key === ' ') space = false;
}, true);
window.addEventListener('blur', () => (space = false));

// The keys of the focused picture: the rest go on to the solid.
shown.addEventListener('keydown', (e) => {
  if (!picture || e.ctrlKey || e.altKey || e.metaKey) return;
  const [cx, cy] = [shown.width / 2, shown.height / 2];
  if (e.key === '0') fit();
  else if (e.key === '+' || e.key === '=') zoomBy(1, cx, cy);
  else if (e.key === '-') zoomBy(-1, cx, cy);
  else return;
  e.preventDefault();
  e.stopPropagation();
});

// Pointers down on the picture: a pan (middle button, or left with Space),
// or two fingers pinching.
let pan = null; // { id, x, y }: the pointer and where it was
const touches = new Map(); // touch pointers down: id -> [x, y]
let pinch = null; // { level, distance, point }: at the second finger's touch

shown.addEventListener('pointerdown', (e) => {
  if (!picture) return;
  shown.focus({ preventScroll: true }); // a press gives the picture the keys
  if (e.pointerType === 'touch') {
    touches.set(e.pointerId, [e.clientX, e.clientY]);
    if (touches.size === 2) {
      emit('pinch'); // the first finger's pick is not one
      const [a, b] = [...touches.values()];
      const mid = canvasAt((a[0] + b[0]) / 2, (a[1] + b[1]) / 2);
      pinch = { level: picture.view.level, distance: Math.hypot(a[0] - b[0], a[1] - b[1]) || 1, point: pictureAt(...mid) };
      shown.setPointerCapture(e.pointerId);
    }
    return;
  }
  if (e.button === 1 || (e.button === 0 && space)) {
    e.preventDefault(); // no autoscroll
    pan = { id: e.pointerId, x: e.clientX, y: e.clientY };
    shown.setPointerCapture(e.pointerId);
  }
});

shown.addEventListener('pointermove', (e) => {
  if (picture && program && e.pointerType !== 'touch' && !e.buttons) readOut(e);
  if (touches.has(e.pointerId)) {
    touches.set(e.pointerId, [e.clientX, e.clientY]);
    if (!pinch || touches.size !== 2) return;
    const [a, b] = [...touches.values()];
    const ratio = Math.hypot(a[0] - b[0], a[1] - b[1]) / pinch.distance;
    // The level whose scale is nearest the pinch's, the pinched point under
    // the fingers' middle.
    const all = viewScales(), want = Math.log(all[pinch.level] * ratio);
    let level = 0;
    all.forEach((z, i) => (level = Math.abs(Math.log(z) - want) < Math.abs(Math.log(all[level]) - want) ? i : level));
    const mid = canvasAt((a[0] + b[0]) / 2, (a[1] + b[1]) / 2);
    if (level) zoomTo(level, ...pinch.point, ...mid);
    else fit();
    return;
  }
  if (!pan || e.pointerId !== pan.id) return;
  const [kx, ky] = perCss();
  const dx = Math.round((pan.x - e.clientX) * kx), dy = Math.round((pan.y - e.clientY) * ky);
  if (!dx && !dy) return;
  panBy(dx, dy);
  pan.x -= dx / kx;
  pan.y -= dy / ky;
});

function up(e) {
  touches.delete(e.pointerId);
  if (touches.size < 2) pinch = null;
  if (pan && e.pointerId === pan.id) pan = null;
}
shown.addEventListener('pointerup', up);
shown.addEventListener('pointercancel', up);

// The middle button's press would otherwise start the browser's scrolling.
shown.addEventListener('mousedown', (e) => {
  if (e.button === 1) e.preventDefault();
});
shown.addEventListener('auxclick', (e) => e.preventDefault());
