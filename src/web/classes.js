// The colour classes: several colours told apart at once (the field, the
// ball, the goal, the lines), each a named range, each pixel labelled by the
// first class whose range holds it. The list (#classes) shows each class's
// colour (the middle of its range), its name to edit, its share of the
// picture and the figures of its picks; a click selects a class, Add class
// adds one (selected), and each but the last can be removed. The selected
// class receives the picks, and its range is the range the field, the
// sliders and the hue ring show and change. The label view shows the
// picture as the labels have it. The program keeps the classes
// (classes.cpp); the page shows their record. A name reaches the page as
// text only.
import { hsv, program, programText, toProgram, fitsProgram, classesRecord } from './program.js';
import { followProgramRange, settleRange } from './range.js';
import { showDimmed } from './picture.js';
import { dropClassPicks } from './picks.js';
import { on, emit } from './events.js';

const byId = (id) => document.getElementById(id);
const list = byId('classes');
const addButton = byId('add-class');

// The label view's switch and the line that says why a name was refused,
// after the list's own controls.
const labelView = document.createElement('input');
labelView.type = 'checkbox';
labelView.id = 'label-view';
const labelViewLabel = document.createElement('label');
labelViewLabel.htmlFor = 'label-view';
labelViewLabel.textContent = 'Show the labels';
const classError = document.createElement('p');
classError.id = 'class-error';
classError.setAttribute('role', 'alert');
const labelSwitch = document.createElement('span');
labelSwitch.className = 'label-view';
labelSwitch.append(labelView, labelViewLabel);
addButton.after(labelSwitch, classError);

const FIRST_NAME = 'object'; // the one class's name as the program starts

// Each class as the record gives it, in order.
export function classes() {
  return Array.from({ length: classesRecord.count() }, (_, i) => classesRecord.entry(i));
}

export const selectedIndex = () => classesRecord.selected();
export const selectedClassId = () => classesRecord.entry(classesRecord.selected()).id;

// The id of the class at index i, the first class's where there is none.
export function classIdAt(i) {
  const n = classesRecord.count();
  return classesRecord.entry(Number.isInteger(i) && i >= 0 && i < n ? i : 0).id;
}

// The index of the class with this id (-1: none).
export function classIndexOf(id) {
  for (let i = 0; i < classesRecord.count(); i++) if (classesRecord.entry(i).id === id) return i;
  return -1;
}

const hex = (rgb) => `#${rgb.toString(16).padStart(6, '0')}`;

// --- the list ---

function item() {
  const li = document.createElement('li');
  const swatch = document.createElement('span');
  swatch.className = 'swatch';
  const name = document.createElement('input');
  name.type = 'text';
  name.className = 'class-name';
  name.setAttribute('aria-label', 'Class name');
  name.autocomplete = 'off';
  name.spellcheck = false;
  const share = document.createElement('span');
  share.className = 'class-share';
  const figures = document.createElement('span');
  figures.className = 'class-figures';
  const remove = document.createElement('button');
  remove.type = 'button';
  remove.className = 'class-remove';
  remove.textContent = 'Remove';
  li.tabIndex = 0;
  li.append(swatch, name, share, figures, remove);
  const at = () => [...list.children].indexOf(li);
  li.addEventListener('click', () => select(at()));
  li.addEventListener('keydown', (e) => {
    if (e.target === li && (e.key === 'Enter' || e.key === ' ')) {
      e.preventDefault();
      select(at());
    }
  });
  name.addEventListener('change', () => rename(at(), name.value.trim()));
  name.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') name.blur();
  });
  remove.addEventListener('click', (e) => {
    e.stopPropagation();
    removeClass(at());
  });
  return li;
}

// Each change written only where it changes something: the list follows
// every step of a slider.
const setText = (e, text) => {
  if (e.textContent !== text) e.textContent = text;
};
const setAttribute = (e, name, value) => {
  if (value === null) {
    if (e.hasAttribute(name)) e.removeAttribute(name);
  } else if (e.getAttribute(name) !== value) {
    e.setAttribute(name, value);
  }
};

// The list as the record has the classes.
export function showClasses() {
  if (!program) return;
  const all = classes(), chosen = classesRecord.selected();
  while (list.children.length > all.length) list.lastElementChild.remove();
  while (list.children.length < all.length) list.append(item());
  all.forEach((c, i) => {
    const li = list.children[i];
    const [swatch, name, share, figures, remove] = li.children;
    const background = c.set ? hex(c.colour) : '';
    if (swatch.dataset.colour !== background) {
      swatch.dataset.colour = background;
      swatch.style.background = background;
    }
    setAttribute(swatch, 'class', c.set ? 'swatch' : 'swatch none');
    setAttribute(swatch, 'title', c.set ? `${hex(c.colour)}, the middle of ${c.text}` : 'No range yet');
    if (document.activeElement !== name && name.value !== c.name) name.value = c.name;
    setText(share, c.share);
    setText(figures, c.figures);
    setAttribute(remove, 'aria-label', `Remove class ${c.name}`);
    if (remove.disabled !== (all.length === 1)) remove.disabled = all.length === 1;
    setAttribute(li, 'aria-current', i === chosen ? 'true' : null);
  });
  if (labelView.checked !== classesRecord.labels()) labelView.checked = classesRecord.labels();
}

// --- what the user does to them ---

function said(why) {
  classError.textContent = why;
}

export function select(i) {
  if (!program || i < 0 || i === classesRecord.selected()) return;
  settleRange();
  program.class_select(i);
  said('');
  followProgramRange();
  showClasses();
  emit('classes');
}

