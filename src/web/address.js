// The address: the part after '#' names the view, the range and the marks
// with hsv-snapshot's option names ("#tilt=120&turn=30&prism&mark=orange").
// Pure functions, no page: parseAddress() reads one into a view with the
// reasons for the parts it leaves out, formatAddress() writes one back,
// leaving out what is the default.

// The flags in the order an address lists them.
export const FLAGS = ['prism', 'tree', 'wireframe', 'outline', 'axes', 'gamma'];

// lowest, highest, default
export const ANGLES = { tilt: [0, 180, 75], turn: [0, 359, 0] };

// The units a range may be written in; the first is the default.
export const UNITS = ['degrees', 'opencv', 'opencv-full'];

// The start view: what an empty address names.
export function defaultView() {
  const view = { tilt: ANGLES.tilt[2], turn: ANGLES.turn[2], units: UNITS[0], range: '', marks: [] };
  for (const name of FLAGS) view[name] = false;
  return view;
}

// Why a part is left out, or '' when it is taken into view (seen: the names
// given once already).
function takePart(name, value, view, seen) {
  if (Object.hasOwn(ANGLES, name)) {
    if (value === null) return 'needs a value';
    const [lo, hi] = ANGLES[name];
    if (!/^-?[0-9]+$/.test(value)) return 'not a whole number of degrees';
    if (Number(value) < lo || Number(value) > hi) return `out of range (${lo}..${hi})`;
    if (seen.has(name)) return `${name} given twice`;
    seen.add(name);
    view[name] = Number(value);
    return '';
  }
  if (FLAGS.includes(name)) {
    if (value !== null) return 'takes no value';
    view[name] = true;
    return '';
  }
  if (name === 'units') {
    if (value === null) return 'needs a value';
    if (!UNITS.includes(value)) return `not a unit: give ${UNITS.join(', ')}`;
    if (seen.has(name)) return 'units given twice';
    seen.add(name);
    view.units = value;
    return '';
  }
  if (name === 'range') {
    if (value === null) return 'needs a value';
    if (seen.has(name)) return 'range given twice';
    seen.add(name);
    view.range = value.trim();
    return '';
  }
  if (name === 'mark') {
    if (value === null) return 'needs a colour';
    view.marks.push(value);
    return '';
  }
  return 'unknown name';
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
  for (const name of ['tilt', 'turn'])
    if (view[name] !== undefined && view[name] !== ANGLES[name][2]) parts.push(`${name}=${view[name]}`);
  for (const name of FLAGS) if (view[name]) parts.push(name);
  if (view.units && view.units !== UNITS[0]) parts.push(`units=${view.units}`);
  if (view.range) parts.push(`range=${encodeURIComponent(view.range)}`);
  for (const mark of view.marks ?? []) parts.push(`mark=${encodeURIComponent(mark)}`);
  return parts.length ? `#${parts.join('&')}` : '';
}
