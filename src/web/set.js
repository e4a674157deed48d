// The set of pictures: files chosen or dropped several at once, a camera's
// or a video's frames added, each an item of the list with its share of
// pixels inside the range and, where it has picks, their precision and
// recall. A click on an item shows it; picks belong to the picture they were
// made on, and the range is fitted to all of them. The program keeps of
// each picture only its colour counts; the file (a frame's PNG) is decoded
// again to be shown, so a set of large pictures does not hold all their
// pixels. Everything stays in the browser (store.js keeps it).
import { hsv, program, programText, toProgram, drawn, record } from './program.js';
import { picture, openPicture, closePicture, oneLine, showPictureLines, showDimmed } from './picture.js';
import { on, emit } from './events.js';

const byId = (id) => document.getElementById(id);
const list = byId('pictures');
const shareAll = byId('share-all');
const cloudAll = byId('cloud-all');
const setMessage = byId('set-message');
const video = byId('video');
const addFrame = byId('add-frame');
const sampleFrames = byId('sample-frames');
const sampleCount = byId('sample-count');
const setControls = byId('set-controls');
const frameControls = byId('frame-controls');
const storeMessage = byId('store-message');

// The set's controls where there is a set (or a word from the store about
// one), the frames' where there is a camera or a video.
export function showSetControls() {
  setControls.hidden = !items.length && !storeMessage.textContent;
}

// Each picture: { key (the program's), id (the store's), name, blob (its
// file, or a frame's PNG), picks ([{ kind, x0, y0, x1, y1 }]), li }.
export const items = [];

// The tests' view of the set: items added and shown, lists made and the
// time the last took (ms), whether one is due or being made.
hsv.set = { adds: 0, shows: 0, listed: 0, listMs: 0, listing: false };

// A picture's name in the store, unique (randomUUID is only given to secure pages).
export const newId = () => [...crypto.getRandomValues(new Uint8Array(16))].map((v) => v.toString(16).padStart(2, '0')).join('');

// Files given at once, one after another: pictures join the set, a video
// becomes the source frames are taken from.
let queue = Promise.resolve();

export function addFiles(files) {
  for (const file of files) queue = queue.then(() => addFile(file)).catch((err) => console.error(err));
  return queue;
}

const isVideo = (file) => /^video\//.test(file.type) || /\.(webm|mp4|m4v|mov|ogv)$/i.test(file.name);

async function addFile(file, name = file.name || 'pasted image') {
  if (!program) return;
  if (isVideo(file)) return openVideo(file);
  const item = { key: 0, id: newId(), name, blob: file, picks: [] };
  if (!(await openPicture(file, name, item))) return;
  join(item);
}

// An item shown and kept: listed, stored.
function join(item, store = true) {
  items.push(item);
  item.li = listItem(item);
  list.append(item.li);
  hsv.set.adds++;
  emit('set');
  if (store) emit('stored-picture', item);
  showList();
}

// A picture of the set restored from the store: shown (for its colours and
// its picks), then listed. Resolves to whether it could be read.
export async function restoreItem(item) {
  const ok = await openPicture(item.blob, item.name, item, false);
  if (ok) join(item, false);
  return ok;
}

export async function showItem(item) {
  if (picture?.item === item) return true;
  const ok = await openPicture(item.blob, item.name, item, false);
  if (ok) hsv.set.shows++;
  showList();
  return ok;
}

export function removeItem(item) {
  const at = items.indexOf(item);
  if (at < 0) return;
  items.splice(at, 1);
  item.li.remove();
  const hadPicks = item.picks.length > 0;
  program.picks_drop(item.key);
  program.set_remove(item.key);
  if (picture?.item === item) closePicture();
  emit('set');
  emit('removed-picture', item);
  if (hadPicks) emit('picks-dropped');
  showCloud();
  showList();
}

// Every picture gone (the store is emptied by its own module).
export function clearSet() {
  for (const item of items) item.li.remove();
  items.length = 0;
  program.set_clear();
  program.picks_forget();
  if (picture?.item) closePicture();
  emit('set');
  emit('picks-dropped');
  showCloud();
  showList();
}

