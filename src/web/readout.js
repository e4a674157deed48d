// The read-out and the marks: the line below the solid that gives the
// colour of the pixel pointed at (the program finds the sample again without
// drawing), and the colours marked in the solid, listed with a Remove button
// each. The pointer itself is followed by hsv.js.
import { hsv, keep, program, programText, toProgram } from './program.js';

const byId = (id) => document.getElementById(id);
const readout = byId('readout');
const markHere = byId('mark-here');
const colourField = byId('colour');
const markError = byId('mark-error');
const markList = byId('marks');

let colourShown = null; // the #rrggbb of the latest read-out, or null over the background

// Shows the read-out of canvas pixel at ({x, y}).
export function showReadout(at) {
  const t0 = performance.now();
  const n = program.probe(at.x, at.y);
  const line = n ? programText(n) : 'No colour here: background';
  colourShown = n ? line.match(/#[0-9a-f]{6}/)[0] : null;
  if (readout.textContent !== line) readout.textContent = line;
  markHere.disabled = !colourShown;
  keep(hsv.readoutMs, performance.now() - t0);
}

// Shows a read-out line made elsewhere (the picture's pixel under the
// pointer): its #rrggbb is the colour Mark this colour marks.
export function showReadoutLine(line) {
  colourShown = line.match(/#[0-9a-f]{6}/)?.[0] ?? null;
  if (readout.textContent !== line) readout.textContent = line;
  markHere.disabled = !colourShown;
}

// Marks a colour written as text; returns the program's reason when it is
// no colour (or the list is full), else ''.
export function addMark(text) {
  if (program.mark(toProgram(text))) {
    listMarks();
    return '';
  }
  return programText();
}

// The marks' labels, as written: read from the program whenever the marks
// change (only here), kept for the address.
let labels = [];

export const markLabels = () => labels.slice();

// Takes every mark away.
export function clearMarks() {
  while (program.marks() > 0) program.unmark(0);
  listMarks();
}

function listMarks() {
  labels = [];
  for (let i = 0; i < program.marks(); i++) labels.push(programText(program.mark_label(i)));
  const items = labels.map((label, i) => {
    const item = document.createElement('li');
    const name = document.createElement('span');
    name.textContent = label;
    const remove = document.createElement('button');
    remove.type = 'button';
    remove.textContent = 'Remove';
    remove.setAttribute('aria-label', `Remove ${label}`);
    remove.addEventListener('click', () => {
      program.unmark(i);
      listMarks();
    });
    item.append(name, remove);
    return item;
  });
  markList.replaceChildren(...items);
}

byId('mark-form').addEventListener('submit', (e) => {
  e.preventDefault();
  if (!program) return;
  markError.textContent = addMark(colourField.value);
  if (!markError.textContent) colourField.value = '';
});

// Marks the colour of the latest read-out.
export function markShown() {
  markError.textContent = colourShown ? addMark(colourShown) : 'No colour to mark here: the pointer is over the background';
}

markHere.addEventListener('click', () => program && markShown());
