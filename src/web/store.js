// The set kept in the browser (IndexedDB), so that a reload or a closed tab
// loses nothing: each picture as its file (a frame as its PNG), and one
// record of the page: the pictures' order and picks (an object pick with
// its class's place in the list), the one shown, the address (the view, the
// range, the units, the marks and the classes), the tolerance and whether
// the cloud shows every picture. Nothing leaves the browser. The
// record carries the version of its layout: one from another version is
// refused whole, with a line, never half-read.
import { hsv } from './program.js';
import { oneLine, picture } from './picture.js';
import { items, restoreItem, showItem, clearSet, cloudAllOn, setCloudAll, showSetControls } from './set.js';
import { picksToStore, toleranceText, restoreTolerance, describePicks } from './picks.js';
import { classIndexOf, classIdAt } from './classes.js';
import { on } from './events.js';

const DB = 'hsv-page';
const LAYOUT = 1; // the page record's layout
const byId = (id) => document.getElementById(id);
const message = byId('store-message');

hsv.store = { saves: 0, restored: false, failed: '' };

let db = null; // the open database, or null where there is none
let full = false; // the store refused a write for want of room

function say(text) {
  message.textContent = text;
  hsv.store.failed = text;
  showSetControls();
}

function opened() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(DB, 1);
    request.onupgradeneeded = () => {
      const d = request.result;
      d.createObjectStore('pictures', { keyPath: 'id' });
      d.createObjectStore('page');
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
    request.onblocked = () => reject(new Error('another tab holds an older store open'));
  });
}

// A transaction's end: resolves when it is written, rejects with its error.
function done(tx) {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onerror = tx.onabort = () => reject(tx.error || new Error('the write was abandoned'));
  });
}

function failed(err) {
  if (err?.name === 'QuotaExceededError') {
    full = true;
    say("The browser's storage is full: the set is not kept for the next visit (Forget makes room).");
  } else {
    say(`The set could not be kept for the next visit: ${oneLine(String(err?.message || err))}`);
  }
}

// Writes fn's requests in one transaction over the stores named.
async function write(stores, fn) {
  if (!db) return;
  try {
    const tx = db.transaction(stores, 'readwrite');
    fn(tx);
    await done(tx);
    if (full) {
      full = false;
      say('');
    }
  } catch (err) {
    failed(err);
  }
}

function pageRecord() {
  const shown = picture?.item;
  return {
    layout: LAYOUT,
    order: items.map((item) => item.id),
    picks: Object.fromEntries(items.map((item) => [item.id, picksToStore(item, classIndexOf)])),
    shown: shown ? shown.id : null,
    address: location.hash,
    tolerance: toleranceText(),
    cloudAll: cloudAllOn(),
    pickInfo: document.getElementById('pick-info').textContent,
  };
}

// The page record, written once things have been still for a moment.
let due = 0;

export function savePage() {
  if (!db || restoring) return;
  clearTimeout(due);
  due = setTimeout(() => {
    write(['page'], (tx) => tx.objectStore('page').put(pageRecord(), 'page')).then(() => hsv.store.saves++);
  }, 150);
}

let restoring = false;

function keepPicture(item) {
  if (restoring) return;
  write(['pictures', 'page'], (tx) => {
    tx.objectStore('pictures').put({ id: item.id, name: item.name, blob: item.blob });
    tx.objectStore('page').put(pageRecord(), 'page');
  }).then(() => hsv.store.saves++);
}

function dropPicture(item) {
  write(['pictures', 'page'], (tx) => {
    tx.objectStore('pictures').delete(item.id);
    tx.objectStore('page').put(pageRecord(), 'page');
  }).then(() => hsv.store.saves++);
}

// Reads everything stored in one transaction: { page, pictures } (page
// undefined where nothing is stored).
async function readAll() {
  const tx = db.transaction(['pictures', 'page'], 'readonly');
  const get = (request) => new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
  const [page, pictures] = await Promise.all([get(tx.objectStore('page').get('page')), get(tx.objectStore('pictures').getAll())]);
  return { page, pictures };
}

