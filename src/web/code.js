// The range as code to paste: OpenCV's bounds in Python or C++ (with the
// dashboards' inverted-hue line), or NumPy comparisons on floating-point
// H, S and V; with two classes or more, every class's bounds by name and
// the label map they make. The program writes the code (code.cpp); the page
// shows it, copied to the clipboard, or selected where that is refused.
import { program, record } from './program.js';
import { on } from './events.js';

const byId = (id) => document.getElementById(id);
const codeKind = byId('code-kind');
const code = byId('code');
const codeCopy = byId('code-copy');
const codeNote = byId('code-note');

const KINDS = ['python', 'cpp', 'numpy'];

// The code as the program's record holds it, of the kind chosen.
function showCode() {
  codeNote.textContent = '';
  const text = record.code();
  codeCopy.disabled = !text;
  code.textContent = text || 'No range yet: write one, move a slider or pick colours on your picture.';
}

codeKind.addEventListener('change', () => {
  if (!program) return;
  program.code_kind(Math.max(0, KINDS.indexOf(codeKind.value)));
  showCode();
});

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
on('classes', showCode);
on('picks', showCode);
on('units', showCode);

// The panel as the program starts.
export function startCode() {
  program.code_kind(Math.max(0, KINDS.indexOf(codeKind.value)));
  showCode();
}
