// Undo and Redo of the range and the picks. A step is what one action of
// the user changed: a range typed and applied, a slider's or a hue ring
// end's drag or key (from its first 'input' to its 'change'), Clear, the
// units, a pick (a click or a rectangle, with the range fitted to it),
// Remove last pick and the picks' Clear. Each is seen on the document as it
// passes: before the control's own handler (the capturing phase), the page
// as it was, and after it (the bubbling phase), the page as it became; a
// step keeps the range as written, every class's range and the selected
// class, the units, the lines that said what they gave, and the picks of
// each picture that changed. Ctrl+Z (Cmd+Z) undoes
// a step, Ctrl+Shift+Z or Ctrl+Y redoes it, except in a text field, which
// keeps its own undo of the text typed. Picks belong to their picture:
// undoing or redoing them shows that picture (its pixels are counted
// again), and a step whose pictures have all left the set is passed over.
import { hsv, program } from './program.js';
import { units, setUnits, useRange, rangeWanted, settleRange } from './range.js';
import { picture } from './picture.js';
import { items, showItem } from './set.js';
import { recountShown, loosePicks, describePicks } from './picks.js';
import { classRanges, restoreClassRanges, classIndexOf } from './classes.js';
import { on, emit } from './events.js';

const byId = (id) => document.getElementById(id);
const undoButton = byId('undo');
const redoButton = byId('redo');
const unitsNote = byId('units-note');
const pickInfo = byId('pick-info');
const pickError = byId('pick-error');
const rangeError = byId('range-error');

// The steps to undo (the last is the latest) and to redo (the last is the
// next); at most LIMIT of them are kept.
const undos = [], redos = [];
const LIMIT = 200;

// The tests' view: the steps there are, and the undos and redos carried out.
hsv.history = { undos: 0, redos: 0, done: 0, busy: false };

// The owner of the picks of a picture outside the set: a new one with each
// picture shown, as those picks go with their picture.
let looseOwner = { picks: loosePicks, loose: true };

const present = (owner) => (owner.loose ? owner === looseOwner : items.includes(owner));

const copy = (list) => list.map(({ kind, x0, y0, x1, y1, cls }) => ({ kind, x0, y0, x1, y1, cls }));
const samePicks = (a, b) => a.length === b.length &&
  a.every((p, i) => ['kind', 'x0', 'y0', 'x1', 'y1', 'cls'].every((k) => p[k] === b[i][k]));
// The picks whose classes are still there (an object pick goes with its class).
const living = (list) => list.filter((p) => p.kind !== 1 || classIndexOf(p.cls) >= 0);

// What a step keeps of the page: the range (the selected class's), every
// class's range, the units, the lines that said what they gave.
function snapshot() {
  return {
    page: { units, range: rangeWanted(), classes: classRanges(), note: unitsNote.textContent, info: pickInfo.textContent },
    picks: new Map([looseOwner, ...items].map((owner) => [owner, copy(owner.picks)])),
    shown: picture?.item || null,
  };
}

// The action under way: its name and the page before it, or null.
let opened = null;
let restoring = false;

function open(name) {
  if (!program || opened || restoring) return;
  opened = { name, before: snapshot() };
}

// The action done: a step where it changed the range, the units or picks.
function commit() {
  if (!opened) return;
  const { name, before } = opened;
  opened = null;
  const after = snapshot();
  const picks = [];
  for (const [owner, list] of after.picks) {
    const was = before.picks.get(owner) || [];
    if (!samePicks(was, list)) picks.push({ owner, before: was, after: list });
  }
  const b = before.page, a = after.page;
  const sameClasses = JSON.stringify(b.classes) === JSON.stringify(a.classes);
  if (!picks.length && b.range === a.range && b.units === a.units && sameClasses) return;
  undos.push({ name, before: b, after: a, picks, shown: after.shown });
  if (undos.length > LIMIT) undos.shift();
  redos.length = 0;
  showButtons();
}

