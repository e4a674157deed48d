// The picture: a PNG or JPEG of the user's (chosen, dropped or pasted),
// decoded by the browser and read once into the program, band by band of
// rows, for the cloud of its colours and their pixel counts; nothing leaves
// the page. Shown under the solid at a size to pick on, as a copy sampled
// from the picture's own pixels that the program dims outside the range.
// Also the picture's mask saved as a PNG, and the pixels under a pick.
//
// What reads the pixels is a source ({kind, width, height, read, release}):
// a decoded file's here; camera.js hands its frames' to showPicture().
import { hsv, keep, program, programText, toProgram, drawn, record } from './program.js';
import { greyPng } from './png.js';
import { emit, on } from './events.js';

const byId = (id) => document.getElementById(id);
const pictureForm = byId('picture-form');
const pictureClose = byId('picture-close');
const pictureMessage = byId('picture-message');
const pictureInfo = byId('picture-info');
const saveMask = byId('save-mask');
const shown = byId('picture');
const shownBox = byId('picture-box');

// The largest size the picture is shown at, in its canvas's pixels: the
// solid's width, under it.
const SHOWN_W = 800, SHOWN_H = 600;

// The picture shown: { name, source, sw, sh } (its shown size), or null.
export let picture = null;
let openings = 0; // pictures asked for: a later one wins over one still decoding

// What a PNG's or JPEG's first bytes say: its size (0 x 0 where it lies
// beyond the bytes given) and whether it may have partly transparent
// pixels (a PNG with alpha or a transparent colour, or one whose chunks
// before the pixels do not all fit in the bytes given); null for neither.
function header(b) {
  const be16 = (i) => (b[i] << 8) | b[i + 1];
  const be32 = (i) => be16(i) * 65536 + be16(i + 2);
  const png = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  if (png.every((v, i) => b[i] === v)) {
    if (b.length < 26) return { w: 0, h: 0, alpha: true };
    let alpha = b[25] === 4 || b[25] === 6, i = 8;
    for (; i + 8 <= b.length; i += 12 + be32(i)) {
      const kind = String.fromCharCode(...b.subarray(i + 4, i + 8));
      if (kind === 'IDAT') break;
      if (kind === 'tRNS') alpha = true;
    }
    return { w: be32(16), h: be32(20), alpha: alpha || i + 8 > b.length };
  }
  if (b[0] !== 0xff || b[1] !== 0xd8 || b[2] !== 0xff) return null;
  for (let i = 2; i + 9 <= b.length && b[i] === 0xff; ) {
    const m = b[i + 1];
    if (m === 0xff) i++; // a fill byte
    else if (m === 0x01 || (m >= 0xd0 && m <= 0xd8)) i += 2; // markers without a length
    else if (m >= 0xc0 && m <= 0xcf && m !== 0xc4 && m !== 0xc8 && m !== 0xcc)
      return { w: be16(i + 7), h: be16(i + 5), alpha: false };
    else i += 2 + be16(i + 2);
  }
  return { w: 0, h: 0, alpha: false };
}

// The decoded picture, read back in bands of rows (once when opened, again
// for a pick or a mask). A 2D canvas keeps the pixels multiplied by their
// alpha, which moves the colour of a partly transparent pixel; WebGL 2 gives
// them as decoded. So a picture that may have such pixels goes through
// WebGL 2 (where there is one, and the picture is no larger than its largest
// texture), and others through a 2D canvas, which takes a 12-megapixel
// picture in a fraction of the time.
function pixelSource(bitmap, alpha) {
  const { width, height } = bitmap;
  const gl = alpha && new OffscreenCanvas(1, 1).getContext('webgl2', { antialias: false, depth: false });
  const max = gl ? gl.getParameter(gl.MAX_TEXTURE_SIZE) : 0;
  if (gl && width <= max && height <= max) {
    gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE, bitmap);
    gl.bindFramebuffer(gl.FRAMEBUFFER, gl.createFramebuffer());
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, gl.getParameter(gl.TEXTURE_BINDING_2D), 0);
    // A page may hold only a few WebGL contexts: each picture's is given up
    // when the picture is.
    const release = () => gl.getExtension('WEBGL_lose_context')?.loseContext();
    if (gl.getError() === gl.NO_ERROR && gl.checkFramebufferStatus(gl.FRAMEBUFFER) === gl.FRAMEBUFFER_COMPLETE) {
      return {
        kind: 'webgl', width, height, release,
        read(y, rows, into) {
          this.readRect(0, y, width, rows, into);
        },
        readRect(x, y, w, rows, into) {
          gl.readPixels(x, y, w, rows, gl.RGBA, gl.UNSIGNED_BYTE, into);
          if (gl.getError() !== gl.NO_ERROR || gl.isContextLost()) throw new Error('its pixels could not be read back');
        },
      };
    }
    release();
  }
  const ctx2d = new OffscreenCanvas(width, height).getContext('2d', { willReadFrequently: true, colorSpace: 'srgb' });
  ctx2d.drawImage(bitmap, 0, 0);
  return {
    kind: '2d', width, height,
    release() {
      ctx2d.canvas.width = 0;
    },
    read(y, rows, into) {
      this.readRect(0, y, width, rows, into);
    },
    readRect(x, y, w, rows, into) {
      into.set(ctx2d.getImageData(x, y, w, rows, { colorSpace: 'srgb' }).data);
    },
  };
}

