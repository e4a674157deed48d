// The range as code to paste: OpenCV's bounds in Python or C++ (with the
// dashboards' inverted-hue line), or NumPy comparisons on floating-point
// H, S and V; copied to the clipboard, or selected where that is refused.
import { program, record } from './program.js';
import { rangeSet, units, ends } from './range.js';
import { on } from './events.js';

const byId = (id) => document.getElementById(id);
const codeKind = byId('code-kind');
const code = byId('code');
const codeCopy = byId('code-copy');
const codeNote = byId('code-note');

// A number as code writes it: no float noise (0.285, not 0.28500000000000003).
const num = (v) => String(Number(v.toPrecision(12)));

// cv2.inRange's boxes for the range, as the program's record gives them.
const opencvBoxes = () => record.boxes();

// What the bounds are: the range itself in the opencv units; in degrees, the
// 8-bit bounds nearest it.
function boundsSaid() {
  if (units === 'opencv') return "OpenCV's 8-bit HSV (H 0..179, S and V 0..255): the bounds are the range as written, exact";
  if (units === 'opencv-full') return "OpenCV's 8-bit HSV_FULL (H 0..255, S and V 0..255): the bounds are the range as written, exact";
  return "OpenCV's 8-bit HSV (H 0..179, S and V 0..255)";
}

const conversion = () => (units === 'opencv-full' ? 'COLOR_BGR2HSV_FULL' : 'COLOR_BGR2HSV');

// The range as a dashboard's sliders take it: hue 0..180 with an "invert
// hue" switch, so that a band through red is the hues it leaves out,
// inverted. '' in opencv-full units, whose hue has 256 steps.
function dashboard(boxes) {
  if (units === 'opencv-full') return '';
  const [lo, hi] = boxes.length === 2 ? [boxes[1][3] + 1, boxes[0][0] - 1] : [boxes[0][0], boxes[0][3]];
  const [, s1, v1, , s2, v2] = boxes[0];
  return `dashboards (hue 0-180, invert switch): hue ${lo}-${hi}${boxes.length === 2 ? ' inverted' : ''}, ` +
    `saturation ${s1}-${s2}, value ${v1}-${v2}`;
}

function python(boxes) {
  const call = (b) => `cv2.inRange(hsv, np.array([${b.slice(0, 3).join(', ')}]), np.array([${b.slice(3).join(', ')}]))`;
  const board = dashboard(boxes);
  return [
    `# range ${rangeSet}: ${boundsSaid()}`,
    ...(board ? [`# ${board}`] : []),
    `hsv = cv2.cvtColor(img, cv2.${conversion()})`,
    `mask = ${boxes.map(call).join(' | ')}`,
  ].join('\n');
}

function cpp(boxes) {
  const scalar = (v) => `cv::Scalar(${v.join(', ')})`;
  const call = (b, out) => `cv::inRange(hsv, ${scalar(b.slice(0, 3))}, ${scalar(b.slice(3))}, ${out});`;
  const board = dashboard(boxes);
  const lines = [`// range ${rangeSet}: ${boundsSaid()}`, ...(board ? [`// ${board}`] : []), 'cv::Mat hsv, mask;',
    `cv::cvtColor(img, hsv, cv::${conversion()});`];
  if (boxes.length === 1) lines.push(call(boxes[0], 'mask'));
  else lines.push('cv::Mat low, high;', call(boxes[0], 'low'), call(boxes[1], 'high'), 'mask = low | high;');
  return lines.join('\n');
}

function numpy() {
  const [h1, h2, s1, s2, v1, v2] = ends;
  if (units !== 'degrees') {
    const hue = h1 <= h2 ? `(h >= ${h1}) & (h <= ${h2})` : `((h >= ${h1}) | (h <= ${h2}))`;
    return [
      `# range ${rangeSet}: ${boundsSaid()}`,
      `hsv = cv2.cvtColor(img, cv2.${conversion()})`,
      'h, s, v = hsv[..., 0], hsv[..., 1], hsv[..., 2]',
      `mask = ${hue} & (s >= ${s1}) & (s <= ${s2}) & (v >= ${v1}) & (v <= ${v2})`,
    ].join('\n');
  }
  const hue = h1 <= h2 ? `(h >= ${num(h1)}) & (h <= ${num(h2)})` : `((h >= ${num(h1)}) | (h <= ${num(h2)}))`;
  return [
    `# range ${rangeSet}; hsv: floating-point H in degrees 0..360, S and V 0..1`,
    "# (scikit-image's rgb2hsv gives H in 0..1: multiply it by 360 first)",
    'h, s, v = hsv[..., 0], hsv[..., 1], hsv[..., 2]',
    `mask = ${hue} & (s >= ${num(s1 / 100)}) & (s <= ${num(s2 / 100)}) & (v >= ${num(v1 / 100)}) & (v <= ${num(v2 / 100)})`,
  ].join('\n');
}

function showCode() {
  codeNote.textContent = '';
  codeCopy.disabled = !rangeSet;
  if (!rangeSet) {
    code.textContent = 'No range yet: write one, move a slider or pick colours on your picture.';
    return;
  }
  const kind = codeKind.value;
  code.textContent = kind === 'numpy' ? numpy() : kind === 'cpp' ? cpp(opencvBoxes()) : python(opencvBoxes());
}

codeKind.addEventListener('change', () => program && showCode());

// Copies the code; where the clipboard is refused, selects it for the user to copy.
codeCopy.addEventListener('click', async () => {
  try {
    await navigator.clipboard.writeText(code.textContent);
    codeNote.textContent = 'Copied.';
  } catch {
    getSelection().selectAllChildren(code);
    codeNote.textContent = 'Selected: copy it with Ctrl+C.';
  }
});

on('range', showCode);

// The panel as the program starts.
export function startCode() {
  showCode();
}
