// The page's address parser against random and hostile text: it never
// throws, what it takes is within bounds, and the address written back from
// what it took reads as the same view, with nothing left out.
// The parser is the site's (./web build): it imports the table of options
// the build makes from the programs' own; HSV_SITE names another site. The
// two are read as ES modules from a folder of their own, which says so: the
// site itself carries nothing but the page.
// Run: /usr/bin/node --test tests/web/   (HSV_SEED=n repeats a run)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const site = process.env.HSV_SITE ?? fileURLToPath(new URL('../../build-web/site', import.meta.url));
const modules = mkdtempSync(path.join(os.tmpdir(), 'hsv-address-'));
process.on('exit', () => rmSync(modules, { recursive: true, force: true }));
writeFileSync(path.join(modules, 'package.json'), '{ "type": "module" }\n');
for (const file of ['address.js', 'options_table.js']) copyFileSync(path.join(site, file), path.join(modules, file));
const { ANGLES, FLAGS, UNITS, defaultView, formatAddress, parseAddress } =
  await import(pathToFileURL(path.join(modules, 'address.js')).href);

const seed = Number(process.env.HSV_SEED ?? Date.now() % 1000000);
const CASES = 4000;

function random(s) {
  return () => {
    s = (s + 0x6d2b79f5) | 0;
    let t = Math.imul(s ^ (s >>> 15), 1 | s);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const NAMES = [...Object.keys(ANGLES), ...FLAGS, 'range', 'mark', 'class', 'selected', 'zoom', '', 'TILT', 'mark%3D', 'ti%6Ct'];
const PIECES = [
  '0', '7', '75', '180', '181', '359', '360', '-0', '-1', '+5', '1e2', '0x10', '٣', ' 5', '5 ', '1.5', '00090',
  '%', '%2', '%zz', '%E0', '%ED%A0%80', '%25', '%26', '%3D', '%23', '%20', '%00', '%0A', '&', '=', '#', '##',
  '<script>alert(1)</script>', '<img src=x onerror=alert(1)>', '"><b>', "'", '`', '\\', '\u0000', '\n', '\t',
  '\u202e', '\u200b', '\ufeff', '😀', '\ud800', '\udfff', 'é', 'e\u0301', '\u00a0', 'orange', '#2158a6',
  'hsv(10,50%,50%)', '340-20,50-100,25-100', '__proto__', 'constructor', 'hasOwnProperty', 'toString',
];

function pick(rnd, list) {
  return list[Math.floor(rnd() * list.length)];
}

function value(rnd) {
  let v = '';
  for (let n = Math.floor(rnd() * 4); n > 0; n--) v += pick(rnd, PIECES);
  if (rnd() < 0.05) v = v.repeat(1 + Math.floor(rnd() * 3000));
  if (rnd() < 0.1) v += String.fromCharCode(Math.floor(rnd() * 0x10000));
  return v;
}

function address(rnd) {
  const parts = [];
  for (let n = Math.floor(rnd() * 8); n > 0; n--) {
    const r = rnd();
    if (r < 0.2) parts.push(pick(rnd, NAMES));
    else if (r < 0.9) parts.push(`${pick(rnd, NAMES)}=${value(rnd)}`);
    else parts.push(value(rnd));
  }
  return (rnd() < 0.7 ? '#' : '') + parts.join(rnd() < 0.9 ? '&' : '&&');
}

// What an accepted view may hold.
function checkBounds(view, where) {
  assert.deepEqual(Object.keys(view).sort(), Object.keys(defaultView()).sort(), where);
  for (const [name, [lo, hi]] of Object.entries(ANGLES)) {
    assert.ok(Number.isInteger(view[name]) && view[name] >= lo && view[name] <= hi, `${where}: ${name} ${view[name]}`);
  }
  for (const name of FLAGS) assert.equal(typeof view[name], 'boolean', `${where}: ${name}`);
  assert.equal(typeof view.range, 'string', where);
  assert.ok(UNITS.includes(view.units), `${where}: units ${view.units}`);
  assert.equal(view.range, view.range.trim(), `${where}: the range keeps blanks`);
  assert.ok(Array.isArray(view.marks) && view.marks.every((m) => typeof m === 'string'), where);
}

// Parses, checks bounds, writes the view back and parses that again.
function roundTrip(text) {
  const where = `seed ${seed}, address ${JSON.stringify(text.length > 200 ? text.slice(0, 200) + '…' : text)}`;
  const { view, ignored } = parseAddress(text);
  assert.ok(Array.isArray(ignored) && ignored.every((i) => typeof i === 'string'), where);
  checkBounds(view, where);
  const written = formatAddress(view);
  assert.equal(typeof written, 'string', where);
  assert.ok(written === '' || written.startsWith('#'), where);
  // What is written is an address as the browser keeps it: no blanks, no
  // character that would need escaping.
  assert.match(written, /^[#A-Za-z0-9=&%._~!$'()*,;:@/?-]*$/, `${where}: wrote ${written}`);
  const again = parseAddress(written);
  assert.deepEqual(again.ignored, [], `${where}: ${written} leaves parts out`);
  // ("tilt=-0" is taken as -0, which the program gets as 0 and which is written back as 0.)
  const same = (v) => ({ ...v, tilt: v.tilt + 0, turn: v.turn + 0 });
  assert.deepEqual(same(again.view), same(view), `${where}: ${written} reads back differently`);
  assert.equal(formatAddress(again.view), written, where);
  return { view, ignored };
}

test('random and hostile addresses: no throw, within bounds, written back the same', () => {
  const rnd = random(seed);
  for (let i = 0; i < CASES; i++) roundTrip(address(rnd));
});

test('random characters of every kind', () => {
  const rnd = random(seed + 1);
  for (let i = 0; i < CASES; i++) {
    let s = '';
    for (let n = Math.floor(rnd() * 40); n > 0; n--) {
      const r = rnd();
      s += r < 0.5 ? String.fromCharCode(32 + Math.floor(rnd() * 95))
        : r < 0.8 ? String.fromCharCode(Math.floor(rnd() * 0x10000))
        : pick(rnd, ['&', '=', '%', 'mark=', 'range=', 'tilt=']);
    }
    roundTrip(s);
  }
});

test('hostile cases', () => {
  const long = 'mark=' + 'x'.repeat(1 << 20);
  const cases = [
    '', '#', '&&&', '#=&=', '#%', '#mark', '#range', '#range=', '#mark=', '#tilt=', long, '#' + '&'.repeat(100000),
    '#mark=%3Cscript%3Ealert(1)%3C%2Fscript%3E', '#mark=<img src=x onerror=alert(1)>', '#__proto__=1&constructor',
    '#mark=\u0000\u0001\u001b[2J', '#range=%0A340-20,0-100,0-100%0A', '#tilt=1&tilt=2&turn=3&turn=4&range=a&range=b',
    '#mark=%ED%A0%80', '#mark=\ud800', '#tilt=٣', '#tilt=1e1', '#tilt=0x1', '#tilt= 5', '#tilt=-0', '#turn=00359',
  ];
  for (const text of cases) roundTrip(text);
});

test('names given twice: the first angle and range stay, every mark is kept in order', () => {
  const { view, ignored } = roundTrip('#tilt=10&tilt=20&range=1-2,3-4,5-6&range=x&mark=a&mark=b&mark=a');
  assert.equal(view.tilt, 10);
  assert.equal(view.range, '1-2,3-4,5-6');
  assert.deepEqual(view.marks, ['a', 'b', 'a']);
  assert.equal(ignored.length, 2);
});

test('an angle out of bounds or not a whole number is left out, with its text', () => {
  for (const bad of ['tilt=181', 'tilt=-1', 'turn=360', 'tilt=1.5', 'tilt=1e2', 'tilt=%20%35', 'tilt=٣']) {
    const { view, ignored } = roundTrip(`#${bad}&axes`);
    assert.equal(view.tilt, ANGLES.tilt[2], bad);
    assert.equal(view.turn, ANGLES.turn[2], bad);
    assert.ok(view.axes, bad);
    assert.equal(ignored.length, 1, bad);
  }
});
