// What happens on the page that more than one module follows, told through
// one EventTarget so that every listener hears it (a new one never cuts an
// earlier one off):
//   'picture'  a picture was shown or closed (not a camera's next frame)
//   'opening'  the user opens a picture (the camera stops for it)
//   'range'    the range set changed, however it was set
//   'units'    the units changed (the range's 'range' follows)
//   'set'      a picture joined the set or left it
//   'picks'    the picks changed
//   'address'  the address was written anew
//   'stored-picture', 'removed-picture'  (with the item) for the store
//   'picks-dropped'  picks went with their pictures
const events = new EventTarget();

// Calls f(detail) at each emit(name, detail).
export function on(name, f) {
  events.addEventListener(name, (e) => f(e.detail));
}

export function emit(name, detail) {
  events.dispatchEvent(new CustomEvent(name, { detail }));
}
