// What happens on the page that more than one module follows, told through
// one EventTarget so that every listener hears it (a new one never cuts an
// earlier one off):
//   'picture'  a picture was shown or closed (not a camera's next frame)
//   'opening'  the user opens a picture (the camera stops for it)
//   'range'    the range set changed, however it was set
//   'units'    the units changed (the range's 'range' follows)
const events = new EventTarget();

export function on(name, f) {
  events.addEventListener(name, () => f());
}

export function emit(name) {
  events.dispatchEvent(new Event(name));
}