// Whether a stored page record is one this page reads whole.
function readable(page, byId) {
  const rect = (p) => p && (p.kind === 1 || p.kind === 2) && ['x0', 'y0', 'x1', 'y1'].every((k) => Number.isInteger(p[k]) && p[k] >= 0) &&
    (p.cls === undefined || (Number.isInteger(p.cls) && p.cls >= 1));
  return page && page.layout === LAYOUT && Array.isArray(page.order) && typeof page.address === 'string' &&
    typeof page.tolerance === 'string' && typeof page.pickInfo === 'string' && page.picks && typeof page.picks === 'object' &&
    page.order.every((id) => byId.has(id) && Array.isArray(page.picks[id]) && page.picks[id].every(rect)) &&
    [...byId.values()].every((p) => typeof p.name === 'string' && p.blob instanceof Blob);
}

// Opens the store and reads what it keeps; the address it kept stands
// where the page's own names nothing (the page applies it next). Resolves
// to what then shows the rest: the pictures (decoded again one by one) and
// their picks, the tolerance and the cloud.
export async function restore() {
  const nothing = async () => {};
  try {
    db = await opened();
  } catch (err) {
    db = null;
    say(`The set cannot be kept in this browser: ${oneLine(String(err?.message || err))}`);
    return nothing;
  }
  let stored;
  try {
    stored = await readAll();
  } catch (err) {
    say(`The stored set could not be read: ${oneLine(String(err?.message || err))}`);
    return nothing;
  }
  const { page, pictures } = stored;
  if (!page) return nothing;
  const byId = new Map(pictures.map((p) => [p.id, p]));
  if (!readable(page, byId)) {
    say(page?.layout !== LAYOUT
      ? 'The stored set was kept by another version of this page and is not read: Forget empties the store.'
      : 'The stored set is damaged and is not read: Forget empties the store.');
    db = null; // left as it is, neither read nor overwritten
    return nothing;
  }
  if (!location.hash && page.address) history.replaceState(history.state, '', page.address);
  restoring = true;
  return async () => {
    let lost = 0;
    try {
      let shown = null;
      for (const id of page.order) {
        const p = byId.get(id);
        // An object pick's class by its place in the list the address gave
        // (the first where there is no such class).
        const picks = page.picks[id].map((r) => ({ ...r, cls: r.kind === 1 ? classIdAt((r.cls ?? 1) - 1) : 0 }));
        const item = { key: 0, id, name: p.name, blob: p.blob, picks };
        if (!(await restoreItem(item))) lost++;
        else if (id === page.shown) shown = item;
      }
      if (shown) await showItem(shown);
    } finally {
      restoring = false;
    }
    if (lost) say(`${lost} stored picture${lost === 1 ? '' : 's'} could not be read again and ${lost === 1 ? 'was' : 'were'} left out.`);
    restoreTolerance(page.tolerance);
    if (page.cloudAll) setCloudAll(true);
    describePicks(page.pickInfo);
    hsv.store.restored = true;
    savePage();
  };
}

// Forget: the store emptied, and the set with it, once the user agrees.
byId('forget').addEventListener('click', async () => {
  if (!confirm('Forget every picture of the set and its picks? The browser keeps nothing of them afterwards.')) return;
  clearSet();
  if (db) {
    await write(['pictures', 'page'], (tx) => {
      tx.objectStore('pictures').clear();
      tx.objectStore('page').clear();
    });
  } else {
    // A store refused as another version's is emptied too.
    try {
      db = await opened();
      await write(['pictures', 'page'], (tx) => {
        tx.objectStore('pictures').clear();
        tx.objectStore('page').clear();
      });
    } catch (err) {
      failed(err);
      return;
    }
  }
  say('');
  hsv.store.forgotten = (hsv.store.forgotten || 0) + 1;
});

on('stored-picture', keepPicture);
on('removed-picture', dropPicture);
for (const what of ['set', 'picks', 'range', 'address', 'units', 'picture', 'classes']) on(what, () => savePage());