// The size a width x height picture is shown at: a whole multiple of it
// where that fits, else scaled down to fit, each way at least one pixel.
function shownSize(width, height) {
  const s = Math.min(SHOWN_W / width, SHOWN_H / height);
  if (s >= 1) return [width * Math.floor(s), height * Math.floor(s)];
  return [Math.max(1, Math.round(width * s)), Math.max(1, Math.round(height * s))];
}

// The picture's pixels (columns or rows) that shown pixels from ..
// from + count - 1 of n stand for: each the one under its centre, of the
// picture's size pixels, as the program's rule gives them (source_at() in
// picture.cpp, which the picks are counted by too).
export function sourcePlaces(from, count, n, size) {
  const at = program.source_places(from, count, n, size);
  if (!at) throw new Error(`no picture pixels for shown pixels ${from}..${from + count - 1} of ${n}`);
  return new Int32Array(program.memory.buffer, at, count).slice();
}

// The same of shown pixel i alone.
export const sourceAt = (i, n, size) => sourcePlaces(i, 1, n, size)[0];

// The picture's pixels (columns or rows) under shown pixels i0..i1 of n,
// wholly or in part: [first, last].
export const sourceSpan = (i0, i1, n, size) => [Math.floor((i0 * size) / n), Math.floor(((i1 + 1) * size - 1) / n)];

// Reads the picture band by band into the program: begin, rows, end, and
// the shown copy sampled as the rows pass. A picture that fails half-way
// leaves the last one as it was. Throws with the reason.
function feed(source, name, opened) {
  const p = program;
  const { width, height } = source;
  p.picture_live(source.kind === 'camera' ? 1 : 0);
  if (!p.picture_begin(toProgram(name), width, height)) throw new Error(programText());
  const [sw, sh] = shownSize(width, height);
  p.shown_begin(sw, sh);
  const columns = sw === width ? null : sourcePlaces(0, sw, sw, width);
  const sourceRows = sourcePlaces(0, sh, sh, height);
  const band = Math.floor(p.picture_buffer_pixels() / width);
  let sy = 0;
  for (let y = 0; y < height; y += band) {
    const rows = Math.min(band, height - y);
    const buffer = p.picture_buffer(); // the memory may grow on each call into the program
    source.read(y, rows, new Uint8Array(p.memory.buffer, buffer, rows * width * 4));
    // Sampled before the program takes the band, which leaves it as it was.
    const from = new Uint32Array(p.memory.buffer, buffer, rows * width);
    const to = new Uint32Array(p.memory.buffer, p.shown_filling(), sw * sh);
    for (let ry; sy < sh && (ry = sourceRows[sy]) < y + rows; sy++) {
      const row = (ry - y) * width, out = sy * sw;
      if (sw === width) to.set(from.subarray(row, row + width), out); // shown at its size, as a camera's frame mostly is
      else for (let x = 0; x < sw; x++) to[out + x] = from[row + columns[x]];
    }
    p.picture_rows(rows * width);
  }
  p.picture_end(opened ? 1 : 0);
  return [sw, sh];
}

// A file name as a message shows it: on one line.
export const oneLine = (name) => name.replace(/[\x00-\x1f\x7f]/g, '?');

