// The panels that open on demand (help, keys, marks, the set of pictures):
// <details> elements, one open at a time. ? opens and closes the keys panel
// (never reaching the solid, and never taken from a text field), Esc or a
// panel's Close button closes the one open. Opening a video opens the set's
// panel, which shows it; the set's summary counts its pictures.
const byId = (id) => document.getElementById(id);
const panels = [...document.querySelectorAll('details.panel')];
const keysPanel = byId('keys-panel');
const setPanel = byId('set-panel');
const setSummary = setPanel.querySelector('summary');
const list = byId('pictures');

const openPanel = () => panels.find((panel) => panel.open);

function show(panel) {
  panel.open = true;
  // In the one-column layout the panels lie at the end of the page.
  panel.scrollIntoView({ block: 'nearest' });
}

// Where a key is the text's: a text field, a text area, a list or anything
// editable.
function typing(target) {
  if (target instanceof HTMLInputElement) return !['range', 'checkbox', 'radio', 'button', 'submit', 'file'].includes(target.type);
  return target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement || target.isContentEditable;
}

// Taken before the page's own keys (hsv.js hands single keys to the solid).
// Esc closes the panel open from anywhere, a field in it too.
window.addEventListener('keydown', (e) => {
  if (e.ctrlKey || e.altKey || e.metaKey) return;
  const panel = openPanel();
  if (e.key === 'Escape' && panel) {
    panel.open = false;
    if (panel.contains(document.activeElement)) panel.querySelector('summary').focus();
  } else if (e.key === '?' && !typing(e.target)) {
    e.preventDefault();
    e.stopPropagation();
    if (keysPanel.open) keysPanel.open = false;
    else show(keysPanel);
  }
}, true);

for (const panel of panels) {
  panel.querySelector('.panel-close').addEventListener('click', () => {
    panel.open = false;
    panel.querySelector('summary').focus();
  });
}

// The set's summary says how many pictures it holds.
function countPictures() {
  const n = list.children.length;
  setSummary.firstChild.textContent = n ? `Pictures (${n})` : 'Pictures';
}
new MutationObserver(countPictures).observe(list, { childList: true });
countPictures();

// A video opened is shown in the set's panel, to find its frames in.
const video = byId('video');
new MutationObserver(() => {
  if (!video.hidden) show(setPanel);
}).observe(video, { attributes: true, attributeFilter: ['hidden'] });
