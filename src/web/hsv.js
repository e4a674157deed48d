// The page's entry: starts the program and hands it the page's keys, drags
// and buttons through the very key functions the desktop calls; applies the
// address and keeps it following the view. The rooms it brings together:
//   program.js  the program and its frames (window.hsv for the tests)
//   address.js  the address read and written (pure, no page)
//   readout.js  the read-out and the marks
//   picture.js  the user's picture: reading it, showing it, its mask
//   range.js    the range: its field, sliders and units
//   ring.js     the hue ring: the range's hue band, its ends dragged
//   picks.js    picking the object and its background on the picture
//   zoom.js     zooming and panning the picture, to pick exactly
//   code.js     the range as code to paste
//   camera.js   a live camera whose frames become the picture
//   set.js      the set of pictures: the list, frames of a camera or video
//   store.js    the set kept in the browser for the next visit
//   history.js  Undo and Redo of the range and the picks
//   classes.js  the colour classes: their list, the selected one, the labels
//   events.js   what more than one of them follows
import { canvas, program, viewState, startProgram, startFrames, onFrame, drawn, SPECIAL } from './program.js';
import { FLAGS, parseAddress, formatAddress } from './address.js';
import { showReadout, markShown, addMark, clearMarks, markLabels } from './readout.js';
import './picture.js';
import './camera.js';
import { rangeSet, setRange, startRange, units, setUnits } from './range.js';
import { startRing } from './ring.js';
import './picks.js';
import './zoom.js';
import './set.js';
import './history.js';
import { restore } from './store.js';
import { startCode } from './code.js';
import { startClasses, classParts, applyClassParts } from './classes.js';
import { on, emit } from './events.js';

const { left: LEFT, up: UP, right: RIGHT, down: DOWN } = SPECIAL;
const arrows = new Map([['ArrowLeft', LEFT], ['ArrowUp', UP], ['ArrowRight', RIGHT], ['ArrowDown', DOWN]]);

const byId = (id) => document.getElementById(id);
const note = byId('note');
const rangeField = byId('range');
const rangeError = byId('range-error');

// --- the address: the view, the range, the marks and the classes ---

// Each flag of the address: the part of the program's view it reads, and
// the value the flag stands for.
const FLAG_STATE = {
  prism: ['prism', 1], tree: ['tree', 1], wireframe: ['surface', 0], outline: ['outline', 1],
  axes: ['axes', 1], gamma: ['gamma', 1],
};

function currentView() {
  const view = { tilt: viewState('tilt'), turn: viewState('turn'), units, range: rangeSet, marks: markLabels(), ...classParts() };
  for (const name of FLAGS) view[name] = viewState(FLAG_STATE[name][0]) === FLAG_STATE[name][1];
  return view;
}

// The address follows the view, replacing the history entry, at most five
// times a second (browsers refuse a flood of history updates).
// Not before the address (or the stored one) has been applied.
let addressTimer = 0;
let addressAt = -Infinity;
let addressApplied = false;

function writeAddress() {
  addressTimer = 0;
  addressAt = performance.now();
  const hash = formatAddress(currentView());
  if (hash === location.hash) return;
  history.replaceState(history.state, '', hash || location.pathname + location.search);
  emit('address');
}

function addressChanged() {
  if (addressTimer || !addressApplied) return;
  const wait = addressAt + 200 - performance.now();
  if (wait <= 0) writeAddress();
  else addressTimer = setTimeout(writeAddress, wait);
}

// Shows what the address names. A part that names nothing or holds a bad
// value is left out, and the note says which.
function applyAddress() {
  const { view: v, ignored } = parseAddress(location.hash);
  program.view(v.wireframe ? 0 : 1, +v.prism, +v.tree, +v.axes, +v.gamma, v.tilt, v.turn, +v.outline);
  clearMarks();
  for (const text of v.marks) {
    const why = addMark(text);
    if (why) ignored.push(`mark=${text} (${why})`);
  }
  // The units first: the ranges are written in them. Then the classes, and
  // the range: the selected class's (where classes are named without it,
  // the one its class's part gives).
  if (v.units !== units) setUnits(v.units);
  ignored.push(...applyClassParts(v.classes, v.selected));
  const range = v.range || !v.classes.length ? v.range : rangeSet;
  const why = range === rangeSet ? '' : setRange(range);
  if (why) ignored.push(`range=${v.range} (${why})`);
  rangeField.value = rangeSet;
  rangeError.textContent = '';
  note.textContent = ignored.length ? `Ignored in the address: ${ignored.join('; ')}` : '';
  note.hidden = !ignored.length;
}

