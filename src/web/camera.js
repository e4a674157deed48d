// The camera: its frames become the picture, one after another, so the
// cloud, the share in the range and the dimmed picture follow the scene.
// Each frame is read once into the program as a picture is (its pixels into
// the colour counts; the solid itself stays kept, only the cloud is laid
// again). Frames never queue: a frame is read in the callback the browser
// makes for the newest one shown, and those that came while the last was
// being read are dropped and counted. The browser copies a frame's pixels
// as RGBA straight from the video frame where it can, which costs a fraction
// of drawing it on a canvas and reading that back (the same pixels, as the
// first copy is checked to be); otherwise the frame goes through a canvas. Freeze keeps the frame as a picture;
// Save frame writes it as a PNG. Nothing leaves the page: the one frame
// shown is all that is kept.
import { hsv, keep, program, programText } from './program.js';
import { picture, showPicture, oneLine } from './picture.js';
import { on } from './events.js';
import { setCameraFrame } from './set.js';

const byId = (id) => document.getElementById(id);
const button = byId('camera');
const choice = byId('camera-choice');
const freezeButton = byId('freeze');
const saveFrame = byId('save-frame');
const message = byId('camera-message');
const info = byId('camera-info');

// frames read and dropped, each read's time in ms on the page's thread
// (and of that the frame's pixels taken from the video), whether it runs,
// is frozen or paused (hidden tab), how the last frame was taken ('copy' or
// 'canvas'); frame() gives the frame shown as { width, height, rgba } for
// the tests
const stats = (hsv.camera = { frames: 0, dropped: 0, ms: [], drawMs: [], live: false, frozen: false, paused: false, taken: '', frame });

let stream = null;
let video = null;
let source = null; // the picture source of the frames, at their size
let starting = 0; // a later start or stop wins over a start still asking
let lastPresented = -1; // the browser's count of frames shown, at the last one read
let first = true; // the first frame of a start switches to the outline, as a file does
let reading = false; // a frame's pixels are on their way: later frames are dropped
let copies = typeof VideoFrame === 'function'; // false once the browser has failed to copy a frame
let copyChecked = false; // the first copy is held against the same frame drawn on a canvas

function say(text) {
  message.textContent = text;
}

function showButtons() {
  const on = !!stream;
  button.textContent = on ? 'Stop camera' : 'Start camera';
  freezeButton.hidden = saveFrame.hidden = !on && !(source && picture?.source === source);
  freezeButton.disabled = !on;
  freezeButton.textContent = stats.frozen ? 'Resume' : 'Freeze';
  saveFrame.disabled = !(source && picture?.source === source && (stats.frozen || !on));
  choice.hidden = !on || choice.options.length < 2;
  setCameraFrame(on || (source && picture?.source === source) ? frameToAdd : null);
}

// The frame shown, for Add frame: its pixels as read, named by the time.
function frameToAdd() {
  if (!source) return null;
  const t = new Date(), two = (n) => String(n).padStart(2, '0');
  const name = `camera ${t.getFullYear()}-${two(t.getMonth() + 1)}-${two(t.getDate())} ${two(t.getHours())}:${two(t.getMinutes())}:${two(t.getSeconds())}`;
  return { width: source.width, height: source.height, rgba: source.rgba.slice(), name };
}

function showCounts() {
  const ms = stats.ms.length ? stats.ms[stats.ms.length - 1] : 0;
  info.textContent = stream || stats.frames
    ? `Camera frames read: ${stats.frames}, dropped: ${stats.dropped}, last read in ${ms.toFixed(1)} ms` : '';
}

// Why the browser gave no camera, in one line.
function refusal(err) {
  switch (err?.name) {
    case 'NotAllowedError':
    case 'SecurityError':
      return 'The camera was not allowed: permission was refused (the browser\'s site settings can allow it).';
    case 'NotFoundError':
    case 'OverconstrainedError':
      return 'No camera was found.';
    case 'NotReadableError':
    case 'AbortError':
      return 'The camera could not be started: it may be in use by another program.';
    default:
      return `The camera could not be started: ${oneLine(String(err?.message || err))}`;
  }
}

// The source that reads the last frame taken, kept as RGBA; one for each
// frame size. Its canvas is made when a frame has to be drawn on one (the
// browser cannot copy them, or a frame is saved).
function frameSource(width, height) {
  const rgba = new Uint8Array(width * height * 4);
  let ctx = null;
  const s = {
    kind: 'camera', width, height, rgba,
    read(y, rows, into) {
      into.set(rgba.subarray(y * width * 4, (y + rows) * width * 4));
    },
    context() {
      ctx ??= new OffscreenCanvas(width, height).getContext('2d', { willReadFrequently: true, colorSpace: 'srgb', alpha: false });
      return ctx;
    },
    // The frame on a canvas, for Save frame.
    canvas() {
      s.context().putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), width, height), 0, 0);
      return ctx.canvas;
    },
    // Given up when another picture takes its place or the picture is
    // closed: a closed camera picture stops the camera.
    release() {
      if (s === source) {
        source = null;
        stop();
      }
    },
  };
  return s;
}