function listItem(item) {
  const li = document.createElement('li');
  const name = document.createElement('span');
  name.className = 'name';
  name.textContent = oneLine(item.name);
  const share = document.createElement('span');
  share.className = 'share';
  const figures = document.createElement('span');
  figures.className = 'figures';
  const remove = document.createElement('button');
  remove.type = 'button';
  remove.className = 'remove';
  remove.textContent = 'Remove';
  remove.setAttribute('aria-label', `Remove ${oneLine(item.name)}`);
  remove.addEventListener('click', (e) => {
    e.stopPropagation();
    removeItem(item);
  });
  li.tabIndex = 0;
  li.append(name, ' ', share, ' ', figures, ' ', remove);
  li.addEventListener('click', () => showItem(item));
  li.addEventListener('keydown', (e) => {
    if (e.target === li && (e.key === 'Enter' || e.key === ' ')) {
      e.preventDefault();
      showItem(item);
    }
  });
  return li;
}

// Each item's share and figures, after the frame that shows a new range
// (so that a pick's range is drawn first): the picture shown first (its
// counts are at hand), then each other one in a task of its own, so that a
// slider or a pick is not held up by a large set. A newer range's list
// takes over from one still being made.
let listDue = false, listing = 0;
// Whether the program's record holds the picture shown's share and figures
// as they are: nothing but the range changed since it was written.
let recordCurrent = false;

const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

export function showList() {
  hsv.set.listing = true;
  if (listDue) return;
  listDue = true;
  drawn().then(async () => {
    listDue = false;
    const ticket = ++listing;
    if (!program) return;
    const t0 = performance.now();
    list.hidden = !items.length;
    showSetControls();
    const order = items.filter((item) => picture?.item === item).concat(items.filter((item) => picture?.item !== item));
    for (const [i, item] of order.entries()) {
      if (i) await nextTask();
      if (ticket !== listing) return;
      if (!item.li.isConnected) continue; // removed meanwhile
      const shown = picture?.item === item;
      const fromRecord = shown && recordCurrent && record.shownKey() === item.key;
      item.li.querySelector('.share').textContent = fromRecord ? record.share() : programText(program.set_share(item.key));
      item.li.querySelector('.figures').textContent = fromRecord ? record.shownFigures()
        : programText(program.picks_figures_of(item.key));
      item.li.classList.toggle('shown', shown);
      if (shown) item.li.setAttribute('aria-current', 'true');
      else item.li.removeAttribute('aria-current');
    }
    shareAll.textContent = items.length > 1 && record.set()
      ? `All ${items.length} pictures: ${programText(program.set_share_all())}` : '';
    hsv.set.listMs = performance.now() - t0;
    hsv.set.listed = (hsv.set.listed || 0) + 1;
    hsv.set.listing = listDue;
  });
}

on('range', () => {
  recordCurrent = true;
  showList();
});
for (const name of ['picks', 'picture', 'set']) on(name, () => (recordCurrent = false));
on('picks', showList);
on('picture', showList);

// --- every picture's colours in the solid at once ---

function showCloud() {
  if (!program) return;
  program.cloud_all(cloudAll.checked ? 1 : 0);
  showDimmed();
  showPictureLines();
}

cloudAll.addEventListener('change', () => {
  showCloud();
  emit('set');
});

export function setCloudAll(on) {
  cloudAll.checked = !!on;
  showCloud();
}

export const cloudAllOn = () => cloudAll.checked;

on('set', () => {
  if (cloudAll.checked) showCloud();
});

// --- frames: a camera's, or a video's ---

// A frame's RGBA pixels (width x height) join the set as a picture, without
// being shown, stored as a PNG. Resolves to the item, or null with the
// reason said.
export async function addFrameRgba(width, height, rgba, name) {
  const p = program;
  if (!p.set_begin(toProgram(name), width, height)) {
    setMessage.textContent = `${oneLine(name)}: ${programText()}`;
    return null;
  }
  const band = Math.floor(p.picture_buffer_pixels() / width);
  for (let y = 0; y < height; y += band) {
    const rows = Math.min(band, height - y);
    const at = p.picture_buffer();
    new Uint8Array(p.memory.buffer, at, rows * width * 4).set(rgba.subarray(y * width * 4, (y + rows) * width * 4));
    p.set_rows(rows * width);
  }
  const key = p.set_end();
  const canvas = new OffscreenCanvas(width, height);
  canvas.getContext('2d', { colorSpace: 'srgb' }).putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length), width, height), 0, 0);
  const blob = await canvas.convertToBlob({ type: 'image/png' });
  const item = { key, id: newId(), name, blob, picks: [] };
  join(item);
  setMessage.textContent = '';
  return item;
}

// The frame source whose frame #add-frame takes: the camera's (camera.js
// sets it while it runs or its frame is shown), else the video's.
let cameraFrame = null;