// Shows the picture's copy as the range leaves it (zoomed in, the view's
// pixels), and its overlay lines (current: as the record of a change of the
// range just made holds them).
export function showDimmed(current = false) {
  const p = program;
  if (!picture) return;
  const { sw, sh } = picture;
  const at = picture.view.level ? p.view_shown() : p.shown_pixels(); // before the memory is looked at: it may grow
  const pixels = new Uint8ClampedArray(p.memory.buffer, at, sw * sh * 4);
  shown.getContext('2d').putImageData(new ImageData(pixels, sw, sh), 0, 0);
  showPictureInfo(current);
}

function showPictureInfo(current = false) {
  const lines = () => (current ? record.lines() : [0, 1, 2, 3].map((i) => programText(program.picture_line(i))));
  pictureInfo.textContent = picture ? lines().filter((l) => l).join('\n') : '';
  if (picture) {
    const name = record.set() ? `${picture.name}, dimmed outside the range` : picture.name;
    shown.setAttribute('aria-label', `${name}; + and - zoom, 0 shows it whole`);
  }
  pictureClose.hidden = saveMask.hidden = shownBox.hidden = !picture;
}

// Shows a picture from a pixel source, read through once; throws with the
// reason, the last picture kept. A picture of the set (item) joins it the
// first time it is shown: item.key is then the program's key for it.
export function showPicture(source, name, opened, item = null) {
  const [sw, sh] = feed(source, name, opened);
  const again = picture?.source === source; // the next frame of a camera
  if (picture && !again) picture.source.release();
  const view = again && picture.view.level ? picture.view : fitView(source, sw, sh);
  picture = { name, source, sw, sh, item, view };
  if (view.level) readView(); // the next frame, in the same window
  if (!item) program.set_shown(0);
  else if (item.key) program.set_shown(item.key);
  else item.key = program.set_keep();
  if (shown.width !== sw || shown.height !== sh) {
    shown.width = sw;
    shown.height = sh;
  }
  showDimmed();
  if (!again) {
    emit('picture');
    // Once it is drawn, while the user looks: what a slider's first step
    // would otherwise sort out (its colours along each axis, the shown
    // pixels by colour).
    setTimeout(() => picture?.source === source && program.picture_prepare(), 50);
  }
}

// --- Zoomed in: a window of the picture, its own pixels ---
//
// The view is the picture as if shown vw x vh, of which the canvas (the
// shown copy's size, sw x sh) shows the part from (ex, ey): canvas pixel
// (x, y) stands for the picture's pixel under the centre of pixel
// (ex + x, ey + y) of that size, as sourceAt() gives it. At level 0 it is
// the shown copy itself (vw x vh = sw x sh); above it the levels step by
// about a factor of 1.4 up to one canvas pixel a picture pixel, and are
// whole canvas pixels a picture pixel from there on, up to 32.

const WHOLE_LEVELS = [1, 2, 3, 4, 6, 8, 12, 16, 24, 32];

// The scales (canvas pixels a picture pixel) of a width-wide picture shown
// sw wide: the first is the shown copy's.
function scales(width, sw) {
  const fit = sw / width, out = [fit];
  for (let z = fit * Math.SQRT2; z < 0.9; z *= Math.SQRT2) out.push(z);
  for (const z of WHOLE_LEVELS) if (z > fit * 1.2) out.push(z);
  return out;
}

const fitView = (source, sw, sh) => ({ level: 0, scale: sw / source.width, vw: sw, vh: sh, ex: 0, ey: 0 });

// The scales of the picture shown's levels, and their number.
export const viewScales = () => (picture ? scales(picture.source.width, picture.sw) : [1]);
export const viewLevels = () => viewScales().length;

// Zooms to level, the picture's point (px, py) (in its pixels, fractions
// allowed) put under canvas point (cx, cy) (in canvas pixels), or as near
// as the picture's edges let it; draws it at the next animation frame.
export function zoomTo(level, px, py, cx, cy) {
  if (!picture) return;
  const { width, height } = picture.source, { sw, sh } = picture;
  const all = scales(width, sw);
  level = Math.max(0, Math.min(all.length - 1, level));
  if (!level) return fit();
  const scale = all[level];
  const vw = Math.max(sw, Math.round(width * scale)), vh = Math.max(sh, Math.round(height * scale));
  const clamp = (v, n) => Math.max(0, Math.min(n, Math.round(v)));
  const view = { level, scale, vw, vh, ex: clamp((px * vw) / width - cx, vw - sw), ey: clamp((py * vh) / height - cy, vh - sh) };
  setView(view);
}