// Puts the page back as a step left it ('before' or 'after'). Returns
// false, changing nothing, where the step's picks were all on pictures
// gone since.
async function restore(step, side) {
  let changes = step.picks.filter((c) => present(c.owner));
  if (step.picks.length && !changes.length) return false;
  // A picture outside the set goes when another is shown: where it is the
  // one shown, only its own picks (and those of pictures needing no
  // counting) come back.
  if (picture && !picture.item) changes = changes.filter((c) => c.owner.loose || !c[side].length);
  settleRange();
  const page = step[side];
  if (page.units !== units) setUnits(page.units);
  for (const c of changes) {
    const { owner } = c;
    owner.picks.splice(0, owner.picks.length, ...living(copy(c[side])));
    if (owner.loose || picture?.item === owner) recountShown();
    else if (!owner.picks.length) program.picks_drop(owner.key);
    else if (!(await showItem(owner))) owner.picks.length = 0; // unreadable now: its picks go
  }
  // The picture the step was taken on shown again, where others were shown for it.
  const shown = step.shown;
  if (changes.length && shown && present(shown) && picture?.item !== shown) await showItem(shown);
  if (restoreClassRanges(page.classes)) useRange(page.range);
  rangeError.textContent = '';
  unitsNote.textContent = page.note;
  pickError.textContent = '';
  describePicks(page.info);
  if (changes.length) emit('picks');
  return true;
}

// Undo and Redo run one after another, each to its end.
let queue = Promise.resolve();

function run(from, to, side) {
  if (opened) commit();
  queue = queue.then(async () => {
    if (!program) return;
    restoring = hsv.history.busy = true;
    try {
      while (from.length) {
        const step = from.pop();
        if (await restore(step, side)) {
          to.push(step);
          break;
        }
      }
    } finally {
      restoring = hsv.history.busy = false;
      hsv.history.done++;
      showButtons();
    }
  }).catch((err) => console.error(err));
}

export const undo = () => run(undos, redos, 'before');
export const redo = () => run(redos, undos, 'after');

function showButtons() {
  // Steps whose pictures have all gone are passed over: not counted.
  for (const list of [undos, redos]) {
    const kept = list.filter((s) => !s.picks.length || s.picks.some((c) => present(c.owner)));
    list.splice(0, list.length, ...kept);
  }
  undoButton.disabled = !undos.length;
  redoButton.disabled = !redos.length;
  undoButton.title = undos.length ? `Undo: ${undos.at(-1).name} (Ctrl+Z)` : 'Nothing to undo';
  redoButton.title = redos.length ? `Redo: ${redos.at(-1).name} (Ctrl+Shift+Z)` : 'Nothing to redo';
  hsv.history.undos = undos.length;
  hsv.history.redos = redos.length;
}

on('picture', () => {
  looseOwner = { picks: loosePicks, loose: true };
  if (!restoring) showButtons();
});
on('set', () => {
  if (!restoring) showButtons();
});

undoButton.addEventListener('click', undo);
redoButton.addEventListener('click', redo);

// --- the actions that make steps ---

// [event, the control it comes from, the step's name]
const ACTIONS = [
  ['submit', '#range-form', 'the range typed'],
  ['click', '#range-clear', 'Clear range'],
  ['change', '#units', 'the units'],
  ['pointerup', '#picture', 'the pick'],
  ['click', '#pick-undo', 'Remove last pick'],
  ['click', '#pick-clear', 'Clear picks'],
];

const from = (e, selector) => e.target instanceof Element && e.target.closest(selector);

for (const [type, selector, name] of ACTIONS) {
  document.addEventListener(type, (e) => from(e, selector) && open(name), true);
  document.addEventListener(type, (e) => from(e, selector) && commit());
}

// A slider of the range, or an end of the hue ring: a step from its first
// move to its 'change' (a drag let go, a key).
function slider(target) {
  if (target instanceof HTMLInputElement && target.type === 'range' && target.closest('#sliders'))
    return target.labels[0]?.textContent || target.id;
  if (target instanceof Element && target.matches('#ring [role="slider"]'))
    return `${target.getAttribute('aria-label').split(',')[0]} on the ring`;
  return '';
}

document.addEventListener('input', (e) => {
  const name = slider(e.target);
  if (name) open(name);
}, true);
document.addEventListener('change', (e) => {
  if (slider(e.target)) commit();
});

// --- keys ---

// Where Ctrl+Z is the field's own: text being typed.
function typing(target) {
  if (target instanceof HTMLTextAreaElement || target?.isContentEditable) return true;
  const notText = ['range', 'checkbox', 'radio', 'button', 'submit', 'reset', 'file', 'color', 'image'];
  return target instanceof HTMLInputElement && !notText.includes(target.type);
}

document.addEventListener('keydown', (e) => {
  if (!(e.ctrlKey || e.metaKey) || e.altKey || typing(e.target)) return;
  const key = e.key.toLowerCase();
  if (key === 'z' && !e.shiftKey) undo();
  else if ((key === 'z' && e.shiftKey) || (key === 'y' && !e.shiftKey)) redo();
  else return;
  e.preventDefault();
});

showButtons();