export function setCameraFrame(f) {
  cameraFrame = f;
  showFrameButtons();
}

let videoName = '';
let videoUrl = '';

function showFrameButtons() {
  const hasVideo = !!videoName && video.readyState >= 1;
  addFrame.disabled = !(cameraFrame || hasVideo);
  sampleFrames.disabled = !hasVideo;
  frameControls.hidden = !(cameraFrame || videoName);
}

function openVideo(file) {
  if (videoUrl) URL.revokeObjectURL(videoUrl);
  videoName = file.name || 'video';
  videoUrl = URL.createObjectURL(file);
  setMessage.textContent = `Reading ${oneLine(videoName)}…`;
  return new Promise((resolve) => {
    const done = (why) => {
      video.onloadeddata = video.onerror = null;
      setMessage.textContent = why ? `${oneLine(videoName)}: ${why}` : '';
      if (why) videoName = '';
      video.hidden = !videoName;
      showFrameButtons();
      hsv.set.videos = (hsv.set.videos || 0) + 1;
      resolve();
    };
    video.onloadeddata = () => done('');
    video.onerror = () => done('the browser could not play it');
    video.src = videoUrl;
  });
}

// The video's frame shown now, as RGBA.
function videoRgba() {
  const { videoWidth: w, videoHeight: h } = video;
  const ctx = new OffscreenCanvas(w, h).getContext('2d', { willReadFrequently: true, colorSpace: 'srgb' });
  ctx.drawImage(video, 0, 0, w, h);
  return { width: w, height: h, rgba: new Uint8Array(ctx.getImageData(0, 0, w, h, { colorSpace: 'srgb' }).data.buffer) };
}

const seconds = (t) => `${t.toFixed(2)} s`;

function seek(t) {
  return new Promise((resolve) => {
    video.addEventListener('seeked', () => resolve(), { once: true });
    video.currentTime = t;
  });
}

addFrame.addEventListener('click', async () => {
  if (!program) return;
  if (cameraFrame) {
    const f = cameraFrame();
    if (f) await addFrameRgba(f.width, f.height, f.rgba, f.name);
    return;
  }
  if (!videoName || video.readyState < 2) return;
  const { width, height, rgba } = videoRgba();
  await addFrameRgba(width, height, rgba, `${videoName} at ${seconds(video.currentTime)}`);
});

// N frames spread over the video: the middles of N equal spans of it.
sampleFrames.addEventListener('click', async () => {
  if (!program || !videoName) return;
  const n = Math.trunc(Number(sampleCount.value));
  if (!(n >= 1 && n <= 100)) {
    setMessage.textContent = 'Frames: give a whole number from 1 to 100.';
    return;
  }
  const duration = video.duration;
  if (!Number.isFinite(duration) || duration <= 0) {
    setMessage.textContent = `${oneLine(videoName)}: its length is not known, so frames cannot be spread over it.`;
    return;
  }
  sampleFrames.disabled = addFrame.disabled = true;
  video.pause();
  try {
    for (let i = 0; i < n; i++) {
      const t = ((i + 0.5) * duration) / n;
      await seek(t);
      const { width, height, rgba } = videoRgba();
      if (!(await addFrameRgba(width, height, rgba, `${videoName} at ${seconds(t)}`))) break;
    }
  } finally {
    showFrameButtons();
    hsv.set.sampled = (hsv.set.sampled || 0) + 1;
  }
});

// --- files chosen, dropped or pasted ---

byId('picture-file').addEventListener('change', (e) => {
  const files = [...e.target.files];
  if (files.length && program) addFiles(files);
});

// Files dropped anywhere on the page, or an image pasted (what is pasted
// into a text field stays the field's when it can be text).
document.addEventListener('dragover', (e) => {
  if (e.dataTransfer.types.includes('Files')) e.preventDefault();
});
document.addEventListener('drop', (e) => {
  const files = [...e.dataTransfer.files];
  if (!files.length) return;
  e.preventDefault();
  if (program) addFiles(files);
});
document.addEventListener('paste', (e) => {
  const item = [...e.clipboardData.items].find((i) => i.kind === 'file' && i.type.startsWith('image/'));
  const field = e.target instanceof HTMLInputElement && e.target.type === 'text';
  if (!item || (field && e.clipboardData.types.includes('text/plain'))) return;
  e.preventDefault();
  const file = item.getAsFile();
  if (file && program) addFiles([file]);
});

showFrameButtons();
