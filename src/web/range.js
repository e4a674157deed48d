// The range: the Range field and the six sliders kept in step with it (and
// with the address, through hsv.js), in the units chosen. A new range costs
// the picture's distinct colours: the program counts its pixels from the
// counts it kept when the picture was read, and dims the shown copy; the
// frame follows at the next animation frame. Whatever follows the range
// (the picks, the code, the address, the hue ring) hears 'range', and reads
// what it shows from the program's record of the range (program.js). The
// hue ring moves the hue's ends the sliders' way (moveEnd). The program
// keeps the ends, the units' tops and the rule of a move; the page asks it
// and shows what it answers. With colour classes the range is the selected
// class's (classes.js).
import { hsv, keep, program, programText, toProgram, fitsProgram, drawn, beforeNextFrame, record } from './program.js';
import { UNITS } from './address.js';
import { showDimmed } from './picture.js';
import { emit } from './events.js';

const byId = (id) => document.getElementById(id);
const rangeField = byId('range');
const rangeError = byId('range-error');
const saveMask = byId('save-mask');

// The range as written ('' for none), and the units chosen.
export let rangeSet = '';
export let units = UNITS[0];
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
// The range's ends as the sliders show them (h1, h2, s1, s2, v1, v2), the
// units' whole span (0, the hue's top, 0, the level's top, 0, the level's
// top) and the steps of hue to the turn (a hue at the top lies where 0
// does in degrees), as the program's record gives them.
export let ends = [];
export let full = [];
export let hueSteps = 0;

// The program set a range: the sliders, the picture and whatever follows
// the range show it.
function rangeChanged() {
  rangeSet = record.text();
  ends = record.ends();
  showSliders();
  showDimmed(true);
  saveMask.disabled = !rangeSet;
  emit('range');
}

// Sets the range written as H1-H2,S1-S2,V1-V2 ('' for none); returns the
// parser's reason when it is none, else '', and keeps the last good range
// either way.
export function setRange(text) {
  if (!fitsProgram(text)) return 'too long for a range';
  if (!program.range(text ? toProgram(text) : 0)) return programText();
  rangeChanged();
  return '';
}

// The program set the range itself (another class selected): the field,
// the sliders and whatever follows the range show it.
export function followProgramRange() {
  rangeChanged();
  rangeField.value = rangeSet;
  rangeError.textContent = '';
}

// A range from elsewhere (a slider, a pick): the field shows it too.
export function useRange(text) {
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
  const converted = before ? programText() : ''; // before anything else writes the program's text
  units = name;
  unitsSelect.value = name;
  full = record.full();
  hueSteps = record.hueSteps();
  sliders.forEach((slider, i) => slider.max = String(full[i | 1]));
  byId('range-help').textContent = `${HELP[name]} The solid shows the range as a shape; colours outside it are dimmed, in the solid and in the picture.`;
  byId('tolerance-help').textContent = TOLERANCE_HELP[name];
  rangeField.placeholder = name === 'degrees' ? 'H1-H2,S1-S2,V1-V2, e.g. 340-20,40-100,30-100'
    : `H1-H2,S1-S2,V1-V2, e.g. ${name === 'opencv' ? '170-8' : '240-12'},100-255,80-255`;
  rangeError.textContent = '';
  emit('units');
  unitsNote.textContent = how === 2
    ? `In ${name} units the nearest range that holds ${before}, ${converted}, also holds colours it left out.` : '';
  rangeSet = '';
  if (converted) useRange(converted);
  else {
    ends = record.ends();
    showSliders();
    emit('range');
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

// A slider's range waiting for the next animation frame: { text, at } (the
// time of the latest event), or null. Only the latest of the events that
// come within one frame is applied: the one the program holds as wanted.
let due = null;

function applyDue() {
  if (!due) return; // applied before its frame (settleRange)
  const { text, at } = due;
  due = null;
  const t0 = performance.now();
  const why = program.range_apply() ? '' : programText();
  if (!why) {
    rangeChanged();
    rangeField.value = text;
  }
  rangeError.textContent = why;
  keep(hsv.rangeWorkMs, performance.now() - t0);
  drawn().then(() => keep(hsv.rangeMs, performance.now() - at));
}

// The range as written once the one waiting for its frame is applied.
export const rangeWanted = () => (due ? due.text : rangeSet);

// Applies now the range waiting for its frame, if any.
export function settleRange() {
  applyDue();
}

// End i (0 hue from, 1 hue to, 2 and 3 saturation, 4 and 5 value) moved to
// value by a slider or the hue ring, at the event's time: the program moves
// it (a saturation or value band pushes its other end along), the sliders
// and the field show it at once, and the range is applied at the next
// animation frame, once for every move in that frame.
export function moveEnd(i, value, at = performance.now()) {
  if (!program) return;
  program.range_move(i, value);
  ends = record.ends();
  showSliders();
  const text = record.wanted();
  rangeField.value = text;
  if (!due) beforeNextFrame(applyDue);
  due = { text, at };
}

sliders.forEach((slider, i) => {
  slider.addEventListener('input', (e) => moveEnd(i, Number(slider.value), e.timeStamp));
});

// The controls as the program starts.
export function startRange() {
  ends = record.ends();
  full = record.full();
  hueSteps = record.hueSteps();
  showSliders();
  saveMask.disabled = true;
}