// Whether frame f drawn on the source's canvas gives the pixels in s.rgba.
function drawnAlike(s, f) {
  const ctx = s.context();
  ctx.drawImage(f, 0, 0);
  const drawn = ctx.getImageData(0, 0, s.width, s.height, { colorSpace: 'srgb' }).data;
  for (let i = 0; i < drawn.length; i++) if (drawn[i] !== s.rgba[i]) return false;
  return true;
}

// The frame the video shows now into s.rgba: copied by the browser where it
// can (a frame turned or mirrored by its metadata, or of another shown
// size, is drawn instead, as drawing applies those); else drawn on the
// source's canvas and read back. Returns how it was taken and the time it
// took on the page's thread (a copy is made while the page waits).
async function take(s) {
  let f = null;
  try {
    if (copies) f = new VideoFrame(video);
  } catch {
    f = null; // no frame to copy yet: drawn as before
  }
  if (f) {
    try {
      if (!f.rotation && !f.flip && f.visibleRect.width === s.width && f.visibleRect.height === s.height) {
        const t0 = performance.now();
        const copied = f.copyTo(s.rgba, { format: 'RGBA', colorSpace: 'srgb' });
        const ms = performance.now() - t0;
        // A browser that knows no format to copy to copies the frame's own
        // planes; one whose copy is not the canvas's pixels is not trusted
        // with the rest.
        const planes = await copied;
        const rgba = planes.length === 1 && planes[0].offset === 0 && planes[0].stride === 4 * s.width;
        if (rgba && (copyChecked || drawnAlike(s, f))) {
          copyChecked = true;
          return { how: 'copy', ms };
        }
        copies = false;
      }
    } catch {
      copies = false; // this browser copies no RGBA
    } finally {
      f.close();
    }
  }
  const t0 = performance.now();
  const ctx = s.context();
  ctx.drawImage(video, 0, 0);
  s.rgba.set(ctx.getImageData(0, 0, s.width, s.height, { colorSpace: 'srgb' }).data);
  return { how: 'canvas', ms: performance.now() - t0 };
}

// Reads the frame the video shows now into the program. A frame that comes
// back after the camera was stopped, frozen or hidden is not shown.
async function readFrame() {
  const t0 = performance.now();
  const width = video.videoWidth, height = video.videoHeight;
  if (!width || !height) return;
  if (!source || source.width !== width || source.height !== height) {
    if (!program.picture_fits(width, height)) {
      say(`The camera's frames: ${programText()}`);
      return;
    }
    source = frameSource(width, height);
  }
  const s = source, from = stream;
  const t1 = performance.now();
  const taken = await take(s);
  const t2 = performance.now();
  if (stream !== from || source !== s || stats.frozen || stats.paused) return;
  const label = stream?.getVideoTracks()[0]?.label || 'camera';
  try {
    showPicture(source, `camera: ${label}`, first);
  } catch (err) {
    say(`The camera's frame could not be read: ${err.message}`);
    return;
  }
  first = false;
  stats.frames++;
  stats.taken = taken.how;
  keep(stats.ms, (t1 - t0) + taken.ms + (performance.now() - t2));
  keep(stats.drawMs, taken.ms);
  showCounts();
  showButtons();
}

// One read at a time: a frame that comes while one is on its way is
// dropped (the next read counts it from the gap).
function read() {
  reading = true;
  readFrame()
    .catch((err) => say(`The camera's frame could not be read: ${oneLine(String(err?.message || err))}`))
    .finally(() => {
      reading = false;
    });
}

// The browser's callback for each frame shown. Only the newest frame comes
// here; the gap in the count of frames shown is what was dropped.
function onVideoFrame(now, meta) {
  if (!video || !stream) return;
  video.requestVideoFrameCallback(onVideoFrame);
  if (stats.frozen || stats.paused || reading) return;
  if (lastPresented >= 0 && meta.presentedFrames > lastPresented + 1) stats.dropped += meta.presentedFrames - lastPresented - 1;
  lastPresented = meta.presentedFrames;
  read();
}

