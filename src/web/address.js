// The address: the part after '#' names the view, the range and the marks
// with hsv-snapshot's option names ("#tilt=120&turn=30&prism&mark=orange"),
// and the page's colour classes with names of its own. Pure functions, no
// page: parseAddress() reads one into a view with the reasons for the parts
// it leaves out, formatAddress() writes one back, leaving out what is the
// default.

import { OPTIONS as PROGRAMS_OPTIONS } from './options_table.js';

// The page's own parts, which no program takes: each colour class, "NAME"
// or "NAME RANGE" as a classes file writes a class (the selected class's
// range is the range's part), kept in a list under 'classes', and which
// class is selected, counted from 1.
const OPTIONS = [
  ...PROGRAMS_OPTIONS,
  { name: 'class', kind: 'class', repeats: true, field: 'classes' },
  { name: 'selected', kind: 'whole', repeats: false, lo: 1, hi: 254, start: 1, unit: 'classes' },
];

// The flags in the order an address lists them.
export const FLAGS = OPTIONS.filter((o) => o.kind === 'flag').map((o) => o.name);

// lowest, highest, default
export const ANGLES = Object.fromEntries(PROGRAMS_OPTIONS.filter((o) => o.kind === 'whole').map((o) => [o.name, [o.lo, o.hi, o.start]]));

// The units a range may be written in; the first is the default.
export const UNITS = OPTIONS.find((o) => o.kind === 'units').names;

// Each kind of value: what the start view holds, why a value is left out
// ('' when it is not), what the view keeps of it, whether the view's value
// is written back, and as what.
const KINDS = {
  flag: { start: () => false },
  whole: {
    start: (o) => o.start,
    refuse: (o, v) => (!/^-?[0-9]+$/.test(v) ? `not a whole number of ${o.unit}`
      : Number(v) < o.lo || Number(v) > o.hi ? `out of range (${o.lo}..${o.hi})` : ''),
    keep: Number,
    written: (o, v) => v !== undefined && v !== o.start,
    text: String,
  },
  units: {
    start: (o) => o.names[0],
    refuse: (o, v) => (o.names.includes(v) ? '' : `not a unit: give ${o.names.join(', ')}`),
    written: (o, v) => v && v !== o.names[0],
  },
  range: { start: () => '', keep: (v) => v.trim(), written: (o, v) => v, text: encodeURIComponent },
  colour: { start: () => '', missing: 'needs a colour', written: (o, v) => v, text: encodeURIComponent },
  class: {
    start: () => '',
    missing: 'needs a name',
    refuse: (o, v) => (v.trim() ? '' : 'needs a name'),
    keep: (v) => v.trim().replace(/\s+/g, ' '),
    text: encodeURIComponent,
  },
};

// A value that may be given again and again is kept in a list, under the
// option's plural ("marks").
const listed = (o) => o.repeats && o.kind !== 'flag';
const field = (o) => o.field ?? (listed(o) ? `${o.name}s` : o.name);

// The start view: what an empty address names.
export function defaultView() {
  const view = {};
  for (const o of OPTIONS) view[field(o)] = listed(o) ? [] : KINDS[o.kind].start(o);
  return view;
}

// Why a part is left out, or '' when it is taken into view (seen: the names
// given once already).
function takePart(name, value, view, seen) {
  const option = OPTIONS.find((o) => o.name === name);
  if (!option) return 'unknown name';
  const kind = KINDS[option.kind];
  if (option.kind === 'flag') {
    if (value !== null) return 'takes no value';
    view[name] = true;
    return '';
  }
  if (value === null) return kind.missing ?? 'needs a value';
  const why = kind.refuse?.(option, value);
  if (why) return why;
  const kept = kind.keep ? kind.keep(value) : value;
  if (listed(option)) {
    view[field(option)].push(kept);
    return '';
  }
  if (seen.has(name)) return `${name} given twice`;
  seen.add(name);
  view[name] = kept;
  return '';
}

// The view an address names (with or without its '#'), and the parts left
// out, each as "part (reason)". A range or mark is taken as text here: the
// program judges it.
export function parseAddress(hash) {
  const view = defaultView();
  const ignored = [], seen = new Set();
  for (const part of String(hash).replace(/^#/, '').split('&')) {
    if (!part) continue;
    const eq = part.indexOf('=');
    let name, value, shown;
    try {
      shown = decodeURIComponent(part);
      name = decodeURIComponent(eq < 0 ? part : part.slice(0, eq));
      value = eq < 0 ? null : decodeURIComponent(part.slice(eq + 1));
      // Half a surrogate pair can be neither shown nor written back: writing
      // it back throws, here rather than later.
      encodeURIComponent(shown);
    } catch {
      ignored.push(`${part} (bad %-escape)`);
      continue;
    }
    const why = takePart(name, value, view, seen);
    if (why) ignored.push(`${shown} (${why})`);
  }
  return { view, ignored };
}

// The address of a view: '#' and its parts, or '' for the start view.
export function formatAddress(view) {
  const parts = [];
  for (const o of OPTIONS) {
    const kind = KINDS[o.kind];
    if (o.kind === 'flag') {
      if (view[o.name]) parts.push(o.name);
    } else if (listed(o)) {
      for (const value of view[field(o)] ?? []) parts.push(`${o.name}=${kind.text(value)}`);
    } else if (kind.written(o, view[o.name])) {
      parts.push(`${o.name}=${(kind.text ?? String)(view[o.name])}`);
    }
  }
  return parts.length ? `#${parts.join('&')}` : '';
}