// The picture's point under canvas point (cx, cy), in its pixels.
export function pictureAt(cx, cy) {
  const { vw, vh, ex, ey } = picture.view, { width, height } = picture.source;
  return [((ex + cx) * width) / vw, ((ey + cy) * height) / vh];
}

// Moves the window by (dx, dy) canvas pixels, within the picture.
export function panBy(dx, dy) {
  if (!picture?.view.level) return;
  const { sw, sh } = picture, v = picture.view;
  const ex = Math.max(0, Math.min(v.vw - sw, v.ex + dx)), ey = Math.max(0, Math.min(v.vh - sh, v.ey + dy));
  if (ex !== v.ex || ey !== v.ey) setView({ ...v, ex, ey });
}

// The whole picture again, as it was shown first.
export function fit() {
  if (picture?.view.level) setView(fitView(picture.source, picture.sw, picture.sh));
}

let viewFrame = 0;

function setView(view) {
  picture.view = view;
  if (!viewFrame) viewFrame = requestAnimationFrame(drawView);
}

// Each view drawn, in ms: its pixels read, dimmed and shown, its marks drawn.
hsv.viewMs = [];

function drawView() {
  viewFrame = 0;
  if (!picture) return;
  const t0 = performance.now();
  if (picture.view.level) readView();
  const t1 = performance.now();
  showDimmed();
  const t2 = performance.now();
  emit('view');
  keep(hsv.viewMs, { read: t1 - t0, shown: t2 - t1, marks: performance.now() - t2 });
}

// Reads the view's pixels from the picture into the program: the window's
// rows band by band, each canvas pixel sampled as the rows pass.
function readView() {
  const p = program, { source, sw, sh } = picture, { vw, vh, ex, ey } = picture.view;
  const { width, height } = source;
  const columns = sourcePlaces(ex, sw, vw, width);
  const sourceRows = sourcePlaces(ey, sh, vh, height);
  const x0 = columns[0], w = columns[sw - 1] + 1 - x0;
  const y0 = sourceRows[0], y1 = sourceRows[sh - 1];
  const out = new Uint32Array(sw * sh);
  const band = Math.max(1, Math.floor(p.picture_buffer_pixels() / w));
  let sy = 0;
  for (let y = y0; y <= y1; y += band) {
    const rows = Math.min(band, y1 + 1 - y);
    const at = p.picture_buffer();
    readRect(source, x0, y, w, rows, new Uint8Array(p.memory.buffer, at, rows * w * 4));
    const from = new Uint32Array(p.memory.buffer, at, rows * w);
    for (let ry; sy < sh && (ry = sourceRows[sy]) < y + rows; sy++) {
      const row = (ry - y) * w - x0, o = sy * sw;
      for (let x = 0; x < sw; x++) out[o + x] = from[row + columns[x]];
    }
  }
  new Uint32Array(p.memory.buffer, p.picture_buffer(), sw * sh).set(out);
  p.view_keep(sw * sh);
}

// Reads the picture's pixels x..x+w-1 of rows y..y+rows-1 into 'into',
// through the source's own read of a rectangle where it has one.
function readRect(source, x, y, w, rows, into) {
  if (source.readRect) return source.readRect(x, y, w, rows, into);
  const { width } = source, all = new Uint8Array(width * rows * 4);
  source.read(y, rows, all);
  for (let r = 0; r < rows; r++) into.set(all.subarray((r * width + x) * 4, (r * width + x + w) * 4), r * w * 4);
}

// The picture's pixel (x, y): its RGBA.
export function pixelOf(x, y) {
  const rgba = new Uint8Array(4);
  readRect(picture.source, x, y, 1, 1, rgba);
  return rgba;
}

// For the tests: the view shown, and the picks on the picture shown (a
// picture of the set's), in its pixels.
hsv.pictureView = () => picture && { ...picture.view, levels: viewLevels(), drawing: viewFrame !== 0 };
hsv.picturePicks = () => picture?.item?.picks.map(({ kind, x0, y0, x1, y1 }) => ({ kind, x0, y0, x1, y1 })) ?? null;