function rename(i, name) {
  if (!program || i < 0) return;
  if (name === classesRecord.entry(i).name) return said('');
  if (!fitsProgram(name) || !program.class_rename(i, toProgram(name))) {
    said(fitsProgram(name) ? programText() : 'That name is too long.');
    list.children[i].querySelector('.class-name').value = classesRecord.entry(i).name;
    return;
  }
  said('');
  showClasses();
  emit('classes');
}

export function addClass() {
  if (!program) return;
  settleRange();
  if (!program.class_add(0)) return said(programText());
  said('');
  followProgramRange();
  showClasses();
  emit('classes');
}

// Removes class i with its picks; the classes left are fitted to the picks
// that remain.
export function removeClass(i) {
  if (!program || i < 0) return;
  settleRange();
  const { id } = classesRecord.entry(i);
  if (!program.class_remove(i)) return said(programText());
  said('');
  followProgramRange();
  dropClassPicks(id);
  showClasses();
  emit('classes');
}

addButton.addEventListener('click', addClass);

labelView.addEventListener('change', () => {
  if (!program) return;
  program.label_view(labelView.checked ? 1 : 0);
  showDimmed();
  emit('labels');
});

// --- the classes in the address: each 'NAME' or 'NAME RANGE' ---

// The address's parts: each class (the selected one's range is the range's
// own part) and the selected one, counted from 1; none where the one class
// is the page's first as it starts.
export function classParts() {
  const all = classes(), chosen = classesRecord.selected();
  if (all.length === 1 && all[0].name === FIRST_NAME) return { classes: [], selected: 1 };
  return {
    classes: all.map((c, i) => (c.text && i !== chosen ? `${c.name} ${c.text}` : c.name)),
    selected: chosen + 1,
  };
}

// Makes the classes those an address names (none: the page's one class),
// each part "NAME" or "NAME RANGE", and selects the one given (from 1).
// Returns the parts left out, each as "part (reason)".
export function applyClassParts(parts, chosen) {
  const now = classParts();
  if (now.classes.length === parts.length && now.classes.every((c, i) => c === parts[i]) &&
      (!parts.length || now.selected === chosen))
    return [];
  const ignored = [];
  const wanted = [];
  for (const part of parts) {
    const gap = part.indexOf(' ');
    const name = gap < 0 ? part : part.slice(0, gap), text = gap < 0 ? '' : part.slice(gap + 1).trim();
    if (wanted.some((w) => w.name === name)) ignored.push(`class=${part} (the class ${name} is named twice)`);
    else wanted.push({ name, text, part });
  }
  if (!wanted.length) wanted.push({ name: FIRST_NAME, text: '', part: '' });
  settleRange();
  // Classes beyond those named go, with their picks.
  for (let n = classesRecord.count(); n > wanted.length; n--) {
    const { id } = classesRecord.entry(n - 1);
    if (program.class_remove(n - 1)) dropClassPicks(id, false);
  }
  // Names that differ: first out of each other's way, then as named.
  const stamp = Date.now().toString(36);
  classes().forEach((c, i) => {
    if (c.name !== wanted[i].name) program.class_rename(i, toProgram(`_${i}_${stamp}`));
  });
  const kept = [];
  for (const w of wanted) {
    const i = kept.length;
    const ok = !fitsProgram(w.name) ? false
      : i < classesRecord.count() ? classesRecord.entry(i).name === w.name || program.class_rename(i, toProgram(w.name))
        : program.class_add(toProgram(w.name));
    if (!ok) {
      ignored.push(`class=${w.part} (${fitsProgram(w.name) ? programText() : 'too long for a name'})`);
      continue;
    }
    kept.push(w);
  }
  // A class renamed out of the way and never named again goes.
  for (let n = classesRecord.count(); n > Math.max(1, kept.length); n--) {
    const { id } = classesRecord.entry(n - 1);
    if (program.class_remove(n - 1)) dropClassPicks(id, false);
  }
  kept.forEach((w, i) => {
    if (!fitsProgram(w.text) || !program.class_range(i, toProgram(w.text))) {
      ignored.push(`class=${w.part} (${fitsProgram(w.text) ? programText() : 'too long for a range'})`);
      program.class_range(i, 0);
    }
  });
  const k = Math.min(Math.max(1, chosen), classesRecord.count()) - 1;
  if (chosen > classesRecord.count()) ignored.push(`selected=${chosen} (there are ${classesRecord.count()} classes)`);
  program.class_select(k);
  followProgramRange();
  showClasses();
  emit('classes');
  return ignored;
}

// --- Undo and Redo: every class's range, and the selected one ---

export function classRanges() {
  return { selected: selectedClassId(), ranges: classes().map((c) => [c.id, c.text]) };
}

// Puts back the ranges of the classes there still are, and selects the one
// that was (where it still is): the selected one's range is then the
// caller's to set. Returns whether that class is selected.
export function restoreClassRanges(kept) {
  for (const [id, text] of kept.ranges) {
    const i = classIndexOf(id);
    if (i < 0 || id === kept.selected) continue;
    if (classesRecord.entry(i).text !== text && fitsProgram(text)) program.class_range(i, toProgram(text));
  }
  const i = classIndexOf(kept.selected);
  if (i >= 0 && i !== classesRecord.selected()) {
    program.class_select(i);
    followProgramRange();
  }
  showClasses();
  emit('classes');
  return i >= 0;
}

// The tests' view: each class as the record gives it.
hsv.classes = classes;

for (const name of ['range', 'picks', 'picture', 'units', 'set']) on(name, showClasses);

// The list as the program starts.
export function startClasses() {
  showClasses();
}