// Where the browser has no frame callback: the newest frame at each
// animation frame, a frame counted as dropped when the video moved on by
// more than one frame's time since the last read.
let lastTime = -1;
function onAnimationFrame() {
  if (!video || !stream) return;
  requestAnimationFrame(onAnimationFrame);
  if (stats.frozen || stats.paused || reading || video.readyState < 2 || video.currentTime === lastTime) return;
  const rate = stream.getVideoTracks()[0]?.getSettings().frameRate || 30;
  if (lastTime >= 0) stats.dropped += Math.max(0, Math.round((video.currentTime - lastTime) * rate) - 1);
  lastTime = video.currentTime;
  read();
}

async function start(deviceId) {
  const ticket = ++starting;
  say('');
  if (!window.isSecureContext || !navigator.mediaDevices?.getUserMedia) {
    say(window.isSecureContext ? 'This browser gives no camera to pages.'
      : `Browsers give the camera only to secure pages (https, or this machine's own localhost): this page comes over plain http from ${oneLine(location.host)}.`);
    return;
  }
  const video0 = deviceId ? { deviceId: { exact: deviceId } } : { facingMode: { ideal: 'environment' } };
  let s;
  try {
    s = await navigator.mediaDevices.getUserMedia({ video: video0, audio: false });
  } catch (err) {
    if (ticket === starting) say(refusal(err));
    return;
  }
  if (ticket !== starting || !program) {
    for (const track of s.getTracks()) track.stop();
    return;
  }
  release();
  stream = s;
  video = document.createElement('video');
  video.muted = true;
  video.playsInline = true;
  video.srcObject = stream;
  stats.live = true;
  stats.frozen = false;
  first = !(source && picture?.source === source);
  lastPresented = lastTime = -1;
  stream.getVideoTracks()[0]?.addEventListener('ended', () => {
    if (stream === s) {
      stop();
      say('The camera stopped (unplugged, or taken by another program).');
    }
  });
  try {
    await video.play();
  } catch (err) {
    if (stream === s) {
      stop();
      say(refusal(err));
    }
    return;
  }
  if ('requestVideoFrameCallback' in video) video.requestVideoFrameCallback(onVideoFrame);
  else requestAnimationFrame(onAnimationFrame);
  await listCameras(stream.getVideoTracks()[0]?.getSettings().deviceId);
  showButtons();
  showCounts();
}

// The cameras to choose from, once the browser names them (after a start).
async function listCameras(current) {
  let cameras = [];
  try {
    cameras = (await navigator.mediaDevices.enumerateDevices()).filter((d) => d.kind === 'videoinput');
  } catch {
    cameras = [];
  }
  choice.replaceChildren(...cameras.map((d, i) => {
    const option = document.createElement('option');
    option.value = d.deviceId;
    option.textContent = d.label || `Camera ${i + 1}`;
    option.selected = d.deviceId === current;
    return option;
  }));
}

// Gives the camera back (the browser's indicator goes out).
function release() {
  if (stream) for (const track of stream.getTracks()) track.stop();
  if (video) {
    video.pause();
    video.srcObject = null;
  }
  stream = video = null;
  stats.live = false;
  // The picture may be let go just after this (Close picture).
  queueMicrotask(showButtons);
}

// Stops the camera; its last frame stays as a picture until another
// replaces it or it is closed.
function stop() {
  starting++;
  release();
  stats.frozen = false;
  showButtons();
  showCounts();
}

button.addEventListener('click', () => {
  if (!program) return;
  if (stream) stop();
  else start();
});

choice.addEventListener('change', () => {
  if (stream && choice.value) start(choice.value);
});

freezeButton.addEventListener('click', () => {
  if (!stream) return;
  stats.frozen = !stats.frozen;
  lastPresented = lastTime = -1;
  showButtons();
});

// A hidden tab reads no frames; the camera stays the page's.
document.addEventListener('visibilitychange', () => {
  stats.paused = document.hidden;
  lastPresented = lastTime = -1;
});

on('opening', () => {
  if (stream) stop();
});

// The frame shown, as its cloud was read: width, height and RGBA.
function frame() {
  if (!source) return null;
  const { width, height } = source;
  return { width, height, rgba: source.rgba.slice() };
}

// --- Save frame: the frozen frame, the very pixels its cloud was made of ---

saveFrame.addEventListener('click', async () => {
  if (!source || picture?.source !== source) return;
  try {
    const blob = await source.canvas().convertToBlob({ type: 'image/png' });
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    const t = new Date(), two = (n) => String(n).padStart(2, '0');
    link.download = `camera-${t.getFullYear()}${two(t.getMonth() + 1)}${two(t.getDate())}-${two(t.getHours())}${two(t.getMinutes())}${two(t.getSeconds())}.png`;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  } catch (err) {
    say(`Save frame: ${err.message}`);
  }
});

showButtons();
on('picture', showButtons);