// --- Save PNG: the canvas as it shows the current view ---

function fileName() {
  const view = currentView();
  const modes = FLAGS.filter((name) => view[name]).map((name) => `-${name}`);
  return `hsv-tilt${view.tilt}-turn${view.turn}${modes.join('')}.png`;
}

byId('save').addEventListener('click', async () => {
  if (!program) return;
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

// --- keys, drags and buttons ---

// Where the keyboard belongs to a control rather than to the solid: every
// key in a text field, the arrows (and Space) in a slider, button, list or
// file chooser that has the focus.
function controlKeys(target, key) {
  if (target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement) return true;
  if (target instanceof HTMLInputElement && target.type === 'text') return true;
  const control = target instanceof HTMLInputElement || target instanceof HTMLButtonElement;
  return control && (arrows.has(key) || key === ' ');
}

// Browser shortcuts (with Ctrl, Alt or Meta) stay the browser's. M marks the
// colour under the pointer.
document.addEventListener('keydown', (e) => {
  if (e.ctrlKey || e.altKey || e.metaKey || controlKeys(e.target, e.key)) return;
  if ((e.key === 'm' || e.key === 'M') && pointer && program) {
    showReadout(pointer);
    markShown();
  } else if (arrows.has(e.key)) {
    e.preventDefault();
    if (program) program.special(arrows.get(e.key));
  } else if (e.key.length === 1 && program) {
    program.key(e.key.charCodeAt(0));
  }
});

// Dragging presses the arrow keys: one degree for each pixel moved, so the
// turn wraps round and the tilt stops at 0 and 180 as with the keys. The
// mouse reads out the pixel it points at while no button is held; a finger
// held still for half a second reads out the pixel under it.
let pointer = null; // the canvas pixel under the mouse, or null
let drag = null;
let hold = 0; // the timer of a touch held still
const HOLD_MS = 500;

// The canvas pixel under a pointer event, however CSS scales the canvas;
// null outside it.
function pixelAt(e) {
  const r = canvas.getBoundingClientRect();
  const x = Math.floor(((e.clientX - r.left) * canvas.width) / r.width);
  const y = Math.floor(((e.clientY - r.top) * canvas.height) / r.height);
  return x >= 0 && x < canvas.width && y >= 0 && y < canvas.height ? { x, y } : null;
}

function endHold() {
  clearTimeout(hold);
  hold = 0;
}

function press(pixels, more, less) {
  const n = Math.trunc(pixels);
  for (let i = 0; i < Math.abs(n); i++) program.special(n > 0 ? more : less);
  return n;
}

canvas.addEventListener('pointerdown', (e) => {
  if (!e.isPrimary || e.button !== 0) return;
  drag = { x: e.clientX, y: e.clientY };
  canvas.setPointerCapture(e.pointerId);
  // A press on the solid gives the keys back to it.
  if (document.activeElement instanceof HTMLElement) document.activeElement.blur();
  e.preventDefault();
  const at = pixelAt(e);
  endHold();
  if (e.pointerType === 'touch' && at && program) hold = setTimeout(() => showReadout(at), HOLD_MS);
});
canvas.addEventListener('pointermove', (e) => {
  if (!program) return;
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
  if (pointer && program) showReadout(pointer);
}
canvas.addEventListener('pointerup', endDrag);
canvas.addEventListener('pointercancel', endDrag);
canvas.addEventListener('pointerleave', () => (pointer = null));

// The mode buttons are keys on the screen: a click leaves the focus where it
// was, so the arrow keys go on turning the solid.
for (const button of document.querySelectorAll('button[data-key]')) {
  button.addEventListener('mousedown', (e) => e.preventDefault());
  button.addEventListener('click', () => {
    if (program) program.key(button.dataset.key.charCodeAt(0));
  });
}

onFrame(() => {
  // What is under a still pointer may have changed.
  if (pointer && !drag) showReadout(pointer);
  addressChanged();
});
on('range', addressChanged);
on('classes', addressChanged);
on('picks', addressChanged);

startProgram().then(async () => {
  startRange();
  startRing();
  startCode();
  startClasses();
  const restorePictures = await restore();
  applyAddress();
  addressApplied = true;
  startFrames();
  window.addEventListener('hashchange', applyAddress);
  await restorePictures();
}, (err) => console.error(err));