// The same for a step in other units, once the range has been converted.
on('units', () => setTimeout(() => picture && program.picture_prepare(), 50));

// A PNG or JPEG file decoded by the browser, as a pixel source; throws with
// the reason in a line ('' where a later opening took its place).
export async function decodePicture(file, ticket = openings) {
  const p = program;
  const head = new Uint8Array(await file.slice(0, 1 << 18).arrayBuffer());
  const about = header(head);
  if (!head.length) throw new Error('empty file');
  if (!about) throw new Error('not a PNG or JPEG file');
  if (about.w && !p.picture_fits(about.w, about.h)) throw new Error(programText());
  let bitmap;
  try {
    bitmap = await createImageBitmap(file, { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
  } catch {
    throw new Error('the browser could not decode it (corrupt or truncated)');
  }
  try {
    if (ticket !== openings) throw new Error('');
    if (!p.picture_fits(bitmap.width, bitmap.height)) throw new Error(programText());
    return pixelSource(bitmap, about.alpha);
  } finally {
    bitmap.close();
  }
}

// Opens a picture file: shows it (item: as that picture of the set). A file
// that is no picture, or one too large, is named in one line and the view
// stays as it was. Resolves to whether it is shown.
export async function openPicture(file, name, item = null, opened = true) {
  const ticket = ++openings;
  const t0 = performance.now();
  emit('opening');
  const shownName = oneLine(name);
  pictureMessage.textContent = `Reading ${shownName}…`;
  const fail = (why) => {
    if (ticket !== openings || !why) return false;
    pictureMessage.textContent = `${shownName}: ${why}`;
    pictureForm.reset(); // the same file, mended, can be chosen again
    hsv.pictureOpens++;
    return false;
  };
  let source = null;
  let t1 = 0;
  try {
    source = await decodePicture(file, ticket);
    t1 = performance.now();
    showPicture(source, name, opened, item);
  } catch (err) {
    if (source && picture?.source !== source) source.release();
    return fail(err.message);
  }
  hsv.pictureReader = source.kind;
  pictureMessage.textContent = '';
  const t2 = performance.now();
  await drawn();
  hsv.pictureMs = { decode: t1 - t0, read: t2 - t1, total: performance.now() - t0 };
  hsv.pictureOpens++;
  return true;
}

// No picture shown: the solid alone (the set stays).
export function closePicture() {
  openings++;
  program.picture_close();
  picture?.source.release();
  picture = null;
  pictureForm.reset();
  pictureMessage.textContent = '';
  showPictureInfo();
  emit('picture');
}

pictureClose.addEventListener('click', () => {
  if (program) closePicture();
});

// The picture's overlay lines again (the cloud changed).
export function showPictureLines() {
  showPictureInfo();
}

// Calls f(rgba, y, rows) for the picture's rows y0..y1, band by band; rgba
// (the program's buffer) holds the band's pixels until f returns.
export function eachBand(y0, y1, f) {
  const { source } = picture, { width } = source, p = program;
  const band = Math.floor(p.picture_buffer_pixels() / width);
  for (let y = y0; y <= y1; y += band) {
    const rows = Math.min(band, y1 + 1 - y);
    const at = p.picture_buffer();
    const rgba = new Uint8Array(p.memory.buffer, at, rows * width * 4);
    source.read(y, rows, rgba);
    f(rgba, y, rows);
  }
}

// --- Save mask: 255 where the picture's pixel lies in the range, else 0 ---

function maskName() {
  const base = picture.name.replace(/\.[^.]*$/, '') || 'picture';
  return `${oneLine(base).replace(/[/\\]/g, '_')}-mask.png`;
}

async function downloadMask() {
  const { width, height } = picture.source;
  const name = maskName();
  const rows = new Uint8Array((width + 1) * height);
  eachBand(0, height - 1, (rgba, y, n) => {
    program.mask_rows(n * width);
    const mask = new Uint8Array(program.memory.buffer, program.picture_buffer(), n * width);
    for (let r = 0; r < n; r++) rows.set(mask.subarray(r * width, (r + 1) * width), (y + r) * (width + 1) + 1);
  });
  const blob = await greyPng(width, height, rows);
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

saveMask.addEventListener('click', () => {
  if (!program || !picture) return;
  downloadMask().catch((err) => (pictureMessage.textContent = `Save mask: ${err.message}`));
});
